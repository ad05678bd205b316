// One owner for one open file descriptor: it is closed exactly once, when
// its owner goes.
#pragma once

#include <cstddef>

#include <sys/types.h>

namespace vexa_pdf_reader::platform {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  void close();

  // One read of at most `size` bytes, tried again only when a signal
  // interrupted it: the count, 0 at the end, or -1 with `errno` set.
  ssize_t read_some(void* buffer, std::size_t size) const;

 private:
  int fd_ = -1;
};

}  // namespace vexa_pdf_reader::platform
