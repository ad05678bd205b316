// UTF-8 as the host checks it: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
#pragma once

#include <string>
#include <string_view>

namespace vexa_pdf_reader {

bool is_valid_utf8(std::string_view text);

// File names are bytes on this system; what crosses to the page is text, with
// every byte sequence that is not UTF-8 shown as U+FFFD.
std::string to_text(std::string_view bytes);

}  // namespace vexa_pdf_reader
