// What the first instance does when the program is launched again.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/shell.h"

namespace vexa_pdf_reader {

// Runs in the first instance, on the event thread, once per later launch.
void on_second_instance(AppState& state, Shell& shell, const std::vector<std::string>& arguments,
                        const std::string& working_folder);

}  // namespace vexa_pdf_reader
