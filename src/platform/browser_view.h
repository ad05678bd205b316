// What the host asks of the browser view in its window, whichever engine
// draws it (WebKitGTK on Linux; on Windows WebView2, whose SDK is not at hand
// here, so the Windows build has no view yet). An implementation
//   - shows the page at kPageUri, every answer of the page's origin from the
//     compiled-in files or the tables below, with the content security policy
//     (`page_headers`), and lets the main frame go only where
//     `navigation_allowed` says; new windows never open;
//   - runs kPresenceScript in every document before the page's own scripts;
//   - answers the page's POST requests by `route_page_request`: commands
//     from `commands`, the window's operations from `window_operations`;
//   - hands events to the page with `event_script`, once the page has said
//     it listens ("ready") and until a new document starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_bridge.h"

namespace vexa_pdf_reader::platform {

inline constexpr const char* kPageUri = "vexa://localhost/index.html";
// Everything the view may show begins so.
inline constexpr const char* kPageOrigin = "vexa://localhost/";

// Marks the page as running inside the host before any of its scripts run;
// the page's bridge module installs `dispatch` to receive events.
inline constexpr const char* kPresenceScript =
    "Object.defineProperty(window, '__vexaHost', {value: {dispatch: null}, writable: false, configurable: false});";

class BrowserView {
 public:
  virtual ~BrowserView() = default;
  // Starts loading the page.
  virtual void load_page() = 0;
  // Hands one event to the page; dropped while the page does not listen.
  virtual void send_event(const std::string& event, const nlohmann::json& payload) = 0;
};

enum class NavigationKind { Load, Reload, BackForward, Link, Form };

// Before the page is shown the view may load any address of the page's
// origin; after it, only a reload of the page's own address passes. Every
// tab lives in the shown document, so anything else would end them all. The
// engine offers the user no reload (no menu, no key), so only the page's
// own script can ask for one.
bool navigation_allowed(std::string_view uri, NavigationKind kind, bool page_shown);

// The script that hands one event to the page's bridge.
std::string event_script(const std::string& event, const nlohmann::json& payload);

// Where one request of the page goes.
struct PageRoute {
  enum class Kind { File, Command, WindowOperation, Benchmark };
  Kind kind = Kind::File;
  // The file's path ("/" is "/index.html"), or the command's or operation's name.
  std::string name;
};
PageRoute route_page_request(std::string_view method, std::string_view path);

// One answer to the page: status, type and body; every answer carries the
// headers of `page_headers`.
struct PageAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
};
PageAnswer answer_for(Reply reply);
PageAnswer text_answer(int status, std::string_view text);
std::vector<std::pair<std::string, std::string>> page_headers(const std::string& content_type);

}  // namespace vexa_pdf_reader::platform
