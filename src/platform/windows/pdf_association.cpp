/*
 * Opens the Windows settings page for default apps by starting explorer.exe with a settings link,
 * and reports through the callback before returning. Success means only that explorer.exe started,
 * not that the user chose anything.
 */
#include "platform/pdf_association.h"

#include <windows.h>

#include "core/messages.h"
#include "platform/windows/command_line.h"

namespace vexa_pdf_reader::platform {

// The installer registers the reader under this name.
constexpr const wchar_t* kSettingsLink = L"ms-settings:defaultapps?registeredAppUser=VexaPDFReader";

void make_default_pdf_app(DefaultAppDone done, std::chrono::milliseconds) {
  // CreateProcessW may write into its command line, so it gets a buffer of its own.
  std::wstring line = windows::command_line({L"explorer.exe", kSettingsLink});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    done(std::unexpected(std::string(messages::kDefaultAppsUnavailable)));
    return;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  done({});
}

}  // namespace vexa_pdf_reader::platform
