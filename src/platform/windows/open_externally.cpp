#include "platform/open_externally.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/windows/command_line.h"
#include "platform/windows/utf16.h"

namespace vexa_pdf_reader::platform {

namespace {

// The file manager shows a folder, opens a file with its default program and
// an address with the default browser or mail program. No shell reads the
// command line, so no character of the argument has a meaning of its own;
// explorer.exe is found by the program search.
std::expected<void, std::string> start_explorer(const std::wstring& argument) {
  std::wstring line = windows::command_line({L"explorer.exe", argument});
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

}  // namespace

std::expected<void, std::string> open_with_default_handler(const std::filesystem::path& path) {
  return start_explorer(path.wstring());
}

std::expected<void, std::string> open_uri_with_default_handler(const std::string& uri) {
  return start_explorer(windows::widen(uri));
}

}  // namespace vexa_pdf_reader::platform
