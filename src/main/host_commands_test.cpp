#include "main/host_commands.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "main/web_links.h"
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

// Every address refused here is refused before any program is looked up, so
// these calls start nothing; accepted addresses are followed in the real
// window, where a recording handler stands in for the browser.
TEST(HostCommands, OpenLinkRefusesAnythingButAWebOrMailAddressByTheBridgesText) {
  AppState state;
  CommandBridge bridge;
  add_host_commands(bridge, state);
  const std::string invalid = "命令 open_link 的参数 url 无效";
  const std::string long_link = "https://example.com/" + std::string(kMaxLinkLength, 'a');
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json::object(), "命令 open_link 缺少参数 url"},
      {Json({{"url", 5}}), invalid},
      {Json({{"url", nullptr}}), invalid},
      {Json({{"url", Json::array({"https://example.com/"})}}), invalid},
      {Json({{"url", "file:///etc/passwd"}}), invalid},
      {Json({{"url", "javascript:alert(1)"}}), invalid},
      {Json({{"url", "FILE:///etc/passwd"}}), invalid},
      {Json({{"url", "ftp://example.com/"}}), invalid},
      {Json({{"url", "relative/page.html"}}), invalid},
      {Json({{"url", "https://example.com/\n--new-window"}}), invalid},
      {Json({{"url", "https://example.com/\x01"}}), invalid},
      {Json({{"url", long_link}}), invalid},
  };
  for (const auto& [arguments, text] : cases) {
    const Reply reply = call(bridge, "open_link", arguments.dump());
    EXPECT_EQ(reply.kind, Reply::Kind::Error) << arguments.dump();
    EXPECT_EQ(reply.error, text) << arguments.dump();
  }
  // A NUL would cut the address short for the C calls that take it.
  const Reply cut = call(bridge, "open_link", R"({"url":"https://example.com/\u0000file:///etc/passwd"})");
  EXPECT_EQ(cut.error, invalid);
}

}  // namespace
}  // namespace vexa_pdf_reader
