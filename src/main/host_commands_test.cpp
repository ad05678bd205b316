#include "main/host_commands.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "platform/off_window_thread.h"

namespace vexa_pdf_reader {
namespace {

namespace fs = std::filesystem;

// The file work answers on the window's loop, which the test runs meanwhile.
Reply call(const CommandBridge& bridge, std::string_view name, const std::string& body) {
  std::optional<Reply> answer;
  bridge.dispatch(name, body, [&](Reply reply) { answer = std::move(reply); });
  platform::run_main_loop_until([&] { return answer.has_value(); });
  return std::move(*answer);
}

// Cut at the NUL, the path would name the PDF before it: another file than
// the one the page asked for.
TEST(HostCommands, APathWithANulIsRefusedAndRegistersNothing) {
  const fs::path folder = fs::temp_directory_path() / ("vexa-host-commands-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "real.pdf") << "%PDF-1.7";
  AppState state;
  CommandBridge bridge;
  add_host_commands(bridge, state);

  const std::string cut = (folder / "real.pdf").string() + std::string(1, '\0') + "/other.pdf";
  const Reply refused = call(bridge, "register_pdf", Json({{"path", cut}}).dump());
  EXPECT_EQ(refused.kind, Reply::Kind::Error);
  EXPECT_EQ(refused.error, "命令 register_pdf 的参数 path 无效");
  EXPECT_TRUE(state.documents.empty());

  const Reply accepted = call(bridge, "register_pdf", Json({{"path", (folder / "real.pdf").string()}}).dump());
  EXPECT_EQ(accepted.kind, Reply::Kind::Value);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vexa_pdf_reader
