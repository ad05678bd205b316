#include "common/strict_json.h"

#include <gtest/gtest.h>

namespace vexa::common {
namespace {

TEST(StrictJson, NotesEveryKeyAnObjectHoldsTwiceUnderItsTopLevelKey) {
  struct Case {
    const char* text;
    std::vector<RepeatedKey> repeated;
  };
  const Case cases[] = {
      {R"({"a":1,"b":2})", {}},
      {R"({"a":1,"a":2})", {{"a", "a"}}},
      {R"({"a":1,"b":{"c":1,"c":2}})", {{"b", "c"}}},
      {R"({"a":{"k":1},"b":{"k":2}})", {}},  // one key in two objects
      {R"({"a":[{"k":1},{"k":1}]})", {}},
      {R"({"a":[{"k":1,"k":1}]})", {{"a", "k"}}},
      {R"({"a":{"x":1},"a":{"x":2}})", {{"a", "a"}}},
      {R"({"a":{"x":{"y":1,"y":2}},"b":{"z":1,"z":2}})", {{"a", "y"}, {"b", "z"}}},
      {R"([{"k":1,"k":2}])", {{"", "k"}}},  // no top-level object
  };
  for (const Case& c : cases) {
    const StrictJson parsed = parse_strict_json(c.text);
    EXPECT_TRUE(parsed.value.has_value()) << c.text;
    EXPECT_EQ(parsed.repeated, c.repeated) << c.text;
  }
}

TEST(StrictJson, ATextThatIsNoJsonSaysWhereItStopsAndKeepsTheRepetitionsBefore) {
  const StrictJson cut = parse_strict_json(R"({"a":1,"a":2,)");
  ASSERT_FALSE(cut.value.has_value());
  EXPECT_NE(cut.value.error().find("parse error"), std::string::npos) << cut.value.error();
  EXPECT_EQ(cut.repeated, (std::vector<RepeatedKey>{{"a", "a"}}));

  for (const char* text : {"", "not json", R"({"a":1} trailing)", "\"open"}) {
    EXPECT_FALSE(parse_strict_json(text).value.has_value()) << text;
  }
}

TEST(StrictJson, NotesEveryStringThatHoldsANulUnderItsTopLevelKey) {
  struct Case {
    const char* text;
    std::vector<std::string> under;
  };
  const Case cases[] = {
      {R"({"a":"x","b":"y\u0001"})", {}},
      {R"({"a":"x\u0000"})", {"a"}},
      {R"({"a":"\u0000x"})", {"a"}},
      {R"({"a":1,"b":{"c":"/d/thesis.docx\u0000/out.docx"}})", {"b"}},
      {R"({"a":["ok",["x\u0000"]]})", {"a"}},
      {R"({"a":{"k\u0000":1}})", {"a"}},
      {R"({"k\u0000":1})", {std::string("k\0", 2)}},
      {R"({"a":"\\u0000"})", {}},  // an escaped backslash, then plain text
      {R"(["x\u0000"])", {""}},
      {R"("x\u0000")", {""}},
  };
  for (const Case& c : cases) {
    const StrictJson parsed = parse_strict_json(c.text);
    EXPECT_TRUE(parsed.value.has_value()) << c.text;
    EXPECT_EQ(parsed.nul_under, c.under) << c.text;
  }
}

}  // namespace
}  // namespace vexa::common
