#include "platform/detached_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/os_error.h"

extern char** environ;

namespace vexa_pdf_reader::platform {
namespace {

// In the child the program's descriptor becomes 3 and the channel that
// reports a failed start becomes 4; everything above is closed.
constexpr int kProgramFd = 3;
constexpr int kReportFd = 4;
constexpr int kFirstFree = 5;

void reap_in_background(pid_t child) {
  // Nobody waits for the program, but an unreaped child would stay a zombie
  // for as long as this process runs.
  try {
    std::thread([child] {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // The program runs; only its reaping is lost.
  }
}

// Between fork and exec only async-signal-safe calls: this process has other
// threads, whose locks the child's copy may hold.
[[noreturn]] void become_program(int program, int report, char* const argv[]) {
  // A session of its own keeps the program running when this one ends and
  // its terminal or process group goes.
  setsid();
  int error = 0;
  if (dup2(program, kProgramFd) < 0 || dup2(report, kReportFd) < 0 || fcntl(kReportFd, F_SETFD, FD_CLOEXEC) < 0) {
    error = errno;
  } else {
    // The single-instance lock and the sockets of this process must not live
    // on in the program. Descriptor 3 stays open without close-on-exec: a
    // script's interpreter reads the script through it.
    close_range(kFirstFree, ~0U, 0);
    fexecve(kProgramFd, argv, environ);
    error = errno;
  }
  while (write(kReportFd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

}  // namespace

std::expected<void, std::string> launch_detached(const FileDescriptor& program, const std::filesystem::path& name,
                                                 const std::vector<std::string>& arguments) {
  // Saved owner-only and not executable; it runs once it has been checked.
  if (fchmod(program.get(), 0700) != 0) return std::unexpected(last_os_error_text());
  std::vector<std::string> texts{name.string()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Both above the numbers they take in the child, so that neither dup2 there
  // overwrites the other's source.
  FileDescriptor held(fcntl(program.get(), F_DUPFD_CLOEXEC, kFirstFree));
  if (!held.is_open()) return std::unexpected(last_os_error_text());
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(last_os_error_text());
  FileDescriptor report_read(ends[0]);
  FileDescriptor report_write_low(ends[1]);
  FileDescriptor report_write(fcntl(report_write_low.get(), F_DUPFD_CLOEXEC, kFirstFree));
  report_write_low.close();
  if (!report_write.is_open()) return std::unexpected(last_os_error_text());

  const pid_t child = fork();
  if (child < 0) return std::unexpected(last_os_error_text());
  if (child == 0) become_program(held.get(), report_write.get(), argv.data());

  report_write.close();
  int error = 0;
  const std::ptrdiff_t count = report_read.read_some(&error, sizeof error);
  if (count == static_cast<std::ptrdiff_t>(sizeof error)) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(os_error_text(error));
  }
  // The channel closed unwritten: the program has replaced the child.
  reap_in_background(child);
  return {};
}

}  // namespace vexa_pdf_reader::platform
