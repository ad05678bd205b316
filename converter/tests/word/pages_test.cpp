#include "word/pages.hpp"

#include <gtest/gtest.h>

namespace vexa::word {
namespace {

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

}  // namespace
}  // namespace vexa::word
