#include "common/converter_contract.h"

#include <gtest/gtest.h>

namespace vexa::converter_contract {
namespace {

namespace fs = std::filesystem;

TEST(ConverterContract, ThePartialFileReplacesTheOutputsLastComponent) {
  struct Case {
    const char* output;
    const char* partial;
  };
  const Case cases[] = {
      {"/home/u/out/report.docx", "/home/u/out/.vexa-0123abcd.partial"},
      {"/small.pdf", "/.vexa-0123abcd.partial"},
      {"small.pdf", ".vexa-0123abcd.partial"},
      {"/home/u/out/", "/home/u/out/.vexa-0123abcd.partial"},
  };
  for (const Case& c : cases) EXPECT_EQ(partial_path_for(c.output, "0123abcd"), fs::path(c.partial)) << c.output;
}

TEST(ConverterContract, OnlyWordCarriesItsStageIdUnderAKeyOfItsOwn) {
  EXPECT_STREQ(stage_id_key(kWord), "word_stage_id");
  EXPECT_STREQ(stage_id_key(kCompress), "stage_id");
}

}  // namespace
}  // namespace vexa::converter_contract
