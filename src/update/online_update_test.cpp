// The online update against a real HTTPS server on 127.0.0.1 with a
// certificate authority made for the test.
#include "update/online_update.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "update/messages.h"
#include "update/testing/https_server.h"
#include "update/testing/release_fixture.h"

namespace vexa_pdf_reader::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Route;

// The repository given to server.feed() below, then the release path that fetch_latest requests.
const std::string kManifestPath = "/vexa/reader/releases/latest/download/VexaPDF.update.json";
const std::vector<std::string> kUpdateArguments = {"/P", "/UPDATE", "/NS", "/R"};

// Success becomes "(ok)" whatever the value, so one comparison covers both outcomes. An install
// that found nothing newer also reads "(ok)"; tests that care must look at the value too.
std::string outcome_text(const auto& result) { return result ? std::string("(ok)") : result.error(); }

// Each test gets its own folders, server, state and shell. The member order matters: the server
// needs `folders`, the settings take their feed from the running server, and `context` holds
// references to the three members declared before it.
class OnlineUpdate : public ::testing::Test {
 protected:
  testing::TestFolders folders;
  testing::HttpsServer server{folders.base()};
  // Version 1.0.1 is the baseline for the tests: a published 1.2.0 counts as newer, a published
  // 1.0.1 does not.
  UpdateSettings settings{
      .feed = server.feed("vexa/reader"), .public_key_hex = testing::test_public_key_hex(), .running_version = "1.0.1"};
  AppState state;
  testing::RecordingShell shell;
  UpdateContext context{state, shell, settings};
  // The recording installer leaves its arguments here, so the file shows both that it ran and how
  // it was called.
  fs::path record = folders.base() / "installer-record";

  static std::string installer_path(const std::string& version) {
    return "/vexa/reader/releases/download/v" + version + "/" + testing::official_name(version);
  }

  // Publishes `version` with `installer` as its signed digest; the installer
  // route serves `served` (the installer itself unless given).
  void publish(const std::string& version, const std::string& installer, Route served = {}) {
    // The digest is taken from `installer` even when `served` carries another body. That is how a
    // test publishes a correctly signed manifest whose download does not match it.
    server.route(kManifestPath, {.body = testing::signed_manifest(testing::package_json(
                                     version, testing::official_name(version), testing::sha256_hex(installer)))});
    // An empty body stands for the installer itself, so a route that sets just timing or length
    // options, such as {.announce_length = false}, still delivers the right bytes.
    if (served.body.empty()) served.body = installer;
    server.route(installer_path(version), served);
  }

  std::vector<nlohmann::json> progress() const {
    std::vector<nlohmann::json> payloads;
    for (const auto& event : shell.events()) {
      // The name is checked while collecting, so an event of another name fails the test that
      // asked for the progress.
      EXPECT_EQ(event.name, "online-update-progress");
      payloads.push_back(event.payload);
    }
    return payloads;
  }

  // The full set of promises after a failed install: the text, a released flag, no cache folder,
  // no exit request and no installer run. Tests that deliberately block the cache folder from
  // being removed can't use it and check the parts that still hold.
  void expect_failed_cleanly(const std::expected<bool, std::string>& result, const std::string& text) {
    EXPECT_EQ(outcome_text(result), text);
    EXPECT_FALSE(state.updating);
    EXPECT_FALSE(fs::exists(folders.cache()));
    EXPECT_TRUE(shell.exit_requests().empty());
    // That nothing ran can be seen just by waiting, so each call that passes spends the 300 ms.
    EXPECT_FALSE(testing::wait_for_record(record, 300ms)) << "the installer must not have run";
  }
};

TEST_F(OnlineUpdate, CheckAnswersTheNewerVersionAndDownloadsNothingElse) {
  publish("1.2.0", testing::recording_installer(record));
  auto version = check_online_update(settings);
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(*version, std::optional<std::string>("1.2.0"));

  auto requests = server.requests();
  // A single request shows that the check stops at the manifest and leaves the installer route
  // alone.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kManifestPath);
  EXPECT_EQ(requests[0].headers["user-agent"], "VexaPDFReader/1.0.1");
  EXPECT_EQ(requests[0].headers["cache-control"], "no-cache");
}

TEST_F(OnlineUpdate, SamePublishedVersionIsNotNewer) {
  publish("1.0.1", testing::recording_installer(record));
  auto version = check_online_update(settings);
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(*version, std::nullopt);

  auto installed = install_online_update(context);
  ASSERT_EQ(outcome_text(installed), "(ok)");
  // False, not an error: the install ended normally because there was nothing to install, and the
  // flag and cache are cleaned up as after a failure.
  EXPECT_FALSE(*installed);
  EXPECT_FALSE(state.updating);
  EXPECT_FALSE(fs::exists(folders.cache()));
  EXPECT_EQ(server.requests().size(), 2u);  // two manifests, no installer
}

TEST_F(OnlineUpdate, FeedAnswersThatAreNotAManifest) {
  // The digest is a made-up one of the right length; a check never downloads the installer, so
  // nothing compares it.
  const std::string signed_body = testing::signed_manifest(
      testing::package_json("1.2.0", testing::official_name("1.2.0"), std::string(64, 'a')));
  // Trailing spaces are valid JSON whitespace, so the padded manifest still parses and its size
  // alone decides: 65536 bytes pass, 65537 do not. `size` must not be below the signed body's
  // length, or the unsigned subtraction wraps around.
  auto padded = [&](std::size_t size) { return signed_body + std::string(size - signed_body.size(), ' '); };
  auto beta = testing::signed_manifest(testing::package_json("1.2.0-beta.1", "setup.exe", std::string(64, 'a')));
  struct Case {
    const char* name;
    Route route;
    std::string result;
  };
  // The two cut-short cases reach the same text by different ways. With a length, fetch_latest
  // finds fewer bytes than announced; with chunks there is no length to compare, and the missing
  // end of the stream makes the read itself fail.
  const Case cases[] = {
      {"404", {.status = 404, .body = "missing"}, "正式发布渠道暂未提供所需的更新文件。"},
      {"500", {.status = 500, .body = "broken"}, "更新服务器返回 HTTP 500"},
      {"503 without a body", {.status = 503}, "更新服务器返回 HTTP 503"},
      {"65536 bytes", {.body = padded(65536)}, "(ok)"},
      {"65537 bytes", {.body = padded(65537)}, messages::kManifestTooLarge},
      {"65537 bytes without a length", {.body = padded(65537), .announce_length = false}, messages::kManifestTooLarge},
      {"65537 bytes announced as 70000", {.body = padded(65537), .announced_length = 70000, .sent_bytes = 65537},
       messages::kManifestTooLarge},
      {"cut short of its length", {.body = signed_body, .sent_bytes = signed_body.size() - 20},
       messages::kManifestUnreadable},
      {"chunked", {.body = signed_body, .piece = 100, .chunked = true}, "(ok)"},
      {"chunked and cut short", {.body = signed_body, .sent_bytes = signed_body.size() - 20, .piece = 100, .chunked = true},
       messages::kManifestUnreadable},
      {"unsigned", {.body = testing::envelope("{}", std::string(128, '0'))}, messages::kSignatureMismatch},
      {"pre-release online", {.body = beta}, messages::kOfficialRuleBroken},
      {"redirect to plain HTTP",
       {.status = 302, .headers = {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + kManifestPath}}},
       "无法连接更新服务器，请检查网络后重试。"},
  };
  for (const auto& test : cases) {
    // Setting the route again replaces the previous answer for the same path, so one server serves
    // all the cases.
    server.route(kManifestPath, test.route);
    EXPECT_EQ(outcome_text(check_online_update(settings)), test.result) << test.name;
  }
}

TEST_F(OnlineUpdate, RedirectsAreFollowed) {
  // This manifest names 1.2.0 and is replaced by a redirect below. The mirror names 1.3.0, so that
  // answer proves the redirect was followed.
  publish("1.2.0", "installer");
  auto manifest = testing::signed_manifest(
      testing::package_json("1.3.0", testing::official_name("1.3.0"), std::string(64, 'a')));
  server.route("/mirror/VexaPDF.update.json", {.body = manifest});
  server.route(kManifestPath,
               {.status = 302,
                .headers = {{"Location", "https://127.0.0.1:" + std::to_string(server.port()) +
                                             "/mirror/VexaPDF.update.json"}}});
  auto version = check_online_update(settings);
  ASSERT_EQ(outcome_text(version), "(ok)");
  EXPECT_EQ(*version, std::optional<std::string>("1.3.0"));
}

TEST_F(OnlineUpdate, UnreachableOrUntrustedServerGivesTheConnectionText) {
  const std::string unreachable = "无法连接更新服务器，请检查网络后重试。";
  publish("1.2.0", "installer");

  UpdateSettings untrusted = settings;
  untrusted.feed.certificate_authority.clear();  // the system's store does not know the test authority
  EXPECT_EQ(outcome_text(check_online_update(untrusted)), unreachable);

  UpdateSettings closed = settings;
  {
    // The server lives just long enough to obtain a port. Once the block ends nothing listens
    // there, and the connection is refused.
    testing::HttpsServer gone(folders.base());
    closed.feed.port = gone.port();
  }
  EXPECT_EQ(outcome_text(check_online_update(closed)), unreachable);
}

TEST_F(OnlineUpdate, InstallStartsTheInstallerWithTheUpdateArgumentsAndAsksToExit) {
  const std::string installer = testing::recording_installer(record, 300000);
  publish("1.2.0", installer);

  auto installed = install_online_update(context);
  ASSERT_EQ(outcome_text(installed), "(ok)");
  EXPECT_TRUE(*installed);
  // The installer runs as a process of its own and may still be starting when the install returns,
  // so its record is waited for.
  EXPECT_EQ(testing::wait_for_record(record), kUpdateArguments);
  EXPECT_EQ(shell.exit_requests(), std::vector<int>{0});
  EXPECT_TRUE(state.updating) << "the program is ending; updating stays set";
  EXPECT_TRUE(fs::exists(folders.cache() / "VexaSetup.exe"));

  auto events = progress();
  ASSERT_GE(events.size(), 2u);
  // The first event goes out before any byte is read, and the last after the length and digest
  // checks, which is why the two ends are exact while the number between them depends on timing.
  EXPECT_EQ(events.front(), (nlohmann::json{{"received", 0}, {"total", installer.size()}}));
  EXPECT_EQ(events.back(), (nlohmann::json{{"received", installer.size()}, {"total", installer.size()}}));
}

TEST_F(OnlineUpdate, WithoutAContentLengthTheTotalIsNullThroughout) {
  const std::string installer = testing::recording_installer(record, 200000);
  publish("1.2.0", installer, {.announce_length = false});

  ASSERT_EQ(outcome_text(install_online_update(context)), "(ok)");
  auto events = progress();
  ASSERT_GE(events.size(), 2u);
  // A missing length must appear as an explicit null in each event, not as a missing key or a
  // zero.
  for (const auto& event : events) EXPECT_TRUE(event["total"].is_null()) << event.dump();
  EXPECT_EQ(events.front()["received"], 0);
  EXPECT_EQ(events.back()["received"], installer.size());
  EXPECT_EQ(testing::wait_for_record(record), kUpdateArguments);
}

TEST_F(OnlineUpdate, ProgressComesFirstAtZeroThenAtLeast250msApartAndLastInFull) {
  const std::string installer = testing::recording_installer(record, 1 << 20);
  // About 1.6 s of transfer: the pacing, not the machine's speed, sets it.
  publish("1.2.0", installer, {.piece = 65536, .pause = 100ms});

  ASSERT_EQ(outcome_text(install_online_update(context)), "(ok)");
  auto events = shell.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().payload["received"], 0);
  EXPECT_EQ(events.back().payload["received"], installer.size());
  for (std::size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].payload["total"], installer.size());
    EXPECT_GE(events[i].payload["received"], events[i - 1].payload["received"]);
    // The last event is left out of the gap check: download_installer sends it as soon as the file
    // is complete, however recently the previous one went out.
    if (i + 1 < events.size()) {
      EXPECT_GE(events[i].at - events[i - 1].at, 250ms) << "event " << i;
    }
  }
}

TEST_F(OnlineUpdate, AnnouncedSizeAboveTheLimitIsRefusedBeforeTheFileExists) {
  // Something that cannot be removed stands where the file would be created:
  // creating it first would give "无法写入安装包" instead.
  fs::create_directories(folders.cache() / "VexaSetup.exe");
  testing::write_file(folders.cache() / "VexaSetup.exe" / "held", "x");
  // 600000000 bytes are announced and none sent, so the refusal can come from the header alone.
  publish("1.2.0", "installer", {.body = "x", .announced_length = 600000000, .sent_bytes = 0});

  EXPECT_EQ(outcome_text(install_online_update(context)), messages::kInstallerTooLarge);
  // The size is refused before the event with zero bytes would be sent.
  EXPECT_TRUE(shell.events().empty());
  EXPECT_FALSE(state.updating);
}

TEST_F(OnlineUpdate, FailedDownloadsLeaveNoCacheAndANewAttemptStartsClean) {
  const std::string installer = testing::recording_installer(record, 100000);
  std::string tampered = installer;
  // One byte changes and the length stays the same, so the length check passes and the digest has
  // to find the difference.
  tampered[tampered.size() - 10] = 'y';
  struct Case {
    const char* name;
    Route served;
    std::string result;
  };
  // Both early ends lose 1000 bytes. With a length, the stream ends quietly and the count falls
  // short, which gives the check text; the chunked one lacks its closing chunk, so the read fails
  // and gives the transfer text.
  const Case cases[] = {
      {"early end", {.body = installer, .sent_bytes = installer.size() - 1000}, messages::kInstallerCheckFailed},
      {"early end without a length",
       {.body = installer, .sent_bytes = installer.size() - 1000, .piece = 16384, .chunked = true},
       messages::kTransferBroken},
      {"tampered installer", {.body = tampered}, messages::kInstallerCheckFailed},
      {"installer missing", {.status = 404, .body = "x"}, "正式发布渠道暂未提供所需的更新文件。"},
      {"installer server error", {.status = 500, .body = "x"}, "更新服务器返回 HTTP 500"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    publish("1.2.0", installer, test.served);
    // All cases share one state and one cache, so each also proves that the failure before it
    // released the flag; otherwise it would get the "already running" text.
    expect_failed_cleanly(install_online_update(context), test.result);
  }

  publish("1.2.0", installer);
  EXPECT_EQ(outcome_text(install_online_update(context)), "(ok)");
  EXPECT_EQ(testing::wait_for_record(record), kUpdateArguments);
}

TEST_F(OnlineUpdate, SecondInstallIsRefusedWhileTheFirstGoesOn) {
  const std::string installer = testing::recording_installer(record, 400000);
  // Pieces of 50000 bytes with 60 ms pauses stretch about 400000 bytes to roughly half a second,
  // which leaves time for the second call.
  publish("1.2.0", installer, {.piece = 50000, .pause = 60ms});

  auto first = std::async(std::launch::async, [&] { return install_online_update(context); });
  // The first progress event proves that the other thread has claimed the flag and is downloading.
  // The deadline keeps a broken install from hanging the test.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (shell.events().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_FALSE(shell.events().empty()) << "the first install never started downloading";

  EXPECT_EQ(outcome_text(install_online_update(context)), messages::kInstallRunning);
  EXPECT_TRUE(state.updating);
  // Waiting zero time asks whether the first install is still running, so the refusal was given
  // during it and not after it.
  EXPECT_EQ(first.wait_for(0s), std::future_status::timeout) << "the first install is still downloading";

  auto installed = first.get();
  EXPECT_EQ(outcome_text(installed), "(ok)");
  EXPECT_EQ(testing::wait_for_record(record), kUpdateArguments);
  // One exit request for two calls: the refused one asks for none.
  EXPECT_EQ(shell.exit_requests(), std::vector<int>{0});
}

TEST_F(OnlineUpdate, InstallDuringAConversionIsRefusedAndLeavesUpdatingClear) {
  publish("1.2.0", testing::recording_installer(record));
  // Only the job slot being filled matters here; the job type is the job
  // manager's and never touched.
  int placeholder = 0;
  // The deleter does nothing because the pointer refers to a local int, which must be neither
  // deleted nor used as a job.
  state.job = std::shared_ptr<ConversionJob>(reinterpret_cast<ConversionJob*>(&placeholder), [](ConversionJob*) {});

  expect_failed_cleanly(install_online_update(context), messages::kConversionRunning);
  // The job is looked at before the feed, so a refused install sends no request at all.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OnlineUpdate, AnOldCacheFileThatCannotBeRemovedGivesTheWriteText) {
  publish("1.2.0", testing::recording_installer(record));
  // Root removes any file, so a non-empty folder of the file's name stands in
  // for one that is still in use.
  fs::create_directories(folders.cache() / "VexaSetup.exe");
  testing::write_file(folders.cache() / "VexaSetup.exe" / "held", "x");

  // Clearing the cache fails silently and the existing folder is accepted, so the obstacle first
  // shows when the installer file is created.
  EXPECT_EQ(outcome_text(install_online_update(context)), messages::kInstallerNotWritable);
  EXPECT_FALSE(state.updating);
  EXPECT_TRUE(shell.events().empty());
}

TEST_F(OnlineUpdate, ACacheFolderThatCannotBeCreatedIsReported) {
  publish("1.2.0", testing::recording_installer(record));
  // A plain file in place of a parent folder makes create_directories fail. Manifest and installer
  // requests have succeeded by then, so the text can come from the cache step.
  testing::write_file(folders.data() / "com.vexa.pdfreader", "a file where the data folder belongs");
  expect_failed_cleanly(install_online_update(context), messages::kCacheUnavailable);
}

TEST(UpdateCache, ClearingRemovesTheInstallerAndAnEmptyFolderOnly) {
  testing::TestFolders folders;
  fs::create_directories(folders.cache());
  testing::write_file(folders.cache() / "VexaSetup.exe", "old");
  clear_update_cache();
  EXPECT_FALSE(fs::exists(folders.cache()));

  fs::create_directories(folders.cache());
  testing::write_file(folders.cache() / "VexaSetup.exe", "old");
  // The second round adds a foreign file: the installer must still go, while the folder stays
  // because it is not empty.
  testing::write_file(folders.cache() / "other", "kept");
  clear_update_cache();
  EXPECT_FALSE(fs::exists(folders.cache() / "VexaSetup.exe"));
  EXPECT_TRUE(fs::exists(folders.cache() / "other"));

  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  clear_update_cache();  // no folder to determine: nothing happens
  EXPECT_TRUE(fs::exists(folders.cache() / "other"));
}

}  // namespace
}  // namespace vexa_pdf_reader::update
