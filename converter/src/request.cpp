#include "request.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "common/converter_contract.h"
#include "common/strict_json.h"

namespace vexa {
namespace {

using nlohmann::json;
namespace contract = converter_contract;

// A repeated key, or a string that file calls would cut at a NUL, is a sign
// of a confused or forged request.
json parse_unambiguous(std::string_view line) {
  common::StrictJson parsed = common::parse_strict_json(line);
  if (!parsed.repeated.empty()) throw RequestError("repeated key " + parsed.repeated.front().key);
  if (!parsed.nul_under.empty()) throw RequestError("NUL in a string under " + parsed.nul_under.front());
  if (!parsed.value) throw RequestError("not JSON: " + parsed.value.error());
  return std::move(*parsed.value);
}

std::optional<std::string> text_field(const json& object, const char* name, bool required) {
  auto it = object.find(name);
  if (it == object.end()) {
    if (required) throw RequestError(std::string("missing ") + name);
    return std::nullopt;
  }
  if (!it->is_string()) throw RequestError(std::string(name) + " is not a string");
  return it->get<std::string>();
}

std::uint32_t dpi_field(const json& object) {
  auto it = object.find(contract::kDpi);
  if (it == object.end()) return 0;
  if (it->is_number_unsigned()) {
    auto value = it->get<std::uint64_t>();
    if (value <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(value);
  }
  throw RequestError("dpi is not an unsigned 32-bit integer");
}

bool is_stage_id(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

Request decode_request(std::string_view line) {
  json object = parse_unambiguous(line);
  if (!object.is_object()) throw RequestError("request is not an object");

  Request request;
  request.id = *text_field(object, contract::kId, true);
  std::string kind = *text_field(object, contract::kKind, true);
  request.output = *text_field(object, contract::kOutput, true);
  request.path = *text_field(object, contract::kPath, true);
  request.format = text_field(object, contract::kFormat, false).value_or("");
  request.dpi = dpi_field(object);
  request.pages = text_field(object, contract::kPages, false).value_or("");
  request.password = text_field(object, contract::kPassword, false).value_or("");
  if (auto it = object.find(contract::kCompression); it != object.end() && !it->is_null())
    request.compression = text_field(object, contract::kCompression, true);

  // The stage id becomes part of a file name beside the user's output, so
  // anything but the 32 hex digits the reader generates could escape that
  // folder; it is checked whatever the kind, since a wrong one is a fault.
  auto stage = [&](const char* name) {
    auto value = text_field(object, name, true);
    if (!is_stage_id(*value)) throw RequestError(std::string(name) + " is not 32 lowercase hex digits");
    return *value;
  };
  if (kind == contract::kImages) {
    request.kind = JobKind::Images;
  } else if (kind == contract::kWord) {
    request.kind = JobKind::Word;
    request.stage_id = stage(contract::stage_id_key(kind));
  } else if (kind == contract::kCompress) {
    request.kind = JobKind::Compress;
    request.stage_id = stage(contract::stage_id_key(kind));
  } else {
    throw UnknownKind(kind);
  }
  return request;
}

}  // namespace vexa
