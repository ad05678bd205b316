// Starting another program that outlives the request that started it (the
// installer of an update).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa_pdf_reader::platform {

// Starts the program file with `arguments` (no shell, the environment of this
// process, in a session of its own, none of this process's descriptors beyond
// the standard three) and does not wait for it; a background thread reaps it
// when it ends. The error is the operating-system text.
std::expected<void, std::string> launch_detached(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments);

}  // namespace vexa_pdf_reader::platform
