/*
 * Turns the JSON head of a print request and the images that came with it into sheets, pairing
 * entry and image by position. The answer is all or nothing: one bad entry refuses the whole
 * request.
 */
#include "platform/print_request.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader::platform {
namespace {

bool positive_number(const nlohmann::json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0;
}

}  // namespace

std::optional<std::vector<PrintSheet>> parse_print_request(std::string_view head, std::vector<std::string> images) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // fails the next check.
  const nlohmann::json record = nlohmann::json::parse(head, nullptr, false);
  if (!record.is_object() || !record.contains("sheets") || !record["sheets"].is_array() || record["sheets"].empty() ||
      record["sheets"].size() != images.size()) {
    return std::nullopt;
  }
  std::vector<PrintSheet> sheets;
  for (std::size_t index = 0; index < images.size(); ++index) {
    const auto& entry = record["sheets"][index];
    if (!entry.is_object()) return std::nullopt;
    // A missing key becomes null, which positive_number() refuses.
    const auto width = entry.value("width", nlohmann::json());
    const auto height = entry.value("height", nlohmann::json());
    if (!positive_number(width) || !positive_number(height) || images[index].empty()) return std::nullopt;
    sheets.push_back({width.get<double>(), height.get<double>(), std::move(images[index])});
  }
  return sheets;
}

}  // namespace vexa_pdf_reader::platform
