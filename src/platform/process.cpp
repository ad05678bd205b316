#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

// This glibc's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include "platform/os_error.h"

extern char** environ;

namespace vexa_pdf_reader::platform {

std::expected<std::size_t, std::string> ProcessOutput::read(char* buffer, std::size_t size) {
  const ssize_t count = fd_.read_some(buffer, size);
  if (count < 0) return std::unexpected(last_os_error_text());
  return static_cast<std::size_t>(count);
}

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

// The owners of posix_spawn's two attribute records, destroyed on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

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

  SpawnSetup setup;
  int error = posix_spawn_file_actions_adddup2(&setup.actions, input->read_end.get(), STDIN_FILENO);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&setup.actions, output->write_end.get(), STDOUT_FILENO);
  if (error == 0) error = posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Descriptors the host inherited without close-on-exec (a lock file, a
  // socket) must not stay alive in the child.
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  // The child starts with no blocked signals and SIGPIPE at its default,
  // whatever the host's threads have arranged for themselves.
  sigset_t none;
  sigemptyset(&none);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  if (error == 0) error = posix_spawnattr_setsigmask(&setup.attributes, &none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&setup.attributes, &pipe_signal);
  if (error == 0) error = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (error != 0) return std::unexpected(os_error_text(error));

  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  error = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, environ);
  if (error != 0) return std::unexpected(os_error_text(error));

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
