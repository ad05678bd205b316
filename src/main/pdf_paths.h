// The host's rules for which paths are PDF files and which launch arguments
// become files to open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa_pdf_reader {

bool has_pdf_extension(std::string_view path);

// `arguments` includes the launching program's path first. An empty
// `base_folder` leaves relative arguments relative.
std::vector<std::string> collect_pdf_args(const std::vector<std::string>& arguments, const std::string& base_folder);

}  // namespace vexa_pdf_reader
