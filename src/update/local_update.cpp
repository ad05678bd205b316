#include "update/local_update.h"

#include <system_error>

#include "platform/file_descriptor.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/random_id.h"
#include "update/installer_file.h"
#include "update/manifest.h"
#include "update/messages.h"
#include "update/version.h"

namespace vexa_pdf_reader::update {
namespace {

// The user picked the file; a pipe of that name would hold the worker, and
// with it the program's exit, until a writer came.
std::expected<std::string, std::string> read_manifest_file(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) return failure(messages::kManifestUnreadable);
  const platform::FileDescriptor file = std::move(*opened);
  return read_manifest(
      [&file](std::span<std::uint8_t> room) -> long { return file.read_some(room.data(), room.size()); });
}

}  // namespace

std::expected<std::string, std::string> local_update(const std::filesystem::path& manifest_path, bool install,
                                                     const UpdateSettings& settings) {
  auto bytes = read_manifest_file(manifest_path);
  if (!bytes) return std::unexpected(bytes.error());
  auto package = verify_manifest(*bytes, settings.public_key_hex);
  if (!package) return std::unexpected(package.error());
  auto newer = check_version(*package, false, settings.running_version);
  if (!newer) return std::unexpected(newer.error());
  if (!*newer) return std::string();
  if (!install) return package->version;

  auto source = InstallerSource::open(manifest_path.parent_path() / package->filename);
  if (!source) return failure(messages::kInstallerNotBesideManifest);
  // Owner-only: the shared temporary folder must not let others swap the
  // installer between its check and its start.
  auto folder = platform::temp_folder() / ("vexa-update-" + platform::new_uuid());
  if (!platform::create_private_folder(folder)) return failure(messages::kCacheUnavailable);

  auto copy = folder / "VexaSetup.exe";
  auto installed = copy_installer(*source, copy, package->sha256);
  if (installed) installed = launch_installer(copy, package->sha256, false);
  if (!installed) {
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    std::filesystem::remove(folder, ignored);
    return std::unexpected(installed.error());
  }
  return package->version;
}

}  // namespace vexa_pdf_reader::update
