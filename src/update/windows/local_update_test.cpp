/*
 * Exercises local_update against a real release folder holding a copy of the test installer and a
 * signed manifest that names it. The fixture builds that folder afresh for each test, so a test
 * can damage or delete the installer without affecting the next. Tests that install compare
 * listings of the temporary folder taken before and after the call, which shows whether a private
 * copy was made.
 */
#include "update/local_update.h"

#include <chrono>
#include <fstream>

#include "platform/paths.h"
#include "update/messages.h"
#include "update/testing/windows_feed.h"
#include "update/windows/feed_support.h"

namespace vexa_pdf_reader::update {
namespace {

namespace feed = testing::windows_feed;
namespace fs = std::filesystem;

class WindowsLocalUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Ids get reused, so a
    // leftover folder of that name is removed first.
    release = fs::temp_directory_path() / (L"vexa-local-release-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(release);
    fs::create_directories(release);
    const std::string name = testing::official_name(feed::kVersion);
    fs::copy_file(testing::test_installer(), release / name);
    // Binary mode matters: newline translation would change the bytes, and the digest in the
    // manifest would not match the copied file.
    std::ifstream input(testing::test_installer(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    manifest = release / L"VexaPDF.update.json";
    std::ofstream(manifest, std::ios::binary)
        << testing::signed_manifest(testing::package_json(feed::kVersion, name, testing::sha256_hex(bytes)));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(release, ignored);
  }

  // Lists the updater's own folders by prefix. The fixture's folder begins with
  // "vexa-local-release-", so it is never counted.
  std::vector<fs::path> update_folders() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(platform::temp_folder())) {
      if (entry.path().filename().wstring().starts_with(L"vexa-update-")) found.push_back(entry.path());
    }
    return found;
  }

  fs::path release;
  fs::path manifest;
};

// The started copy has said its arguments but may still be running, and a
// running program's file cannot be removed: waits for it to end, up to 20 s.
void remove_once_released(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Holds the result of the last removal attempt only, so earlier failures while the program was
  // still running do not fail the test.
  std::error_code error;
  while (fs::remove_all(folder, error), error && std::chrono::steady_clock::now() < deadline) Sleep(20);
  EXPECT_FALSE(error) << error.message();
}

TEST_F(WindowsLocalUpdate, CheckOnlyAnswersTheNewerVersion) {
  EXPECT_EQ(local_update(manifest, false, testing::windows_test_settings(feed::kRelease)).value(), feed::kVersion);
}

TEST_F(WindowsLocalUpdate, InstallStartsACopyInAFolderOfItsOwnWithoutArguments) {
  const auto before = update_folders();
  const testing::InstallerRecord record;
  EXPECT_EQ(local_update(manifest, true, testing::windows_test_settings(feed::kRelease)).value(), feed::kVersion);
  EXPECT_EQ(record.arguments(), std::vector<std::string>{});
  const auto after = update_folders();
  ASSERT_EQ(after.size(), before.size() + 1);
  for (const auto& folder : after) {
    // Folders listed before the call may belong to another run, so they are neither checked nor
    // removed.
    if (std::find(before.begin(), before.end(), folder) != before.end()) continue;
    EXPECT_EQ(fs::file_size(folder / L"VexaSetup.exe"), fs::file_size(testing::test_installer()));
    remove_once_released(folder);
  }
}

TEST_F(WindowsLocalUpdate, AnInstallerThatDoesNotMatchItsDigestIsNotStarted) {
  // Appends seven bytes after the manifest was signed: its signature still holds, but the
  // installer's digest no longer agrees.
  std::ofstream(release / testing::official_name(feed::kVersion), std::ios::binary | std::ios::app) << "changed";
  const auto before = update_folders();
  EXPECT_EQ(local_update(manifest, true, testing::windows_test_settings(feed::kRelease)).error(),
            messages::kInstallerCheckFailed);
  EXPECT_EQ(update_folders(), before);
}

TEST_F(WindowsLocalUpdate, AMissingInstallerBesideTheManifestIsReported) {
  fs::remove(release / testing::official_name(feed::kVersion));
  EXPECT_EQ(local_update(manifest, true, testing::windows_test_settings(feed::kRelease)).error(),
            messages::kInstallerNotBesideManifest);
}

}  // namespace
}  // namespace vexa_pdf_reader::update
