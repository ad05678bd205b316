/*
 * Wraps the POSIX calls for looking up, reading, creating, writing and removing files. Failures
 * come back as values with an error text, and descriptors travel in FileDescriptor, so an early
 * return closes them. read_range builds on open_regular_file; a new file goes through
 * create_private_file, write_all and flush_to_disk.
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
  // With a null buffer realpath allocates the result with malloc, hence the free deleter. It fails
  // when the path does not exist.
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
  // stat follows symbolic links, so a link counts as its target and a dangling one gives false.
  return stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

std::expected<FileDescriptor, std::string> open_regular_file(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before its type can be
  // checked. O_NOCTTY keeps a terminal device from becoming the controlling terminal.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  struct stat info {};
  // The type is taken from the open descriptor, not the path, so it describes the very file that
  // will be read even if the path is replaced meanwhile.
  if (fstat(file.get(), &info) != 0) return std::unexpected(last_os_error_text());
  if (!S_ISREG(info.st_mode)) return std::unexpected(os_error_text(S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
  // Non-blocking mode was only needed for the open; callers get an ordinary blocking descriptor.
  const int flags = fcntl(file.get(), F_GETFL);
  if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(last_os_error_text());
  return file;
}

std::expected<std::vector<std::uint8_t>, ReadError> read_range(const std::string& path, std::uint64_t offset,
                                                               std::size_t length) {
  auto opened = open_regular_file(path);
  if (!opened) return std::unexpected(ReadError{ReadFailure::Open, opened.error()});
  const FileDescriptor file = std::move(*opened);
  // A larger offset would turn negative as off_t, so it is refused before lseek runs.
  if (offset > static_cast<std::uint64_t>(LLONG_MAX) || lseek(file.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(ReadError{ReadFailure::Other, offset > static_cast<std::uint64_t>(LLONG_MAX)
                                                             ? os_error_text(EINVAL)
                                                             : last_os_error_text()});
  }
  std::vector<std::uint8_t> bytes(length);
  // A single read may return less than asked. In a 100-byte file, offset 90 with length 50 gives
  // 10 bytes, and offset 200 gives none without an error.
  const std::ptrdiff_t count = file.read_some(bytes.data(), bytes.size());
  if (count < 0) return std::unexpected(ReadError{ReadFailure::Other, last_os_error_text()});
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

std::expected<FileDescriptor, std::string> create_private_file(const std::filesystem::path& path) {
  // O_EXCL makes the call fail if the name exists, even as a symbolic link, so an existing file is
  // never overwritten.
  FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  return file;
}

std::expected<void, std::string> write_all(const FileDescriptor& file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(file.get(), bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(last_os_error_text());
    // Treated as an error, since retrying a write that makes no progress could loop forever.
    if (count == 0) return std::unexpected(os_error_text(EIO));
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return {};
}

std::expected<void, std::string> flush_to_disk(const FileDescriptor& file) {
  if (fsync(file.get()) != 0) return std::unexpected(last_os_error_text());
  return {};
}

std::expected<FileDescriptor, std::string> open_program_file(const std::filesystem::path& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  return file;
}

std::expected<void, std::string> create_private_folder(const std::filesystem::path& path) {
  // An existing folder is an error too, so success means this call made it.
  if (mkdir(path.c_str(), 0700) != 0) return std::unexpected(last_os_error_text());
  return {};
}

void remove_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link is left alone, as is a folder. Failures are
  // ignored.
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
}

}  // namespace vexa_pdf_reader::platform
