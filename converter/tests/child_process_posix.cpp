/*
 * Starts a program with posix_spawn, holding its standard input and output through two pipes, and
 * runs shell commands for their output. The constructor fills the shared process id and
 * descriptors, which the other methods then use. A program that reads to the end of its input
 * needs close_input before wait, which blocks until it ends.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "child_process.hpp"

extern char** environ;

namespace vexa::test {

struct ChildProcess::Parts {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  // Set once the process is reaped. From then on the id may belong to another process, so the
  // destructor no longer signals it.
  bool waited = false;
  int status = 0;
};

ChildProcess::ChildProcess(const std::string& program) : parts_(std::make_unique<Parts>()) {
  int in[2], out[2];
  if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child keeps only the copies at 0 and 1. With in[1] still open in it, it would hold its own
  // input open and never see the end.
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int spawned = posix_spawn(&parts_->pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  parts_->input = in[1];
  parts_->output = out[0];
  // The destructor does not run when a constructor throws, so the remaining two ends are closed
  // here.
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    throw std::runtime_error("cannot start " + program);
  }
  // A converter that stopped reading must fail the write, not end the test.
  ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  close_input();
  if (parts_->output >= 0) ::close(parts_->output);
  if (!parts_->waited) {
    ::kill(parts_->pid, SIGKILL);
    wait();
  }
}

bool ChildProcess::write_input(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(parts_->input, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A pipe may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ChildProcess::close_input() {
  if (parts_->input >= 0) ::close(parts_->input);
  // Makes a second call harmless, as the destructor calls this again.
  parts_->input = -1;
}

std::size_t ChildProcess::read_output(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(parts_->output, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

void ChildProcess::kill() { ::kill(parts_->pid, SIGKILL); }

ChildProcess::Exit ChildProcess::wait() {
  if (!parts_->waited) {
    while (::waitpid(parts_->pid, &parts_->status, 0) < 0 && errno == EINTR) {
    }
    parts_->waited = true;
  }
  // After a signal, the code stays -1.
  Exit exit;
  exit.exited = WIFEXITED(parts_->status);
  if (exit.exited) exit.code = WEXITSTATUS(parts_->status);
  return exit;
}

std::string run_command(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // A failing command loses even the output it had already written.
  if (::pclose(pipe) != 0) output.clear();
  return output;
}

std::string make_scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-converter-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern becomes the path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace vexa::test
