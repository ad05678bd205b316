// A program that Windows tests start in place of another (the installer of
// an update, explorer.exe): writes its arguments after the program's own, one
// a line, to the file VEXA_TEST_RECORD names, then sets the event
// VEXA_TEST_EVENT.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring record;
  for (int i = 1; i < count; ++i) record += std::wstring(arguments[i]) + L"\n";
  LocalFree(arguments);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), bytes.data(), size, nullptr, nullptr);
  const HANDLE file = CreateFileW(variable(L"VEXA_TEST_RECORD").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, variable(L"VEXA_TEST_EVENT").c_str());
  if (!event) return 1;
  SetEvent(event);
  CloseHandle(event);
  return 0;
}
