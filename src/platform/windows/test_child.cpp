// The other side of the Windows platform tests: one small program whose part
// is chosen by VEXA_TEST_CHILD in its environment (the process layer starts
// programs without arguments).
//   echo     reads its input to the end and answers "console:N got:INPUT"
//   wait     writes its process id and a line end, then waits for ever
//   host     starts itself as "wait" through the process layer, writes the
//            child's process id to VEXA_TEST_RECORD, sets the event
//            VEXA_TEST_EVENT and waits for ever
//   forward  a later launch: claims VEXA_TEST_INSTANCE and, finding it held,
//            forwards its working folder and arguments; exit code 0 when
//            they were delivered, 3 when not, 4 when it got the instance
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/windows/utf16.h"

namespace {

using namespace vexa_pdf_reader::platform;

std::string variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? windows::narrow(std::wstring_view(value, length)) : std::string();
}

void write_out(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int echo() {
  std::string input;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr) && count > 0) {
    input.append(buffer, count);
  }
  write_out("console:" + std::to_string(GetConsoleWindow() != nullptr) + " got:" + input);
  return 0;
}

int wait_for_ever() {
  write_out(std::to_string(GetCurrentProcessId()) + "\n");
  Sleep(INFINITE);
  return 0;
}

int host() {
  SetEnvironmentVariableW(L"VEXA_TEST_CHILD", L"wait");
  auto child = ChildProcess::spawn(std::filesystem::path(windows::widen(variable(L"VEXA_TEST_SELF"))));
  if (!child) return 5;
  ProcessOutput output = child->take_output();
  std::string line;
  char c = 0;
  while (output.read(&c, 1).value_or(0) == 1 && c != '\n') line += c;
  std::ofstream(std::filesystem::path(windows::widen(variable(L"VEXA_TEST_RECORD")))) << line;
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, windows::widen(variable(L"VEXA_TEST_EVENT")).c_str());
  SetEvent(event);
  Sleep(INFINITE);
  return 0;
}

int forward() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(windows::narrow(wide[i]));
  LocalFree(wide);
  const std::filesystem::path name(variable(L"VEXA_TEST_INSTANCE"));
  auto guard = InstanceGuard::claim(name);
  if (!guard) return 6;
  if (*guard) return 4;
  return forward_to_running_instance(name, launch_payload(working_folder(), arguments)) ? 0 : 3;
}

}  // namespace

int main() {
  const std::string part = variable(L"VEXA_TEST_CHILD");
  if (part == "echo") return echo();
  if (part == "wait") return wait_for_ever();
  if (part == "host") return host();
  if (part == "forward") return forward();
  return 2;
}
