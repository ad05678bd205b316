#include "main/unfinished_partial.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace vexa_pdf_reader {

namespace fs = std::filesystem;

namespace {

// The converter's partial names: ".vexa-{32 hex digits}.partial".
bool is_partial_name(const fs::path& path) {
  static const std::regex name(R"(\.vexa-[0-9a-f]{32}\.partial)");
  return std::regex_match(path.filename().string(), name);
}

}  // namespace

UnfinishedPartial::UnfinishedPartial(std::optional<fs::path> note_file) : note_file_(std::move(note_file)) {}

void UnfinishedPartial::note(const fs::path& partial) const {
  if (!note_file_) return;
  std::error_code ignored;
  fs::create_directories(note_file_->parent_path(), ignored);
  // Written beside and renamed into place, so that a note is whole or absent.
  fs::path written = *note_file_;
  written += ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << partial.string();
    if (!out.flush()) return;
  }
  fs::rename(written, *note_file_, ignored);
}

void UnfinishedPartial::forget() const {
  std::error_code ignored;
  if (note_file_) fs::remove(*note_file_, ignored);
}

void UnfinishedPartial::remove_left_behind() const {
  if (!note_file_) return;
  std::ifstream in(*note_file_, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path partial = text;
  // Never through a link, never anything but such a file: the note may be
  // old, and the name may have been taken since.
  if (partial.is_absolute() && is_partial_name(partial)) platform::remove_regular_file(partial);
  forget();
}

}  // namespace vexa_pdf_reader
