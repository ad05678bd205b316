// Starting another program that outlives the request that started it (the
// installer of an update).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace vexa_pdf_reader::platform {

// Starts the program file open at `program` (no shell, the environment of
// this process, in a session of its own, none of this process's descriptors
// beyond the standard three) and does not wait for it; a background thread
// reaps it when it ends. The file that runs is the one open at `program`,
// whatever its path names by then: what was checked through the descriptor
// is what starts. `name` is the program's own first argument. The error is
// the operating-system text. A program saved without the right to run gets
// it for its owner first.
std::expected<void, std::string> launch_detached(const FileDescriptor& program, const std::filesystem::path& name,
                                                 const std::vector<std::string>& arguments);

}  // namespace vexa_pdf_reader::platform
