// The folders the host works with.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vexa_pdf_reader::platform {

// The folder of the running executable; the converter lives beside it.
std::expected<std::filesystem::path, std::string> resource_folder();
// $XDG_DATA_HOME (else ~/.local/share), on Windows the local application
// data folder (FOLDERID_LocalAppData), joined with the application identifier.
std::expected<std::filesystem::path, std::string> user_data_folder();
// $TMPDIR, else /tmp; on Windows the user's temporary folder.
std::filesystem::path temp_folder();
// The current working folder, however deep it lies; empty when it cannot be read.
std::string working_folder();

}  // namespace vexa_pdf_reader::platform
