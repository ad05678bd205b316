#include "word/figures.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/pages.hpp"
#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using namespace synthetic;

TEST(FindFigures, JoinsNearbyDrawingAndSkipsSmallMarks) {
  PageContent page = page_with({}, {});
  // A plot made of touching pieces, and a lone bullet elsewhere.
  page.drawings = {{100, 100, 160, 140}, {158, 120, 220, 180}, {215, 175, 260, 200}, {400, 400, 404, 404}};
  auto figures = find_figures(page);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_FLOAT_EQ(figures[0].x0, 100);
  EXPECT_FLOAT_EQ(figures[0].y0, 100);
  EXPECT_FLOAT_EQ(figures[0].x1, 260);
  EXPECT_FLOAT_EQ(figures[0].y1, 200);

  // The figure's own labels become part of its picture, not loose text in
  // the paragraphs around it.
  // A label the figure's edge cuts through goes with the figure whole.
  PageContent labelled =
      page_with({line(U"axis label", 110, 150), line(U"Anchor", 96, 180), line(U"Caption below", 100, 220)}, {});
  Picture figure;
  figure.box = figures[0];
  auto blocks = rebuild_page(labelled, {figure});
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Picture>(blocks[0]));
  // They follow it as figure text, where they can still be found.
  EXPECT_TRUE(text_of(std::get<Paragraph>(blocks[1])) == U"axis label Anchor");
  EXPECT_EQ(std::get<Paragraph>(blocks[1]).role, ParagraphRole::FigureText);
  EXPECT_TRUE(text_of(std::get<Paragraph>(blocks[2])) == U"Caption below");
}

// A figure goes where a reader meets it: before the first text or table
// below its middle in its column. A ruled table of two cells stands at
// y 400 to 440, x 100 to 300.
TEST(RebuildPage, PutsAFigureBeforeTheTableBelowIt) {
  std::vector<Rule> rules{{100, 400, 300, 400}, {100, 420, 300, 420}, {100, 440, 300, 440},
                          {100, 400, 100, 440}, {200, 400, 200, 440}, {300, 400, 300, 440}};
  auto kinds = [&](Box figure_box) {
    PageContent page = page_with({line(U"Text above", 100, 100), line(U"a1", 110, 405), line(U"b1", 210, 405),
                                  line(U"a2", 110, 425), line(U"b2", 210, 425)},
                                 rules);
    Picture figure;
    figure.box = figure_box;
    std::string kinds;
    for (const auto& block : rebuild_page(page, {figure}))
      kinds += std::holds_alternative<Picture>(block) ? 'F' : std::holds_alternative<Table>(block) ? 'T' : 'P';
    return kinds;
  };
  struct Case {
    const char* what;
    Box figure;
    std::string kinds;
  } cases[] = {
      {"above the table", {100, 200, 300, 300}, "PFT"},
      {"its middle just above the table's top", {100, 396, 300, 403}, "PFT"},
      {"its middle just below it", {100, 398, 300, 404}, "PTF"},
      {"below the table", {100, 500, 300, 600}, "PTF"},
      {"above it, in another column", {400, 200, 500, 300}, "PTF"},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds(c.figure), c.kinds) << c.what;
}

}  // namespace
}  // namespace vexa::word
