#include "word/docx_writer.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::word {
namespace {

TEST(XmlText, EscapesMarkupAndDropsWhatXmlForbids) {
  EXPECT_EQ(xml_text(U"a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
  EXPECT_EQ(xml_text(std::u32string{U'x', 0x01, 0xFFFE, 0xD800, U'y', 0x1F600}), "xy\xF0\x9F\x98\x80");
  EXPECT_EQ(xml_text(U"中文"), "中文");
}

TEST(DocxWriter, WritesStylesRunsTablesAndPictures) {
  DocxWriter writer({595, 842}, 10);
  Paragraph heading{{word::Run{U"Title & more", Style{20, true, false, FontKind::Sans, 0}}}, ParagraphRole::Heading1, 1};
  Paragraph body{{word::Run{U"plain ", Style{10, false, false, FontKind::Serif, 0}},
                  word::Run{U"emphasis", Style{10.5f, false, true, FontKind::Serif, 0xC00000}}},
                 ParagraphRole::Body, 1};
  Table table;
  table.column_widths = {100, 100};
  table.rows = {{TableCell{{body}, 2}}, {TableCell{{}, 1}, TableCell{{body}, 1}}};
  Picture picture;
  picture.box = {0, 0, 1000, 100};  // wider than the text area: scaled down
  picture.bytes = "not really a png";
  picture.extension = "png";
  for (const Block& block : std::vector<Block>{heading, body, table, picture, picture}) writer.add(block);
  std::string xml = writer.document_xml();
  for (const char* expected :
       {R"(<w:pStyle w:val="Heading1"/>)", "Title &amp; more", "<w:i/>", R"(<w:color w:val="C00000"/>)",
        R"(<w:sz w:val="21"/>)", R"(<w:rFonts w:ascii="Arial")", "<w:tbl>", R"(<w:gridSpan w:val="2"/>)",
        R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:p/></w:tc>)", R"(r:embed="rIdImage1")",
        R"(<w:pgSz w:w="11900" w:h="16840"/>)"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected;
  // The same picture twice is stored once; its width fits the text area.
  EXPECT_EQ(xml.find("rIdImage2"), std::string::npos);
  EXPECT_NE(xml.find(R"(<wp:extent cx=")" + std::to_string(std::lround((595 - 2 * 54) * 12700.0))), std::string::npos);
}

TEST(SectionLayout, KeepsPagesWithinWordsBoundsAndRoomForText) {
  struct Case {
    DocxPage page;
    long width, height, margin;
  } cases[] = {
      {{595, 842}, 11900, 16840, 1080},
      // Margins shrink on pages under 7.5 inches on a side: a tenth of the shorter side.
      {{540, 700}, 10800, 14000, 1080},
      {{539, 700}, 10780, 14000, 1078},
      {{78, 154}, 1560, 3080, 156},
      // Word's smallest page side is a tenth of an inch; a sliver or a page of no size becomes that.
      {{7.2f, 100}, 144, 2000, 14},
      {{7, 100}, 144, 2000, 14},
      {{0, -5}, 144, 144, 14},
      // Its largest is 22 inches: a larger page shrinks whole, keeping its shape.
      {{1584, 1000}, 31680, 20000, 1080},
      {{3168, 1000}, 31680, 10000, 1000},
      {{2384, 3370}, 22411, 31680, 1080},
  };
  for (const auto& c : cases) {
    SectionLayout layout = section_layout(c.page);
    EXPECT_EQ(layout.width, c.width) << c.page.width << " × " << c.page.height;
    EXPECT_EQ(layout.height, c.height) << c.page.width << " × " << c.page.height;
    EXPECT_EQ(layout.margin, c.margin) << c.page.width << " × " << c.page.height;
    EXPECT_GT(layout.text_width(), 0);
    EXPECT_GT(layout.text_height(), 0);
  }
}

// A picture on the smallest page still has a positive size that fits it.
TEST(DocxWriter, FitsPicturesOnTinyPages) {
  DocxWriter writer({78, 154}, 10);
  Picture picture;
  picture.box = {0, 0, 600, 800};
  picture.bytes = "x";
  picture.extension = "png";
  writer.add(PageImage{picture});
  writer.add(picture);
  std::string xml = writer.document_xml();
  std::size_t at = xml.find(R"(<wp:extent cx=")");
  ASSERT_NE(at, std::string::npos);
  long cx = std::stol(xml.substr(at + 16));
  EXPECT_GT(cx, 0);
  EXPECT_LE(cx, (1560 - 2 * 156) / 20 * 12700);
}

}  // namespace
}  // namespace vexa::word
