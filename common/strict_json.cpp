#include "common/strict_json.h"

#include <set>

namespace vexa::common {

StrictJson parse_strict_json(std::string_view text) {
  using Json = nlohmann::json;
  StrictJson result;
  std::vector<std::set<std::string>> open_objects;
  std::string top_key;
  auto note_repeats = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key: {
        std::string key = parsed.get<std::string>();
        if (depth == 1) top_key = key;
        if (!open_objects.empty() && !open_objects.back().insert(key).second) {
          result.repeated.push_back({top_key, std::move(key)});
        }
        break;
      }
      default:
        break;
    }
    return true;
  };
  try {
    result.value = Json::parse(text.begin(), text.end(), note_repeats);
  } catch (const Json::exception& error) {
    result.value = std::unexpected(std::string(error.what()));
  }
  return result;
}

}  // namespace vexa::common
