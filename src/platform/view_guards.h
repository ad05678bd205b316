// The view shows one page and nothing else: the engine's own context menu
// (Back, Forward, Stop, Reload) never opens, new windows are refused, and
// once the page is shown the main frame cannot be navigated elsewhere.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/browser_view.h"

namespace vexa_pdf_reader::platform {

// By `navigation_allowed`.
void guard_view(WebKitWebView* view);

}  // namespace vexa_pdf_reader::platform
