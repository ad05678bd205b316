#include "main/registry.h"

#include <algorithm>
#include <mutex>

#include "core/messages.h"
#include "main/pdf_paths.h"
#include "main/utf8.h"
#include "platform/files.h"
#include "platform/random_id.h"

namespace vexa_pdf_reader {

std::expected<nlohmann::ordered_json, std::string> register_pdf(AppState& state, const std::string& path) {
  auto canonical = platform::canonical_path(path);
  // A pipe or a socket is no file that can be read in ranges.
  if (!canonical || !platform::is_file_or_folder(*canonical)) {
    return std::unexpected(std::string(messages::kFileInaccessible));
  }
  if (!has_pdf_extension(*canonical)) return std::unexpected(std::string(messages::kNotAPdf));
  auto size = platform::file_size(*canonical);
  if (!size) return std::unexpected(std::string(messages::kFileInfoUnreadable));

  std::string id = platform::new_uuid();
  const std::string name = canonical->substr(canonical->rfind('/') + 1);
  {
    std::lock_guard lock(state.documents_lock);
    state.documents[id] = *canonical;
  }
  nlohmann::ordered_json handle;
  handle["id"] = id;
  handle["name"] = to_text(name);
  handle["size"] = *size;
  handle["path"] = to_text(*canonical);
  return handle;
}

std::optional<std::string> registered_path(AppState& state, const std::string& id) {
  std::lock_guard lock(state.documents_lock);
  auto found = state.documents.find(id);
  if (found == state.documents.end()) return std::nullopt;
  return found->second;
}

std::expected<std::vector<std::uint8_t>, std::string> read_pdf_chunk(AppState& state, const std::string& id,
                                                                     std::uint64_t offset, std::uint64_t length) {
  auto path = registered_path(state, id);
  if (!path) return std::unexpected(std::string(messages::kDocumentClosed));
  const auto capped = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxChunkBytes));
  auto bytes = platform::read_range(*path, offset, capped);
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
  state.documents.erase(id);
}

}  // namespace vexa_pdf_reader
