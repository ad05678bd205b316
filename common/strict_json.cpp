#include "common/strict_json.h"

#include <set>

namespace vexa::common {

StrictJson parse_strict_json(std::string_view text) {
  using Json = nlohmann::json;
  StrictJson result;
  std::vector<std::set<std::string>> open_objects;
  std::string top_key;
  auto holds_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  auto note_flaws = [&](int depth, Json::parse_event_t event, Json& parsed) {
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
        if (holds_nul(key)) result.nul_under.push_back(top_key);
        if (!open_objects.empty() && !open_objects.back().insert(key).second) {
          result.repeated.push_back({top_key, std::move(key)});
        }
        break;
      }
      case Json::parse_event_t::value:
        if (parsed.is_string() && holds_nul(parsed.get_ref<const std::string&>())) {
          result.nul_under.push_back(top_key);
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    result.value = Json::parse(text.begin(), text.end(), note_flaws);
  } catch (const Json::exception& error) {
    result.value = std::unexpected(std::string(error.what()));
  }
  return result;
}

}  // namespace vexa::common
