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

std::expected<nlohmann::ordered_json, std::string> register_pdf(AppState& state, const std::string& path);
std::expected<std::vector<std::uint8_t>, std::string> read_pdf_chunk(AppState& state, const std::string& id,
                                                                     std::uint64_t offset, std::uint64_t length);
void close_pdf(AppState& state, const std::string& id);
// The canonical path of a registered document, under the registry's lock.
std::optional<std::string> registered_path(AppState& state, const std::string& id);

}  // namespace vexa_pdf_reader
