/*
 * Puts the platform layer's file calls behind helpers that take UTF-8 strings, and turns the error
 * numbers those calls return into a JobError through throw_file_error. Paths become
 * std::filesystem paths only while they are joined or split. A PartialFile holds a temporary path
 * until move_to puts the file in its final place; if that never succeeds, the destructor removes
 * it.
 */
#include "files.hpp"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "common/converter_contract.h"
#include "messages.hpp"
#include "platform.hpp"
#include "records.hpp"

namespace vexa {

void throw_file_error(int error_number) {
  // ENOTDIR means a parent in the path is not a folder, so the target cannot exist either. Other
  // errors, even from file_size, read as unwritable.
  if (error_number == ENOENT || error_number == ENOTDIR) throw JobError(msg::kMissingInput);
  throw JobError(msg::kUnwritable);
}

std::filesystem::path utf8_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8_string(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A failed status query also gives false, so false does not prove that the path is free.
bool is_regular_file(const std::string& path) {
  platform::FileStatus status;
  return platform::file_status(path, status) == 0 && status.regular;
}

bool is_directory(const std::string& path) {
  platform::FileStatus status;
  return platform::file_status(path, status) == 0 && status.directory;
}

long long file_size(const std::string& path) {
  platform::FileStatus status;
  if (int error = platform::file_status(path, status)) throw_file_error(error);
  return status.size;
}

std::string create_numbered_folder(const std::string& parent, const std::string& base) {
  platform::FileStatus status;
  if (int error = platform::file_status(parent, status)) throw_file_error(error);
  if (!status.directory) throw JobError(msg::kMissingInput);
  for (int n = 1; n < 100000; ++n) {
    std::string name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
    std::string path = utf8_string(utf8_path(parent) / utf8_path(name));
    // Creating the folder is itself the test for a free name, so no other process can take it
    // between a check and the creation.
    int error = platform::make_directory(path);
    if (error == 0) return path;
    if (error != EEXIST) throw_file_error(error);
  }
  throw JobError(msg::kUnwritable);
}

std::string document_stem(const std::string& path) {
  std::string name = utf8_string(utf8_path(path).filename());
  // "Report.PDF" becomes "Report", a bare ".pdf" stays whole, and "..pdf" shrinks to "." and ends
  // as "PDF".
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".pdf") name.resize(name.size() - 4);
  }
  // A name made only of dots would turn the export folder into "." or "..".
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "PDF";
  return name;
}

std::string partial_path_for(const std::string& output, const std::string& stage_id) {
  return utf8_string(converter_contract::partial_path_for(output, stage_id));
}

void write_file(const std::string& path, std::string_view bytes) {
  if (int error = platform::write_file(path, bytes)) throw_file_error(error);
}

void write_file_whole(const std::string& folder, const std::string& name, std::string_view bytes) {
  if (int error = platform::write_file_whole(folder, name, bytes)) throw_file_error(error);
}

PartialFile::~PartialFile() {
  if (!path_.empty()) platform::remove_file(path_);
}

void PartialFile::move_to(const std::string& output) {
  // The move replaces a file the user chose to overwrite in one step.
  if (int error = platform::replace_file(path_, output)) throw_file_error(error);
  // Cleared only after the move succeeds: a throw above leaves the path set, so the destructor
  // still deletes the partial file.
  path_.clear();
}

bool same_file(const std::string& a, const std::string& b) { return platform::same_file(a, b); }

}  // namespace vexa
