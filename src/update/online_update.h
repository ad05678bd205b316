// The online update: is a newer official release published, and installing
// it (download into the cache, check, start the installer, end the program).
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "core/shell.h"
#include "platform/http.h"
#include "update/manifest.h"
#include "update/settings.h"

namespace vexa_pdf_reader::update {

struct UpdateContext {
  AppState& state;
  Shell& shell;
  const UpdateSettings& settings;
};

// "online-update" in the user's data folder of the application.
std::expected<std::filesystem::path, std::string> update_cache_folder();

// Removes the cache's "VexaSetup.exe", then the folder if it is empty. Every
// failure is ignored; nothing happens when the folder cannot be determined.
void clear_update_cache();

// The published manifest, verified with the official rule: the newer Package,
// none when it is not newer, or one error text.
std::expected<std::optional<Package>, std::string> fetch_latest(const UpdateSettings& settings);

// The newer published version, or none. Looks at no install or conversion.
std::expected<std::optional<std::string>, std::string> check_online_update(const UpdateSettings& settings);

// True once the installer has been started with the update arguments and the
// program asked to exit; false when nothing newer is published. Refused while
// another install or a conversion runs. Any outcome but true leaves the cache
// empty and `updating` clear.
std::expected<bool, std::string> install_online_update(const UpdateContext& context);

// Streams the response into the new file `target` with progress events and
// checks length and digest; file and response are closed when it returns. The caller empties the cache after a failure.
std::expected<void, std::string> download_installer(platform::ReleaseResponse response,
                                                    const std::filesystem::path& target,
                                                    std::string_view expected_sha256, Shell& shell);

}  // namespace vexa_pdf_reader::update
