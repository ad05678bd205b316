// The commands of the host itself: files handed over at launch, the document
// registry, and desktop integration.
#pragma once

#include "core/app_state.h"
#include "core/command_bridge.h"

namespace vexa_pdf_reader {

void add_host_commands(CommandBridge& bridge, AppState& state);

// Takes the whole waiting list out, leaving it empty.
std::vector<std::string> take_open_files(AppState& state);

}  // namespace vexa_pdf_reader
