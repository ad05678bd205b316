#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform.hpp"

namespace vexa::platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A failing close can be the first report of a full disk.
int close_checked(Fd& fd) { return ::close(fd.release()) == 0 ? 0 : errno; }

int write_new(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return errno;
  if (int error = write_all(fd.get(), bytes)) return error;
  return close_checked(fd);
}

}  // namespace

void prepare_standard_streams() { std::signal(SIGPIPE, SIG_IGN); }

unsigned usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

// Every page of an image export allocates and frees the same large blocks: its pixmap (25 MB
// for a letter page in colour at 300 dpi), decoded images, scaled copies.
// glibc maps blocks of that size afresh each time and trims freed memory
// back, and the kernel's faulting in and zeroing of those pages took up to
// a tenth of an export's processor time. Blocks up to the largest
// threshold it accepts (32 MiB) come from the heap instead, and the heap
// keeps what it has: a third fewer page faults.
void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

int file_status(const std::string& path, FileStatus& status) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errno;
  status.regular = S_ISREG(info.st_mode);
  status.directory = S_ISDIR(info.st_mode);
  status.size = static_cast<long long>(info.st_size);
  return 0;
}

int make_directory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

std::FILE* open_for_writing(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

int write_file(const std::string& path, std::string_view bytes) { return write_new(path, bytes); }

int write_file_whole(const std::string& folder, const std::string& name, std::string_view bytes) {
  std::string target = folder + "/" + name;
#ifdef O_TMPFILE
  {
    // An anonymous file, linked in under its name once whole.
    Fd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() >= 0) {
      if (int error = write_all(fd.get(), bytes)) return error;
      std::string proc = "/proc/self/fd/" + std::to_string(fd.get());
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
      return close_checked(fd);
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
#endif
  // The file system lacks those: a hidden temporary name renamed at the end.
  std::string temporary = folder + "/." + name + ".partial";
  if (int error = write_new(temporary, bytes)) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  return 0;
}

int replace_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace vexa::platform
