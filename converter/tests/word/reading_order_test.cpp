/*
 * Checks the two steps of layout analysis on bare numbers: finding the empty stretches between
 * spans, and ordering boxes on a page. Both tests are tables of cases compared exactly.
 */
#include "word/reading_order.hpp"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::word {
namespace {

// With a shortest gap of 6, the stretch from 10 to 16 counts and gives its middle, 13, while 10 to
// 15.9 does not. Space before the first span or after the last is no gap.
TEST(FreeGaps, FindsTheMiddlesOfStretchesNoSpanCovers) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> spans;
    std::vector<float> gaps;
  } cases[] = {
      {"no spans", {}, {}},
      {"a gap as long as the shortest that counts", {{0, 10}, {16, 20}}, {13}},
      {"a gap just short of it", {{0, 10}, {15.9f, 20}}, {}},
      {"spans given out of order", {{30, 40}, {0, 10}, {16, 20}}, {13, 25}},
      {"a long span reaching over the shorter ones after it", {{0, 50}, {10, 20}, {30, 40}, {60, 70}}, {55}},
      {"spans that touch", {{0, 10}, {10, 20}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(free_gaps(c.spans, 6), c.gaps) << c.what;
}

// The expected order lists indexes into the boxes. A block crossing both columns ends the columns
// above it, so they are read out before it. In the last case the second box starts higher but
// overlaps the first, and the given order stands.
TEST(ReadingOrder, ReadsColumnsDownAndCrossingBlocksBetweenThem) {
  struct Case {
    const char* what;
    std::vector<Box> boxes;
    std::vector<std::size_t> order;
  } cases[] = {
      {"two columns, given right first",
       {{320, 100, 540, 300}, {72, 100, 292, 200}, {72, 210, 292, 300}},
       {1, 2, 0}},
      {"a title across both columns, then columns, a wide figure, columns again",
       {{72, 60, 540, 80}, {72, 100, 292, 200}, {320, 100, 540, 200}, {72, 220, 540, 400},
        {320, 420, 540, 600}, {72, 420, 292, 600}},
       {0, 1, 2, 3, 5, 4}},
      {"one-line blocks of two columns on one baseline grid, under a running head and over a footer",
       {{72, 40, 540, 50}, {72, 100, 292, 110}, {320, 100, 540, 110}, {72, 112, 292, 122}, {320, 112, 540, 122},
        {72, 124, 292, 134}, {320, 124, 540, 134}, {72, 700, 540, 710}},
       {0, 1, 3, 5, 2, 4, 6, 7}},
      {"a running head centred above a heading at the left, given after it",
       {{28, 70, 74, 82}, {208, 30, 273, 45}, {24, 96, 453, 108}, {28, 112, 453, 124}},
       {1, 0, 2, 3}},
      {"one column keeps its order",
       {{72, 100, 540, 200}, {72, 90, 300, 150}},
       {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(reading_order(c.boxes), c.order) << c.what;
}

}  // namespace
}  // namespace vexa::word
