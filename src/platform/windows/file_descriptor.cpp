/*
 * Owns one Win32 handle, which a move passes on, leaving the source closed, and which the
 * destructor closes.
 */
#include "platform/file_descriptor.h"

#include <windows.h>

#include <utility>

namespace vexa_pdf_reader::platform {

NativeFile FileDescriptor::closed() { return INVALID_HANDLE_VALUE; }

// Win32 calls report failure as null or as INVALID_HANDLE_VALUE; both become the one closed value.
FileDescriptor::FileDescriptor(NativeFile fd) : fd_(fd ? fd : closed()) {}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, closed())) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, closed());
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { close(); }

bool FileDescriptor::is_open() const { return fd_ != closed(); }

std::ptrdiff_t FileDescriptor::read_some(void* buffer, std::size_t size) const {
  DWORD count = 0;
  // ReadFile counts in a DWORD, so a larger request is cut and the caller gets fewer bytes.
  const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
  if (ReadFile(fd_, buffer, wanted, &count, nullptr)) return static_cast<std::ptrdiff_t>(count);
  // A pipe whose writer has gone has ended, as a file does at its end.
  if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
  return -1;
}

void FileDescriptor::close() {
  // The member is marked closed before CloseHandle runs, so a second close does nothing.
  if (is_open()) CloseHandle(std::exchange(fd_, closed()));
}

}  // namespace vexa_pdf_reader::platform
