/*
 * Pins down the PDF name rule with a table of paths, then checks how launch arguments become a
 * list of files. The paths are plain text and need not exist, so no test sets up a folder.
 */
#include "main/pdf_paths.h"

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

struct ExtensionCase {
  const char* path;
  bool is_pdf;
};

// Each table row runs as a test of its own, so one failing path does not hide the others.
class HasPdfExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(HasPdfExtension, FollowsTheFileNameRule) {
  EXPECT_EQ(has_pdf_extension(GetParam().path), GetParam().is_pdf) << GetParam().path;
}

// The near misses matter most: a name that is only ".pdf" has no extension, a trailing "/" is
// dropped before judging, and "x.pdf/.." ends in "..", which is no file name.
INSTANTIATE_TEST_SUITE_P(Cases, HasPdfExtension,
                         testing::Values(ExtensionCase{"/docs/a.pdf", true}, ExtensionCase{"A.PDF", true},
                                         ExtensionCase{"b.Pdf", true}, ExtensionCase{"/docs/report.pdf/", true},
                                         ExtensionCase{"c.pdfx", false}, ExtensionCase{"d.pdf.txt", false},
                                         ExtensionCase{"e.", false}, ExtensionCase{".pdf", false},
                                         ExtensionCase{"/docs/.pdf", false}, ExtensionCase{"a.pdf.bak", false},
                                         ExtensionCase{"/", false}, ExtensionCase{"", false},
                                         ExtensionCase{"/docs/x.pdf/..", false}, ExtensionCase{"noext", false},
                                         ExtensionCase{"/dir.pdf/file", false}, ExtensionCase{"a..pdf", true}));

TEST(CollectPdfArgs, JoinsRelativeArgumentsAndKeepsOrder) {
  const auto paths = collect_pdf_args({"/usr/bin/vexa-pdf-reader", "a.pdf", "notes.txt", "B.PDF"}, "/home/u/Docs");
  EXPECT_EQ(paths, (std::vector<std::string>{"/home/u/Docs/a.pdf", "/home/u/Docs/B.PDF"}));
}

// "/x/y.pdf" is given twice and comes back twice, and "missing.pdf" is kept although nothing
// checks that it exists.
TEST(CollectPdfArgs, AbsoluteArgumentsReplaceTheBaseAndNothingIsDeduplicated) {
  const auto paths =
      collect_pdf_args({"prog", "/x/y.pdf", ".pdf", "a.", "a.pdfx", "a.pdf.bak", "/x/y.pdf", "missing.pdf"}, "/base");
  EXPECT_EQ(paths, (std::vector<std::string>{"/x/y.pdf", "/x/y.pdf", "/base/missing.pdf"}));
}

TEST(CollectPdfArgs, EmptyBaseLeavesRelativeArgumentsRelativeAndDropsTheProgram) {
  // "a.pdf" stands in the program's place, so it is skipped despite its extension.
  EXPECT_EQ(collect_pdf_args({"a.pdf", "b.pdf"}, ""), (std::vector<std::string>{"b.pdf"}));
  EXPECT_TRUE(collect_pdf_args({}, "/base").empty());
}

}  // namespace
}  // namespace vexa_pdf_reader
