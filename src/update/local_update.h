// Updating from a manifest and installer that the user has on disk, side by
// side in one folder. Takes no part in the exclusion with conversions and
// online installs, and leaves the program running.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "update/settings.h"

namespace vexa_pdf_reader::update {

// The package's version when it is newer than the running one, else the empty
// text. With `install` set and a newer package, the installer beside the
// manifest is first copied into a new "vexa-update-{uuid}" folder of the
// temporary folder, checked and started there without arguments.
std::expected<std::string, std::string> local_update(const std::filesystem::path& manifest_path, bool install,
                                                     const UpdateSettings& settings);

}  // namespace vexa_pdf_reader::update
