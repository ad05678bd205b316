// The commands of the host itself: files handed over at launch, the document
// registry, and desktop integration.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/command_bridge.h"

namespace vexa_pdf_reader {

// `last_document_closed` runs on the window's thread each time `close_pdf`
// ends the last registration left.
void add_host_commands(CommandBridge& bridge, AppState& state, std::function<void()> last_document_closed);

// Takes the whole waiting list out, leaving it empty.
std::vector<std::string> take_open_files(AppState& state);

}  // namespace vexa_pdf_reader
