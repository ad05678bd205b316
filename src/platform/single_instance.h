// One instance per user: the first launch holds the instance lock and
// receives; a later launch hands its working folder and arguments to it and
// ends. On Linux the lock is a lock file and the receiver a Unix socket in a
// folder of the user's own; on Windows the lock is the named mutex
// "{name}-sim" and the receiver a hidden window of class "{name}-sic" and
// title "{name}-siw", reached with WM_COPYDATA, where {name} is the last
// component of the instance folder.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa_pdf_reader::platform {

// $XDG_RUNTIME_DIR, else a 0700 folder of the user under the temporary folder;
// on Windows the application identifier, whose objects live in the user's
// log-on session.
std::expected<std::filesystem::path, std::string> instance_folder();

// The working folder, then for every argument (program path first) a NUL and
// the argument.
std::string launch_payload(const std::string& working_folder, const std::vector<std::string>& arguments);
struct Launch {
  std::string working_folder;
  std::vector<std::string> arguments;
};
// Invalid UTF-8 is replaced, so whatever a peer sent decodes to text.
Launch decode_launch_payload(std::string_view payload);

class InstanceGuard {
 public:
  using Handler = std::function<void(const Launch&)>;

  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // Empty when another instance holds the lock.
  static std::expected<std::unique_ptr<InstanceGuard>, std::string> claim(const std::filesystem::path& folder);

  // Listens on the default GLib main context (on Windows, the calling
  // thread's message queue); `handler` runs there once per accepted launch
  // from a peer of the same user.
  std::expected<void, std::string> start_receiving(Handler handler);

 private:
  struct Receiver;
  std::filesystem::path folder_;
#ifdef _WIN32
  InstanceGuard(std::filesystem::path folder, void* mutex);
  void* mutex_ = nullptr;
#else
  InstanceGuard(std::filesystem::path folder, int lock_fd);
  int lock_fd_ = -1;
#endif
  std::unique_ptr<Receiver> receiver_;
};

// Tries 40 times, 25 ms apart, to reach the running instance, then sends the
// payload within 10 s (on Windows after letting the running instance take
// the foreground). True when it was delivered.
bool forward_to_running_instance(const std::filesystem::path& folder, const std::string& payload);

}  // namespace vexa_pdf_reader::platform
