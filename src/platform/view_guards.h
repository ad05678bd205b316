// The view shows one page and nothing else: the engine's own context menu
// (Back, Forward, Stop, Reload) never opens, new windows are refused, and
// once the page is shown the main frame cannot be navigated elsewhere.
#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace vexa_pdf_reader::platform {

enum class NavigationKind { Load, Reload, BackForward, Link, Form };

// Before the page is shown the view may load any address of the page's
// origin; after it, only a reload of the page's own address passes. Every
// tab lives in the shown document, so anything else would end them all. The
// engine offers the user no reload (no menu, no key), so only the page's
// own script can ask for one.
bool navigation_allowed(std::string_view uri, NavigationKind kind, bool page_shown);

void guard_view(WebKitWebView* view);

}  // namespace vexa_pdf_reader::platform
