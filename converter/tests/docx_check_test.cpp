// The .docx checker against packages with one fault each: a package the
// writer made passes, and each change Word or LibreOffice would refuse is
// named.
#include "docx_check.hpp"

#include <zip.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support.hpp"
#include "word/docx_writer.hpp"

namespace vexa::test {
namespace {

using namespace vexa::word;

// A package with a heading, a table and the same picture twice.
void write_sample(const std::string& path) {
  // The size is in points and the document stores twips, 20 to a point: 595 becomes the
  // w:w="11900" and 842 the w:h="16840" that the cases below search for.
  DocxWriter writer({595, 842}, 10);
  // The style's size 10 is written in half-points, as the w:sz value 20 that the font size cases
  // replace.
  Paragraph body{{word::Run{U"text", Style{10, false, false, FontKind::Serif, 0}}}, ParagraphRole::Body, 1};
  Table table;
  table.column_widths = {100, 100};
  // The first row is one cell over both columns, which gives the cases a gridSpan of 2. The empty
  // cell in the second row gives them a bare paragraph before the cell's end, which one case takes
  // away.
  table.rows = {{TableCell{{body}, 2}}, {TableCell{{}, 1}, TableCell{{body}, 1}}};
  Picture picture;
  picture.box = {0, 0, 200, 100};
  // These bytes are no image, yet the unchanged package has to pass, so the check must not depend
  // on decoding pictures.
  picture.bytes = "not really a png";
  picture.extension = "png";
  // Adding the picture twice gives two drawings with ids 1 and 2. Both share media/image1.png: the
  // case that points the relationship at image2.png expects that part to be missing.
  for (const Block& block : std::vector<Block>{body, table, picture, picture}) writer.add(block);
  writer.save(path);
}

// Returns the part's whole content, or an empty string when the archive or the part cannot be
// opened. In the cases below an empty result then fails in replaced(), which finds nothing to
// change.
std::string entry(const std::string& path, const char* name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  std::string content;
  if (zip_file_t* file = archive ? zip_fopen(archive, name, 0) : nullptr) {
    char buffer[65536];
    // The count is signed because zip_fread returns -1 on an error; that ends the loop just as the
    // 0 at the end of the part does.
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
  }
  if (archive) zip_close(archive);
  return content;
}

// The ASSERT macros return from the function they stand in, so this helper must return void, and a
// failure here does not by itself stop the calling test.
void replace_entry(const std::string& path, const char* name, const std::string& content) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  ASSERT_NE(archive, nullptr);
  // The last argument 0 leaves the buffer with the caller, and libzip reads it only when the
  // archive is closed, so content has to live until zip_close returns.
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  zip_int64_t index = zip_name_locate(archive, name, 0);
  ASSERT_GE(index, 0) << name;
  ASSERT_EQ(zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0), 0);
  // Nothing reaches the file before this call, so its result tells whether the change was written
  // at all.
  ASSERT_EQ(zip_close(archive), 0);
}

// Changes the first match only. A missing `from` fails the test, so a case cannot pass on an
// unchanged package after the writer's output has moved on.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DocxCheck, PassesWhatTheWriterMakes) {
  ScratchDir out;
  write_sample(out / "a.docx");
  EXPECT_EQ(docx_problems(out / "a.docx"), std::vector<std::string>{});
}

TEST(DocxCheck, NamesEachFaultWordOrLibreOfficeRefuses) {
  // A case swaps `from` for `to` in one part and expects a problem containing `fault`; a null
  // `fault` means the changed package must still pass. Replacing just an attribute's opening, as
  // in cx=" to cx="-, makes a number negative without knowing its value. Limits come in pairs:
  // page width 31680 passes and 31681 is named, font size 2 passes and 1 is named.
  struct Case {
    const char* part;
    const char* from;
    std::string to;
    const char* fault;
  } cases[] = {
      {"word/document.xml", "</w:body>", "</w:bod>", "not well-formed"},
      {"word/document.xml", R"(<wp:extent cx=")", R"(<wp:extent cx="-)", "picture width -"},
      {"word/document.xml", R"(" cy=")", R"(" cy="-)", "picture height -"},
      {"word/document.xml", R"(<wp:extent cx=")", R"(<wp:extent cx="20116801" x=")", "picture width 20116801"},
      {"word/document.xml", R"(<w:pgSz w:w="11900")", R"(<w:pgSz w:w="2160")", "no text width"},
      // 2160 twips of margins leave one twip of width: still a page.
      {"word/document.xml", R"(<w:pgSz w:w="11900")", R"(<w:pgSz w:w="2161")", nullptr},
      {"word/document.xml", R"(w:h="16840")", R"(w:h="2160")", "no text height"},
      {"word/document.xml", R"(<w:pgSz w:w="11900")", R"(<w:pgSz w:w="31681")", "page width 31681"},
      {"word/document.xml", R"(<w:pgSz w:w="11900")", R"(<w:pgSz w:w="31680")", nullptr},
      {"word/document.xml", R"(w:left="1080")", R"(w:left="-1")", "page margin left -1"},
      {"word/document.xml", R"(<w:gridCol w:w=")", R"(<w:gridCol w:w="-)", "table column width -"},
      {"word/document.xml", R"(<w:tcW w:w=")", R"(<w:tcW w:w="-)", "table or cell width -"},
      {"word/document.xml", R"(<w:sz w:val="20"/>)", R"(<w:sz w:val="1"/>)", "font size 1"},
      {"word/document.xml", R"(<w:sz w:val="20"/>)", R"(<w:sz w:val="2"/>)", nullptr},
      {"word/document.xml", R"(<wp:docPr id="2")", R"(<wp:docPr id="1")", "drawing id 1 used twice"},
      {"word/document.xml", R"(r:embed="rIdImage1")", R"(r:embed="rIdImage9")", "rIdImage9 names no relationship"},
      {"word/document.xml", "<w:p/></w:tc>", "</w:tc>", "does not end in a paragraph"},
      {"word/document.xml", R"(<w:gridSpan w:val="2"/>)", R"(<w:gridSpan w:val="3"/>)", "spans 3 columns of a grid of 2"},
      {"word/_rels/document.xml.rels", R"(Target="media/image1.png")", R"(Target="media/image2.png")",
       "points at a missing part media/image2.png"},
      {"[Content_Types].xml", R"(<Default Extension="png" ContentType="image/png"/>)", "", "no content type for word/media/image1.png"},
  };
  // Each case writes a new package in its own directory, so that one change does not carry over
  // into the next.
  for (const auto& c : cases) {
    ScratchDir out;
    write_sample(out / "a.docx");
    replace_entry(out / "a.docx", c.part, replaced(entry(out / "a.docx", c.part), c.from, c.to));
    auto problems = docx_problems(out / "a.docx");
    if (!c.fault) {
      EXPECT_EQ(problems, std::vector<std::string>{}) << c.from << " → " << c.to;
      continue;
    }
    // This has to end the test, since the message below reads problems.front().
    ASSERT_FALSE(problems.empty()) << c.fault;
    bool named = false;
    // One change can cause several faults, so it is enough that one of them contains the expected
    // words.
    for (const auto& p : problems) named |= p.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << c.fault << " not in " << problems.front();
  }
}

TEST(DocxCheck, RefusesWhatIsNoPackage) {
  ScratchDir out;
  EXPECT_EQ(docx_problems(out / "absent.docx"), std::vector<std::string>{"not a zip archive"});
}

}  // namespace
}  // namespace vexa::test
