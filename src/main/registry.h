// The document registry: the page names a PDF by path once and then reads it
// by id in ranges. Only the canonical path is kept, never an open file.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app_state.h"

namespace vexa_pdf_reader {

inline constexpr std::size_t kMaxChunkBytes = 4194304;

// Registering and reading each come in two steps: the file work, which may
// hang on a stalled share and so touches nothing but the file, and the
// registry's part, done on the window's thread.
struct InspectedPdf {
  std::string canonical;
  std::uint64_t size = 0;
};
std::expected<InspectedPdf, std::string> inspect_pdf(const std::string& path);
// Enters an inspected file under a new id; returns the page's handle.
nlohmann::ordered_json record_pdf(AppState& state, const InspectedPdf& pdf);
// The path that a read of `id` reads, or the text for a closed document.
std::expected<std::string, std::string> path_to_read(AppState& state, const std::string& id);
std::expected<std::vector<std::uint8_t>, std::string> read_pdf_range(const std::string& canonical,
                                                                     std::uint64_t offset, std::uint64_t length);
void close_pdf(AppState& state, const std::string& id);
// The canonical path of a registered document, under the registry's lock.
std::optional<std::string> registered_path(AppState& state, const std::string& id);

}  // namespace vexa_pdf_reader
