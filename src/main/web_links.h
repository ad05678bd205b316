// Which addresses a link in a document may hand to the desktop's browser or
// mail program. Anything else a document can name (local files, scripts,
// programs through a custom scheme) never leaves the reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexa_pdf_reader {

// Longer than any address a document's link has a use for; the argument of
// `open_link` past it is refused.
inline constexpr std::size_t kMaxLinkLength = 4096;

// True for an http, https (with a host) or mailto address (the scheme in any
// letter case) of at most kMaxLinkLength bytes, written in printable ASCII
// only: no blank, no control character, no byte outside ASCII, so that the
// handler sees exactly one address and nothing it could take as more.
bool is_openable_link(std::string_view url);

}  // namespace vexa_pdf_reader
