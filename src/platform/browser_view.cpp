/*
 * Makes the engine-neutral decisions for a browser view: which navigations pass, where a request
 * goes, how a reply becomes an answer and what script carries an event. The functions share no
 * state. A request passes through route_page_request, a command's reply through answer_for, and
 * the result is sent with page_headers.
 */
#include "platform/browser_view.h"

#include "core/identity.h"

namespace vexa_pdf_reader::platform {
namespace {

constexpr std::string_view kCommandPrefix = "/ipc/";
constexpr std::string_view kShellPrefix = "/shell/";

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

bool navigation_allowed(std::string_view uri, NavigationKind kind, bool page_shown) {
  // Before the page is shown the kind is ignored and the prefix decides; afterwards even a reload
  // needs the exact address, so an added query or fragment fails.
  if (!page_shown) return uri.starts_with(kPageOrigin);
  return kind == NavigationKind::Reload && uri == kPageUri;
}

std::string event_script(const std::string& event, const nlohmann::json& payload) {
  // Event and payload form a two-element array that the script spreads into two arguments; a null
  // payload still fills its place.
  const nlohmann::json call = {event, payload};
  return "window.__vexaHost.dispatch && window.__vexaHost.dispatch(..." +
         call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
}

PageRoute route_page_request(std::string_view method, std::string_view path) {
  const bool post = method == "POST";
  // The prefix is cut off, so "/ipc/register_pdf" yields "register_pdf" and a bare "/ipc/" yields
  // an empty name.
  if (post && path.starts_with(kCommandPrefix)) {
    return {PageRoute::Kind::Command, std::string(path.substr(kCommandPrefix.size()))};
  }
  if (post && path.starts_with(kShellPrefix)) {
    return {PageRoute::Kind::WindowOperation, std::string(path.substr(kShellPrefix.size()))};
  }
  if (post && path == "/bench/memory") return {PageRoute::Kind::Benchmark, std::string(path)};
  return {PageRoute::Kind::File, path == "/" ? std::string("/index.html") : std::string(path)};
}

PageAnswer answer_for(Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::Value:
      return {200, "application/json",
              bytes_of(reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))};
    case Reply::Kind::Bytes:
      return {200, "application/octet-stream", std::move(reply.bytes)};
    case Reply::Kind::Error:
      break;
  }
  return text_answer(400, reply.error);
}

PageAnswer text_answer(int status, std::string_view text) {
  return {status, "text/plain; charset=utf-8", bytes_of(text)};
}

std::vector<std::pair<std::string, std::string>> page_headers(const std::string& content_type) {
  return {{"Content-Type", content_type},
          {"Content-Security-Policy", identity::kContentSecurityPolicy},
          {"Cache-Control", "no-store"}};
}

}  // namespace vexa_pdf_reader::platform
