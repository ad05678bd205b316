// Paths reach the converter as UTF-8 and its outputs must carry the same
// names, on Windows too, where a plain string given to the system or to
// std::filesystem is read in the system's code page.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "files.hpp"
#include "support.hpp"

namespace vexa {
namespace {

using test::json;

// A stage id is 32 lowercase hexadecimal digits; a word or compress request without one is
// refused.
const char* kStage = "00112233445566778899aabbccddeeff";

TEST(Paths, EveryJobReadsAndWritesNamesOutsideAscii) {
  test::ScratchDir out;
  const std::string folder = out / "导出 Ünïcode";
  // Later steps all work inside this folder, so the test stops here if it can't be made.
  ASSERT_TRUE(std::filesystem::create_directory(utf8_path(folder)));
  const std::string pdf = folder + "/论文 ü.pdf";
  std::filesystem::copy_file(utf8_path(test::corpus("latin-paper-bitcoin.pdf")), utf8_path(pdf));

  // For images, "output" is an existing folder. The job adds a subfolder named after the PDF
  // without its extension, so the non-ASCII name has to survive being taken apart and reused.
  test::Run images = test::run_converter(json{{"id", "doc"},
                                              {"kind", "images"},
                                              {"output", folder},
                                              {"format", "png"},
                                              {"dpi", 150},
                                              {"pages", "1"},
                                              {"password", ""},
                                              {"path", pdf}});
  ASSERT_EQ(images.final()["type"], "done") << images.final().dump();
  EXPECT_EQ(test::list_dir(folder + "/论文 ü"), std::vector<std::string>{"1.png"});

  // Here "output" names the file itself, so the name comes from the request and not from the PDF.
  test::Run word = test::run_converter(json{{"id", "doc"},
                                            {"kind", "word"},
                                            {"output", folder + "/报告.docx"},
                                            {"path", pdf},
                                            {"password", ""},
                                            {"word_stage_id", kStage}});
  ASSERT_EQ(word.final()["type"], "done") << word.final().dump();

  test::Run compress = test::run_converter(json{{"id", "doc"},
                                                {"kind", "compress"},
                                                {"output", folder + "/压缩.pdf"},
                                                {"compression", "lossless"},
                                                {"path", pdf},
                                                {"password", ""},
                                                {"stage_id", kStage}});
  ASSERT_EQ(compress.final()["type"], "done") << compress.final().dump();

  // The full listing also fails on a misspelt twin or a leftover temporary file. The expected
  // order is that of the UTF-8 bytes, as list_dir sorts plain strings: 压 starts with E5, 报 with
  // E6, 论 with E8, and "论文 ü" precedes the longer name it begins.
  EXPECT_EQ(test::list_dir(folder), (std::vector<std::string>{"压缩.pdf", "报告.docx", "论文 ü", "论文 ü.pdf"}));
}

}  // namespace
}  // namespace vexa
