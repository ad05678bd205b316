/*
 * Lets the first instance in a folder receive the command lines of later launches. A process
 * claims an exclusive file lock; the winner binds a Unix socket beside it and reads connections on
 * the GLib main loop, while a loser connects, writes its payload and closes. Closing marks the end
 * of the message, so there is no length field. The lock must be held for as long as the socket
 * exists, because it entitles its holder to delete and recreate the socket file.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

#include "core/identity.h"
#include "platform/os_error.h"
#include "platform/paths.h"

namespace vexa_pdf_reader::platform {
namespace {

// Together these wait about one second, 40 x 25 ms, which covers the gap in which another process
// already holds the lock but has not yet bound its socket.
constexpr int kConnectTries = 40;
constexpr auto kConnectPause = std::chrono::milliseconds(25);
constexpr int kSendTimeoutSeconds = 10;
// Above any real launch (Linux hands a program at most 6 MiB of arguments and
// environment together), so that only a peer sending something else is cut off.
constexpr std::size_t kMaxPayload = 8 << 20;

std::string lock_name() { return std::string(identity::kIdentifier) + "-sim.lock"; }
std::string socket_name() { return std::string(identity::kIdentifier) + "-siw.sock"; }

// Fails rather than truncating: sun_path holds 108 bytes on Linux including the final NUL, so a
// path of 107 bytes fits and one of 108 is refused.
bool socket_address(const std::filesystem::path& folder, sockaddr_un& address) {
  const std::string path = (folder / socket_name()).string();
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::expected<std::filesystem::path, std::string> instance_folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    struct stat info {};
    if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()) return std::filesystem::path(runtime);
  }
  const auto folder = temp_folder() / (std::string(identity::kIdentifier) + "-" + std::to_string(getuid()));
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(last_os_error_text());
  // Someone else's folder of that name must not become ours to trust.
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test below
  // instead of passing for its target.
  if (lstat(folder.c_str(), &info) != 0) return std::unexpected(last_os_error_text());
  // 077 masks the group and other bits: 0700 gives 0 and passes, 0750 gives 050 and is refused.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return std::unexpected(os_error_text(EACCES));
  }
  return folder;
}

// One pending connection: its bytes are collected without blocking the event
// loop, and handed on once the peer has closed its side.
struct PendingLaunch {
  int fd = -1;
  guint watch = 0;
  guint timeout = 0;
  std::string bytes{};
};

struct InstanceGuard::Receiver {
  int listen_fd = -1;
  guint watch = 0;
  Handler handler;
  std::set<PendingLaunch*> pending;

  // Frees `launch`, so callers must not touch it afterwards. A source id of 0 means none; a
  // callback running from one of these sources zeroes its own id first, since its return value
  // removes that source.
  void drop(PendingLaunch* launch) {
    if (launch->watch) g_source_remove(launch->watch);
    if (launch->timeout) g_source_remove(launch->timeout);
    close(launch->fd);
    pending.erase(launch);
    delete launch;
  }

  ~Receiver() {
    while (!pending.empty()) drop(*pending.begin());
    if (watch) g_source_remove(watch);
    if (listen_fd >= 0) close(listen_fd);
  }
};

namespace {

// Each source gets its own copy, deleted by that source's destroy callback, so removing the watch
// leaves the timeout's copy intact.
struct LaunchWatch {
  InstanceGuard* guard;
  PendingLaunch* launch;
};

}  // namespace

InstanceGuard::InstanceGuard(std::filesystem::path folder, int lock_fd)
    : folder_(std::move(folder)), lock_fd_(lock_fd) {}

// The socket file goes while the lock is still held; after the close a new instance could have
// bound its own socket there, and unlink would remove that one.
InstanceGuard::~InstanceGuard() {
  if (receiver_) {
    receiver_.reset();
    unlink((folder_ / socket_name()).c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

// Three outcomes: a guard when the lock is taken, an empty pointer when another holder has it, and
// an error for other failures.
std::expected<std::unique_ptr<InstanceGuard>, std::string> InstanceGuard::claim(const std::filesystem::path& folder) {
  // An flock lock lasts until every copy of its descriptor is closed; O_CLOEXEC keeps a program
  // started from here from holding it on.
  const int fd = open((folder / lock_name()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(last_os_error_text());
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may overwrite errno.
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return std::unique_ptr<InstanceGuard>();
    return std::unexpected(os_error_text(error));
  }
  return std::unique_ptr<InstanceGuard>(new InstanceGuard(folder, fd));
}

std::expected<void, std::string> InstanceGuard::start_receiving(Handler handler) {
  sockaddr_un address{};
  if (!socket_address(folder_, address)) return std::unexpected(os_error_text(ENAMETOOLONG));
  auto receiver = std::make_unique<Receiver>();
  receiver->handler = std::move(handler);
  receiver->listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (receiver->listen_fd < 0) return std::unexpected(last_os_error_text());
  // The lock is ours, so a socket file left here belongs to an instance that has ended.
  unlink(address.sun_path);
  if (bind(receiver->listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(receiver->listen_fd, 16) != 0) {
    return std::unexpected(last_os_error_text());
  }
  // Set before the watch exists, as the callbacks find the receiver through guard->receiver_. On
  // the earlier failures the local's destructor closes the descriptor.
  receiver_ = std::move(receiver);

  receiver_->watch = g_unix_fd_add(
      receiver_->listen_fd, G_IO_IN,
      [](gint listen_fd, GIOCondition, gpointer data) -> gboolean {
        auto* guard = static_cast<InstanceGuard*>(data);
        // One wake-up can stand for several waiting connections, so accept until none is left; the
        // listening socket is non-blocking, and accept4 then fails instead of waiting.
        while (true) {
          const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
          if (fd < 0) break;
          ucred peer{};
          socklen_t length = sizeof(peer);
          if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
            close(fd);
            continue;
          }
          auto* launch = new PendingLaunch{fd};
          guard->receiver_->pending.insert(launch);
          auto* watch = new LaunchWatch{guard, launch};
          launch->watch = g_unix_fd_add_full(
              G_PRIORITY_DEFAULT, fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
              [](gint fd, GIOCondition, gpointer data) -> gboolean {
                auto* watch = static_cast<LaunchWatch*>(data);
                auto* launch = watch->launch;
                auto& receiver = *watch->guard->receiver_;
                char buffer[8192];
                while (true) {
                  const ssize_t count = read(fd, buffer, sizeof(buffer));
                  if (count > 0) {
                    launch->bytes.append(buffer, static_cast<std::size_t>(count));
                    if (launch->bytes.size() > kMaxPayload) break;
                    continue;
                  }
                  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
                  if (count == 0) {
                    launch->watch = 0;
                    // Decoded before drop() frees the bytes, and handed on after it, so the
                    // connection is already gone when the handler runs.
                    const Launch decoded = decode_launch_payload(launch->bytes);
                    receiver.drop(launch);
                    receiver.handler(decoded);
                    return G_SOURCE_REMOVE;
                  }
                  break;
                }
                launch->watch = 0;
                receiver.drop(launch);
                return G_SOURCE_REMOVE;
              },
              watch, [](gpointer data) { delete static_cast<LaunchWatch*>(data); });
          // A peer that never finishes must not hold its connection for ever.
          launch->timeout = g_timeout_add_seconds_full(
              G_PRIORITY_DEFAULT, kSendTimeoutSeconds,
              [](gpointer data) -> gboolean {
                auto* watch = static_cast<LaunchWatch*>(data);
                watch->launch->timeout = 0;
                watch->guard->receiver_->drop(watch->launch);
                return G_SOURCE_REMOVE;
              },
              new LaunchWatch{guard, launch}, [](gpointer data) { delete static_cast<LaunchWatch*>(data); });
        }
        return G_SOURCE_CONTINUE;
      },
      this);
  return {};
}

// True means that the kernel took all the bytes, not that the handler has run.
bool forward_to_running_instance(const std::filesystem::path& folder, const std::string& payload) {
  sockaddr_un address{};
  if (!socket_address(folder, address)) return false;
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      timeval limit{kSendTimeoutSeconds, 0};
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
      std::size_t sent = 0;
      while (sent < payload.size()) {
        // MSG_NOSIGNAL turns a peer that has gone into an error here rather than a SIGPIPE that
        // would end the process. A short write is normal, and the loop resumes at `sent`.
        const ssize_t count = send(fd, payload.data() + sent, payload.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        sent += static_cast<std::size_t>(count);
      }
      close(fd);
      return sent == payload.size();
    }
    close(fd);
    std::this_thread::sleep_for(kConnectPause);
  }
  return false;
}

}  // namespace vexa_pdf_reader::platform
