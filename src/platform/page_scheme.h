// The program's own origin, vexa://localhost: the page's compiled-in files,
// the page's commands under /ipc/ and the window's operations under /shell/,
// every answer with the content security policy.
#pragma once

#include <webkit2/webkit2.h>

#include "core/command_bridge.h"

namespace vexa_pdf_reader::platform {

inline constexpr const char* kPageUri = "vexa://localhost/index.html";
// Everything the view may show begins so.
inline constexpr const char* kPageOrigin = "vexa://localhost/";

// Serves the scheme in `context`. Commands may answer from any thread; the
// window's operations answer on the window's thread. Both tables must
// outlive the context.
void serve_page_scheme(WebKitWebContext* context, const CommandBridge& commands,
                       const CommandBridge& window_operations);

}  // namespace vexa_pdf_reader::platform
