/*
 * Runs ChildProcess against real programs: /bin/cat and small shell scripts written into a folder
 * made for each test. The tests follow a child from its start, over its input and output pipes, to
 * a kill, a reap or the death of its host. Where the class itself cannot show that a process is
 * gone, they ask the system with waitpid().
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexa-process-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes an executable shell script under a new name. The inner block closes the stream before
  // the path is handed out: Linux refuses to execute a file that is still open for writing, and
  // the text might not be flushed yet.
  fs::path script(const std::string& body) {
    const fs::path path = folder_ / ("script" + std::to_string(++scripts_));
    {
      std::ofstream out(path);
      out << "#!/bin/sh\n" << body << "\n";
    }
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // Reads up to the end of the output, which a count of 0 marks. That comes only when no process
  // holds the write end any more, so a helper that inherited it would keep this loop waiting.
  static std::string read_all(ProcessOutput& output) {
    std::string text;
    char buffer[4096];
    for (;;) {
      auto count = output.read(buffer, sizeof buffer);
      EXPECT_TRUE(count.has_value());
      if (!count || *count == 0) return text;
      text.append(buffer, *count);
    }
  }

  fs::path folder_;
  int scripts_ = 0;
};

TEST_F(ProcessTest, InputReachesTheChildAndItsOutputComesBack) {
  auto child = ChildProcess::spawn("/bin/cat");
  ASSERT_TRUE(child.has_value()) << child.error();
  ProcessOutput output = child->take_output();
  ASSERT_TRUE(child->write_input_and_close("one line\nand a second").has_value());
  EXPECT_EQ(read_all(output), "one line\nand a second");
  child->wait();
  // wait() has already reaped the child, so this answers from the remembered state.
  EXPECT_EQ(child->try_wait(), true);
}

TEST_F(ProcessTest, AMissingProgramIsAnOperatingSystemError) {
  auto child = ChildProcess::spawn(folder_ / "absent");
  ASSERT_FALSE(child.has_value());
  // The failed exec happens in the forked child; its errno travels back through the report pipe
  // and makes spawn() itself fail.
  EXPECT_EQ(child.error(), "No such file or directory (os error 2)");
}

TEST_F(ProcessTest, StandardErrorGoesToDevNullAndOnlyTheTwoPipesAreInherited) {
  // A second child started while the first still holds its pipes must not
  // inherit them, nor any pipe the test itself inherited: it sees exactly its
  // own two.
  auto first = ChildProcess::spawn("/bin/cat");
  ASSERT_TRUE(first.has_value());
  // The script looks at its own shell, $$. The listing goes to a file, so no pipeline adds pipes
  // to the count: the 2 expected below are standard input and output.
  auto second = ChildProcess::spawn(script(
      "readlink /proc/$$/fd/2\n"
      "ls -l /proc/$$/fd >\"$0.fds\"\n"
      "grep -c 'pipe:' \"$0.fds\""));
  ASSERT_TRUE(second.has_value()) << second.error();
  ProcessOutput output = second->take_output();
  ASSERT_TRUE(second->write_input_and_close("").has_value());
  EXPECT_EQ(read_all(output), "/dev/null\n2\n");
  second->wait();
  ASSERT_TRUE(first->write_input_and_close("").has_value());
}

TEST_F(ProcessTest, WritingToAChildThatLeftWithoutReadingIsBrokenPipeNotSigpipe) {
  auto child = ChildProcess::spawn(script("exit 0"));
  ASSERT_TRUE(child.has_value());
  // Larger than any pipe buffer, so the write is still going when the child ends.
  const std::string request(4 * 1024 * 1024, 'x');
  auto written = child->write_input_and_close(request);
  ASSERT_FALSE(written.has_value());
  // Getting this far also shows that SIGPIPE was held back, since its default action would have
  // ended the test process.
  EXPECT_EQ(written.error(), "Broken pipe (os error 32)");
  child->wait();
  // The signal raised by the failed write must have been taken back, not left pending on this
  // thread.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(ProcessTest, KillEndsARunningChildAndKillingAnEndedOneIsNoError) {
  auto child = ChildProcess::spawn(script("while :; do sleep 0.05 </dev/null >/dev/null; done"));
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(child->try_wait(), false);
  // Another thread waits without reaping while this one kills.
  std::thread waiter([&] { child->wait_until_ended(); });
  ASSERT_TRUE(child->kill().has_value());
  waiter.join();
  // No polling is needed: the waiter returned because the child had ended, and it left the reaping
  // to this call.
  EXPECT_EQ(child->try_wait(), true);
  // Once reaped, the pid may belong to another process, so kill() returns early without sending a
  // signal.
  EXPECT_TRUE(child->kill().has_value());
}

TEST_F(ProcessTest, KillingAChildThatExitedButWasNotReapedIsNoError) {
  auto child = ChildProcess::spawn(script("exit 3"));
  ASSERT_TRUE(child.has_value());
  child->wait_until_ended();
  EXPECT_TRUE(child->kill().has_value());
  EXPECT_EQ(child->try_wait(), true);
}

TEST_F(ProcessTest, TheDestructorKillsAndReapsAChildStillRunning) {
  pid_t pid = -1;
  {
    auto child = ChildProcess::spawn(script("echo $$; while :; do sleep 0.05 </dev/null >/dev/null; done"));
    ASSERT_TRUE(child.has_value());
    ProcessOutput output = child->take_output();
    char buffer[32];
    std::string line;
    // The line may arrive in pieces, so reading goes on until its newline.
    while (line.find('\n') == std::string::npos) {
      auto count = output.read(buffer, sizeof buffer);
      ASSERT_TRUE(count.has_value() && *count > 0);
      line.append(buffer, *count);
    }
    pid = std::stoi(line);
  }
  // ECHILD means that this process has no such child left. A child still running would give 0, and
  // one killed but not reaped would give its pid.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// A host that is killed has no exit handler to end its converter; the child
// must go with it and not run on for nobody.
TEST_F(ProcessTest, TheChildEndsWhenItsHostIsKilled) {
  // Orphans come to this process, so the test can wait for the child itself.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // exec keeps the pid, so the number printed by the shell also names the sleep that replaces it.
  const fs::path sleeper = script("echo $$; exec sleep 60 </dev/null >/dev/null");
  const pid_t host = ::fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    // The fork plays the host. Its ChildProcess stays in scope through the endless pause(), so the
    // destructor never runs and cannot be what ends the sleeper.
    auto child = ChildProcess::spawn(sleeper);
    pid_t pid = -1;
    if (child) {
      ProcessOutput output = child->take_output();
      char line[32] = {};
      if (output.read(line, sizeof line - 1)) pid = std::atoi(line);
    }
    if (::write(ends[1], &pid, sizeof pid) != sizeof pid) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ends[1]);
  pid_t child = -1;
  ASSERT_EQ(::read(ends[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  ::close(ends[0]);
  // The host sends -1 when the spawn failed.
  ASSERT_GT(child, 0);
  ::kill(host, SIGKILL);
  // Once the host is reaped, the sleeper has passed to this process. Asking for it earlier could
  // give ECHILD.
  ASSERT_EQ(::waitpid(host, nullptr, 0), host);

  int status = 0;
  pid_t ended = 0;
  // Up to 200 tries, 50 ms apart, give the signal about 10 s, well short of the sleeper's own 60
  // s.
  for (int tries = 0; tries < 200 && ended == 0; ++tries) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Clean up before the assertion below can leave the test, or the sleeper would outlive it.
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(ended, child) << "the child ran on after its host was killed";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
