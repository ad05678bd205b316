/*
 * Checks the decoding of a conversion request and the object built from it for the converter. The
 * decoding tests feed literal JSON, first complete, then minimal, then spoiled in one field at a
 * time, and compare the result or the name of the refused field. The last test skips decoding: it
 * fills a ConvertRequest directly and varies only the kind, the compression and the stage id.
 */
#include "main/convert_request.h"

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

using Json = nlohmann::json;

// The dpi, 4294967295, is the largest value a std::uint32_t holds, so this also fixes the upper
// bound as accepted.
TEST(ConvertRequestTest, EveryFieldIsDecodedAndUnknownOnesIgnored) {
  const auto request = decode_convert_request(Json::parse(R"({
    "id": "d1", "kind": "images", "output": "/out", "format": "png", "dpi": 4294967295,
    "pages": "1-3,5", "password": "pw", "compression": "balanced", "colour": "blue"})"));
  ASSERT_TRUE(request.has_value()) << request.error();
  EXPECT_EQ(request->id, "d1");
  EXPECT_EQ(request->kind, "images");
  EXPECT_EQ(request->output, "/out");
  EXPECT_EQ(request->format, "png");
  EXPECT_EQ(request->dpi, 4294967295u);
  EXPECT_EQ(request->pages, "1-3,5");
  EXPECT_EQ(request->password, "pw");
  EXPECT_EQ(request->compression, "balanced");
}

TEST(ConvertRequestTest, OptionalFieldsTakeTheirDefaults) {
  for (const char* text : {R"({"id": "d1", "kind": "word", "output": "/o.docx"})",
                           R"({"id": "d1", "kind": "word", "output": "/o.docx", "compression": null})"}) {
    const auto request = decode_convert_request(Json::parse(text));
    ASSERT_TRUE(request.has_value()) << text;
    EXPECT_EQ(request->format, "");
    EXPECT_EQ(request->dpi, 0u);
    EXPECT_EQ(request->pages, "");
    EXPECT_EQ(request->password, "");
    EXPECT_EQ(request->compression, std::nullopt);
  }
}

TEST(ConvertRequestTest, AMissingRequiredFieldOrAWrongTypeNamesTheField) {
  struct Case {
    const char* fields;  // added to a valid request, replacing what it had
    const char* field;
  };
  // JSON numbers written with a fraction or an exponent are parsed as floating point, so 150.0 and
  // 1e2 are refused although their values are whole. 4294967296 is one above the largest
  // std::uint32_t.
  const Case cases[] = {
      {R"({"id": null})", "id"},          {R"({"id": 7})", "id"},
      {R"({"kind": ["word"]})", "kind"},  {R"({"output": false})", "output"},
      {R"({"format": 1})", "format"},     {R"({"dpi": -1})", "dpi"},
      {R"({"dpi": 1.5})", "dpi"},         {R"({"dpi": 150.0})", "dpi"},
      {R"({"dpi": 1e2})", "dpi"},         {R"({"dpi": 4294967296})", "dpi"},
      {R"({"dpi": "150"})", "dpi"},       {R"({"pages": 3})", "pages"},
      {R"({"password": {}})", "password"}, {R"({"compression": 5})", "compression"},
  };
  for (const Case& c : cases) {
    Json object = Json::parse(R"({"id": "d1", "kind": "images", "output": "/out"})");
    // update() overwrites a key that is already there, so {"id": null} spoils the valid id, while
    // {"dpi": -1} adds a field the base lacks.
    object.update(Json::parse(c.fields));
    const auto request = decode_convert_request(object);
    ASSERT_FALSE(request.has_value()) << c.fields;
    EXPECT_EQ(request.error(), c.field) << c.fields;
  }
  for (const char* required : {"id", "kind", "output"}) {
    Json object = Json::parse(R"({"id": "d1", "kind": "images", "output": "/out"})");
    // Here the key is gone altogether, a different branch from the null and wrong types above.
    object.erase(required);
    const auto request = decode_convert_request(object);
    ASSERT_FALSE(request.has_value()) << required;
    EXPECT_EQ(request.error(), required);
  }
}

TEST(ConvertRequestTest, TheConverterLineCarriesThePathTheStageIdAndCompressionOnlyWhenPresent) {
  // The values follow the field order of ConvertRequest; reordering its string fields would shift
  // them without a compile error.
  ConvertRequest request{"d1", "word", "/o/r.docx", "", 0, "2", "pw", std::nullopt};
  struct Case {
    const char* kind;
    std::optional<std::string> compression;
    std::optional<std::string> stage_id;
    Json expected_extra;
  };
  const Case cases[] = {
      {"word", std::nullopt, "ab12", {{"word_stage_id", "ab12"}}},
      {"compress", "lossless", "cd34", {{"stage_id", "cd34"}, {"compression", "lossless"}}},
      {"compress", std::nullopt, "cd34", {{"stage_id", "cd34"}}},
      {"images", std::nullopt, std::nullopt, Json::object()},
  };
  for (const Case& c : cases) {
    request.kind = c.kind;
    request.compression = c.compression;
    Json expected = {{"id", "d1"},       {"kind", c.kind}, {"output", "/o/r.docx"},   {"format", ""},
                     {"dpi", 0},         {"pages", "2"},   {"password", "pw"},        {"path", "/docs/a.pdf"}};
    expected.update(c.expected_extra);
    // Whole objects are compared, so a `compression` or stage id key written as null, where it
    // should be absent, fails the case as well.
    EXPECT_EQ(converter_request(request, "/docs/a.pdf", c.stage_id), expected) << c.kind;
  }
}

}  // namespace
}  // namespace vexa_pdf_reader
