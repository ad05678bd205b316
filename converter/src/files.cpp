#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "common/converter_contract.h"
#include "messages.hpp"
#include "records.hpp"

namespace vexa {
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

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_file_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void close_checked(Fd& fd) {
  // A failing close can be the first report of a full disk.
  if (::close(fd.release()) != 0) throw_file_error(errno);
}

}  // namespace

void throw_file_error(int error_number) {
  if (error_number == ENOENT || error_number == ENOTDIR) throw JobError(msg::kMissingInput);
  throw JobError(msg::kUnwritable);
}

bool is_regular_file(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

long long file_size(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) throw_file_error(errno);
  return static_cast<long long>(info.st_size);
}

std::string create_numbered_folder(const std::string& parent, const std::string& base) {
  struct stat info;
  if (::stat(parent.c_str(), &info) != 0) throw_file_error(errno);
  if (!S_ISDIR(info.st_mode)) throw JobError(msg::kMissingInput);
  for (int n = 1; n < 100000; ++n) {
    std::string name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
    std::string path = (std::filesystem::path(parent) / name).string();
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) throw_file_error(errno);
  }
  throw JobError(msg::kUnwritable);
}

std::string document_stem(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".pdf") name.resize(name.size() - 4);
  }
  // A name made only of dots would turn the export folder into "." or "..".
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "PDF";
  return name;
}

std::string partial_path_for(const std::string& output, const std::string& stage_id) {
  return converter_contract::partial_path_for(output, stage_id).string();
}

void write_file(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw_file_error(errno);
  write_all(fd.get(), bytes);
  close_checked(fd);
}

void write_file_whole(const std::string& folder, const std::string& name, std::string_view bytes) {
  std::string target = (std::filesystem::path(folder) / name).string();
#ifdef O_TMPFILE
  {
    Fd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() >= 0) {
      write_all(fd.get(), bytes);
      std::string proc = "/proc/self/fd/" + std::to_string(fd.get());
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw_file_error(errno);
      close_checked(fd);
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw_file_error(errno);
  }
#endif
  std::string temporary = (std::filesystem::path(folder) / ("." + name + ".partial")).string();
  Fd fd(::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw_file_error(errno);
  try {
    write_all(fd.get(), bytes);
    close_checked(fd);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int error_number = errno;
    ::unlink(temporary.c_str());
    throw_file_error(error_number);
  }
}

PartialFile::~PartialFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

void PartialFile::move_to(const std::string& output) {
  // rename replaces a file the user chose to overwrite in one step.
  if (::rename(path_.c_str(), output.c_str()) != 0) throw_file_error(errno);
  path_.clear();
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace vexa
