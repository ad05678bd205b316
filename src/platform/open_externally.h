// Hands a file, a folder or a web address to the desktop's default program
// for it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vexa_pdf_reader::platform {

// Launches the default handler of `path` through GIO with a file:// URI; no
// shell is involved, so no character of the path has a meaning of its own.
// Answers once the handler has been started, or the host's text for why not.
std::expected<void, std::string> open_with_default_handler(const std::filesystem::path& path);

// Launches the default handler of the address `uri` (a browser, a mail
// program) through GIO, the address as one argument and no shell. Answers
// once the handler has been started, or GLib's error text.
std::expected<void, std::string> open_uri_with_default_handler(const std::string& uri);

}  // namespace vexa_pdf_reader::platform
