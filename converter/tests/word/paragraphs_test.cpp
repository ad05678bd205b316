/*
 * Checks how lines of glyphs become paragraphs, on lines made in memory rather than read from a
 * PDF. Most tests place synthetic lines at chosen positions, wrap them in one block, run
 * block_paragraphs and compare the number and text of the paragraphs; some first change glyph
 * boxes, sizes or fonts by index to set up the layout in question. Text spread over several blocks
 * goes through rebuild_page and then join_broken_paragraphs instead. y grows downward, so a line
 * further down the page has the larger y.
 */
#include "word/paragraphs.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "word/document.hpp"
#include "word/pages.hpp"
#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using namespace synthetic;

// Sizes are counted to the nearest half point, so 10.24 counts as 10 and 10.26 as 10.5. In the
// last case 10.5, 10.6 and 10.7 all fall on 10.5, whose three glyphs together outweigh the two at
// 10. On a tie the smaller size wins, even though 12 is added before 9.
TEST(SizeTally, TellsTheSizeMostTextIsSetIn) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, std::size_t>> counted;
    float most_common;
  } cases[] = {
      {"nothing counted", {}, -1},
      {"the size with the most glyphs", {{9, 3}, {12, 5}, {10, 4}}, 12},
      {"sizes as common: the smaller", {{12, 4}, {9, 4}}, 9},
      {"less than a quarter point over a half point counts as the half point", {{10.24f, 2}, {10.5f, 1}}, 10},
      {"more than a quarter point over, as the next", {{10.26f, 2}, {10, 1}}, 10.5f},
      {"half points counted apart", {{10, 2}, {10.5f, 1}, {10.6f, 1}, {10.7f, 1}}, 10.5f},
  };
  for (const auto& c : cases) {
    SizeTally sizes;
    for (auto [size, glyphs] : c.counted) sizes.add(size, glyphs);
    // The argument is the answer for an empty tally. Half points are exact in a float, so plain
    // equality is enough here.
    EXPECT_EQ(sizes.most_common(-1), c.most_common) << c.what;
  }
}

// A hyphen that breaks a word is dropped and the halves joined, even before a capital as in
// TraceMonkey. After a digit, as in "1-", it stays and a space follows. Chinese lines join with no
// space between them, while other lines get one.
TEST(BlockParagraphs, JoinsLinesAsTheyWereBroken) {
  struct Case {
    std::u32string first, second, joined;
  } cases[] = {
      {U"a long line of text that", U"goes on here", U"a long line of text that goes on here"},
      {U"a line that ends in a hyphen-", U"ated word", U"a line that ends in a hyphenated word"},
      {U"a line naming the range 1-", U"Ten", U"a line naming the range 1- Ten"},
      {U"the tracing VM Trace-", U"Monkey runs", U"the tracing VM TraceMonkey runs"},
      {U"中文的一行文字，接着", U"下一行", U"中文的一行文字，接着下一行"},
  };
  for (const auto& c : cases) {
    auto paragraphs = block_paragraphs(block_of({line(c.first, 72, 100), line(c.second, 72, 112)}));
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_TRUE(text_of(paragraphs[0]) == c.joined);
    EXPECT_EQ(paragraphs[0].lines, 2);
  }
}

// A bullet's text wrapped under its first word stays with the bullet; the
// next bullet starts a paragraph of its own.
TEST(BlockParagraphs, KeepsBulletContinuationsWithTheirBullet) {
  // The continuation lines start 10 points to the right of the bullets, and all four lines are 12
  // points apart, so the spacing gives no hint of where an item ends.
  std::vector<Line> lines{line(U"\u2022 Powerful. Through its technology, it speeds up the backup", 72, 100),
                          line(U"process in a network environment.", 82, 112),
                          line(U"\u2022 Trustworthy. It makes the backup process more reliable by", 72, 124),
                          line(U"recording the settings used.", 82, 136)};
  auto paragraphs = block_paragraphs(block_of(lines));
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"\u2022 Powerful. Through its technology, it speeds up the backup process in a network environment.");
  EXPECT_TRUE(text_of(paragraphs[1]) == U"\u2022 Trustworthy. It makes the backup process more reliable by recording the settings used.");
}

// MuPDF may give a bullet a block of its own beside the item's text, and a
// continuation line a block of its own under it: the item reads as one.
TEST(RebuildPage, JoinsABulletItsTextAndItsContinuation) {
  PageContent page = page_with({}, {});
  // The bullet and its text share y = 100 but are separate items, as are the two at 124. Five
  // items have to end as two paragraphs.
  page.items.emplace_back(block_of({line(U"\u2022", 72, 100)}));
  page.items.emplace_back(block_of({line(U"Powerful. Through its technology, it speeds up the backup", 82, 100)}));
  page.items.emplace_back(block_of({line(U"process in a network environment.", 82, 112)}));
  page.items.emplace_back(block_of({line(U"\u2022", 72, 124)}));
  page.items.emplace_back(block_of({line(U"Trustworthy. It makes the backup process more reliable.", 82, 124)}));
  std::vector<Block> blocks = rebuild_page(page);
  // This works in place on what rebuild_page returned, so it has to run before the texts are
  // collected.
  join_broken_paragraphs(blocks);
  std::vector<std::u32string> texts;
  // std::get throws for a block that is not a Paragraph, so the test also requires that nothing
  // else comes out of the page.
  for (const auto& b : blocks) texts.push_back(text_of(std::get<Paragraph>(b)));
  EXPECT_EQ(texts, (std::vector<std::u32string>{U"\u2022 Powerful. Through its technology, it speeds up the backup process in a network environment.",
                                                U"\u2022 Trustworthy. It makes the backup process more reliable."}));
}

TEST(BlockParagraphs, PutsAccentsSetOverLettersAfterThem) {
  // TeX draws "naïve" as n a ¨ ı v e with the diaeresis over the dotless i;
  // an accent standing alone, as in a listing, stays as it is.
  Line over = line(U"na\u00A8\u0131ve", 72, 100);
  // Glyph 2 is the diaeresis and glyph 3 the dotless i; sharing one box sets the accent over the
  // letter. The result has the letter first, then the combining U+0308 in place of the spacing
  // U+00A8.
  over.glyphs[2].box = over.glyphs[3].box;
  Line after = line(U"e\u00B4 and \u00B4", 72, 112);
  // Only the first acute is moved over its letter. The one at the end of the line keeps a box of
  // its own and has to come out unchanged.
  after.glyphs[1].box = after.glyphs[0].box;
  auto paragraphs = block_paragraphs(block_of({over, after}));
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"na\u0131\u0308ve e\u0301 and \u00B4");
}

TEST(BlockParagraphs, PartsANoteMarkFromTheNotesFirstWord) {
  // The mark is set small and raised, straight against the note's text.
  auto raise = [](Line l, std::size_t count, std::size_t from = 0) {
    // The top of the box goes up 4 points and the bottom 6, so the mark gets shorter and its foot
    // rises off the baseline. `from` reaches marks inside a line: 7 is the first 1 of "zero11".
    for (std::size_t i = from; i < from + count; ++i) {
      l.glyphs[i].style.size = 7;
      l.glyphs[i].box.y0 -= 4;
      l.glyphs[i].box.y1 -= 6;
    }
    return l;
  };
  struct Case {
    Line line;
    std::u32string text;
  } cases[] = {
      {raise(line(U"1By the author.", 72, 100), 1), U"1 By the author."},
      {raise(line(U"12Since then.", 72, 100), 2), U"12 Since then."},
      {raise(line(U"*Noted.", 72, 100), 1), U"* Noted."},
      {line(U"1By the author.", 72, 100), U"1By the author."},  // not raised
      {raise(line(U"is zero11 here.", 72, 100), 2, 7), U"is zero11 here."},  // a reference keeps to its word
  };
  for (const auto& c : cases) {
    auto paragraphs = block_paragraphs(block_of({c.line}));
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_TRUE(text_of(paragraphs[0]) == c.text);
  }
}

TEST(BlockParagraphs, PartsALabelFromTheLargeLetterDrawnAcrossIt) {
  // MuPDF reads a label and the large letter drawn behind it as one line.
  Line label = line(U"NormalA", 90, 100);
  // Glyph 6 is the large A. Its box begins at 72, left of the label's own start at 90, so the
  // space expected before it cannot come from a gap between the letters.
  label.glyphs[6].box = {72, 40, 130, 112};
  label.glyphs[6].style.size = 100;
  // Letters running right to left meet edge to edge and stay one word.
  Line leftwards = line(U"\u05E9\u05DC\u05D5\u05DD", 72, 130);
  // The boxes run 92 to 97, 87 to 92 and so on, each ending where the one before it starts. Here
  // too every letter lies left of the last, so a step back alone must not part a word.
  for (std::size_t i = 0; i < leftwards.glyphs.size(); ++i)
    leftwards.glyphs[i].box = {92 - 5.0f * static_cast<float>(i), 130, 97 - 5.0f * static_cast<float>(i), 140};
  auto paragraphs = block_paragraphs(block_of({label}));
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"Normal A");
  paragraphs = block_paragraphs(block_of({leftwards}));
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"\u05E9\u05DC\u05D5\u05DD");
}

TEST(BlockParagraphs, JoinsPiecesOfOneBaselineAndKeepsListingLines) {
  // MuPDF ends a line at the gap between code and its comment; in a
  // monospaced listing every line stays a line of its own.
  auto mono = [](Line l) {
    for (auto& g : l.glyphs) g.style.font = FontKind::Mono;
    return l;
  };
  // The pieces pair up by y, two at 100 and two at 112. Each pair becomes one paragraph, with the
  // wide gap before the comment closed to a single space.
  auto paragraphs = block_paragraphs(block_of({mono(line(U"v0 := ld x", 72, 100)), mono(line(U"// load x", 160, 100)),
                                               mono(line(U"st sp, v0", 72, 112)), mono(line(U"// store it", 160, 112))}));
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"v0 := ld x // load x");
  EXPECT_TRUE(text_of(paragraphs[1]) == U"st sp, v0 // store it");
}

TEST(BlockParagraphs, RunsProseWithCodeWordsOnAndKeepsListingsApart) {
  // Code words are set monospaced from `from` to the line's end.
  auto code = [](Line l, std::size_t from = 0) {
    // Glyph indexes match the characters of the string: 37 is the m of "minimum-", so the prose
    // before it keeps its font.
    for (std::size_t i = from; i < l.glyphs.size(); ++i) l.glyphs[i].style.font = FontKind::Mono;
    return l;
  };
  // Between code words the hyphen at a break belongs to the name and is kept, giving
  // minimum-distance, where prose would lose it. Monospaced type alone does not decide whether
  // lines join: the first two cases run on, the others stay apart.
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::u32string> paragraphs;
  } cases[] = {
      {"prose broken before a line of code words",
       {code(line(U"can be controlled with subproperties minimum-", 72, 100), 37),
        code(line(U"distance and padding", 72, 112))},
       {U"can be controlled with subproperties minimum-distance and padding"}},
      {"code words broken inside a name",
       {code(line(U"(3d-morph, bitops-3bit-bits, bitops-bitwise-", 72, 100)), code(line(U"and, crypto-sha1)", 72, 112))},
       {U"(3d-morph, bitops-3bit-bits, bitops-bitwise-and, crypto-sha1)"}},
      {"a listing line ending in a lyric hyphen",
       {code(line(U"e8(\\p f g a b c d e f g a b c d e f)--", 72, 100)), code(line(U"\\hideNotes", 72, 112))},
       {U"e8(\\p f g a b c d e f g a b c d e f)--", U"\\hideNotes"}},
      {"an index entry ends on its page number",
       {code(line(U"\\@expandfontdefaultshook . . . . . . c1905", 72, 100)), code(line(U"\\@failedlist . . d381", 72, 112))},
       {U"\\@expandfontdefaultshook . . . . . . c1905", U"\\@failedlist . . d381"}},
      {"a note in the margin beside the line",
       {line(U"a table begins with a rule and has a row of", 72, 100), code(line(U"\\toprule", 20, 100))},
       {U"a table begins with a rule and has a row of", U"\\toprule"}},
      {"rows of a table",
       {line(U"Language      sharp      flat      natural", 72, 100), code(line(U"nederlands    is         es", 72, 112))},
       {U"Language      sharp      flat      natural", U"nederlands    is         es"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u32string> texts;
    for (const auto& p : block_paragraphs(block_of(c.lines))) texts.push_back(text_of(p));
    EXPECT_TRUE(texts == c.paragraphs) << c.what;
  }
}

TEST(BlockParagraphs, StartsParagraphsAtGapsSizeChangesAndShortLines) {
  std::u32string full(60, U'x');
  // The step from 112 to 140 is 28 points after one of 12, so the third line starts a new
  // paragraph.
  auto split_by_gap = block_paragraphs(block_of({line(full, 72, 100), line(full, 72, 112), line(full, 72, 140)}));
  EXPECT_EQ(split_by_gap.size(), 2u);
  auto split_by_size = block_paragraphs(block_of({line(U"Title", 72, 100, 18), line(full, 72, 124)}));
  EXPECT_EQ(split_by_size.size(), 2u);
  // The second line stops far short of the full ones, so the paragraph closes after it and the
  // last two lines form the second.
  auto split_by_short_line =
      block_paragraphs(block_of({line(full, 72, 100), line(U"end.", 72, 112), line(full, 72, 124), line(full, 72, 136)}));
  EXPECT_EQ(split_by_short_line.size(), 2u);
  // The same lines as in the gap case, but with the third at 124 instead of 140: evenly spaced,
  // they stay together.
  auto one = block_paragraphs(block_of({line(full, 72, 100), line(full, 72, 112), line(full, 72, 124)}));
  EXPECT_EQ(one.size(), 1u);
}

}  // namespace
}  // namespace vexa::word
