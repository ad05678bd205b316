#include "platform/open_externally.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/windows/command_line.h"

namespace vexa_pdf_reader::platform {

std::expected<void, std::string> open_with_default_handler(const std::filesystem::path& path) {
  // The file manager shows a folder and opens a file with its default
  // program. No shell reads the command line, so no character of the path
  // has a meaning of its own; explorer.exe is found by the program search.
  std::wstring line = windows::command_line({L"explorer.exe", path.wstring()});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &started)) {
    return std::unexpected(last_os_error_text());
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return {};
}

}  // namespace vexa_pdf_reader::platform
