#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// This glibc's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include "platform/os_error.h"

extern char** environ;

namespace vexa_pdf_reader::platform {

namespace {

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

// Close-on-exec, so that neither this child nor any other program the host
// starts meanwhile keeps a copy: a stray write end would hold the output open
// after the converter has gone.
std::expected<Pipe, std::string> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(last_os_error_text());
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// Sends errno back to the host through `report` and ends the child.
[[noreturn]] void fail_start(int report) {
  const int error = errno;
  while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Between fork and exec only async-signal-safe calls: the host has other
// threads, whose locks the child's copy may hold.
[[noreturn]] void become_child(const char* program, char* const argv[], pid_t host, int input, int output, int none,
                               int report) {
  // Killed with the host, however the host ends: a converter left running
  // would go on writing its output for nobody. The signal follows the thread
  // that forked, which for a converter is the window's, living as long as the
  // host; a host that is gone already is seen in the parent's pid.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_start(report);
  if (getppid() != host) _exit(127);
  // The child starts with no blocked signals and SIGPIPE at its default,
  // whatever the host's threads have arranged for themselves.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  if (sigprocmask(SIG_SETMASK, &no_signals, nullptr) != 0 || sigaction(SIGPIPE, &default_action, nullptr) != 0 ||
      dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(none, STDERR_FILENO) < 0) {
    fail_start(report);
  }
  // Descriptors the host inherited without close-on-exec (a lock file, a
  // socket) must not stay alive in the child; the report channel closes
  // itself at exec.
  if (report > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, static_cast<unsigned>(report) - 1, 0);
  close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
  execve(program, argv, environ);
  fail_start(report);
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid, FileDescriptor pidfd, FileDescriptor input, FileDescriptor output)
    : pid_(pid), pidfd_(std::move(pidfd)), input_(std::move(input)), output_(std::move(output)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      pidfd_(std::move(other.pidfd_)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) kill_and_wait();
}

std::expected<ChildProcess, std::string> ChildProcess::spawn(const std::filesystem::path& program) {
  auto input = make_pipe();
  if (!input) return std::unexpected(input.error());
  auto output = make_pipe();
  if (!output) return std::unexpected(output.error());

  FileDescriptor none(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!none.is_open()) return std::unexpected(last_os_error_text());
  auto report = make_pipe();
  if (!report) return std::unexpected(report.error());

  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  const pid_t host = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return std::unexpected(last_os_error_text());
  if (pid == 0) {
    become_child(path.c_str(), argv, host, input->read_end.get(), output->write_end.get(), none.get(),
                 report->write_end.get());
  }
  report->write_end.close();
  int error = 0;
  if (report->read_end.read_some(&error, sizeof error) == static_cast<std::ptrdiff_t>(sizeof error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(os_error_text(error));
  }

  // The child is not reaped yet, so its pid still names it here.
  const int pidfd = ::pidfd_open(pid, 0);
  if (pidfd < 0) {
    const int open_error = errno;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(os_error_text(open_error));
  }
  return ChildProcess(pid, FileDescriptor(pidfd), std::move(input->write_end), std::move(output->read_end));
}

std::expected<void, std::string> ChildProcess::write_input_and_close(std::string_view bytes) {
  // SIGPIPE is blocked on this thread only while writing, and one that the
  // write raises is taken back before the mask is restored.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);

  int error = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_.get(), bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (error == EPIPE && !was_pending) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  input_.close();
  if (error != 0) return std::unexpected(os_error_text(error));
  return {};
}

ProcessOutput ChildProcess::take_output() { return ProcessOutput(std::move(output_)); }

std::expected<bool, std::string> ChildProcess::try_wait() {
  if (reaped_) return true;
  for (;;) {
    const pid_t answer = ::waitpid(pid_, nullptr, WNOHANG);
    if (answer == pid_) {
      reaped_ = true;
      return true;
    }
    if (answer == 0) return false;
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
}

std::expected<void, std::string> ChildProcess::kill() {
  if (reaped_) return {};
  // ESRCH: the child has already ended, which is what was asked for.
  if (::pidfd_send_signal(pidfd_.get(), SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
    return std::unexpected(last_os_error_text());
  }
  return {};
}

void ChildProcess::wait() {
  if (reaped_) return;
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  // Also after ECHILD: the pid is no longer ours to signal.
  reaped_ = true;
}

void ChildProcess::kill_and_wait() {
  (void)kill();
  wait();
}

void ChildProcess::wait_until_ended() const {
  if (!pidfd_.is_open()) return;  // moved from: there is no child to wait for
  pollfd ended{pidfd_.get(), POLLIN, 0};
  while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace vexa_pdf_reader::platform
