#include "update/installer_file.h"

#include <gtest/gtest.h>

#include "update/messages.h"
#include "update/testing/release_fixture.h"

namespace vexa_pdf_reader::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string outcome_text(const std::expected<void, std::string>& result) { return result ? "(ok)" : result.error(); }

// The order of the members matters: the record path is built from the folders, and the installer's
// content from the record path.
class InstallerFile : public ::testing::Test {
 protected:
  testing::TestFolders folders;
  fs::path record = folders.base() / "installer-record";
  std::string installer = testing::recording_installer(record);
  fs::path saved = folders.base() / "VexaSetup.exe";
};

TEST_F(InstallerFile, LaunchHashesTheSavedFileAgainBeforeStartingIt) {
  testing::write_file(saved, installer);
  // Taking the execute permission away lets the test see that a refused launch does not add it,
  // and that the accepted one at the end works without it being set beforehand.
  fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_write);
  std::string changed = installer;
  // The file itself stays intact; it is the expected digest that belongs to other content. The
  // mismatch is the same as if the file had changed.
  changed.back() = '#';
  struct Case {
    const char* name;
    fs::path file;
    std::string digest;
    std::string result;
  };
  const Case cases[] = {
      {"missing", folders.base() / "absent.exe", testing::sha256_hex(installer), messages::kInstallerUnopenable},
      {"changed since the download", saved, testing::sha256_hex(changed), messages::kInstallerCheckFailed},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(outcome_text(launch_installer(test.file, test.digest, true)), test.result) << test.name;
  }
  EXPECT_EQ(fs::status(saved).permissions() & fs::perms::owner_exec, fs::perms::none)
      << "an unchecked file is never made executable";
  // A wrongly started installer would write its record a moment later, so its absence is judged
  // after a wait.
  EXPECT_FALSE(testing::wait_for_record(record, 300ms));

  // The computed digest is in lower case, so this launch succeeds only because the comparison
  // ignores letter case.
  std::string upper = testing::sha256_hex(installer);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(outcome_text(launch_installer(saved, upper, true)), "(ok)");
  EXPECT_EQ(testing::wait_for_record(record), (std::vector<std::string>{"/P", "/UPDATE", "/NS", "/R"}));
}

TEST_F(InstallerFile, CopyRefusesATargetThatAlreadyExists) {
  fs::path source = folders.base() / "setup.exe";
  testing::write_file(source, installer);
  testing::write_file(saved, "old");
  auto opened = InstallerSource::open(source);
  ASSERT_TRUE(opened);
  EXPECT_EQ(outcome_text(copy_installer(*opened, saved, testing::sha256_hex(installer))),
            messages::kInstallerNotWritable);

  fs::remove(saved);
  // The link points at a name that does not exist. A creation that followed it would succeed and
  // make "elsewhere", so both the error and the absence of that file are checked.
  fs::create_symlink(folders.base() / "elsewhere", saved);
  // The source opened above can be used again, since the first copy failed while creating its
  // target and read nothing.
  EXPECT_EQ(outcome_text(copy_installer(*opened, saved, testing::sha256_hex(installer))),
            messages::kInstallerNotWritable);
  EXPECT_FALSE(fs::exists(folders.base() / "elsewhere")) << "a link in its place is not followed";
}

}  // namespace
}  // namespace vexa_pdf_reader::update
