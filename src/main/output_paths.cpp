/*
 * Compares output paths by their text alone and counts the files of one image format in a folder.
 */
#include "main/output_paths.h"

#include <system_error>
#include <vector>

namespace vexa_pdf_reader {
namespace {

struct PathParts {
  bool absolute = false;
  std::vector<std::string_view> components;
  bool operator==(const PathParts&) const = default;
};

// "/a//b/./" gives an absolute path of a and b; ".." stays an ordinary component and links are not
// followed. The components are views into `path` and must not outlive its text.
PathParts split(std::string_view path) {
  PathParts parts;
  parts.absolute = path.starts_with('/');
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    const std::string_view component = path.substr(0, end);
    if (!component.empty() && component != ".") parts.components.push_back(component);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return parts;
}

bool has_extension(std::string_view name, std::string_view format) {
  const std::size_t dot = name.rfind('.');
  // A dot at 0 is excluded so that a file named ".png" has no extension; case matters.
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == format;
}

}  // namespace

bool same_output_path(std::string_view a, std::string_view b) { return split(a) == split(b); }

std::optional<std::uint64_t> count_images(const std::filesystem::path& folder, std::string_view format) {
  std::error_code error;
  std::uint64_t count = 0;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // A file whose type cannot be read is left out, while an error of the listing itself ends the
    // loop and discards the count.
    std::error_code ignored;
    if (entry->is_regular_file(ignored) && has_extension(entry->path().filename().native(), format)) ++count;
  }
  if (error) return std::nullopt;
  return count;
}

}  // namespace vexa_pdf_reader
