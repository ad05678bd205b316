#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform.hpp"

namespace vexa::platform {
namespace {

// Paths arrive as UTF-8; Windows' narrow calls would read them in the
// system's code page, so every call here takes the UTF-16 form.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_NO_UNICODE_TRANSLATION:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EACCES;
  }
}

int last_errno() { return errno_of(::GetLastError()); }

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // A failing close can be the first report of a full disk.
  int close_checked() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) ? 0 : last_errno();
  }

 private:
  HANDLE handle_;
};

int write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_errno();
    bytes.remove_prefix(written);
  }
  return 0;
}

bool set_delete_on_close(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Renames the open `file` onto `target`, replacing a file there.
bool rename_open_file(HANDLE file, const std::wstring& target) {
  std::size_t size = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::string buffer(size, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  target.copy(rename->FileName, target.size());
  return ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size));
}

bool identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  Handle file(::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && ::GetFileInformationByHandle(file.get(), &info);
}

}  // namespace

void prepare_standard_streams() {
  // Text mode would turn each record's "\n" into "\r\n". Windows has no
  // SIGPIPE: a write to a closed pipe fails, and the job ends as it does on
  // any failed write.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

unsigned usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  return std::thread::hardware_concurrency();
}

// Windows' heap hands blocks this large back to the system as well, and has
// no setting for it: the pages are faulted in anew on Windows.
void keep_freed_memory() {}

int file_status(const std::string& path, FileStatus& status) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) return last_errno();
  status.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.regular = !status.directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  status.size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  return 0;
}

int make_directory(const std::string& path) {
  return ::CreateDirectoryW(wide(path).c_str(), nullptr) ? 0 : last_errno();
}

std::FILE* open_for_writing(const std::string& path) { return ::_wfopen(wide(path).c_str(), L"wb"); }

int write_file(const std::string& path, std::string_view bytes) {
  Handle file(
      ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_errno();
  if (int error = write_all(file.get(), bytes)) return error;
  return file.close_checked();
}

int write_file_whole(const std::string& folder, const std::string& name, std::string_view bytes) {
  // A hidden temporary file, marked to be deleted when its handle closes, so
  // that a killed converter leaves nothing; the mark is lifted only once the
  // content is whole, and the open file is renamed onto its name.
  std::wstring temporary = wide(folder + "\\." + name + ".partial");
  std::wstring target = wide(folder + "\\" + name);
  Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN,
                            nullptr));
  if (!file.valid()) return last_errno();
  if (!set_delete_on_close(file.get(), true)) return last_errno();
  if (int error = write_all(file.get(), bytes)) return error;
  if (!set_delete_on_close(file.get(), false)) return last_errno();
  if (!rename_open_file(file.get(), target)) {
    int error = last_errno();
    set_delete_on_close(file.get(), true);
    return error;
  }
  // The name is the user's now: it shows like any other file.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
  return file.close_checked();
}

int replace_file(const std::string& from, const std::string& to) {
  return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : last_errno();
}

void remove_file(const std::string& path) { ::DeleteFileW(wide(path).c_str()); }

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identity(a, ia) || !identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace vexa::platform
