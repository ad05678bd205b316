#include "platform/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vexa_pdf_reader::platform {

NativeFile FileDescriptor::closed() { return -1; }

FileDescriptor::FileDescriptor(NativeFile fd) : fd_(fd) {}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

bool FileDescriptor::is_open() const { return fd_ >= 0; }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { close(); }

std::ptrdiff_t FileDescriptor::read_some(void* buffer, std::size_t size) const {
  ssize_t count = 0;
  do {
    count = ::read(fd_, buffer, size);
  } while (count < 0 && errno == EINTR);
  return count;
}

void FileDescriptor::close() {
  // Linux releases the descriptor even when close reports EINTR; retrying
  // could close a descriptor that another thread has just been given.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace vexa_pdf_reader::platform
