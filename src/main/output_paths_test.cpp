/*
 * Checks path comparison against a table of pairs, and image counting against a folder of real
 * files built for the purpose. The counting test fills a fresh temporary folder with names that
 * nearly match, counts several formats in it, and deletes it at the end.
 */
#include "main/output_paths.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

namespace fs = std::filesystem;

TEST(OutputPathsTest, PathsAreComparedComponentByComponent) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"/home/u/out/report.docx", "/home/u/out/report.docx", true},
      {"/home//u///out/report.docx", "/home/u/out/report.docx", true},
      {"/home/./u/out/./report.docx", "/home/u/out/report.docx", true},
      {"/home/u/images/", "/home/u/images", true},
      {"./out/a.pdf", "out/a.pdf", true},
      {"//", "/", true},
      {"/home/u/out/Report.docx", "/home/u/out/report.docx", false},  // letter case counts
      {"/home/u/out/a.PNG", "/home/u/out/a.png", false},
      {"home/u/out/a.pdf", "/home/u/out/a.pdf", false},  // relative is not absolute
      {"/home/u/x/../out/a.pdf", "/home/u/out/a.pdf", false},  // ".." is not resolved
      {"/home/u\\out\\a.pdf", "/home/u/out/a.pdf", false},  // "\" is a character here
      {"/home/u/out/a.pdf", "/home/u/out/a.pdf.bak", false},
      {"/home/u/out", "/home/u/out/a.pdf", false},
  };
  for (const Case& c : cases) {
    // Each pair is compared both ways round, since the answer must not depend on which path comes
    // first.
    EXPECT_EQ(same_output_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_output_path(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

TEST(OutputPathsTest, ImagesAreCountedByTheirExactExtension) {
  // mkdtemp overwrites the X's in place, so the text must be writable and `folder` may be taken
  // from it only after the call.
  std::string pattern = (fs::temp_directory_path() / "vexa-images-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  for (const char* name : {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png", "p6.PNG", "p7.png.txt", ".png",
                           "p8.jpg", "p9.jpeg", "a.b.png"}) {
    std::ofstream(folder / name) << "x";
  }
  // Neither this folder nor the file inside it may count: only regular files directly in the
  // folder do.
  fs::create_directory(folder / "nested.png");
  std::ofstream(folder / "nested.png" / "p10.png") << "x";

  struct Case {
    const char* format;
    std::uint64_t count;
  };
  // The six are p1 to p5 and a.b.png; ".png" has no extension, and p7.png.txt counts as txt.
  const Case cases[] = {{"png", 6}, {"PNG", 1}, {"jpg", 1}, {"txt", 1}, {"gif", 0}};
  for (const Case& c : cases) EXPECT_EQ(count_images(folder, c.format), c.count) << c.format;

  EXPECT_EQ(count_images(folder / "absent", "png"), std::nullopt);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vexa_pdf_reader
