// Text that came from outside (another process, the command line) made safe
// to handle as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vexa_pdf_reader::platform {

// `bytes` with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

}  // namespace vexa_pdf_reader::platform
