/*
 * Checks the print body parser from both sides: a good body must yield the place of every image,
 * and a list of malformed ones must yield nothing.
 */
#include "platform/print_request.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

TEST(PrintRequest, FindsEverySheetsImage) {
  // The images "abc" and "de" follow each other without a separator, so the second is found only
  // when the first one's length has moved the offset on. The parser does not read "page".
  const std::string body =
      R"({"sheets":[{"page":1,"width":841.89,"height":595.28,"bytes":3},{"page":2,"width":595,"height":842,"bytes":2}]})"
      "\nabcde";
  const auto sheets = parse_print_request(body);
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 2u);
  EXPECT_DOUBLE_EQ((*sheets)[0].width, 841.89);
  EXPECT_DOUBLE_EQ((*sheets)[0].height, 595.28);
  EXPECT_EQ(body.substr((*sheets)[0].offset, (*sheets)[0].length), "abc");
  EXPECT_DOUBLE_EQ((*sheets)[1].width, 595);
  EXPECT_EQ(body.substr((*sheets)[1].offset, (*sheets)[1].length), "de");
}

TEST(PrintRequest, RefusesWhatIsNotOne) {
  // The first two bodies have no newline. Further down, lengths one too long and one too short
  // show that the images must fill the rest exactly, and the largest 64-bit length would slip
  // through if offset and length were added with wrap-around.
  const char* const refused[] = {
      "",
      R"({"sheets":[{"width":1,"height":1,"bytes":1}]}x)",
      "{\"sheets\":[]}\n",
      "[{\"width\":1,\"height\":1,\"bytes\":1}]\nx",
      "{\"sheets\":[{\"width\":0,\"height\":1,\"bytes\":1}]}\nx",
      "{\"sheets\":[{\"width\":1,\"height\":-2,\"bytes\":1}]}\nx",
      "{\"sheets\":[{\"width\":\"1\",\"height\":1,\"bytes\":1}]}\nx",
      "{\"sheets\":[{\"width\":1,\"height\":1,\"bytes\":0}]}\n",
      "{\"sheets\":[{\"width\":1,\"height\":1,\"bytes\":-1}]}\nx",
      "{\"sheets\":[{\"width\":1,\"height\":1,\"bytes\":1.5}]}\nxx",
      "{\"sheets\":[{\"width\":1,\"height\":1,\"bytes\":2}]}\nx",
      "{\"sheets\":[{\"width\":1,\"height\":1,\"bytes\":1}]}\nxy",
      "{\"sheets\":[{\"width\":1,\"height\":1,\"bytes\":18446744073709551615}]}\nx",
      "{\"sheets\":[1]}\nx",
  };
  for (const char* body : refused) EXPECT_FALSE(parse_print_request(body)) << body;
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
