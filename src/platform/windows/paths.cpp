/*
 * Asks Windows for the folders the program works with and turns each answer into a path or text.
 * resource_folder() and user_data_folder() report a failure as the system's error text, while
 * working_folder() answers with an empty string.
 */
#include "platform/paths.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "core/identity.h"
#include "platform/os_error.h"
#include "platform/windows/utf16.h"

namespace vexa_pdf_reader::platform {

std::expected<std::filesystem::path, std::string> resource_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::unexpected(last_os_error_text());
    // A path that does not fit is cut short and the full buffer size comes back, so only a smaller
    // length is a whole path. 260 characters grow to 520 for the next try.
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

std::expected<std::filesystem::path, std::string> user_data_folder() {
  wchar_t* folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  if (FAILED(result)) {
    // The buffer is the caller's to free even after a failure, and freeing null does nothing.
    CoTaskMemFree(folder);
    return std::unexpected(os_error_text(HRESULT_CODE(result)));
  }
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path / identity::kIdentifier;
}

std::filesystem::path temp_folder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  folder.resize(length);
  return std::filesystem::path(folder);
}

std::string working_folder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring folder(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, folder.data());
  // The first call counts the terminating null and this one does not: "C:\" gives 4, then 3. A
  // length of needed or more means the folder changed to a longer one in between.
  if (length == 0 || length >= needed) return {};
  folder.resize(length);
  return windows::narrow(folder);
}

}  // namespace vexa_pdf_reader::platform
