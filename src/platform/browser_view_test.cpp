/*
 * Checks the engine-neutral half of the browser view without opening one: request routing, the
 * conversion of replies, the common headers and the event script. Each test calls a free function
 * with literal input and compares the complete result, so there is no fixture and the tests can
 * run in any order.
 */
#include "platform/browser_view.h"

#include <string>

#include <gtest/gtest.h>

#include "core/identity.h"

namespace vexa_pdf_reader::platform {
namespace {

TEST(BrowserView, RequestsGoToCommandsWindowOperationsOrFiles) {
  struct Case {
    const char* method;
    const char* path;
    PageRoute::Kind kind;
    const char* name;
  };
  // An empty name after "/ipc/" still counts as a command. The method is compared by case, so
  // "post" falls through to a file, and "/ipcx/" shows that the closing slash belongs to the
  // prefix.
  const Case cases[] = {
      {"POST", "/ipc/register_pdf", PageRoute::Kind::Command, "register_pdf"},
      {"POST", "/ipc/", PageRoute::Kind::Command, ""},
      {"POST", "/shell/set_title", PageRoute::Kind::WindowOperation, "set_title"},
      {"POST", "/bench/memory", PageRoute::Kind::Benchmark, "/bench/memory"},
      // Only a POST runs anything; a GET of the same path asks for a file.
      {"GET", "/ipc/register_pdf", PageRoute::Kind::File, "/ipc/register_pdf"},
      {"GET", "/shell/set_title", PageRoute::Kind::File, "/shell/set_title"},
      {"post", "/ipc/register_pdf", PageRoute::Kind::File, "/ipc/register_pdf"},
      {"POST", "/ipcx/register_pdf", PageRoute::Kind::File, "/ipcx/register_pdf"},
      {"POST", "/index.html", PageRoute::Kind::File, "/index.html"},
      {"GET", "/", PageRoute::Kind::File, "/index.html"},
      {"GET", "/assets/app.js", PageRoute::Kind::File, "/assets/app.js"},
      {"", "/", PageRoute::Kind::File, "/index.html"},
  };
  for (const auto& c : cases) {
    const PageRoute route = route_page_request(c.method, c.path);
    EXPECT_EQ(route.kind, c.kind) << c.method << " " << c.path;
    EXPECT_EQ(route.name, c.name) << c.method << " " << c.path;
  }
}

TEST(BrowserView, RepliesBecomeAnswersOfTheirKind) {
  // The exact text pins the compact form, without spaces or line breaks, that a dump indent of -1
  // produces.
  const PageAnswer value = answer_for(Reply::ok(ResultJson{{"id", "a"}}));
  EXPECT_EQ(value.status, 200);
  EXPECT_EQ(value.content_type, "application/json");
  EXPECT_EQ(std::string(value.body.begin(), value.body.end()), "{\"id\":\"a\"}");

  // Handling the body as C text or UTF-8 would lose or alter the 0 and the 255.
  const PageAnswer bytes = answer_for(Reply::data({0, 255, 7}));
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body, (std::vector<std::uint8_t>{0, 255, 7}));

  // Characters outside ASCII must arrive as the same UTF-8 bytes, as the charset in the type
  // announces.
  const PageAnswer failure = answer_for(Reply::fail("无法读取文件"));
  EXPECT_EQ(failure.status, 400);
  EXPECT_EQ(failure.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(std::string(failure.body.begin(), failure.body.end()), "无法读取文件");
}

TEST(BrowserView, EveryAnswerCarriesThePolicyAndIsNeverCached) {
  const auto headers = page_headers("text/html");
  // Compared as an ordered list, so a header added, dropped or moved in page_headers fails here.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Content-Type", "text/html"},
      {"Content-Security-Policy", identity::kContentSecurityPolicy},
      {"Cache-Control", "no-store"}};
  EXPECT_EQ(headers, expected);
}

TEST(BrowserView, AnEventIsOneCallOfThePagesBridge) {
  // The null payload must remain as a second argument rather than vanish from the list.
  EXPECT_EQ(event_script("open-files-ready", nullptr),
            "window.__vexaHost.dispatch && window.__vexaHost.dispatch(...[\"open-files-ready\",null])");
  // A text that is no valid UTF-8 still makes a valid script.
  EXPECT_EQ(
      event_script("conversion", {{"message", std::string("a\xff")}}),
      "window.__vexaHost.dispatch && window.__vexaHost.dispatch(...[\"conversion\",{\"message\":\"a\xef\xbf\xbd\"}])");
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
