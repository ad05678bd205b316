/*
 * Decides by the last path component alone whether a path names a PDF, and uses that rule to pick
 * launch arguments once they are joined to a base folder. No file is looked at.
 */
#include "main/pdf_paths.h"

#include <filesystem>

#include "main/utf8.h"

namespace vexa_pdf_reader {

bool has_pdf_extension(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return false;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  if (extension.size() != 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(extension[0]) == 'p' && lower(extension[1]) == 'd' && lower(extension[2]) == 'f';
}

std::vector<std::string> collect_pdf_args(const std::vector<std::string>& arguments, const std::string& base_folder) {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // An absolute argument replaces the base folder here.
    const std::string joined = (std::filesystem::path(base_folder) / arguments[i]).string();
    if (has_pdf_extension(joined)) paths.push_back(to_text(joined));
  }
  return paths;
}

}  // namespace vexa_pdf_reader
