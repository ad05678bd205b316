/*
 * Checks how one line of JSON becomes a Request, and which lines are refused. Most tests call
 * decode_request directly and look at the fields or the exception; the last one sends bad lines to
 * the real executable and checks that it answers with a record instead of just ending.
 */
#include "request.hpp"

#include <gtest/gtest.h>

#include "support.hpp"

namespace vexa {
namespace {

const char* kStage = "0123456789abcdef0123456789abcdef";

// The unknown key with an array value must be skipped without an error, and a compression that
// isn't given must stay unset.
TEST(DecodeRequest, ReadsEveryFieldOfAnImageRequest) {
  Request r = decode_request(
      R"({"id":"d","kind":"images","output":"/o","format":"jpg","dpi":300,"pages":"1-3,5",)"
      R"("password":"pw","path":"/in.pdf","unknown":[1,2]})");
  EXPECT_EQ(r.kind, JobKind::Images);
  EXPECT_EQ(r.output, "/o");
  EXPECT_EQ(r.format, "jpg");
  EXPECT_EQ(r.dpi, 300u);
  EXPECT_EQ(r.pages, "1-3,5");
  EXPECT_EQ(r.password, "pw");
  EXPECT_EQ(r.path, "/in.pdf");
  EXPECT_FALSE(r.compression);
}

TEST(DecodeRequest, TakesTheStageIdOfItsKind) {
  // The std::string around the first literal is needed: kStage is a plain pointer, and + can't
  // join two of those.
  Request word = decode_request(std::string(R"({"id":"d","kind":"word","output":"/o.docx","path":"/p","word_stage_id":")") +
                                kStage + "\"}");
  EXPECT_EQ(word.kind, JobKind::Word);
  EXPECT_EQ(word.stage_id, kStage);
  Request compress = decode_request(std::string(R"({"id":"d","kind":"compress","output":"/o.pdf","path":"/p",)") +
                                    R"("compression":"balanced","stage_id":")" + kStage + "\"}");
  EXPECT_EQ(compress.stage_id, kStage);
  EXPECT_EQ(compress.compression, "balanced");
}

// Null is accepted for compression only as far as these tests go; a null password is among the
// refused requests below.
TEST(DecodeRequest, NullCompressionCountsAsAbsent) {
  Request r = decode_request(std::string(R"({"id":"d","kind":"compress","output":"/o","path":"/p","compression":null,"stage_id":")") +
                             kStage + "\"}");
  EXPECT_FALSE(r.compression);
}

// The cases built on `base` have the required id, output and path, so the refusal comes from what
// is added. 4294967296 is 2^32, one more than 32 bits hold. The id with "../../etc/passwd" is 32
// characters long, so its length is right and its characters must be what refuses it; the
// uppercase id is likewise refused for its letters.
TEST(DecodeRequest, RefusesMalformedRequests) {
  const std::string base = R"("id":"d","output":"/o","path":"/p")";
  const std::string cases[] = {
      "",
      "not json",
      "[1,2]",
      R"({"kind":"images","output":"/o","path":"/p"})",                       // no id
      R"({"id":"d","kind":"images","path":"/p"})",                            // no output
      R"({"id":"d","kind":"images","output":"/o"})",                          // no path
      "{" + base + R"(,"kind":"images","kind":"images"})",                    // repeated key
      "{" + base + R"(,"kind":"images","dpi":-1})",
      "{" + base + R"(,"kind":"images","dpi":1.5})",
      "{" + base + R"(,"kind":"images","dpi":4294967296})",
      "{" + base + R"(,"kind":"images","dpi":"150"})",
      "{" + base + R"(,"kind":"images","pages":5})",
      "{" + base + R"(,"kind":"images","password":null})",
      "{" + base + R"(,"kind":"compress","compression":1,"stage_id":"0123456789abcdef0123456789abcdef"})",
      "{" + base + R"(,"kind":"word"})",                                       // no stage id
      "{" + base + R"(,"kind":"word","word_stage_id":"../../etc/passwd0123456789abcdef"})",
      "{" + base + R"(,"kind":"compress","stage_id":"0123456789ABCDEF0123456789ABCDEF"})",
      "{" + base + R"(,"kind":"compress","word_stage_id":"0123456789abcdef0123456789abcdef"})",
      "{" + base + R"(,"kind":"images"} trailing)",
      R"({"id":"d","kind":"images","output":"/o\u0000/x","path":"/p"})",    // cut at the NUL by file calls
      R"({"id":"d","kind":"images","output":"/o","path":"/p.pdf\u0000"})",
  };
  for (const auto& line : cases) EXPECT_THROW(decode_request(line), RequestError) << line;
}

// 4294967295 is 2^32 - 1, the last value before the refused 4294967296, so the two tests pin the
// limit from both sides.
TEST(DecodeRequest, AcceptsTheLargestDpi) {
  EXPECT_EQ(decode_request(R"({"id":"d","kind":"images","output":"/o","path":"/p","dpi":4294967295})").dpi,
            4294967295u);
}

TEST(DecodeRequest, ReportsAnUnknownKindApart) {
  EXPECT_THROW(decode_request(R"({"id":"d","kind":"ocr","output":"/o","path":"/p"})"), UnknownKind);
}

TEST(ConverterProgram, AnswersABadLineWithOneErrorRecord) {
  // The lines are broken JSON, an empty line and a well-formed request of an unknown kind. The
  // empty one still reaches the program as a newline and needs an answer too.
  for (const std::string line : {"{\"id\":", "", "{\"id\":\"d\",\"kind\":\"ocr\",\"output\":\"/o\",\"path\":\"/p\"}"}) {
    test::Run run = test::run_converter(line);
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["type"], "error");
    // A missing message reads as empty here, so it fails as well.
    EXPECT_FALSE(run.final().value("message", "").empty()) << line;
  }
}

}  // namespace
}  // namespace vexa
