// JSON texts read with two rules more than the library keeps: a key that an
// object holds twice is noted, where nlohmann would silently keep the last
// value; and so is a string (key or value) that holds U+0000, which the C
// calls a path or a name ends up in would cut short, so that one file name
// could stand for another. What either means is for each reader to say: the
// command bridge refuses the argument it lies under, the release manifest and
// the converter's request refuse the whole text.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::common {

struct RepeatedKey {
  // The top-level key whose value holds the repetition (the repeated key
  // itself at the top level); empty when the text is no object.
  std::string under;
  std::string key;
  bool operator==(const RepeatedKey&) const = default;
};

struct StrictJson {
  // The value, or the parser's description of where the text stops being JSON.
  std::expected<nlohmann::json, std::string> value;
  // Every repetition before the value ended or the text stopped being JSON,
  // in the order of the text.
  std::vector<RepeatedKey> repeated;
  // The top-level key under which each string holding U+0000 lies (empty when
  // the text is no object), in the order of the text.
  std::vector<std::string> nul_under;
};

StrictJson parse_strict_json(std::string_view text);

}  // namespace vexa::common
