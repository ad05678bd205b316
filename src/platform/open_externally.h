// Hands a file or folder to the desktop's default program for it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vexa_pdf_reader::platform {

// Launches the default handler of `path` through GIO with a file:// URI; no
// shell is involved, so no character of the path has a meaning of its own.
// Answers once the handler has been started, or the host's text for why not.
std::expected<void, std::string> open_with_default_handler(const std::filesystem::path& path);

}  // namespace vexa_pdf_reader::platform
