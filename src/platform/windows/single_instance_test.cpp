/*
 * Checks the claim on an instance name and the handover of a launch, both within this process and
 * from a real second one. The fixture gives each test its own name and can start the helper as a
 * later launch. This thread plays the running instance, so it dispatches messages while the helper
 * waits for an answer. The last two tests need neither window nor helper: they check the payload
 * decoding and the instance folder's name.
 */
#include "platform/single_instance.h"

#include <windows.h>

#include <chrono>
#include <optional>

#include "platform/windows/test_support.h"

namespace vexa_pdf_reader::platform {
namespace {

using windows::testing::test_child;

class WindowsSingleInstance : public windows::testing::TestFolder {
 protected:
  // Names of this test's own, so that no running reader and no other test
  // shares its mutex and window.
  std::filesystem::path name() const {
    // The process id keeps parallel runs apart, and the test's name keeps the tests of one run
    // apart.
    return std::filesystem::path(L"vexa-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 windows::widen(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }

  // Starts the test child as a later launch of `name()` with `arguments`, in
  // `working`, and dispatches this thread's messages until it has ended.
  // Answers its exit code.
  DWORD later_launch(const std::wstring& arguments, const std::filesystem::path& working) {
    SetEnvironmentVariableW(L"VEXA_TEST_CHILD", L"forward");
    SetEnvironmentVariableW(L"VEXA_TEST_INSTANCE", name().c_str());
    std::wstring line = L"\"" + test_child().wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(test_child().c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        working.c_str(), &startup, &started)) {
      ADD_FAILURE() << "the later launch did not start";
      // The helper never exits with 99, so a failed start cannot be taken for one of its answers.
      return 99;
    }
    CloseHandle(started.hThread);
    // Longer than the helper's own limits, about one second of looking for the window and ten of
    // sending, so a slow forward ends by itself first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      // Wakes when the helper ends, when a message arrives, or after a second so that the deadline
      // is looked at.
      const DWORD woke = MsgWaitForMultipleObjects(1, &started.hProcess, FALSE, 1000, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0) break;
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the later launch did not end";
        TerminateProcess(started.hProcess, 1);
        break;
      }
    }
    DWORD code = 99;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    return code;
  }
};

TEST_F(WindowsSingleInstance, TheMutexIsHeldUntilItsGuardGoes) {
  auto first = InstanceGuard::claim(name());
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(*first);
  auto second = InstanceGuard::claim(name());
  ASSERT_TRUE(second.has_value());
  // The same thread could take its own mutex again by waiting on it. The claim is refused because
  // the name exists, so a second claim in one process fails too.
  EXPECT_FALSE(*second);
  first->reset();
  auto third = InstanceGuard::claim(name());
  ASSERT_TRUE(third.has_value());
  EXPECT_TRUE(*third);
}

TEST_F(WindowsSingleInstance, ALaterLaunchHandsItsFolderAndArgumentsToTheRunningOne) {
  auto guard = InstanceGuard::claim(name());
  ASSERT_TRUE(guard.has_value() && *guard);
  std::optional<Launch> received;
  int calls = 0;
  const auto receiving = (*guard)->start_receiving([&](const Launch& launch) {
    received = launch;
    ++calls;
  });
  ASSERT_TRUE(receiving.has_value()) << receiving.error();
  const auto working = folder / L"文档 folder";
  std::filesystem::create_directories(working);

  // Four arguments after the program's own path make five, the quoted empty one among them. Exit
  // code 0 means that the helper found the name held and got its launch delivered.
  EXPECT_EQ(later_launch(L"a.pdf \"two words.pdf\" 报告.PDF \"\"", working), 0u);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(received->working_folder, utf8(working));
  ASSERT_EQ(received->arguments.size(), 5u);
  // The first argument holds the full path of the helper, which depends on the build folder, so
  // only the file name is compared.
  EXPECT_EQ(std::filesystem::path(windows::widen(received->arguments[0])).filename(), L"vexa_test_child.exe");
  EXPECT_EQ(received->arguments[1], "a.pdf");
  EXPECT_EQ(received->arguments[2], "two words.pdf");
  EXPECT_EQ(received->arguments[3], "报告.PDF");
  EXPECT_EQ(received->arguments[4], "");

  EXPECT_EQ(later_launch(L"", working), 0u);
  EXPECT_EQ(calls, 2);
  // Without arguments only the program's path remains, and nothing is left over from the launch
  // before.
  EXPECT_EQ(received->arguments.size(), 1u);
}

TEST_F(WindowsSingleInstance, WithoutAReceiverALaterLaunchGivesUpAfterFortyTries) {
  auto guard = InstanceGuard::claim(name());
  ASSERT_TRUE(guard.has_value() && *guard);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(forward_to_running_instance(name(), launch_payload("C:\\", {"vexa.exe"})));
  // Forty pauses of 25 ms after as many misses.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  // The name is held but no window exists, so the helper gives up with 3; 4 would mean that it had
  // got the name itself.
  EXPECT_EQ(later_launch(L"a.pdf", folder), 3u);
}

TEST_F(WindowsSingleInstance, CopyDataOfAnotherKindIsNotALaunch) {
  auto guard = InstanceGuard::claim(name());
  ASSERT_TRUE(guard.has_value() && *guard);
  int calls = 0;
  const auto receiving = (*guard)->start_receiving([&](const Launch&) { ++calls; });
  ASSERT_TRUE(receiving.has_value()) << receiving.error();
  // The names are spelled out rather than taken from the code under test, so a changed suffix
  // shows up here.
  const std::wstring class_name = name().wstring() + L"-sic";
  const std::wstring title = name().wstring() + L"-siw";
  HWND window = FindWindowW(class_name.c_str(), title.c_str());
  ASSERT_NE(window, nullptr);
  std::string payload = launch_payload("C:\\", {"vexa.exe", "a.pdf"});
  COPYDATASTRUCT data{};
  data.cbData = static_cast<DWORD>(payload.size());
  data.lpData = payload.data();
  // The payload is a valid launch, so only the kind can be the reason for refusal: the two
  // neighbours of 1543, and zero.
  for (const ULONG_PTR kind : {ULONG_PTR{1542}, ULONG_PTR{1544}, ULONG_PTR{0}}) {
    data.dwData = kind;
    // The window belongs to this thread, so SendMessageW calls its procedure directly and needs no
    // message loop.
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);
  }
  EXPECT_EQ(calls, 0);
  data.dwData = 1543;
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
  EXPECT_EQ(calls, 1);
}

TEST(WindowsLaunchPayload, InvalidUtf8IsReplacedAndEmptyPiecesKept) {
  // The length is given because the text holds null bytes, which part the pieces: 4 bytes of
  // folder, a null, 5 of "a.pdf", two nulls, then 2 bytes, 14 in all. The lone \xff and the
  // cut-off \xc3 each become U+FFFD, the bytes ef bf bd.
  const Launch launch = decode_launch_payload(std::string("C:\\\xff\0a.pdf\0\0b\xc3", 14));
  EXPECT_EQ(launch.working_folder, "C:\\\xef\xbf\xbd");
  ASSERT_EQ(launch.arguments.size(), 3u);
  EXPECT_EQ(launch.arguments[0], "a.pdf");
  EXPECT_EQ(launch.arguments[1], "");
  EXPECT_EQ(launch.arguments[2], "b\xef\xbf\xbd");
}

TEST(WindowsInstanceFolder, IsNamedByTheApplicationIdentifier) {
  // user_data_folder() ends in the same identifier, so changing it would also send the user's data
  // to another folder.
  EXPECT_EQ(instance_folder().value(), std::filesystem::path(L"com.vexa.pdfreader"));
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
