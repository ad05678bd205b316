/*
 * Runs the process layer against a real helper program and checks pipes, errors, killing and the
 * job. The helper takes its part from an environment variable, which spawn() passes on because the
 * child inherits this process's environment. Each test that uses a helper therefore sets the part
 * before it starts one.
 */
#include "platform/process.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "platform/windows/test_support.h"

namespace vexa_pdf_reader::platform {
namespace {

using windows::testing::test_child;

void set_part(const wchar_t* part) { SetEnvironmentVariableW(L"VEXA_TEST_CHILD", part); }

// A read error ends the text just as the end of the output does, so a caller cannot tell the two
// apart.
std::string read_to_end(ProcessOutput& output) {
  std::string text;
  char buffer[256];
  for (;;) {
    auto count = output.read(buffer, sizeof buffer);
    if (!count || *count == 0) return text;
    text.append(buffer, *count);
  }
}

std::string read_line(ProcessOutput& output) {
  std::string line;
  char c = 0;
  while (output.read(&c, 1).value_or(0) == 1 && c != '\n') line += c;
  return line;
}

// The helper answers only after reading its input to the end, so an answer also proves that the
// input was closed. The 0 after "console:" says that the child has no console window.
TEST(WindowsProcess, PipesInputToTheChildAndItsOutputBackWithoutAConsoleWindow) {
  set_part(L"echo");
  auto child = ChildProcess::spawn(test_child());
  ASSERT_TRUE(child.has_value()) << child.error();
  ProcessOutput output = child->take_output();
  ASSERT_TRUE(child->write_input_and_close("{\"job\":\"报告\"}\n").has_value());
  EXPECT_EQ(read_to_end(output), "console:0 got:{\"job\":\"报告\"}\n");
  // The output can end shortly before the process does, so try_wait() is asked only after a full
  // wait.
  child->wait();
  EXPECT_EQ(child->try_wait(), true);
}

TEST(WindowsProcess, AMissingProgramIsTheSystemsError) {
  auto child = ChildProcess::spawn(test_child().parent_path() / L"no-such-program.exe");
  ASSERT_FALSE(child.has_value());
  EXPECT_TRUE(child.error().ends_with(" (os error 2)")) << child.error();
}

TEST(WindowsProcess, KillEndsARunningChildAndAnEndedOneCountsAsKilled) {
  set_part(L"wait");
  auto child = ChildProcess::spawn(test_child());
  ASSERT_TRUE(child.has_value()) << child.error();
  ProcessOutput output = child->take_output();
  // The helper writes its process id before it sleeps, so a line here proves that it is running
  // when it is killed.
  EXPECT_FALSE(read_line(output).empty());
  EXPECT_EQ(child->try_wait(), false);
  ASSERT_TRUE(child->kill().has_value());
  child->wait_until_ended();
  EXPECT_EQ(child->try_wait(), true);
  EXPECT_TRUE(child->kill().has_value());
  // The id line has been read already. Reaching the end at all shows that no write end stayed open
  // in this process.
  EXPECT_EQ(read_to_end(output), "");
}

TEST(WindowsProcess, WritingToAChildThatHasEndedFailsWithoutEndingTheHost) {
  set_part(L"wait");
  auto child = ChildProcess::spawn(test_child());
  ASSERT_TRUE(child.has_value()) << child.error();
  child->kill_and_wait();
  // The child has ended, so its read end is gone and the write must come back as an error value.
  // Windows reports this as a closing pipe (232) or a broken one (109).
  auto written = child->write_input_and_close(std::string(1 << 20, 'x'));
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().ends_with(" (os error 232)") || written.error().ends_with(" (os error 109)"))
      << written.error();
}

// The host may be killed without a chance to clean up; its converter must
// not go on alone.
TEST(WindowsProcess, AKilledHostTakesItsChildAlong) {
  const auto record = std::filesystem::temp_directory_path() / ("vexa-host-" + std::to_string(GetCurrentProcessId()));
  const std::wstring event_name = L"vexa-test-host-" + std::to_wstring(GetCurrentProcessId());
  // The event exists before the host starts, so the host can open it by name. Being manual-reset,
  // it stays set even if the host signals before the wait begins.
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  ASSERT_NE(ready, nullptr);
  SetEnvironmentVariableW(L"VEXA_TEST_CHILD", L"host");
  SetEnvironmentVariableW(L"VEXA_TEST_SELF", test_child().c_str());
  SetEnvironmentVariableW(L"VEXA_TEST_RECORD", record.c_str());
  SetEnvironmentVariableW(L"VEXA_TEST_EVENT", event_name.c_str());

  // Started plainly, outside any job of this test, like a host from a shell.
  std::wstring line = L"\"" + test_child().wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION host{};
  ASSERT_TRUE(CreateProcessW(test_child().c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &host));
  CloseHandle(host.hThread);
  // The host writes the record before it sets the event, so the file is complete once this wait
  // succeeds.
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  std::ostringstream text;
  text << std::ifstream(record).rdbuf();
  const DWORD converter_id = static_cast<DWORD>(std::stoul(text.str()));
  // Opened while the converter runs: the handle keeps the id from being reused and can still be
  // waited on after the end.
  const HANDLE converter = OpenProcess(SYNCHRONIZE, FALSE, converter_id);
  ASSERT_NE(converter, nullptr);
  // A timeout here means still running; without this check a converter that had ended by itself
  // would pass the test.
  EXPECT_EQ(WaitForSingleObject(converter, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // Nothing in the host gets to run after this. Windows closes its handles, the job's last one
  // among them, and that ends the converter.
  ASSERT_TRUE(TerminateProcess(host.hProcess, 1));
  EXPECT_EQ(WaitForSingleObject(host.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(converter, 10000), WAIT_OBJECT_0);
  CloseHandle(converter);
  CloseHandle(host.hProcess);
  CloseHandle(ready);
  std::filesystem::remove(record);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
