// How the browser engine's processes hand memory back to the system.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vexa_pdf_reader::platform {

// The glibc tunables that the engine's processes are started with: the
// user's own (`existing`, empty when unset) with a fixed threshold above
// which an allocation is mapped from the system, unless they name one
// themselves.
std::string engine_malloc_tunables(const std::string& existing);

// The engine's own settings, as environment variables (name, value), that
// the host starts its processes with: each one the user's environment
// (`user_value` gives a variable's value, or null when unset) does not name
// already, whatever its value there.
std::vector<std::pair<std::string, std::string>> engine_settings(
    const std::function<const char*(const char*)>& user_value);

// Puts those tunables and settings into this process's environment, from which the engine
// starts its web and network processes. Call before the web context exists.
void prepare_engine_memory();

}  // namespace vexa_pdf_reader::platform
