// The three commands through the real command bridge: arguments decoded on
// the caller's thread, work and answer on the pool.
#include "update/update_commands.h"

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

// The first reply to a command and the thread that delivered it, which tells a handler's own
// answer from a worker's.
struct Answer {
  Reply reply;
  std::thread::id thread;
};

class UpdateCommands : public ::testing::Test {
 protected:
  // The order of these members matters: they are destroyed in reverse, so the bridge goes first
  // and the pool then waits for running work while shell and state still exist.
  testing::TestFolders folders;
  AppState state;
  testing::RecordingShell shell;
  platform::WorkerPool pool;
  CommandBridge bridge;

  void SetUp() override {
    UpdateSettings settings{.public_key_hex = testing::test_public_key_hex(), .running_version = "1.0.1"};
    {
      testing::HttpsServer closed(folders.base());  // a port where nothing listens any more
      settings.feed = closed.feed("vexa/reader");
    }
    add_update_commands(bridge, UpdateServices{.state = state, .shell = shell, .pool = pool, .settings = settings});
  }

  Answer call(std::string_view command, std::string_view body) {
    std::promise<Answer> answered;
    std::atomic<int> answers{0};
    bridge.dispatch(command, std::string(body), [&](Reply reply) {
      // Only the first reply sets the promise. A second set_value would throw instead of being
      // counted.
      if (answers++ == 0) answered.set_value({std::move(reply), std::this_thread::get_id()});
    });
    // Taken after the dispatch on purpose or not, the future misses nothing: a promise keeps a
    // value set earlier, as when the handler refuses on this thread.
    auto answer = answered.get_future();
    EXPECT_EQ(answer.wait_for(60s), std::future_status::ready);
    Answer result = answer.get();
    // Leaves a second answer some time to arrive and be counted.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(answers, 1) << "answered more than once";
    return result;
  }
};

// Checks and then installs from the same signed manifest. The version comes back both times, from
// a worker at the check, and the install neither asks the shell to exit nor leaves updating set.
TEST_F(UpdateCommands, LocalUpdateAnswersFromAWorkerAndAnInstallKeepsTheProgramRunning) {
  fs::path manifest = folders.base() / "VexaPDF.update.json";
  fs::path record = folders.base() / "installer-record";
  std::string installer = testing::recording_installer(record);
  testing::write_file(manifest, testing::signed_manifest(testing::package_json("1.3.0", "setup.exe",
                                                                               testing::sha256_hex(installer))));
  testing::write_file(folders.base() / "setup.exe", installer);

  auto checked = call("local_update", nlohmann::json{{"path", manifest}, {"install", false}}.dump());
  EXPECT_EQ(checked.reply.kind, Reply::Kind::Value);
  EXPECT_EQ(checked.reply.value, "1.3.0");
  EXPECT_NE(checked.thread, std::this_thread::get_id());

  auto installed = call("local_update", nlohmann::json{{"path", manifest}, {"install", true}}.dump());
  EXPECT_EQ(installed.reply.value, "1.3.0");
  EXPECT_EQ(testing::wait_for_record(record), std::vector<std::string>{});
  EXPECT_TRUE(shell.exit_requests().empty());
  EXPECT_FALSE(state.updating);
}

// The body lacks install, so decoding fails in the handler and the reply comes on the caller's own
// thread.
TEST_F(UpdateCommands, LocalUpdateArgumentsAreDecodedBeforeAnyWork) {
  auto answer = call("local_update", R"({"path": "/nowhere/VexaPDF.update.json"})");
  EXPECT_EQ(answer.reply.kind, Reply::Kind::Error);
  EXPECT_NE(answer.reply.error, messages::kManifestUnreadable) << "the work must not have run";
  EXPECT_EQ(answer.thread, std::this_thread::get_id());
}

// The part before the NUL names a real, signed manifest, so a path cut there, as a C string would
// be, could pass for a good one. The expected answer is a refusal from the handler itself.
TEST_F(UpdateCommands, ALocalUpdatePathWithANulIsRefusedBeforeAnyWork) {
  fs::path manifest = folders.base() / "VexaPDF.update.json";
  testing::write_file(manifest, testing::signed_manifest(testing::package_json("1.3.0", "setup.exe",
                                                                               testing::sha256_hex("x"))));
  // The NUL is added as a one-character string, since a literal holding it would end there. dump()
  // then escapes it, so it travels as valid JSON.
  auto answer = call("local_update", nlohmann::json{{"path", manifest.string() + std::string(1, '\0') + "/x"},
                                                    {"install", false}}
                                         .dump());
  EXPECT_EQ(answer.reply.kind, Reply::Kind::Error);
  EXPECT_EQ(answer.reply.error, "命令 local_update 的参数 path 无效");
  EXPECT_EQ(answer.thread, std::this_thread::get_id());
}

TEST_F(UpdateCommands, OnlineCommandsAnswerTheirErrorTexts) {
  auto checked = call("check_online_update", "{}");
  EXPECT_EQ(checked.reply.kind, Reply::Kind::Error);
  EXPECT_EQ(checked.reply.error, "无法连接更新服务器，请检查网络后重试。");

  // Only a non-null job is needed here. The pointer aims at a local int and must not be
  // dereferenced, and the empty deleter keeps shared_ptr from freeing it.
  int placeholder = 0;
  state.job = std::shared_ptr<ConversionJob>(reinterpret_cast<ConversionJob*>(&placeholder), [](ConversionJob*) {});
  auto installed = call("install_online_update", "");
  EXPECT_EQ(installed.reply.kind, Reply::Kind::Error);
  // The feed is unreachable too, so this text shows that the running conversion is noticed before
  // the feed is tried.
  EXPECT_EQ(installed.reply.error, messages::kConversionRunning);
  EXPECT_FALSE(state.updating);
}

}  // namespace
}  // namespace vexa_pdf_reader::update
