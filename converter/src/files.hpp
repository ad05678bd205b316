#pragma once
// File-system steps shared by the jobs: where outputs go, how they appear
// only when whole, and which user text an operating-system failure becomes.
#include <filesystem>
#include <string>
#include <string_view>

namespace vexa {

// The converter's paths are UTF-8 everywhere; std::filesystem reads and
// writes a plain string in the system's code page on Windows, so paths cross
// into it and back only through these.
std::filesystem::path utf8_path(std::string_view utf8);
std::string utf8_string(const std::filesystem::path& path);

// The user text for a failed file operation (missing folder versus
// unwritable place).
[[noreturn]] void throw_file_error(int error_number);

bool is_regular_file(const std::string& path);
bool is_directory(const std::string& path);
long long file_size(const std::string& path);

// A fresh folder `base`, or "base (2)", "base (3)"… inside `parent`; returns
// its path. Taken names are never reused, so an earlier export is never mixed
// with this one.
std::string create_numbered_folder(const std::string& parent, const std::string& base);

// The file name of `path` without its folder and without a final ".pdf" in
// any letter case.
std::string document_stem(const std::string& path);

// ".vexa-{stage}.partial" in the folder of `output`, the name the reader
// removes after an unfinished job.
std::string partial_path_for(const std::string& output, const std::string& stage_id);

// Writes `bytes` to `folder`/`name` so that the name appears only with the
// whole content: an anonymous file linked in at the end, or, where the file
// system lacks those, a hidden temporary name renamed at the end.
void write_file_whole(const std::string& folder, const std::string& name, std::string_view bytes);

// Creates or replaces `path` with `bytes`.
void write_file(const std::string& path, std::string_view bytes);

// Owns a partial file: removes it on every way out that does not move it
// into place.
class PartialFile {
 public:
  explicit PartialFile(std::string path) : path_(std::move(path)) {}
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  const std::string& path() const { return path_; }
  // Moves the finished file onto `output`.
  void move_to(const std::string& output);

 private:
  std::string path_;
};

// Two paths name the same file (also through links or other spellings).
bool same_file(const std::string& a, const std::string& b);

}  // namespace vexa
