/*
 * Checks how the text of a page selection becomes page numbers, which message a refused text
 * brings, and in what order chosen pages are worked on. Refused texts pass through a helper that
 * turns the exception into its message.
 */
#include "page_plan.hpp"

#include <gtest/gtest.h>

#include "messages.hpp"
#include "records.hpp"

namespace vexa {
namespace {

using Pages = std::vector<std::size_t>;

// Overlapping parts yield a page once and in rising order: "3-5,4-6,5" gives 3, 4, 5, 6.
TEST(PlanPages, SelectsPages) {
  struct Case {
    const char* text;
    Pages pages;
  } cases[] = {
      {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"   ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"7", {7}},
      {"1-3,5,8", {1, 2, 3, 5, 8}},
      {" 8 , 1 - 2 ", {1, 2, 8}},
      {"3-5,4-6,5", {3, 4, 5, 6}},
      {"1，3–4", {1, 3, 4}},
      {"10-10", {10}},
  };
  for (const auto& c : cases) EXPECT_EQ(plan_pages(c.text, 10), c.pages) << c.text;
}

std::string failure(const char* text, std::size_t count) {
  try {
    plan_pages(text, count);
  } catch (const JobError& error) {
    return error.what();
  }
  return "";
}

TEST(PlanPages, NamesMalformedText) {
  for (const char* text : {"a", "1-", "-3", "1,,2", "1,", "1-2-3", "1.5", "+1", "1 2", "１"})
    EXPECT_EQ(failure(text, 10), msg::kPagesMalformed) << text;
}

TEST(PlanPages, NamesPagesOutOfRange) {
  const std::string expected = "页码必须在 1–10 之间，起始页不能大于结束页。";
  for (const char* text : {"0", "11", "5-3", "1-11", "2,99999999999999999999999"})
    EXPECT_EQ(failure(text, 10), expected) << text;
}

// 99 is out of range and stands first, so the whole text must be read for its form before a range
// error is reported.
TEST(PlanPages, PrefersTheFormatMessageWhenBothApply) {
  EXPECT_EQ(failure("99,x", 10), msg::kPagesMalformed);
}

// With a tail of 4, pages 7 to 10 are reordered: 9 (weight 50), 7 (20), then 8 and 10, whose equal
// weights keep their order. Page 2 weighs most but lies before the tail and stays put.
TEST(WorkOrder, StartsTheHeaviestOfTheLastPagesFirst) {
  auto weight = [](std::size_t page) { return page == 9 ? 50.0 : page == 7 ? 20.0 : page == 2 ? 99.0 : 1.0; };
  struct Case {
    Pages pages;
    std::size_t tail;
    Pages order;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, {1, 2, 3, 4, 5, 6, 9, 7, 8, 10}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 100, {2, 9, 7, 1, 3, 4, 5, 6, 8, 10}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{3, 9}, 8, {9, 3}},
      {{}, 8, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(work_order(c.pages, c.tail, weight), c.order) << c.tail;
}

}  // namespace
}  // namespace vexa
