// The page's request for one conversion, decoded strictly, and the line the
// converter receives for it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader {

struct ConvertRequest {
  std::string id;
  std::string kind;
  std::string output;
  std::string format;
  std::uint32_t dpi = 0;
  std::string pages;
  std::string password;
  std::optional<std::string> compression;  // null counts as absent
};

// `object` is the request's JSON object. Unknown fields are ignored. A missing required field or a value of the
// wrong type answers the name of the first such field. Repeated keys are the
// command bridge's to refuse: a parsed JSON value no longer shows them.
std::expected<ConvertRequest, std::string> decode_convert_request(const nlohmann::json& object);

// Every field of `request` (`compression` only when present), "path", and the
// stage id under the key of its kind when there is one.
nlohmann::json converter_request(const ConvertRequest& request, const std::string& path,
                                 const std::optional<std::string>& stage_id);

}  // namespace vexa_pdf_reader
