/*
 * Splits a print body into the JSON head before the first newline and the images packed behind it.
 * Each sheet gets its size and the place of its image, counted from the start of the body. No
 * image is copied, so the result is useful only beside that same body, and one bad sheet refuses
 * the whole request.
 */
#include "platform/print_request.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader::platform {
namespace {

bool positive_number(const nlohmann::json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0;
}

}  // namespace

std::optional<std::vector<PrintSheet>> parse_print_request(std::string_view body) {
  const std::size_t line_end = body.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;
  // With exceptions off, malformed JSON gives a discarded value, which the object test below
  // refuses.
  const nlohmann::json head = nlohmann::json::parse(body.substr(0, line_end), nullptr, false);
  if (!head.is_object() || !head.contains("sheets") || !head["sheets"].is_array() || head["sheets"].empty()) {
    return std::nullopt;
  }
  std::vector<PrintSheet> sheets;
  std::size_t offset = line_end + 1;
  for (const auto& entry : head["sheets"]) {
    if (!entry.is_object()) return std::nullopt;
    const auto width = entry.value("width", nlohmann::json());
    const auto height = entry.value("height", nlohmann::json());
    const auto bytes = entry.value("bytes", nlohmann::json());
    if (!positive_number(width) || !positive_number(height) || !bytes.is_number_unsigned()) return std::nullopt;
    const std::uint64_t length = bytes.get<std::uint64_t>();
    // The offset never passes the body's end, so this subtraction cannot wrap, as adding a huge
    // length to the offset could.
    if (length == 0 || length > body.size() - offset) return std::nullopt;
    sheets.push_back({width.get<double>(), height.get<double>(), offset, static_cast<std::size_t>(length)});
    offset += static_cast<std::size_t>(length);
  }
  if (offset != body.size()) return std::nullopt;
  return sheets;
}

}  // namespace vexa_pdf_reader::platform
