#include "main/registry.h"

#include <algorithm>
#include <mutex>

#include "main/pdf_paths.h"
#include "main/utf8.h"
#include "platform/files.h"
#include "platform/random_id.h"

namespace vexa_pdf_reader {

std::expected<nlohmann::ordered_json, std::string> register_pdf(AppState& state, const std::string& path) {
  auto canonical = platform::canonical_path(path);
  if (!canonical) return std::unexpected(std::string("文件不存在或无法访问，请重新选择文件。"));
  if (!has_pdf_extension(*canonical)) return std::unexpected(std::string("请选择 PDF 文件。"));
  auto size = platform::file_size(*canonical);
  if (!size) return std::unexpected(std::string("无法读取文件信息。"));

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
  if (!path) return std::unexpected(std::string("文档已关闭。"));
  const auto capped = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxChunkBytes));
  auto bytes = platform::read_range(*path, offset, capped);
  if (!bytes) {
    if (bytes.error().kind == platform::ReadFailure::Open) return std::unexpected(std::string("文件无法读取。"));
    return std::unexpected(bytes.error().text);
  }
  return std::move(*bytes);
}

void close_pdf(AppState& state, const std::string& id) {
  std::lock_guard lock(state.documents_lock);
  state.documents.erase(id);
}

}  // namespace vexa_pdf_reader
