// Rules about the paths a conversion produces, apart from any job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vexa_pdf_reader {

// Whether two texts name the same path, component by component: letter case
// counts, repeated "/" and "." components are ignored, and "/" is the only
// separator on this system. ".." is compared as written, never resolved.
bool same_output_path(std::string_view a, std::string_view b);

// The regular files directly in `folder` whose extension (the text after the
// last dot, where that dot is not the name's first character) is exactly
// `format`; none when the folder cannot be listed.
std::optional<std::uint64_t> count_images(const std::filesystem::path& folder, std::string_view format);

}  // namespace vexa_pdf_reader
