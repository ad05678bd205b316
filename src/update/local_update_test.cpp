#include "update/local_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "update/messages.h"
#include "update/testing/release_fixture.h"

namespace vexa_pdf_reader::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The "(ok) " prefix keeps a success with an empty version apart from an error text.
std::string outcome_text(const std::expected<std::string, std::string>& result) {
  return result ? "(ok) " + *result : result.error();
}

class LocalUpdate : public ::testing::Test {
 protected:
  // Declared first because the paths below are built from it.
  testing::TestFolders folders;
  // The versions in the tests are measured against this 1.0.1: 1.2.0-beta.1 counts as newer, 1.0.1
  // does not.
  UpdateSettings settings{.public_key_hex = testing::test_public_key_hex(), .running_version = "1.0.1"};
  fs::path release = folders.base() / "release";
  fs::path manifest = release / "VexaPDF.update.json";
  fs::path record = folders.base() / "installer-record";

  void SetUp() override { fs::create_directories(release); }

  // Writes a manifest for `version` naming `filename`, with the digest of
  // `signed_installer`, and puts `installer` beside it unless it is empty.
  void prepare(const std::string& version, const std::string& filename, const std::string& signed_installer,
               const std::string& installer) {
    // The signed digest and the file beside the manifest come from separate arguments, so a test
    // can sign one content and deliver another while the signature stays valid.
    testing::write_file(manifest, testing::signed_manifest(testing::package_json(
                                      version, filename, testing::sha256_hex(signed_installer))));
    if (!installer.empty()) testing::write_file(release / filename, installer);
  }

  // An empty result means that local_update either stopped before creating its folder or removed
  // it after a failure.
  std::vector<fs::path> temporary_folders() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folders.temp())) found.push_back(entry.path());
    return found;
  }
};

// A pipe picked as the manifest, or lying where the installer should be,
// would hold the worker (and with it the program's exit) until a writer came.
TEST_F(LocalUpdate, APipeInPlaceOfTheManifestOrTheInstallerIsRefusedAtOnce) {
  std::string installer = testing::recording_installer(record);
  // The empty installer text leaves the name "setup.exe" free for mkfifo, which fails if the name
  // exists.
  prepare("1.3.0", "setup.exe", installer, "");
  ASSERT_EQ(::mkfifo((release / "setup.exe").c_str(), 0600), 0);
  const fs::path pipe_manifest = release / "pipe.update.json";
  ASSERT_EQ(::mkfifo(pipe_manifest.c_str(), 0600), 0);
  struct Case {
    fs::path manifest;
    fs::path pipe;
    std::string result;
  };
  const Case cases[] = {
      {pipe_manifest, pipe_manifest, messages::kManifestUnreadable},
      {manifest, release / "setup.exe", messages::kInstallerNotBesideManifest},
  };
  for (const Case& c : cases) {
    // Run on another thread, because opening a pipe for reading can block with no time limit; this
    // way the test can give up after ten seconds.
    auto outcome = std::async(std::launch::async, [&] { return outcome_text(local_update(c.manifest, true, settings)); });
    if (outcome.wait_for(10s) != std::future_status::ready) {
      // Let the stuck open go before failing, so the test can end.
      const int writer = ::open(c.pipe.c_str(), O_WRONLY | O_NONBLOCK);
      // Opening a pipe for writing without blocking fails when no reader is there, so a negative
      // result just means there is nothing to release.
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "waited on the pipe " << c.pipe;
    }
    EXPECT_EQ(outcome.get(), c.result) << c.pipe;
  }
  // Both refusals come before the temporary folder is made, as the installer is opened ahead of
  // it.
  EXPECT_TRUE(temporary_folders().empty());
}

TEST_F(LocalUpdate, CheckOnlyReportsANewerPreReleaseAndTouchesNothing) {
  std::string installer = testing::recording_installer(record);
  // The name has a space and an upper-case ending, and both pass the name rule: only the last four
  // characters are compared, after lowering, with ".exe".
  prepare("1.2.0-beta.1", "vexa setup.EXE", installer, installer);
  EXPECT_EQ(outcome_text(local_update(manifest, false, settings)), "(ok) 1.2.0-beta.1");
  EXPECT_TRUE(temporary_folders().empty());
  EXPECT_FALSE(testing::wait_for_record(record, 300ms));
}

// An equal version returns before `install` is looked at, so both calls give the same empty text
// and the installer stays untouched.
TEST_F(LocalUpdate, SameVersionIsTheEmptyTextWithOrWithoutInstall) {
  std::string installer = testing::recording_installer(record);
  prepare("1.0.1", "setup.exe", installer, installer);
  EXPECT_EQ(outcome_text(local_update(manifest, false, settings)), "(ok) ");
  EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), "(ok) ");
  EXPECT_TRUE(temporary_folders().empty());
  EXPECT_FALSE(testing::wait_for_record(record, 300ms));
}

TEST_F(LocalUpdate, InstallStartsTheCopyWithoutArgumentsEachTimeInAFolderOfItsOwn) {
  std::string installer = testing::recording_installer(record, 300000);
  prepare("1.2.0", "setup.exe", installer, installer);

  EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), "(ok) 1.2.0");
  // An empty list is not the same as no record: the installer ran and was given no arguments,
  // unlike the online update's four.
  EXPECT_EQ(testing::wait_for_record(record), std::vector<std::string>{});
  // Without this, the second wait would be satisfied by the record of the first run.
  fs::remove(record);
  EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), "(ok) 1.2.0");
  EXPECT_EQ(testing::wait_for_record(record), std::vector<std::string>{});

  auto made = temporary_folders();
  ASSERT_EQ(made.size(), 2u);
  // The random, version 4 form of a UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  const std::regex name("vexa-update-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const auto& folder : made) {
    EXPECT_TRUE(std::regex_match(folder.filename().string(), name)) << folder;
    // The copy has a fixed name whatever the manifest calls the file, here "setup.exe". After a
    // successful start the copy and its folder stay, since the program runs from there.
    EXPECT_EQ(fs::file_size(folder / "VexaSetup.exe"), installer.size());
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "shared /tmp";
  }
}

TEST_F(LocalUpdate, InstallerMissingBesideTheManifest) {
  std::string installer = testing::recording_installer(record);
  prepare("1.2.0", "setup.exe", installer, "");
  // A check without install returns the version before it looks for the installer, so the missing
  // file goes unnoticed here.
  EXPECT_EQ(outcome_text(local_update(manifest, false, settings)), "(ok) 1.2.0");
  EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), messages::kInstallerNotBesideManifest);
  fs::create_directory(release / "setup.exe");  // a folder of that name is no installer either
  EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), messages::kInstallerNotBesideManifest);
  EXPECT_TRUE(temporary_folders().empty());
}

TEST_F(LocalUpdate, AMissingTemporaryFolderIsReported) {
  std::string installer = testing::recording_installer(record);
  prepare("1.2.0", "setup.exe", installer, installer);
  ::setenv("TMPDIR", (folders.base() / "no-such-folder").c_str(), 1);
  // The folder is created directly under the temporary one and missing parents are not made up
  // for, which the next line confirms.
  EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), messages::kCacheUnavailable);
  EXPECT_FALSE(fs::exists(folders.base() / "no-such-folder"));
}

// Covers the two steps that can fail once the folder exists, the copy and the start; both must
// remove the copied file first and then the folder, which has to be empty to go.
TEST_F(LocalUpdate, FailedCopyOrStartLeavesNoTemporaryFolder) {
  std::string installer = testing::recording_installer(record);
  struct Case {
    const char* name;
    std::string signed_installer;
    std::string installer;
    std::string result;
  };
  // The first case has one byte more than was signed and fails after copying, at the digest check.
  // The second is signed as it stands, so it passes both digest checks and fails only when it is
  // started.
  const Case cases[] = {
      {"content differs from the digest", installer, installer + "#", messages::kInstallerCheckFailed},
      {"not a program", "plain text, not a program\n", "plain text, not a program\n", messages::kInstallerNotStarted},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    prepare("1.2.0", "setup.exe", test.signed_installer, test.installer);
    EXPECT_EQ(outcome_text(local_update(manifest, true, settings)), test.result);
    EXPECT_TRUE(temporary_folders().empty());
  }
  EXPECT_FALSE(testing::wait_for_record(record, 300ms));
}

TEST_F(LocalUpdate, ManifestReading) {
  std::string installer = testing::recording_installer(record);
  std::string body =
      testing::signed_manifest(testing::package_json("1.2.0", "setup.exe", testing::sha256_hex(installer)));
  struct Case {
    const char* name;
    std::size_t size;
    std::string result;
  };
  const Case cases[] = {
      {"exactly 65536 bytes", 65536, "(ok) 1.2.0"},
      {"65537 bytes", 65537, messages::kManifestTooLarge},
      {"far larger", 1 << 20, messages::kManifestTooLarge},
  };
  for (const auto& test : cases) {
    // Line feeds after the object are white space that the parser accepts, so size alone decides.
    // At 65536 bytes the manifest is valid; at 65537 the read buffer, one byte larger than the
    // limit, fills up and gives the error. The 1048576-byte file is also read no further than
    // that.
    testing::write_file(manifest, body + std::string(test.size - body.size(), '\n'));
    EXPECT_EQ(outcome_text(local_update(manifest, false, settings)), test.result) << test.name;
  }
  EXPECT_EQ(outcome_text(local_update(release / "absent.json", false, settings)), messages::kManifestUnreadable);
  // A folder given as the manifest is refused like an absent file, because only a regular file
  // opens.
  EXPECT_EQ(outcome_text(local_update(release, false, settings)), messages::kManifestUnreadable);
}

}  // namespace
}  // namespace vexa_pdf_reader::update
