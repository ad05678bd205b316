/*
 * Turns an errno value into readable text, for example 2 into "No such file or directory (os error
 * 2)".
 */
#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace vexa_pdf_reader::platform {

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace vexa_pdf_reader::platform
