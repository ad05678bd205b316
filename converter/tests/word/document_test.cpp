#include "word/document.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using namespace synthetic;

TEST(BodyPage, TakesTheSizeOfThePagesThatHoldMostFlowingText) {
  auto page = [](float w, float h, std::size_t glyphs) {
    PageContent p;
    p.width = w;
    p.height = h;
    p.glyphs = glyphs;
    return p;
  };
  struct Case {
    const char* what;
    std::vector<PageContent> pages;
    std::vector<bool> flows;
    float width, height;
  } cases[] = {
      {"one size", {page(595, 842, 900)}, {true}, 595, 842},
      {"a small label page and a large chart", {page(78, 154, 20), page(906, 1307, 600)}, {true, true}, 906, 1307},
      // More pages of the small size, but less text on them.
      {"two covers and a body page", {page(300, 300, 100), page(300, 300, 100), page(595, 842, 201)},
       {true, true, true}, 595, 842},
      {"two covers and a thinner body page", {page(300, 300, 100), page(300, 300, 100), page(595, 842, 199)},
       {true, true, true}, 300, 300},
      {"pages kept as pictures do not count", {page(1000, 1000, 5000), page(595, 842, 50)}, {false, true}, 595, 842},
      {"a tie goes to the larger page", {page(400, 400, 10), page(500, 500, 10)}, {true, true}, 500, 500},
      {"no page flows: every page counts", {page(400, 400, 10), page(500, 500, 0)}, {false, false}, 400, 400},
      {"sizes round to the point", {page(595.3f, 841.9f, 10), page(595.2f, 842.1f, 10), page(600, 800, 15)},
       {true, true, true}, 595, 842},
  };
  for (const auto& c : cases) {
    Box box = body_page(c.pages, c.flows);
    EXPECT_EQ(box.width(), c.width) << c.what;
    EXPECT_EQ(box.height(), c.height) << c.what;
  }
}

TEST(JoinBrokenParagraphs, RunsOnParagraphsCutByAColumnOrPageBreak) {
  auto body = [](const std::u32string& text, float size = 10, FontKind font = FontKind::Serif) {
    return Paragraph{{word::Run{text, Style{size, false, false, font, 0}}}, ParagraphRole::Body, 1};
  };
  struct Case {
    const char* what;
    Paragraph first, second;
    std::vector<std::u32string> expected;
  } cases[] = {
      {"a sentence cut at the column end", body(U"we evaluate it based on"), body(U"a set of benchmarks."),
       {U"we evaluate it based on a set of benchmarks."}},
      {"a word hyphenated across the break", body(U"a word hyphen-"), body(U"ated across."), {U"a word hyphenated across."}},
      {"a closed sentence", body(U"It ends here."), body(U"then a new one"), {U"It ends here.", U"then a new one"}},
      {"a capital after the break", body(U"a list of"), body(U"Names"), {U"a list of", U"Names"}},
      {"code lines", body(U"int a", 10, FontKind::Mono), body(U"b = a", 10, FontKind::Mono), {U"int a", U"b = a"}},
      {"another size", body(U"a caption of", 8), body(U"the figure", 10), {U"a caption of", U"the figure"}},
  };
  for (const auto& c : cases) {
    std::vector<Block> blocks{c.first, c.second};
    join_broken_paragraphs(blocks);
    std::vector<std::u32string> texts;
    for (const auto& b : blocks) texts.push_back(text_of(std::get<Paragraph>(b)));
    EXPECT_TRUE(texts == c.expected) << c.what;
  }
  // Nor is a heading or a bold lead-in.
  Paragraph heading = body(U"Section title");
  heading.role = ParagraphRole::Heading2;
  Paragraph lead = body(U"Overview");
  lead.runs[0].style.bold = true;
  std::vector<Block> blocks{heading, body(U"and text"), lead, body(U"the system")};
  join_broken_paragraphs(blocks);
  EXPECT_EQ(blocks.size(), 4u);
}

TEST(AssignHeadings, RanksLargerSizesHigherAndKeepsBody) {
  std::vector<Block> blocks;
  auto paragraph = [](const std::u32string& text, float size, bool bold = false) {
    return Paragraph{{word::Run{text, Style{size, bold, false, FontKind::Serif, 0}}}, ParagraphRole::Body, 1};
  };
  blocks.emplace_back(paragraph(U"Document title", 20));
  blocks.emplace_back(paragraph(U"1 Section", 14));
  blocks.emplace_back(paragraph(U"Body text of normal size.", 10));
  blocks.emplace_back(paragraph(U"Bold lead", 10, true));
  blocks.emplace_back(paragraph(U"2 Another section", 14));
  blocks.emplace_back(paragraph(std::u32string(400, U'y'), 14));  // too long for a heading
  assign_headings(blocks, 10);
  std::vector<ParagraphRole> roles;
  for (const auto& b : blocks) roles.push_back(std::get<Paragraph>(b).role);
  EXPECT_EQ(roles, (std::vector<ParagraphRole>{ParagraphRole::Heading1, ParagraphRole::Heading2, ParagraphRole::Body,
                                               ParagraphRole::Heading3, ParagraphRole::Heading2, ParagraphRole::Body}));
}

}  // namespace
}  // namespace vexa::word
