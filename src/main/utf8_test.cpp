#include "main/utf8.h"

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

TEST(Utf8, IsCheckedStrictly) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"{\"type\":\"progress\"}", true},
      {"已取消转换。", true},
      {"\xF0\x9F\x98\x80", true},          // U+1F600
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
      {"\xFF", false},
      {"\x80", false},                     // continuation without a lead
      {"\xC0\xAF", false},                 // overlong "/"
      {"\xE0\x80\xAF", false},             // overlong "/"
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
      {"\xE4\xB8", false},                 // cut short
      {"\xE4\x41\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(Utf8, ToTextReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(to_text("报告.pdf"), "报告.pdf");
  EXPECT_EQ(to_text("a\xff" "b.pdf"), "a\xEF\xBF\xBD" "b.pdf");
  EXPECT_EQ(to_text("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate is not UTF-8
  EXPECT_EQ(to_text("\xE6\x8A"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut sequence
}

}  // namespace
}  // namespace vexa_pdf_reader
