#include "platform/detached_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/os_error.h"

extern char** environ;

namespace vexa_pdf_reader::platform {
namespace {

// Owns the spawn attributes and file actions so every exit path frees them.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  bool have_attributes = false;
  bool have_actions = false;
  int error = 0;

  SpawnSetup() {
    if ((error = posix_spawnattr_init(&attributes)) != 0) return;
    have_attributes = true;
    if ((error = posix_spawn_file_actions_init(&actions)) != 0) return;
    have_actions = true;
    // A session of its own keeps the program running when this one ends and
    // its terminal or process group goes; closing inherited descriptors keeps
    // the single-instance lock and sockets of this process from living on in it.
    if ((error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID)) != 0) return;
    error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
  ~SpawnSetup() {
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
    if (have_attributes) posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::expected<void, std::string> launch_detached(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program_text = program.string();
  argv.push_back(program_text.data());
  std::vector<std::string> copies(arguments);
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (setup.error != 0) return std::unexpected(os_error_text(setup.error));
  pid_t child = 0;
  int error = posix_spawn(&child, program_text.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (error != 0) return std::unexpected(os_error_text(error));

  // Nobody waits for the program, but an unreaped child would stay a zombie
  // for as long as this process runs.
  try {
    std::thread([child] {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // The program runs; only its reaping is lost.
  }
  return {};
}

}  // namespace vexa_pdf_reader::platform
