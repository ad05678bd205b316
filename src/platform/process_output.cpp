// Reading a child's output is the same on both systems: the descriptor's
// own read, with the system's text on failure.
#include "platform/os_error.h"
#include "platform/process.h"

namespace vexa_pdf_reader::platform {

std::expected<std::size_t, std::string> ProcessOutput::read(char* buffer, std::size_t size) {
  const std::ptrdiff_t count = fd_.read_some(buffer, size);
  if (count < 0) return std::unexpected(last_os_error_text());
  return static_cast<std::size_t>(count);
}

}  // namespace vexa_pdf_reader::platform
