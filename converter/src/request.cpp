#include "request.hpp"

#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa {
namespace {

using nlohmann::json;

// nlohmann keeps the last of repeated keys silently; a repeated key is a sign
// of a confused or forged request, so the parse callback refuses it.
json parse_without_repeated_keys(std::string_view line) {
  std::vector<std::set<std::string>> open_objects;
  auto reject_repeats = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second)
          throw RequestError("repeated key " + parsed.get<std::string>());
        break;
      default:
        break;
    }
    return true;
  };
  try {
    return json::parse(line.begin(), line.end(), reject_repeats);
  } catch (const json::exception& e) {
    throw RequestError(std::string("not JSON: ") + e.what());
  }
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
  auto it = object.find("dpi");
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
  json object = parse_without_repeated_keys(line);
  if (!object.is_object()) throw RequestError("request is not an object");

  Request request;
  request.id = *text_field(object, "id", true);
  std::string kind = *text_field(object, "kind", true);
  request.output = *text_field(object, "output", true);
  request.path = *text_field(object, "path", true);
  request.format = text_field(object, "format", false).value_or("");
  request.dpi = dpi_field(object);
  request.pages = text_field(object, "pages", false).value_or("");
  request.password = text_field(object, "password", false).value_or("");
  if (auto it = object.find("compression"); it != object.end() && !it->is_null())
    request.compression = text_field(object, "compression", true);

  // The stage id becomes part of a file name beside the user's output, so
  // anything but the 32 hex digits the reader generates could escape that
  // folder; it is checked whatever the kind, since a wrong one is a fault.
  auto stage = [&](const char* name) {
    auto value = text_field(object, name, true);
    if (!is_stage_id(*value)) throw RequestError(std::string(name) + " is not 32 lowercase hex digits");
    return *value;
  };
  if (kind == "images") {
    request.kind = JobKind::Images;
  } else if (kind == "word") {
    request.kind = JobKind::Word;
    request.stage_id = stage("word_stage_id");
  } else if (kind == "compress") {
    request.kind = JobKind::Compress;
    request.stage_id = stage("stage_id");
  } else {
    throw UnknownKind(kind);
  }
  return request;
}

}  // namespace vexa
