/*
 * Checks that parse_print_request() pairs sheets with images by position and refuses a request as
 * a whole when its head or its images do not fit.
 */
#include "platform/print_request.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

// The "page" numbers are accepted but play no part: images follow the order of the list.
TEST(PrintRequest, GivesEverySheetItsImageInOrder) {
  const auto sheets = parse_print_request(
      R"({"sheets":[{"page":1,"width":841.89,"height":595.28},{"page":2,"width":595,"height":842}]})", {"abc", "de"});
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 2u);
  EXPECT_DOUBLE_EQ((*sheets)[0].width, 841.89);
  EXPECT_DOUBLE_EQ((*sheets)[0].height, 595.28);
  EXPECT_EQ((*sheets)[0].png, "abc");
  EXPECT_DOUBLE_EQ((*sheets)[1].width, 595);
  EXPECT_EQ((*sheets)[1].png, "de");
}

TEST(PrintRequest, RefusesWhatIsNotOne) {
  struct Case {
    const char* head;
    std::vector<std::string> images;
  };
  // Counts are tried from both sides: one sheet with no image or two, and two sheets with one. The
  // empty list comes without images, so it fails for being empty, not for a mismatch.
  const Case refused[] = {
      {"", {"x"}},
      {R"({"sheets":[{"width":1,"height":1}]}x)", {"x"}},
      {R"({"sheets":[]})", {}},
      {R"([{"width":1,"height":1}])", {"x"}},
      {R"({"sheets":[{"width":0,"height":1}]})", {"x"}},
      {R"({"sheets":[{"width":1,"height":-2}]})", {"x"}},
      {R"({"sheets":[{"width":"1","height":1}]})", {"x"}},
      {R"({"sheets":[{"width":1,"height":1}]})", {""}},
      {R"({"sheets":[{"width":1,"height":1}]})", {}},
      {R"({"sheets":[{"width":1,"height":1}]})", {"x", "y"}},
      {R"({"sheets":[{"width":1,"height":1},{"width":1,"height":1}]})", {"x"}},
      {R"({"sheets":[1]})", {"x"}},
  };
  for (const Case& c : refused) EXPECT_FALSE(parse_print_request(c.head, c.images)) << c.head;
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
