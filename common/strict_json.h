// JSON texts read with one rule more than the library keeps: a key that an
// object holds twice is noted, where nlohmann would silently keep the last
// value. What a repetition means is for each reader to say: the command
// bridge refuses the argument it lies under, the release manifest and the
// converter's request refuse the whole text.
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
};

StrictJson parse_strict_json(std::string_view text);

}  // namespace vexa::common
