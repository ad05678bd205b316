/*
 * Looks up paths and reads one range of a file through POSIX calls, giving each failure as
 * operating-system text. The lookups work on the path and follow links. read_range opens the path
 * once and makes its checks and its read on that descriptor, so the file checked is the file read
 * even if the path is replaced meanwhile.
 */
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/os_error.h"

namespace vexa_pdf_reader::platform {

std::expected<std::string, std::string> canonical_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
  // deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::unexpected(last_os_error_text());
  return std::string(resolved.get());
}

std::expected<std::uint64_t, std::string> file_size(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::unexpected(last_os_error_text());
  return static_cast<std::uint64_t>(info.st_size);
}

bool is_file_or_folder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

std::expected<std::vector<std::uint8_t>, ReadError> read_range(const std::string& path, std::uint64_t offset,
                                                               std::size_t length) {
  // Without O_NONBLOCK a pipe put in the file's place would hold this open
  // until a writer comes; what opened is read only if it is a regular file.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return std::unexpected(ReadError{ReadFailure::Open, last_os_error_text()});
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return std::unexpected(ReadError{ReadFailure::Open, last_os_error_text()});
  if (!S_ISREG(info.st_mode)) {
    // fstat succeeded and left no error to report, so the code is chosen here.
    return std::unexpected(ReadError{ReadFailure::Open, os_error_text(S_ISDIR(info.st_mode) ? EISDIR : EINVAL)});
  }
  // Only the open had to be non-blocking; the flag is cleared so that the read blocks as usual.
  const int flags = fcntl(file.get(), F_GETFL);
  if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(ReadError{ReadFailure::Open, last_os_error_text()});
  }
  // The bound comes first because a larger offset would turn negative as off_t. An offset past the
  // end is no failure: the read then gives 0 bytes and the result is empty.
  if (offset > static_cast<std::uint64_t>(LLONG_MAX) || lseek(file.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(ReadError{ReadFailure::Other, offset > static_cast<std::uint64_t>(LLONG_MAX)
                                                             ? os_error_text(EINVAL)
                                                             : last_os_error_text()});
  }
  std::vector<std::uint8_t> bytes(length);
  const ssize_t count = file.read_some(bytes.data(), bytes.size());
  if (count < 0) return std::unexpected(ReadError{ReadFailure::Other, last_os_error_text()});
  // With 10 bytes left and a `length` of 100, the result shrinks to 10.
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

}  // namespace vexa_pdf_reader::platform
