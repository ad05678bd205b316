#include "word/reading_order.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace vexa::word {
namespace {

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
