// The program's own origin, vexa://localhost, as WebKitGTK serves it: the
// page's compiled-in files, the page's commands under /ipc/ and the window's
// operations under /shell/ (`route_page_request`), every answer with the
// content security policy.
#pragma once

#include <webkit2/webkit2.h>

#include "core/command_bridge.h"
#include "platform/browser_view.h"

namespace vexa_pdf_reader::platform {

// Serves the scheme in `context`. Commands may answer from any thread; the
// window's operations answer on the window's thread. Both tables must
// outlive the context.
void serve_page_scheme(WebKitWebContext* context, const CommandBridge& commands,
                       const CommandBridge& window_operations);

}  // namespace vexa_pdf_reader::platform
