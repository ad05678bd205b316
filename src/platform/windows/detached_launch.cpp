#include "platform/detached_launch.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/windows/command_line.h"

namespace vexa_pdf_reader::platform {

std::expected<void, std::string> launch_detached(const FileDescriptor& program, const std::filesystem::path& name,
                                                 const std::vector<std::string>& arguments) {
  // The open file's own name, whatever the path passed in names by now; the
  // file cannot be written, renamed or deleted while `program` holds it
  // (`open_program_file`), so this name starts the bytes that were checked.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(program.get(), path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::unexpected(last_os_error_text());
    const bool whole = length < path.size();
    path.resize(length);
    if (whole) break;
  }
  std::vector<std::wstring> texts{name.wstring()};
  for (const auto& argument : arguments) texts.push_back(std::filesystem::path(argument).wstring());
  std::wstring line = windows::command_line(texts);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // None of the host's handles, and out of any job the host is in, so that
  // the installer outlives the host it replaces.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr,
                      &startup, &started) &&
      !CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return std::unexpected(last_os_error_text());
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return {};
}

}  // namespace vexa_pdf_reader::platform
