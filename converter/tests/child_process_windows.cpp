/*
 * Starts a program with CreateProcessW and two pipes, and runs the reference tools either through
 * Wine's Unix spawn call or through _popen. The constructor fills the handles that the other
 * methods share, and wait keeps the exit code for later calls. Under Wine, commands have their
 * quoted paths converted and leave their output in a scratch folder, from which it is read back.
 */
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "child_process.hpp"

namespace vexa::test {
namespace {

// Converts in two calls, the first measuring and the second filling. The length is passed
// explicitly, so n counts no terminator: the two bytes of "é" give n = 1. Empty text returns early
// because the call rejects a length of 0.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

// The reverse of wide, with the same measure-then-fill steps and the same early return for empty
// text.
std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// Wine runs this machine's own programs through a call of its own; on
// Windows itself the reference tools are Windows programs on the PATH.
using UnixSpawn = LONG(__cdecl*)(char* const argv[], int wait);
using UnixFileName = char*(__cdecl*)(const wchar_t* path);

// Null where ntdll has no such export, which is how run_command tells Windows itself from Wine.
UnixSpawn wine_unix_spawn() {
  return reinterpret_cast<UnixSpawn>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp"));
}

std::string unix_path(const std::string& path) {
  auto to_unix =
      reinterpret_cast<UnixFileName>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  // Without the Wine export, or when the conversion fails, the path comes back unchanged. A
  // converted name is allocated on the process heap and is freed here after copying.
  char* converted = to_unix ? to_unix(wide(path).c_str()) : nullptr;
  if (!converted) return path;
  std::string result = converted;
  ::HeapFree(::GetProcessHeap(), 0, converted);
  return result;
}

// The command's quoted Windows paths ('C:\...') as this machine's paths.
std::string with_unix_paths(const std::string& command) {
  std::string result;
  std::size_t at = 0;
  // Copies the command piece by piece, from one quoted part to the next. In "qpdf 'C:\a.pdf' 'x'",
  // the first part has a letter and then a colon and is converted, while 'x' is kept with its
  // quotes. An unpaired quote ends the loop, and the rest is appended as it stands.
  while (at < command.size()) {
    std::size_t open = command.find('\'', at);
    if (open == std::string::npos) break;
    std::size_t close = command.find('\'', open + 1);
    if (close == std::string::npos) break;
    std::string quoted = command.substr(open + 1, close - open - 1);
    bool windows_path = quoted.size() > 2 && std::isalpha(static_cast<unsigned char>(quoted[0])) && quoted[1] == ':';
    result += command.substr(at, open - at) + "'" + (windows_path ? unix_path(quoted) : quoted) + "'";
    at = close + 1;
  }
  return result + command.substr(at);
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

struct ChildProcess::Parts {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  bool waited = false;
  DWORD code = 0;
  bool killed = false;
};

ChildProcess::ChildProcess(const std::string& program) : parts_(std::make_unique<Parts>()) {
  // Makes both ends of each pipe inheritable, which the child's ends need. Inheritance is then
  // switched off for the parent's ends; otherwise the child would hold a write end of its own
  // input and never see it close.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE child_in = nullptr, child_out = nullptr;
  if (!::CreatePipe(&child_in, &parts_->input, &inherit, 0) || !::CreatePipe(&parts_->output, &child_out, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(parts_->input, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(parts_->output, HANDLE_FLAG_INHERIT, 0);
  HANDLE null =
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in;
  startup.hStdOutput = child_out;
  startup.hStdError = null;
  // The quotes keep a path with spaces in one piece. CreateProcessW may write into this buffer, so
  // it has to be a modifiable string.
  std::wstring command_line = L"\"" + wide(program) + L"\"";
  BOOL started = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &parts_->process);
  ::CloseHandle(child_in);
  ::CloseHandle(child_out);
  ::CloseHandle(null);
  // The parent's copies of the child's ends are closed by now, so read_output can reach the end
  // once the child's side closes.
  if (!started) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  close_input();
  if (parts_->output) ::CloseHandle(parts_->output);
  // The process handle is closed only after this, since both kill and wait need it.
  if (!parts_->waited) {
    kill();
    wait();
  }
  ::CloseHandle(parts_->process.hThread);
  ::CloseHandle(parts_->process.hProcess);
}

bool ChildProcess::write_input(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(parts_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

void ChildProcess::close_input() {
  if (parts_->input) ::CloseHandle(parts_->input);
  parts_->input = nullptr;
}

std::size_t ChildProcess::read_output(char* buffer, std::size_t size) {
  DWORD n = 0;
  // Once the child's end is closed and the pipe is drained, ReadFile fails with a broken pipe,
  // which is reported as the end of output.
  if (!::ReadFile(parts_->output, buffer, static_cast<DWORD>(size), &n, nullptr)) return 0;
  return n;
}

void ChildProcess::kill() {
  ::TerminateProcess(parts_->process.hProcess, 1);
  // The exit code 1 given above looks like an ordinary failure, so wait needs this flag to tell a
  // kill apart.
  parts_->killed = true;
}

ChildProcess::Exit ChildProcess::wait() {
  if (!parts_->waited) {
    ::WaitForSingleObject(parts_->process.hProcess, INFINITE);
    ::GetExitCodeProcess(parts_->process.hProcess, &parts_->code);
    parts_->waited = true;
  }
  Exit exit;
  // Windows has no signals: a crash ends the process with an exception code
  // (0xC0000005 and its kind), a kill with the code it was given.
  exit.exited = !parts_->killed && (parts_->code & 0xC0000000u) != 0xC0000000u;
  // Exception codes turn negative here: 0xC0000005 becomes -1073741819.
  exit.code = static_cast<int>(parts_->code);
  return exit;
}

std::string run_command(const std::string& command) {
  std::filesystem::path folder = make_scratch_folder();
  std::filesystem::path output = folder / "output", succeeded = folder / "succeeded";
  std::string result;
  if (UnixSpawn spawn = wine_unix_spawn()) {
    // The parentheses make the redirection cover the whole command, even one with several parts.
    // The second file is created only when the command ends with status 0, so its presence stands
    // for success.
    std::string line = "(" + with_unix_paths(command) + ") > '" + unix_path(output.string()) + "' && : > '" +
                       unix_path(succeeded.string()) + "'";
    char shell[] = "/bin/sh", flag[] = "-c";
    std::vector<char*> argv{shell, flag, line.data(), nullptr};
    spawn(argv.data(), 1);
    if (std::filesystem::exists(succeeded)) result = read_whole(output);
  } else {
    std::string line = command;
    // The Windows command interpreter does not treat single quotes as quoting, so they become
    // double quotes.
    for (char& c : line)
      if (c == '\'') c = '"';
    // Binary mode keeps line ends and other bytes of the output unaltered.
    if (std::FILE* pipe = ::_popen(line.c_str(), "rb")) {
      char buffer[8192];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
      if (::_pclose(pipe) != 0) result.clear();
    }
  }
  std::error_code ignored;
  // With the error code passed in, a folder that cannot be removed does not throw and cost the
  // caller the result.
  std::filesystem::remove_all(folder, ignored);
  return result;
}

std::string make_scratch_folder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    // The name takes 20 characters of prefix and 8 hex digits, 29 with the terminator, so it fits
    // in 32.
    std::swprintf(name, 32, L"vexa-converter-test-%08x", static_cast<unsigned>(random()));
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    // Creation fails if the name already exists, so success means the folder is new; otherwise
    // another random name is tried.
    if (::CreateDirectoryW(path.c_str(), nullptr)) return utf8(path.wstring());
  }
  throw std::runtime_error("cannot make a scratch folder");
}

}  // namespace vexa::test
