/*
 * Runs the online check and install against the test feed, whose state each test picks through the
 * settings: a release, a missing one or a server error. The install test follows one update from
 * download to the started installer, the exit request and the progress events. The download cache
 * is shared by the tests, so the fixture empties it on both sides of each one.
 */
#include "update/online_update.h"

#include "update/messages.h"
#include "update/testing/recording_shell.h"
#include "update/testing/windows_feed.h"
#include "update/windows/feed_support.h"

namespace vexa_pdf_reader::update {
namespace {

namespace feed = testing::windows_feed;
namespace fs = std::filesystem;

class WindowsOnlineUpdate : public ::testing::Test {
 protected:
  void SetUp() override { clear_update_cache(); }
  void TearDown() override { clear_update_cache(); }
};

TEST_F(WindowsOnlineUpdate, TheCacheIsInTheLocalApplicationDataFolder) {
  wchar_t local[MAX_PATH];
  // Zero means the variable is not set, and then there is no path to compare with.
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  EXPECT_EQ(update_cache_folder().value(), fs::path(local) / L"com.vexa.pdfreader" / L"online-update");
}

TEST_F(WindowsOnlineUpdate, ACheckAnswersThePublishedNewerVersionOrTheFeedsFailure) {
  EXPECT_EQ(check_online_update(testing::windows_test_settings(feed::kRelease)).value(),
            std::optional<std::string>(feed::kVersion));
  EXPECT_EQ(check_online_update(testing::windows_test_settings(feed::kMissing)).error(),
            messages::kReleaseNotPublished);
  EXPECT_EQ(check_online_update(testing::windows_test_settings(feed::kBroken)).error(),
            std::string(messages::kFeedStatus) + "500");
  // Same feed, but the running version now equals the published one: the check succeeds with an
  // empty optional, which is different from an error.
  UpdateSettings current = testing::windows_test_settings(feed::kRelease);
  current.running_version = feed::kVersion;
  EXPECT_EQ(check_online_update(current).value(), std::nullopt);
}

TEST_F(WindowsOnlineUpdate, InstallDownloadsChecksAndStartsTheInstallerWithTheUpdateArguments) {
  const testing::InstallerRecord record;
  AppState state;
  testing::RecordingShell shell;
  const UpdateSettings settings = testing::windows_test_settings(feed::kRelease);
  auto installed = install_online_update(UpdateContext{state, shell, settings});
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_TRUE(*installed);
  EXPECT_EQ(record.arguments(), (std::vector<std::string>{"/P", "/UPDATE", "/NS", "/R"}));
  // Exactly one exit request, with code 0.
  EXPECT_EQ(shell.exit_requests(), std::vector<int>{0});
  const auto saved = update_cache_folder().value() / L"VexaSetup.exe";
  EXPECT_EQ(fs::file_size(saved), fs::file_size(testing::test_installer()));
  const auto events = shell.events();
  // With two or more events, the first and last are different ones, so the checks below cover both
  // ends of the progress: 0 bytes and the full installer size.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().payload["received"], 0);
  EXPECT_EQ(events.back().payload["received"], fs::file_size(testing::test_installer()));
}

}  // namespace
}  // namespace vexa_pdf_reader::update
