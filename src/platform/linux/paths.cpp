/*
 * Works out the program's folders from the running process and its environment. The functions only
 * compute paths; none of them creates a folder.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "core/identity.h"
#include "core/messages.h"
#include "platform/os_error.h"

namespace vexa_pdf_reader::platform {

std::expected<std::filesystem::path, std::string> resource_folder() {
  std::error_code error;
  // The link names the running executable itself, whatever the working folder or the name it was
  // started by.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(os_error_text(error.value()));
  return executable.parent_path();
}

std::expected<std::filesystem::path, std::string> user_data_folder() {
  std::filesystem::path base;
  // A relative value is passed over: with XDG_DATA_HOME=data and HOME=/home/a, the base is
  // /home/a/.local/share.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/') {
    base = data_home;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::unexpected(std::string(messages::kUserDataFolderUnknown));
  }
  return base / identity::kIdentifier;
}

std::filesystem::path temp_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir && tmpdir[0] != '\0') ? std::filesystem::path(tmpdir) : std::filesystem::path("/tmp");
}

std::string working_folder() {
  // Given no buffer, glibc's getcwd allocates one as long as the path needs, so PATH_MAX is no
  // limit; free releases it. A failure gives an empty string.
  std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  return folder ? std::string(folder.get()) : std::string();
}

}  // namespace vexa_pdf_reader::platform
