/*
 * Tests the payload format and the hand-over between instances with real locks, sockets and forked
 * processes. The parent plays the running instance and pumps the GLib loop, while a child forwards
 * a launch and reports success through its exit status. Children leave by _exit, which skips the
 * copied guard's destructor; that destructor would unlink the parent's socket file.
 */
#include "platform/single_instance.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include <glib.h>
#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

namespace fs = std::filesystem;

class SingleInstance : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vexa-instance-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the main loop until `done` holds or the time is up.
  template <typename Done>
  void pump(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // The iteration does not wait for events, so the deadline is checked even when none arrives.
    // Running out of time is silent, and the caller has to check its own result.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  }

  fs::path folder;
};

TEST(LaunchPayload, CarriesTheFolderAndEveryArgument) {
  const Launch launch = decode_launch_payload(launch_payload("/home/u", {"/usr/bin/vexa", "a.pdf", "", "报告.pdf"}));
  EXPECT_EQ(launch.working_folder, "/home/u");
  EXPECT_EQ(launch.arguments, (std::vector<std::string>{"/usr/bin/vexa", "a.pdf", "", "报告.pdf"}));
  EXPECT_TRUE(decode_launch_payload(launch_payload("/w", {})).arguments.empty());
  // The explicit length of 9 keeps the bytes after the NUL, where a plain C string would end at
  // "/w". The lone 0xFF is not UTF-8 and comes back as U+FFFD, the bytes EF BF BD.
  const Launch broken = decode_launch_payload(std::string("/w\0a\xff.pdf", 9));
  EXPECT_EQ(broken.arguments, (std::vector<std::string>{"a\xEF\xBF\xBD.pdf"}));
}

TEST_F(SingleInstance, OnlyOneClaimHoldsTheLock) {
  auto first = InstanceGuard::claim(folder);
  ASSERT_TRUE(first.has_value() && *first);
  // flock treats two opens of the same file as rivals even within one process, so no child is
  // needed. The loser gets a value holding an empty pointer, not an error.
  auto second = InstanceGuard::claim(folder);
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(*second);
  first->reset();
  auto third = InstanceGuard::claim(folder);
  ASSERT_TRUE(third.has_value());
  EXPECT_TRUE(*third);
}

TEST_F(SingleInstance, HandsALaterLaunchToTheReceiver) {
  auto guard = InstanceGuard::claim(folder);
  ASSERT_TRUE(guard.has_value() && *guard);
  std::optional<Launch> received;
  ASSERT_TRUE((*guard)->start_receiving([&](const Launch& launch) { received = launch; }).has_value());

  const pid_t child = fork();
  if (child == 0) _exit(forward_to_running_instance(folder, launch_payload("/docs", {"prog", "b.pdf"})) ? 0 : 1);
  pump([&] { return received.has_value(); });
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->working_folder, "/docs");
  EXPECT_EQ(received->arguments, (std::vector<std::string>{"prog", "b.pdf"}));
}

TEST_F(SingleInstance, HandsOverACommandLineOfSeveralMebibytes) {
  auto guard = InstanceGuard::claim(folder);
  ASSERT_TRUE(guard.has_value() && *guard);
  std::optional<Launch> received;
  ASSERT_TRUE((*guard)->start_receiving([&](const Launch& launch) { received = launch; }).has_value());

  // 5 MiB of arguments: near what Linux lets a program be started with.
  std::vector<std::string> arguments{"prog"};
  // Each argument is 131,067 + 4 = 131,071 bytes, or 131,072 with its NUL, the most Linux allows
  // for one argument with 4 KiB pages; forty make 5 MiB, under the receiver's 8 MiB cap.
  for (int i = 0; i < 40; ++i) arguments.push_back(std::string(128 * 1024 - 5, static_cast<char>('a' + i % 26)) + ".pdf");
  const pid_t child = fork();
  if (child == 0) _exit(forward_to_running_instance(folder, launch_payload("/docs", arguments)) ? 0 : 1);
  // Pump before waitpid: a payload this large does not fit the usual socket buffer, so the child
  // cannot finish until this process reads.
  pump([&] { return received.has_value(); });
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->working_folder, "/docs");
  EXPECT_TRUE(received->arguments == arguments);  // a mismatch is not worth 5 MiB of output
}

TEST_F(SingleInstance, RefusesAPeerOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  auto guard = InstanceGuard::claim(folder);
  ASSERT_TRUE(guard.has_value() && *guard);
  int launches = 0;
  ASSERT_TRUE((*guard)->start_receiving([&](const Launch&) { ++launches; }).has_value());
  // Open the way to the socket so that only the peer check stands between.
  fs::permissions(folder, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(folder)) fs::permissions(entry.path(), fs::perms::all);

  const pid_t stranger = fork();
  if (stranger == 0) {
    // The group goes first, as the process may no longer change it once it has given up root.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(forward_to_running_instance(folder, launch_payload("/tmp", {"prog", "evil.pdf"})) ? 0 : 1);
  }
  int status = 0;
  // The stranger's connection is accepted by the kernel and then dropped.
  while (waitpid(stranger, &status, WNOHANG) == 0) g_main_context_iteration(nullptr, FALSE);
  ASSERT_NE(WEXITSTATUS(status), 2);
  // Gives a wrongly accepted launch 300 ms to show up. The stranger's own exit status proves
  // nothing, since the kernel can take its bytes before the receiver closes the connection.
  pump([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(launches, 0);

  // A peer of the same user shows that the refusal left the receiver working.
  const pid_t friendly = fork();
  if (friendly == 0) _exit(forward_to_running_instance(folder, launch_payload("/tmp", {"prog"})) ? 0 : 1);
  pump([&] { return launches == 1; });
  waitpid(friendly, &status, 0);
  EXPECT_EQ(launches, 1);
}

TEST_F(SingleInstance, ALaterLaunchGivesUpAfterAboutASecondWithoutReceiver) {
  auto guard = InstanceGuard::claim(folder);
  ASSERT_TRUE(guard.has_value() && *guard);
  const auto started = std::chrono::steady_clock::now();
  // No socket was bound, so every connect fails: 40 pauses of 25 ms make at least 1,000 ms, and
  // the 900 below leaves some slack.
  EXPECT_FALSE(forward_to_running_instance(folder, launch_payload("/w", {"prog", "a.pdf"})));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
}

TEST_F(SingleInstance, TheFolderBelongsToTheUserAlone) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied, because later changes to the environment may invalidate the pointer from getenv.
  const std::string previous = saved ? saved : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", folder.c_str(), 1);
  auto own = instance_folder();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ((fs::status(*own).permissions() & fs::perms::all), fs::perms::owner_all);
  // A folder of that name that others may write to is not trusted.
  fs::permissions(*own, fs::perms::all);
  // mkdir now meets EEXIST, and 0777 & 077 is not 0.
  EXPECT_FALSE(instance_folder().has_value());
  unsetenv("TMPDIR");
  if (saved) setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
