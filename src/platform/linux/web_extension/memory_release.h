// What the host and its extension in WebKit's web process say to each other.
#pragma once

namespace vexa_pdf_reader::platform {

// The folder beside the program that holds the extension.
inline constexpr const char* kWebExtensionFolder = "web-extensions";
// The host's word that no document is open any more.
inline constexpr const char* kReleaseMemoryMessage = "vexa:release-memory";
// The extension's answer, once the memory is given back: the process's
// resident anonymous bytes before and after, as "(tt)".
inline constexpr const char* kMemoryReleasedMessage = "vexa:memory-released";

}  // namespace vexa_pdf_reader::platform
