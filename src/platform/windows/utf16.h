// The host speaks UTF-8; Windows speaks UTF-16. Every conversion between the
// two goes through here.
#pragma once

#include <string>
#include <string_view>

namespace vexa_pdf_reader::platform::windows {

// Invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

}  // namespace vexa_pdf_reader::platform::windows
