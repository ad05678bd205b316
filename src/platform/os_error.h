// The host's one form of an operating-system failure: the system's message
// followed by its number, "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace vexa_pdf_reader::platform {

std::string os_error_text(int error_number);
// The text for the current `errno`.
std::string last_os_error_text();

}  // namespace vexa_pdf_reader::platform
