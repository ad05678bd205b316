#include "platform/pdf_association.h"

#include <fcntl.h>
#include <spawn.h>
#include <system_error>
#include <thread>
#include <sys/wait.h>

#include "core/identity.h"
#include "core/messages.h"

extern char** environ;

namespace vexa_pdf_reader::platform {

std::expected<void, std::string> make_default_pdf_app() {
  const std::string desktop_entry = std::string(identity::kPackageName) + ".desktop";
  const char* argv[] = {"xdg-mime", "default", desktop_entry.c_str(), "application/pdf", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "xdg-mime", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::unexpected(std::string(messages::kDefaultAppsUnavailable));
  // The answer does not wait for the tool; reap it in the background so it
  // leaves no zombie. Without a thread to spare it stays a zombie until exit.
  try {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
  return {};
}

}  // namespace vexa_pdf_reader::platform
