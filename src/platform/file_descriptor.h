// One owner for one open file: it is closed exactly once, when its owner goes.
// The native value is a descriptor on Linux and a HANDLE on Windows.
#pragma once

#include <cstddef>

namespace vexa_pdf_reader::platform {

#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(NativeFile fd);
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  NativeFile get() const { return fd_; }
  bool is_open() const;
  void close();

  // One read of at most `size` bytes, tried again only when a signal
  // interrupted it: the count, 0 at the end, or -1 with the system's error
  // (`errno`, or the thread's last error on Windows) set.
  std::ptrdiff_t read_some(void* buffer, std::size_t size) const;

 private:
  NativeFile fd_ = closed();
  static NativeFile closed();
};

}  // namespace vexa_pdf_reader::platform
