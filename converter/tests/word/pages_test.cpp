#include "word/pages.hpp"

#include <string>

#include <gtest/gtest.h>

#include "mupdf.hpp"
#include "support.hpp"
#include "word/extract.hpp"
#include "word/pdf_fixture.hpp"
#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using fixture::FixturePage;

TEST(ClassifyPage, KeepsPicturesOfPagesThatCannotFlow) {
  PageContent page;
  page.width = 100;
  page.height = 100;
  EXPECT_EQ(classify_page(page), PageTreatment::NoText);
  page.glyphs = 500;
  EXPECT_EQ(classify_page(page), PageTreatment::Flow);
  page.vertical_glyphs = 300;
  EXPECT_EQ(classify_page(page), PageTreatment::Illustrated);
  page.vertical_glyphs = 0;
  page.picture_area = 9000;
  EXPECT_EQ(classify_page(page), PageTreatment::Illustrated);
  page.picture_area = 0;
  page.dark_background = true;
  EXPECT_EQ(classify_page(page), PageTreatment::Illustrated);
}

// Thirty lines of prose from (x, top) down.
std::string prose(float x, float top) {
  std::string out;
  for (int i = 0; i < 30; ++i) out += fixture::text_at(x, top - 14 * static_cast<float>(i), "The quick brown fox jumps over the lazy dog again and again");
  return out;
}

// One path of crop marks at the four corners of the box (x0, y0, x1, y1)
// and a registration circle of radius 6 at the middle of each side, 12
// points out.
std::string marks(float x0, float y0, float x1, float y1, float width) {
  std::string out = std::to_string(width) + " w 0 0 0 RG\n";
  auto line = [&](float ax, float ay, float bx, float by) {
    out += std::to_string(ax) + " " + std::to_string(ay) + " m " + std::to_string(bx) + " " + std::to_string(by) + " l\n";
  };
  for (float x : {x0, x1})
    for (float y : {y0, y1}) {
      float out_x = x == x0 ? -1 : 1, out_y = y == y0 ? -1 : 1;
      line(x + out_x * 6, y, x + out_x * 30, y);
      line(x, y + out_y * 6, x, y + out_y * 30);
    }
  auto circle = [&](float cx, float cy) {
    const float r = 6, k = 0.552f * r;
    out += std::to_string(cx + r) + " " + std::to_string(cy) + " m ";
    out += std::to_string(cx + r) + " " + std::to_string(cy + k) + " " + std::to_string(cx + k) + " " + std::to_string(cy + r) + " " +
           std::to_string(cx) + " " + std::to_string(cy + r) + " c ";
    out += std::to_string(cx - k) + " " + std::to_string(cy + r) + " " + std::to_string(cx - r) + " " + std::to_string(cy + k) + " " +
           std::to_string(cx - r) + " " + std::to_string(cy) + " c\n";
  };
  circle((x0 + x1) / 2, y0 - 12);
  circle((x0 + x1) / 2, y1 + 12);
  circle(x0 - 12, (y0 + y1) / 2);
  circle(x1 + 12, (y0 + y1) / 2);
  return out + "S\n";
}

// A rounded box (x0, y0, x1, y1), corners of radius 8, as path operators.
std::string rounded(float x0, float y0, float x1, float y1) {
  const float r = 8;
  auto p = [](float x, float y) { return std::to_string(x) + " " + std::to_string(y) + " "; };
  return p(x0 + r, y0) + "m " + p(x1 - r, y0) + "l " + p(x1, y0) + p(x1, y0) + p(x1, y0 + r) + "c " + p(x1, y1 - r) + "l " +
         p(x1, y1) + p(x1, y1) + p(x1 - r, y1) + "c " + p(x0 + r, y1) + "l " + p(x0, y1) + p(x0, y1) + p(x0, y1 - r) + "c " +
         p(x0, y0 + r) + "l " + p(x0, y0) + p(x0, y0) + p(x0 + r, y0) + "c h\n";
}

// The rules on real extraction: what lies outside the page, hairlines,
// frames and boxes set behind text never make a text page a picture;
// drawing that covers the page beside or under the text does.
TEST(ClassifyPage, KeepsTextPagesFlowingWhateverIsDrawnAroundOrBehindTheText) {
  struct Case {
    const char* what;
    FixturePage page;
    PageTreatment expected;
  } cases[] = {
      {"plain prose", {612, 792, {}, prose(72, 700)}, PageTreatment::Flow},
      // The marks' one path spans the paper; only its pieces count, and none
      // lies inside the CropBox.
      {"crop marks and registration circles outside the CropBox",
       {700, 900, {44, 54, 656, 846}, marks(44, 54, 656, 846, 0.5f) + prose(116, 754)}, PageTreatment::Flow},
      {"marks drawn on the page around a smaller trim",
       {612, 792, {}, marks(60, 60, 552, 732, 0.5f) + prose(72, 700)}, PageTreatment::Flow},
      {"a hairline rounded frame around the page", {612, 792, {}, "0.2 w " + rounded(20, 20, 592, 772) + "S\n" + prose(72, 700)},
       PageTreatment::Flow},
      {"a thick rounded frame around the page", {612, 792, {}, "2 w " + rounded(20, 20, 592, 772) + "S\n" + prose(72, 700)},
       PageTreatment::Flow},
      {"a grey rounded code box behind the text",
       {612, 792, {}, "0.6 g " + rounded(60, 200, 560, 716) + "f 0 g\n" + prose(72, 700)}, PageTreatment::Flow},
      {"a dark block behind the text, as on a slide",
       {612, 792, {}, "0.1 0.2 0.5 rg 60 200 500 516 re f 1 g\n" + prose(72, 700)}, PageTreatment::Flow},
      // The other side: drawing that is no background of the text.
      {"a large drawn figure above the text",
       {612, 792, {}, "0.6 g " + rounded(40, 330, 572, 772) + "f 0 g\n" + prose(72, 300).substr(0, 2000)},
       PageTreatment::Illustrated},
      {"text over artwork drawn all over the page",
       {612, 792, {}, [] {
          std::string tiles = "0.5 0.3 0.2 rg\n";
          for (int x = 0; x < 612; x += 24)
            for (int y = 0; y < 792; y += 24) tiles += std::to_string(x) + " " + std::to_string(y) + " 22 22 re f\n";
          return tiles + "0 g\n" + prose(72, 700);
        }()},
       PageTreatment::Illustrated},
  };
  test::ScratchDir out;
  for (const auto& c : cases) {
    std::string path = out / "page.pdf";
    fixture::write_pdf(path, {c.page});
    mu::Context context;
    mu::Document document(context, path, "");
    PageContent page = extract_page(document, 1);
    ASSERT_GT(page.glyphs, 300u) << c.what;
    EXPECT_EQ(classify_page(page), c.expected) << c.what << ": drawing " << page.drawing_area / (page.width * page.height);
  }
}

TEST(CoveredArea, CountsPaperUnderOverlappingBoxesOnce) {
  Box page{0, 0, 100, 100};
  struct Case {
    const char* what;
    std::vector<Box> boxes;
    float area;
  } cases[] = {
      {"nothing", {}, 0},
      {"one box", {{10, 10, 30, 40}}, 600},
      {"the same box twice", {{10, 10, 30, 40}, {10, 10, 30, 40}}, 600},
      {"two boxes overlapping by 10 x 10", {{0, 0, 20, 20}, {10, 10, 30, 30}}, 700},
      {"side by side, touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 200},
      {"one inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 2500},
      {"reaching over the page's edge", {{-20, 90, 10, 120}}, 100},
      {"outside the page", {{110, 0, 120, 10}}, 0},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(covered_area(c.boxes, page), c.area) << c.what;
}

// A one-pixel grey picture drawn over (x, y, w, h) of the page, in PDF space.
std::string picture(float x, float y, float w, float h) {
  return "q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " " + std::to_string(x) + " " + std::to_string(y) +
         " cm BI /W 1 /H 1 /CS /G /BPC 8 ID x EI Q\n";
}

// A slide's photograph beside its text, drawn twice over itself as a faded
// copy and the picture, covers the page once: under half of it, the page
// flows; a picture over more than half of the page keeps it a picture.
TEST(ClassifyPage, CountsAPictureDrawnTwiceOverItselfOnce) {
  struct Case {
    const char* what;
    std::string pictures;
    PageTreatment expected;
  } cases[] = {
      {"a picture over 0.45 of the page", picture(336.6f, 0, 275.4f, 792), PageTreatment::Flow},
      {"the same drawn twice", picture(336.6f, 0, 275.4f, 792) + picture(336.6f, 0, 275.4f, 792), PageTreatment::Flow},
      {"a picture over 0.55 of the page", picture(275.4f, 0, 336.6f, 792), PageTreatment::Illustrated},
  };
  test::ScratchDir out;
  for (const auto& c : cases) {
    std::string path = out / "page.pdf";
    fixture::write_pdf(path, {{612, 792, {}, c.pictures + prose(40, 700).substr(0, 1500)}});
    mu::Context context;
    mu::Document document(context, path, "");
    PageContent page = extract_page(document, 1);
    EXPECT_EQ(classify_page(page), c.expected) << c.what << ": pictures " << page.picture_area / (612 * 792);
  }
}

// Fake bold: each letter painted three times a tenth of a point apart in
// one text object, the pen moved back after each copy; wide letters moved
// back by almost their advance make MuPDF start a line for each copy.
TEST(ExtractPage, ReadsLettersPaintedThreeTimesForWeightOnce) {
  // Helvetica's M and W advance 833 and 944 thousandths of the size; moving
  // back 7.5 less leaves the next copy 0.09 points on at 12 points, and 15
  // brings the pen to the next letter.
  std::string content = "BT /F1 12 Tf 72 700 Td [";
  for (auto [c, width] : {std::pair{'M', 833.0}, {'W', 944.0}, {'M', 833.0}}) {
    std::string back = std::to_string(width - 7.5);
    content += std::string("(") + c + ") " + back + " (" + c + ") " + back + " (" + c + ") 15 ";
  }
  content += "] TJ ET\n";
  content += fixture::text_at(72, 680, "plain text after it", 12);
  test::ScratchDir out;
  fixture::write_pdf(out / "bold.pdf", {{612, 792, {}, content}});
  mu::Context context;
  mu::Document document(context, out / "bold.pdf", "");
  PageContent page = extract_page(document, 1);
  std::u32string text;
  for (const auto& item : page.items)
    if (const auto* block = std::get_if<TextBlock>(&item))
      for (const auto& line : block->lines)
        for (const auto& g : line.glyphs) text.push_back(g.c);
  EXPECT_EQ(text, U"MWMplain text after it");
}

// Heads open the page and feet close it, read across, whatever columns lie
// between: a foot's left piece is not read with the left column.
TEST(RebuildPage, PutsHeadsFirstAndFeetLastAcrossThePage) {
  using synthetic::line;
  std::vector<Line> lines;
  auto furniture = [](Line l) {
    l.furniture = true;
    return l;
  };
  lines.push_back(furniture(line(U"Talk title", 72, 20)));
  lines.push_back(furniture(line(U"Part two", 330, 20)));
  // Columns down to just above the foot, so that its left piece lies in the left one.
  for (int i = 0; i < 46; ++i) lines.push_back(line(U"left column line", 72, 100 + 14 * static_cast<float>(i)));
  for (int i = 0; i < 46; ++i) lines.push_back(line(U"right column line", 330, 100 + 14 * static_cast<float>(i)));
  lines.push_back(furniture(line(U"3/16", 500, 760)));
  lines.push_back(furniture(line(U"Speaker", 72, 760)));
  std::vector<std::u32string> texts;
  std::vector<ParagraphRole> roles;
  for (const auto& block : rebuild_page(synthetic::page_with(std::move(lines), {}))) {
    const auto& p = std::get<Paragraph>(block);
    texts.push_back(synthetic::text_of(p));
    roles.push_back(p.role);
  }
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0], U"Talk title");
  EXPECT_EQ(texts[1], U"Part two");
  EXPECT_EQ(texts[texts.size() - 2], U"Speaker");
  EXPECT_EQ(texts.back(), U"3/16");
  EXPECT_EQ(roles.front(), ParagraphRole::PageFurniture);
  EXPECT_EQ(roles.back(), ParagraphRole::PageFurniture);
  EXPECT_EQ(roles[2], ParagraphRole::Body);
}

// A note: its mark `mark_size` high and raised by `raise` points, then text
// at `size`, from y.
TextBlock note(const std::u32string& mark, float mark_size, float raise, float size, float y) {
  Line marks = synthetic::line(mark, 72, y - raise, mark_size);
  Line text = synthetic::line(U" The note says more.", 72 + mark_size * 0.5f * static_cast<float>(mark.size()), y, size);
  marks.glyphs.insert(marks.glyphs.end(), text.glyphs.begin(), text.glyphs.end());
  marks.box = marks.box.united(text.box);
  return synthetic::block_of({marks});
}

TEST(IsFootnoteBlock, TellsNotesAtTheFootFromSmallTextElsewhere) {
  using synthetic::block_of;
  using synthetic::line;
  TextBlock body_text = block_of({line(U"Body text of the page.", 72, 300)});
  TextBlock below_body = block_of({line(U"Body text goes on below.", 72, 700)});
  struct Case {
    const char* what;
    TextBlock block;
    bool with_body_below;
    bool expected;
  } cases[] = {
      {"a raised mark, small text, low on the page", note(U"1", 6, 3, 8, 600), false, true},
      {"a mark in a smaller size on the baseline", note(U"12", 6, 0, 8, 600), false, true},
      {"a dagger", note(U"\u2020", 6, 3, 8, 600), false, true},
      {"the mark as large as the text and not raised: a numbered line", note(U"1", 8, 0, 8, 600), false, false},
      {"a mark raised too little", note(U"1", 8, 1.5f, 8, 600), false, false},
      {"a mark raised just enough", note(U"1", 8, 1.7f, 8, 600), false, true},
      {"text of the body's size", note(U"1", 6, 3, 9.5f, 600), false, false},
      {"just small enough", note(U"1", 6, 3, 9, 600), false, true},
      {"in the upper half of the page", note(U"1", 6, 3, 8, 390), false, false},
      {"body text below it in its column", note(U"1", 6, 3, 8, 600), true, false},
      {"no mark", block_of({line(U"A caption in small type.", 72, 600, 8)}), false, false},
  };
  for (const auto& c : cases) {
    std::vector<const TextBlock*> others{&body_text, &c.block};
    if (c.with_body_below) others.push_back(&below_body);
    EXPECT_EQ(is_footnote_block(c.block, others, 792, 10), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vexa::word
