// How the browser engine's processes hand memory back to the system.
#pragma once

#include <string>

namespace vexa_pdf_reader::platform {

// The glibc tunables that the engine's processes are started with: the
// user's own (`existing`, empty when unset) with a fixed threshold above
// which an allocation is mapped from the system, unless they name one
// themselves.
std::string engine_malloc_tunables(const std::string& existing);

// Puts those tunables into this process's environment, from which the engine
// starts its web and network processes. Call before the web context exists.
void prepare_engine_memory();

}  // namespace vexa_pdf_reader::platform
