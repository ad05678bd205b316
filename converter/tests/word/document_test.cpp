/*
 * Runs the steps that turn positioned page content into a flowing document on small hand-made
 * input, and compares the results exactly. The page-level checks work on PageContent, where
 * furniture is a flag on a line; the paragraph-level ones work on a list of blocks, where it is a
 * role of the paragraph. Marking, joining, moving notes and ranking headings change their argument
 * in place, so a check builds its own input, makes the call and then reads that same input back.
 */
#include "word/document.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using namespace synthetic;

TEST(BodyPage, TakesTheSizeOfThePagesThatHoldMostFlowingText) {
  // Sets only the size and the glyph count and leaves the page without items, so the choice has to
  // rest on these three numbers.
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
    // Runs parallel to `pages`: entry i tells whether page i flows. If none does, the flags are
    // ignored and the glyph counts of all pages decide.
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
  // Glyphs are summed per size before sizes are compared. Two covers of 100 make 200, which loses
  // to a body page of 201 and beats one of 199. Rounding comes before the sum: 595.3 × 841.9 and
  // 595.2 × 842.1 both become 595 × 842 and together reach 20, where either alone would lose to
  // the 15 of 600 × 800.
  for (const auto& c : cases) {
    Box box = body_page(c.pages, c.flows);
    EXPECT_EQ(box.width(), c.width) << c.what;
    EXPECT_EQ(box.height(), c.height) << c.what;
  }
}

TEST(IsPageNumber, TellsPageNumbersFromShortText) {
  // The limits come in pairs: eight digits pass and nine fail, and a slash needs a number on both
  // sides and may occur only once. Roman numerals pass in either case, but not any run of their
  // letters, as "viiiviii" shows.
  struct Case {
    std::u32string text;
    bool expected;
  } cases[] = {
      {U"7", true}, {U"12345678", true}, {U"123456789", false}, {U"xii", true}, {U"XIV", true}, {U"–12–", true},
      {U"-3-", true}, {U"Page7", true}, {U"3/20", true}, {U"3/", false}, {U"/3", false}, {U"3/4/5", false},
      {U"第3页", true}, {U"12ページ", true}, {U"", false}, {U"-", false}, {U"Figure3", false},
      {U"3.1", false}, {U"viiiviii", false}, {U"Chapter", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_page_number(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

// A page of ten body lines from y = 100, a head at `head_y` and a foot at
// `foot_y` (none when empty).
PageContent furnished(const std::u32string& head, float head_y, const std::u32string& foot, float foot_y, float size = 10) {
  // `size` applies to the head and the foot only. The body lines run from y 100 to 226, and the
  // first two, at 100 and 114, lie in the top band and repeat on every page, so the cases also
  // prove that such lines stay text.
  std::vector<Line> lines;
  if (!head.empty()) lines.push_back(line(head, 72, head_y, size));
  for (int i = 0; i < 10; ++i) lines.push_back(line(U"body text of the page goes on here", 72, 100 + 14 * static_cast<float>(i)));
  if (!foot.empty()) lines.push_back(line(foot, 300, foot_y, size));
  return page_with(std::move(lines), {});
}

// Marked lines stay in their page, so this collects them by flag, in page order. std::get throws
// on an item that is not a TextBlock, which limits the helper to pages made of text alone.
std::vector<std::u32string> furniture_of(const PageContent& page) {
  std::vector<std::u32string> out;
  for (const auto& item : page.items)
    for (const auto& l : std::get<TextBlock>(item).lines)
      if (l.furniture) {
        std::u32string t;
        for (const auto& g : l.glyphs) t.push_back(g.c);
        out.push_back(t);
      }
  return out;
}

TEST(MarkPageFurniture, FindsPageNumbersAndRepeatedHeadsApartFromTheText) {
  using Texts = std::vector<std::u32string>;
  // The page is 792 high: the bands are the top and bottom 118.8 points.
  struct Case {
    const char* what;
    std::vector<PageContent> pages;
    // One list per page, in page order; an empty list means that nothing on that page may be
    // marked.
    std::vector<Texts> expected;
  } cases[] = {
      {"page numbers at the foot", {furnished(U"", 0, U"1", 750), furnished(U"", 0, U"2", 750)}, {{U"1"}, {U"2"}}},
      {"a number just inside the foot band", {furnished(U"", 0, U"1", 674)}, {{U"1"}}},
      {"a number just above it is text", {furnished(U"", 0, U"1", 673)}, {{}}},
      // The text starts at 100; a head of 10 points needs a gap of 10.
      {"a number at the top a line's height from the text", {furnished(U"7", 80, U"", 0)}, {{U"7"}}},
      {"a number at the top closer to the text is text", {furnished(U"7", 81, U"", 0)}, {{}}},
      {"a head on three pages, numbered",
       {furnished(U"Chapter 1 Intro 3", 40, U"", 0), furnished(U"Chapter 1 Intro 4", 40, U"", 0),
        furnished(U"Chapter 1 Intro 5", 40, U"", 0)},
       {{U"Chapter 1 Intro 3"}, {U"Chapter 1 Intro 4"}, {U"Chapter 1 Intro 5"}}},
      {"a head on two pages only", {furnished(U"Chapter Intro", 40, U"", 0), furnished(U"Chapter Intro", 40, U"", 0)}, {{}, {}}},
      {"a large title at the top is no head",
       {furnished(U"Results", 40, U"", 0, 16), furnished(U"Results", 40, U"", 0, 16), furnished(U"Results", 40, U"", 0, 16)},
       {{}, {}, {}}},
  };
  for (auto& c : cases) {
    // All pages go in at once because a repeated head shows only across pages: three pages are
    // enough, two are not. Heads that differ just in their number, such as "Intro 3" and "Intro
    // 4", count as the same. The 10 is the body size, against which the title of 16 is too large
    // for a head.
    mark_page_furniture(c.pages, 10);
    for (std::size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(furniture_of(c.pages[i]), c.expected[i]) << c.what << ", page " << i + 1;
  }
}

TEST(JoinBrokenParagraphs, ReadsOnAcrossThePageNumberBetweenTheParts) {
  auto body = [](const std::u32string& text) {
    return Paragraph{{word::Run{text, Style{10, false, false, FontKind::Serif, 0}}}, ParagraphRole::Body, 1};
  };
  Paragraph number = body(U"5");
  number.role = ParagraphRole::PageFurniture;
  // The number sits between the halves. The joined paragraph must take the place of the first
  // half, with the number after it, so that no text is lost.
  std::vector<Block> blocks{body(U"a sentence cut at the"), number, body(U"found in a PDF.")};
  join_broken_paragraphs(blocks);
  // Stops the test here on a wrong count, since the lines below index both blocks.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(text_of(std::get<Paragraph>(blocks[0])), U"a sentence cut at the found in a PDF.");
  EXPECT_EQ(text_of(std::get<Paragraph>(blocks[1])), U"5");

  // So does a footnote set at the foot of the page.
  Paragraph footnote = body(U"1 A note.");
  footnote.role = ParagraphRole::Footnote;
  blocks = {body(U"a sentence cut at the"), footnote, body(U"found in a PDF.")};
  join_broken_paragraphs(blocks);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(text_of(std::get<Paragraph>(blocks[1])), U"1 A note.");

  // A running head, words of its own, parts the two as on the page.
  Paragraph head = body(U"Chapter title");
  // The role is the same as that of the number "5" above, so the role alone cannot decide the
  // join; the text of the furniture does.
  head.role = ParagraphRole::PageFurniture;
  blocks = {body(U"a sentence cut at the"), head, body(U"found in a PDF.")};
  join_broken_paragraphs(blocks);
  EXPECT_EQ(blocks.size(), 3u);
}

TEST(MoveFootnotesToSectionEnds, PutsNotesBeforeTheNextHeading) {
  auto para = [](const std::u32string& text, ParagraphRole role) {
    return Paragraph{{word::Run{text, Style{10, false, false, FontKind::Serif, 0}}}, role, 1};
  };
  std::vector<Block> blocks{para(U"A", ParagraphRole::Heading1), para(U"a1", ParagraphRole::Body), para(U"n1", ParagraphRole::Footnote),
                            para(U"a2", ParagraphRole::Body),    para(U"B", ParagraphRole::Heading2), para(U"b1", ParagraphRole::Body),
                            para(U"n2", ParagraphRole::Footnote), para(U"b2", ParagraphRole::Body)};
  // Each note moves down past the rest of its own section and no further: n1 passes a2 and stops
  // before B, although B is a heading of a lower level. No heading follows n2, so it goes to the
  // end of the list.
  move_footnotes_to_section_ends(blocks);
  std::vector<std::u32string> texts;
  for (const auto& b : blocks) texts.push_back(text_of(std::get<Paragraph>(b)));
  EXPECT_EQ(texts, (std::vector<std::u32string>{U"A", U"a1", U"a2", U"n1", U"B", U"b1", U"b2", U"n2"}));
}

TEST(JoinBrokenParagraphs, RunsOnParagraphsCutByAColumnOrPageBreak) {
  auto body = [](const std::u32string& text, float size = 10, FontKind font = FontKind::Serif) {
    return Paragraph{{word::Run{text, Style{size, false, false, font, 0}}}, ParagraphRole::Body, 1};
  };
  struct Case {
    const char* what;
    Paragraph first, second;
    // One text means the two were joined, two mean they were left apart. A join puts a space
    // between the halves, except after a hyphen at the break, which is dropped: "hyphen-" and
    // "ated" give "hyphenated".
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
    // Copies the paragraphs, because the join rewrites the list while the cases are const.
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
  // Two pairs in one list. Both openers lack a closing mark and both followers start in lower
  // case, so the wording alone would pass for a cut sentence; the heading role and the bold run
  // must prevent the join.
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
  // With a body size of 10, the sizes above it rank in falling order: 20 gives Heading1 and 14
  // gives Heading2. Bold text at body size comes after them as Heading3. The 400 letters at 14
  // stay Body, so size alone does not make a heading.
  assign_headings(blocks, 10);
  std::vector<ParagraphRole> roles;
  for (const auto& b : blocks) roles.push_back(std::get<Paragraph>(b).role);
  EXPECT_EQ(roles, (std::vector<ParagraphRole>{ParagraphRole::Heading1, ParagraphRole::Heading2, ParagraphRole::Body,
                                               ParagraphRole::Heading3, ParagraphRole::Heading2, ParagraphRole::Body}));
}

}  // namespace
}  // namespace vexa::word
