/*
 * Turns a path into a registered document and serves byte ranges of it. inspect_pdf and
 * read_pdf_range do the file work without touching the state; record_pdf, path_to_read and
 * close_pdf work on the map from id to canonical path, under its lock. A read therefore looks up
 * the path first and then opens the file by that path.
 */
#include "main/registry.h"

#include <algorithm>
#include <mutex>

#include "core/messages.h"
#include "main/pdf_paths.h"
#include "main/utf8.h"
#include "platform/files.h"
#include "platform/random_id.h"

namespace vexa_pdf_reader {

std::expected<InspectedPdf, std::string> inspect_pdf(const std::string& path) {
  auto canonical = platform::canonical_path(path);
  // A pipe or a socket is no file that can be read in ranges.
  if (!canonical || !platform::is_file_or_folder(*canonical)) {
    return std::unexpected(std::string(messages::kFileInaccessible));
  }
  // The extension is tested after links are resolved, so the target's name decides, not the
  // link's.
  if (!has_pdf_extension(*canonical)) return std::unexpected(std::string(messages::kNotAPdf));
  auto size = platform::file_size(*canonical);
  if (!size) return std::unexpected(std::string(messages::kFileInfoUnreadable));
  return InspectedPdf{std::move(*canonical), *size};
}

nlohmann::ordered_json record_pdf(AppState& state, const InspectedPdf& pdf) {
  std::string id = platform::new_uuid();
  const std::string name = pdf.canonical.substr(pdf.canonical.rfind('/') + 1);
  {
    // The lock covers only the insertion; the handle is built from local values.
    std::lock_guard lock(state.documents_lock);
    state.documents[id] = pdf.canonical;
  }
  nlohmann::ordered_json handle;
  handle["id"] = id;
  // The registry keeps the path's raw bytes for opening the file, while JSON text must be valid
  // UTF-8 or dumping it throws.
  handle["name"] = to_text(name);
  handle["size"] = pdf.size;
  handle["path"] = to_text(pdf.canonical);
  return handle;
}

// Returns a copy, so the path stays usable after the lock is released, even if the document is
// closed meanwhile.
std::optional<std::string> registered_path(AppState& state, const std::string& id) {
  std::lock_guard lock(state.documents_lock);
  auto found = state.documents.find(id);
  if (found == state.documents.end()) return std::nullopt;
  return found->second;
}

std::expected<std::string, std::string> path_to_read(AppState& state, const std::string& id) {
  auto path = registered_path(state, id);
  if (!path) return std::unexpected(std::string(messages::kDocumentClosed));
  return std::move(*path);
}

std::expected<std::vector<std::uint8_t>, std::string> read_pdf_range(const std::string& canonical,
                                                                     std::uint64_t offset, std::uint64_t length) {
  // A longer request is shortened, not refused; the caller sees fewer bytes than it asked for.
  const auto capped = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxChunkBytes));
  auto bytes = platform::read_range(canonical, offset, capped);
  if (!bytes) {
    if (bytes.error().kind == platform::ReadFailure::Open) {
      return std::unexpected(std::string(messages::kFileUnreadable));
    }
    return std::unexpected(bytes.error().text);
  }
  return std::move(*bytes);
}

void close_pdf(AppState& state, const std::string& id) {
  std::lock_guard lock(state.documents_lock);
  // Erasing an unknown id does nothing, so closing twice is harmless.
  state.documents.erase(id);
}

}  // namespace vexa_pdf_reader
