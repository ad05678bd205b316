#include "word/figures.hpp"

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

}  // namespace
}  // namespace vexa::word
