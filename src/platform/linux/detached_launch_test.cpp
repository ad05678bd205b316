/*
 * Starts small shell scripts with launch_detached and judges the launch by what they leave behind.
 * Each script writes its mark and arguments into a record file, which the test polls for because
 * the launch does not wait for the program. The cases cover a path replaced after opening, a file
 * without the right to run, and a file the system cannot execute.
 */
#include "platform/detached_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DetachedLaunch : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test runs going on side by side out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("vexa-launch-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    record = folder / "record";
  }
  void TearDown() override { fs::remove_all(folder); }

  // A script that writes its mark and its arguments into the record.
  void write_script(const fs::path& path, const std::string& mark, fs::perms permissions) {
    // The rename makes the record appear complete; written in place, it could be found by the poll
    // while still empty.
    std::ofstream(path) << "#!/bin/sh\necho " << mark << " \"$@\" > '" << record.string() << ".tmp'\nmv '"
                        << record.string() << ".tmp' '" << record.string() << "'\n";
    fs::permissions(path, permissions);
  }

  std::string wait_for_record() {
    // Gives up after 500 waits of 20 ms, about 10 seconds; the text is then empty and the
    // comparison fails instead of hanging.
    for (int tries = 0; tries < 500 && !fs::exists(record); ++tries) std::this_thread::sleep_for(20ms);
    std::ostringstream text;
    text << std::ifstream(record).rdbuf();
    return text.str();
  }

  fs::path folder;
  fs::path record;
};

// Whatever is renamed onto the path after the check, the checked file runs.
TEST_F(DetachedLaunch, StartsTheFileOpenAtTheDescriptorNotWhatThePathNamesLater) {
  const fs::path program = folder / "setup";
  write_script(program, "checked", fs::perms::owner_all);
  FileDescriptor held(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held.is_open());
  write_script(folder / "other", "swapped", fs::perms::owner_all);
  // The rename gives the path to the other file, while `held` still refers to the first one.
  fs::rename(folder / "other", program);

  ASSERT_TRUE(launch_detached(held, program, {"/P", "two words"}).has_value());
  EXPECT_EQ(wait_for_record(), "checked /P two words\n");
}

// An installer is saved without the right to run; the launch gives it to the
// owner alone.
TEST_F(DetachedLaunch, AFileSavedWithoutTheRightToRunRunsAndIsOwnerOnly) {
  const fs::path program = folder / "setup";
  write_script(program, "saved", fs::perms::owner_read | fs::perms::owner_write);
  FileDescriptor held(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held.is_open());
  ASSERT_TRUE(launch_detached(held, program, {}).has_value());
  EXPECT_EQ(wait_for_record(), "saved\n");
  EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DetachedLaunch, AFileThatCannotRunIsTheOperatingSystemsError) {
  const fs::path program = folder / "setup";
  // launch_detached makes the file executable first, so what fails is its content: with no "#!"
  // line and no program header, fexecve reports ENOEXEC, which is 8 on Linux.
  std::ofstream(program) << "neither a script nor a program\n";
  FileDescriptor held(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held.is_open());
  auto started = launch_detached(held, program, {});
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error(), "Exec format error (os error 8)");
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
