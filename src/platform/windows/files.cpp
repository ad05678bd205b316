#include "platform/files.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/windows/owner_only.h"
#include "platform/windows/utf16.h"

namespace vexa_pdf_reader::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens for looking at, never for reading or writing: folders open too, and
// a file that someone writes, renames or deletes at the same time is no
// obstacle.
FileDescriptor open_for_metadata(const std::wstring& path) {
  return FileDescriptor(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The page shows and compares plain paths: "\\?\C:\x" is "C:\x" and
// "\\?\UNC\server\share" is "\\server\share".
std::wstring without_extended_prefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace

std::expected<std::string, std::string> canonical_path(const std::string& path) {
  const FileDescriptor file = open_for_metadata(windows::widen(path));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file.get(), name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::unexpected(last_os_error_text());
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(length);
  }
  return windows::narrow(without_extended_prefix(std::move(name)));
}

std::expected<std::uint64_t, std::string> file_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(windows::widen(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::unexpected(last_os_error_text());
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool is_file_or_folder(const std::string& path) {
  const FileDescriptor file = open_for_metadata(windows::widen(path));
  return file.is_open() && GetFileType(file.get()) == FILE_TYPE_DISK;
}

std::expected<FileDescriptor, std::string> open_regular_file(const std::filesystem::path& path) {
  // Others may go on writing, renaming and deleting the file while it is
  // read: a document being saved by another program still opens.
  FileDescriptor file(
      CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  // A named pipe or a device opens like a file; reading it could wait for ever.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::unexpected(os_error_text(ERROR_INVALID_PARAMETER));
  return file;
}

std::expected<std::vector<std::uint8_t>, ReadError> read_range(const std::string& path, std::uint64_t offset,
                                                               std::size_t length) {
  auto opened = open_regular_file(windows::widen(path));
  if (!opened) return std::unexpected(ReadError{ReadFailure::Open, opened.error()});
  const FileDescriptor file = std::move(*opened);
  if (offset > static_cast<std::uint64_t>(MAXLONGLONG)) {
    return std::unexpected(ReadError{ReadFailure::Other, os_error_text(ERROR_INVALID_PARAMETER)});
  }
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) {
    return std::unexpected(ReadError{ReadFailure::Other, last_os_error_text()});
  }
  std::vector<std::uint8_t> bytes(length);
  const std::ptrdiff_t count = file.read_some(bytes.data(), bytes.size());
  if (count < 0) return std::unexpected(ReadError{ReadFailure::Other, last_os_error_text()});
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

std::expected<FileDescriptor, std::string> create_private_file(const std::filesystem::path& path) {
  auto owner_only = windows::OwnerOnly::make();
  if (!owner_only) return std::unexpected(owner_only.error());
  // CREATE_NEW fails on anything of that name, a link included, so nothing
  // prepared there beforehand is written through.
  FileDescriptor file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, owner_only->attributes(), CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  return file;
}

std::expected<void, std::string> write_all(const FileDescriptor& file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    const DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    if (!WriteFile(file.get(), bytes.data(), wanted, &count, nullptr)) return std::unexpected(last_os_error_text());
    if (count == 0) return std::unexpected(os_error_text(ERROR_WRITE_FAULT));
    bytes = bytes.subspan(count);
  }
  return {};
}

std::expected<void, std::string> flush_to_disk(const FileDescriptor& file) {
  if (!FlushFileBuffers(file.get())) return std::unexpected(last_os_error_text());
  return {};
}

std::expected<FileDescriptor, std::string> open_program_file(const std::filesystem::path& path) {
  // Reading is shared; writing, renaming and deleting are not, for as long as
  // the file is open. A link in the last component is opened as itself and
  // then refused, never followed.
  FileDescriptor file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.is_open()) return std::unexpected(last_os_error_text());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return std::unexpected(last_os_error_text());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return std::unexpected(os_error_text(ERROR_CANT_RESOLVE_FILENAME));
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::unexpected(os_error_text(ERROR_ACCESS_DENIED));
  return file;
}

std::expected<void, std::string> create_private_folder(const std::filesystem::path& path) {
  auto owner_only = windows::OwnerOnly::make();
  if (!owner_only) return std::unexpected(owner_only.error());
  if (!CreateDirectoryW(path.c_str(), owner_only->attributes())) return std::unexpected(last_os_error_text());
  return {};
}

void remove_regular_file(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return;
  DeleteFileW(path.c_str());
}

}  // namespace vexa_pdf_reader::platform
