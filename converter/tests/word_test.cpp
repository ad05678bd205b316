/*
 * Checks the turning of PDF pages into Word documents at two levels. The first tests build glyphs,
 * lines, blocks and rules in memory and call the layout functions and the DOCX writer directly, so
 * their coordinates decide what counts as a gap, a column or a new paragraph. The WordJob tests
 * run the converter on corpus files and read word/document.xml back out of the resulting zip. That
 * text is cut into words and measured against what pdftotext reads from the same PDF, once by
 * longest common subsequence for order and once by counts for presence.
 */
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include "word/docx_writer.hpp"
#include "messages.hpp"
#include "support.hpp"
#include "word/layout.hpp"
#include "word/reading_order.hpp"

namespace vexa::word {
namespace {

using test::json;

const char* kStage = "abcdefabcdefabcdefabcdefabcdef12";

// ---- synthetic pages ----

Line line(const std::u32string& text, float x, float y, float size = 10, bool bold = false) {
  Line l;
  // Glyphs are half as wide as the size and share their edges: at size 10 from x = 72 the first
  // covers 72 to 77, the second 77 to 82. No gap arises inside a line unless a test moves a box by
  // hand, and a blank is a glyph like the others.
  float advance = size * 0.5f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Box box{x + advance * static_cast<float>(i), y, x + advance * static_cast<float>(i + 1), y + size};
    l.glyphs.push_back({text[i], box, Style{size, bold, false, FontKind::Serif, 0}});
  }
  // Worked out from the text's length, not from the glyphs, so a test that moves glyph boxes
  // afterwards leaves this box as it was. Empty text gives a box of no width.
  l.box = {x, y, x + advance * static_cast<float>(text.size()), y + size};
  return l;
}

std::u32string text_of(const Paragraph& p) {
  std::u32string text;
  // Runs are put together with nothing between them, so a blank expected between two runs has to
  // be in the text of one of them.
  for (const auto& run : p.runs) text += run.text;
  return text;
}

TextBlock block_of(std::vector<Line> lines) {
  TextBlock block;
  block.lines = std::move(lines);
  // Needs at least one line, since front() of an empty vector is undefined. Left and top edges
  // stay those of the first line and only right and bottom grow: a later line that starts further
  // left, such as the margin note at x = 20 below, reaches out of the block's box.
  block.box = block.lines.front().box;
  for (const auto& l : block.lines) {
    block.box.x1 = std::max(block.box.x1, l.box.x1);
    block.box.y1 = std::max(block.box.y1, l.box.y1);
  }
  return block;
}

// The text on both sides of the break decides the join. A hyphen before a lower-case letter goes,
// and so does the one in "Trace-" before "Monkey"; after a digit, as in "1-" before "Ten", it
// stays and a blank follows. Chinese text is joined without a blank.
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
    // The second line starts 12 points below the first at size 10, which leaves 2 points between
    // them: close enough that both must come out as one paragraph, with its `lines` counting the
    // two.
    auto paragraphs = block_paragraphs(block_of({line(c.first, 72, 100), line(c.second, 72, 112)}));
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_TRUE(text_of(paragraphs[0]) == c.joined);
    EXPECT_EQ(paragraphs[0].lines, 2);
  }
}

TEST(BlockParagraphs, PutsAccentsSetOverLettersAfterThem) {
  // TeX draws "naïve" as n a ¨ ı v e with the diaeresis over the dotless i;
  // an accent standing alone, as in a listing, stays as it is.
  Line over = line(U"na\u00A8\u0131ve", 72, 100);
  // Glyph 2 is the diaeresis and glyph 3 the dotless i. Giving both the same box is what marks the
  // accent as set over the letter, and here it comes before its letter in the line.
  over.glyphs[2].box = over.glyphs[3].box;
  Line after = line(U"e\u00B4 and \u00B4", 72, 112);
  // The other order: the accent comes after the e it sits on. The second acute at the end of the
  // line keeps a box of its own and so must stay U+00B4, while the two accents set over letters
  // become the combining U+0308 and U+0301, each behind its letter.
  after.glyphs[1].box = after.glyphs[0].box;
  auto paragraphs = block_paragraphs(block_of({over, after}));
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"na\u0131\u0308ve e\u0301 and \u00B4");
}

TEST(BlockParagraphs, PartsANoteMarkFromTheNotesFirstWord) {
  // The mark is set small and raised, straight against the note's text.
  auto raise = [](Line l, std::size_t count, std::size_t from = 0) {
    // Only size, top and bottom change: a glyph from 100 to 110 now runs from 96 to 104. The x
    // edges still touch the next glyph, so no gap gives the mark away and the blank has to come
    // from its being small and raised.
    for (std::size_t i = from; i < from + count; ++i) {
      l.glyphs[i].style.size = 7;
      l.glyphs[i].box.y0 -= 4;
      l.glyphs[i].box.y1 -= 6;
    }
    return l;
  };
  // The last two cases hold the limits. A digit at full size is left against its word, and a
  // raised number inside a line is not parted either: `from` is 7 there because "is zero" takes up
  // glyphs 0 to 6.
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
  // Glyph 6 is the "A". Its box starts at 72, left of where "Normal" starts (90), and ends at 130,
  // past where it ends (120), so there is no gap to read a blank from; the blank in "Normal A" has
  // to come from the overlap or the size.
  label.glyphs[6].box = {72, 40, 130, 112};
  label.glyphs[6].style.size = 100;
  // Letters running right to left meet edge to edge and stay one word.
  Line leftwards = line(U"\u05E9\u05DC\u05D5\u05DD", 72, 130);
  // Each letter lies 5 points to the left of the one before: the first covers 92 to 97, the second
  // 87 to 92. Every step goes backwards, as the step to the large letter does, yet here the edges
  // meet and no blank may be put in.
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
  // "v0 := ld x" ends at 122 and its comment starts at 160 with the same top, so the two are
  // pieces of one line and are joined with a single blank. The next pair is 12 points lower and,
  // being monospaced, starts a paragraph of its own where prose would run on.
  auto paragraphs = block_paragraphs(block_of({mono(line(U"v0 := ld x", 72, 100)), mono(line(U"// load x", 160, 100)),
                                               mono(line(U"st sp, v0", 72, 112)), mono(line(U"// store it", 160, 112))}));
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_TRUE(text_of(paragraphs[0]) == U"v0 := ld x // load x");
  EXPECT_TRUE(text_of(paragraphs[1]) == U"st sp, v0 // store it");
}

TEST(Repaints, TellsALetterPaintedOverItselfFromTheNextLetter) {
  // A report writer draws each letter four times, shifted by a fifth of a
  // point, to look bold.
  Glyph t{U'T', {135.59f, 165.03f, 145.71f, 189.59f}, Style{24, false, false, FontKind::Sans, 0}};
  // Takes the glyph by value, so `t` stays unchanged for the later cases. The box is moved without
  // being resized, and the character is set as well, to tell the same letter from another on the
  // same spot.
  auto moved = [](Glyph g, char32_t c, float dx, float dy) {
    g.c = c;
    g.box = {g.box.x0 + dx, g.box.y0 + dy, g.box.x1 + dx, g.box.y1 + dy};
    return g;
  };
  // A repaint needs the same character at nearly the same place. The box of `t` is 10.12 wide and
  // 24.56 high: shifts of 0.16 and 0.32 count as repaints, while one advance on (10.1) or one line
  // down (26) is a letter to keep.
  struct Case {
    const char* what;
    Glyph next;
    bool repainted;
  } cases[] = {
      {"shifted right", moved(t, U'T', 0.16f, 0), true},
      {"shifted up and right", moved(t, U'T', 0.16f, -0.32f), true},
      {"on the very same spot", t, true},
      {"the same letter one advance on, as in \"ll\"", moved(t, U'T', 10.1f, 0), false},
      {"another letter on the same spot", moved(t, U'e', 0, 0), false},
      {"the same letter on the line below", moved(t, U'T', 0, 26), false},
  };
  for (const auto& c : cases) EXPECT_EQ(repaints(t, c.next), c.repainted) << c.what;
}

TEST(ReadControlCodes, SpellsTexLigaturesAndDropsOtherCodes) {
  // Some literals are split after the code because a hex escape in C++ takes in every hex digit
  // that follows: written in one piece, \x1C before "ers" would swallow the e.
  struct Case {
    std::u32string codes, read;
  } cases[] = {
      {U"quali\x1C" U"ers", U"quali\uFB01ers"},      // T1 fi inside a word
      {U"\x1B" U"ect \x1E" U"x", U"\uFB00ect \uFB03x"},  // at a word's start: ff, ffi
      {U"o\x1D", U"o\uFB02"},                        // at its end: fl
      {U"o\x0B" U"er \x0C" U"le", U"o\uFB00er \uFB01le"},  // OT1 ff and fi
      {U"A \x15 B", U"A  B"},                        // a dash between blanks: no letter beside it
      {U"x\x01y", U"xy"},                            // not a ligature code
      {U"a\tb", U"a\tb"},
  };
  for (const auto& c : cases) {
    std::vector<Glyph> glyphs = line(c.codes, 72, 100).glyphs;
    // Works on the glyphs in place and may shorten the vector, as in "x\x01y", which leaves two
    // glyphs. The text is therefore read back from the glyphs and not from c.codes.
    read_control_codes(glyphs);
    std::u32string read;
    for (const auto& g : glyphs) read.push_back(g.c);
    // The subtraction gives the case's index, which works because `c` is a reference into the
    // array; a copy would have an address of its own.
    EXPECT_TRUE(read == c.read) << "case " << &c - cases;
  }
}

TEST(BlockParagraphs, RunsProseWithCodeWordsOnAndKeepsListingsApart) {
  // Code words are set monospaced from `from` to the line's end.
  auto code = [](Line l, std::size_t from = 0) {
    // From `from` on, the glyphs become monospaced while the ones before stay serif, which gives a
    // line of mixed fonts. In the first case below, 37 is the index of the m in "minimum-".
    for (std::size_t i = from; i < l.glyphs.size(); ++i) l.glyphs[i].style.font = FontKind::Mono;
    return l;
  };
  // Here the hyphen at the break is kept, "minimum-" and "distance" becoming "minimum-distance",
  // where plain prose loses it. The other cases hold lines that must not be run together although
  // they lie close: a listing, index entries, a margin note on the same baseline that starts left
  // of the text, and table rows with wide blanks.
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
  // The full lines run from 72 to 372. The tops are 12 and then 28 points apart, so the space
  // between lines grows from 2 points to 18 and the third line starts a new paragraph.
  auto split_by_gap = block_paragraphs(block_of({line(full, 72, 100), line(full, 72, 112), line(full, 72, 140)}));
  EXPECT_EQ(split_by_gap.size(), 2u);
  auto split_by_size = block_paragraphs(block_of({line(U"Title", 72, 100, 18), line(full, 72, 124)}));
  EXPECT_EQ(split_by_size.size(), 2u);
  // "end." stops at 92 while its neighbours reach 372, so it closes its paragraph although the
  // spacing never changes. The two full lines after it form the second one, and the block of three
  // full lines below shows that even lines alone cause no split.
  auto split_by_short_line =
      block_paragraphs(block_of({line(full, 72, 100), line(U"end.", 72, 112), line(full, 72, 124), line(full, 72, 136)}));
  EXPECT_EQ(split_by_short_line.size(), 2u);
  auto one = block_paragraphs(block_of({line(full, 72, 100), line(full, 72, 112), line(full, 72, 124)}));
  EXPECT_EQ(one.size(), 1u);
}

TEST(JoinBrokenParagraphs, RunsOnParagraphsCutByAColumnOrPageBreak) {
  // Makes a paragraph of one run with role Body, so that the cases differ just in text, size and
  // font.
  auto body = [](const std::u32string& text, float size = 10, FontKind font = FontKind::Serif) {
    return Paragraph{{word::Run{text, Style{size, false, false, font, 0}}}, ParagraphRole::Body, 1};
  };
  // The first two cases are the ones that join: no closing stop before the break and a lower-case
  // start after it, in the same size and a serif font. Each later case changes one of these things
  // and must leave two paragraphs.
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
    // Works on the vector in place, so a joined pair leaves one block and `expected` also checks
    // how many are left.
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
  // "Section title" before "and text" and "Overview" before "the system" look like cut sentences
  // by their words and sizes. Only the heading role and the bold run tell them apart, so all four
  // blocks have to remain.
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
  // The second argument is the body size the paragraphs are ranked against. The two larger sizes,
  // 20 and 14, take levels 1 and 2 in that order, and the bold line at body size comes after them
  // as level 3. Both paragraphs at 14 that are short enough get the same level.
  assign_headings(blocks, 10);
  std::vector<ParagraphRole> roles;
  for (const auto& b : blocks) roles.push_back(std::get<Paragraph>(b).role);
  EXPECT_EQ(roles, (std::vector<ParagraphRole>{ParagraphRole::Heading1, ParagraphRole::Heading2, ParagraphRole::Body,
                                               ParagraphRole::Heading3, ParagraphRole::Heading2, ParagraphRole::Body}));
}

TEST(ReadingOrder, ReadsColumnsDownAndCrossingBlocksBetweenThem) {
  // `order` holds indices into `boxes`, in the order they are to be read. In the first case box 0
  // is the right column and comes last, giving 1, 2, 0. In the last case the second box starts
  // higher (90 against 100) but overlaps the first, and the given order stands.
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

PageContent page_with(std::vector<Line> lines, std::vector<Rule> rules) {
  PageContent page;
  page.width = 612;
  page.height = 792;
  // Each line becomes a block of its own, so text that belongs together, such as a wrapped cell,
  // reaches the code under test in separate pieces. With no lines the loop does nothing, and
  // block_of is not called on an empty list.
  for (auto& l : lines) page.items.emplace_back(block_of({std::move(l)}));
  page.rules = std::move(rules);
  return page;
}

std::vector<std::vector<std::u32string>> cell_texts(const Table& table) {
  std::vector<std::vector<std::u32string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    // Reads just the first paragraph of a cell. at(0) throws when a cell has none, which fails the
    // test, so an empty cell from find_tables is expected to hold one paragraph without text.
    for (const auto& cell : row) rows.back().push_back(text_of(cell.paragraphs.at(0)));
  }
  return rows;
}

TEST(FindTables, RebuildsARuledGridAndTakesItsText) {
  // Two columns split at x = 200, three rows, outer frame and inner rules;
  // the header row has no inner rule, so its cell spans both columns.
  std::vector<Rule> rules;
  // Four horizontal rules bound three rows, each 20 points high. The inner vertical rule added
  // last starts at 120 instead of 100, and that missing piece in the first row is what makes the
  // header one cell with a span of 2.
  for (float y : {100.0f, 120.0f, 140.0f, 160.0f}) rules.push_back({100, y, 300, y});
  rules.push_back({100, 100, 100, 160});
  rules.push_back({300, 100, 300, 160});
  rules.push_back({200, 120, 200, 160});
  PageContent page = page_with({line(U"Header", 110, 105), line(U"a1", 110, 125), line(U"b1", 210, 125),
                                line(U"a2", 110, 145), line(U"b2", 210, 145), line(U"Below the table", 100, 200)},
                               rules);
  auto tables = find_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].table),
            (std::vector<std::vector<std::u32string>>{{U"Header"}, {U"a1", U"b1"}, {U"a2", U"b2"}}));
  EXPECT_EQ(tables[0].table.rows[0][0].span, 2);
  ASSERT_EQ(tables[0].table.column_widths.size(), 2u);
  // The rules at 100 and 200 bound the first column, so its width is 100; the tolerance leaves
  // room for rounding.
  EXPECT_NEAR(tables[0].table.column_widths[0], 100, 0.5);

  // The page is built afresh so that the result does not hang on the state find_tables left `page`
  // in. "Below the table" starts at 200, under the last rule at 160, and has to come out as a
  // paragraph after the table.
  auto blocks = rebuild_page(page_with({line(U"Header", 110, 105), line(U"a1", 110, 125), line(U"b1", 210, 125),
                                        line(U"a2", 110, 145), line(U"b2", 210, 145), line(U"Below the table", 100, 200)},
                                       rules));
  ASSERT_EQ(blocks.size(), 2u);  // the table, then the paragraph it did not take
  EXPECT_TRUE(std::holds_alternative<Table>(blocks[0]));
  EXPECT_TRUE(text_of(std::get<Paragraph>(blocks[1])) == U"Below the table");
}

TEST(FindTables, ReadsAListRuledOnlyBetweenColumnsRowByRow) {
  // Frame, a rule under the header and one between the columns, none
  // between the entries: each line across both columns is a row. In the
  // second table the left cell wraps onto two lines and stays one cell.
  std::vector<Rule> rules{{100, 100, 300, 100}, {100, 115, 300, 115}, {100, 160, 300, 160},
                          {100, 100, 100, 160}, {300, 100, 300, 160}, {200, 100, 200, 160}};
  // The entries stand at 118, 130 and 142 in both columns. "Austria" ends at 145, so "Belgium"
  // after a blank would have reached 185 and fitted before the rule at 200: the break was no wrap,
  // and each height is a row.
  PageContent page = page_with({line(U"Country", 110, 103), line(U"Capital", 210, 103), line(U"Austria", 110, 118),
                                line(U"Belgium", 110, 130), line(U"Denmark", 110, 142), line(U"Vienna", 210, 118),
                                line(U"Brussels", 210, 130), line(U"Copenhagen", 210, 142)},
                               rules);
  auto tables = find_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].table), (std::vector<std::vector<std::u32string>>{{U"Country", U"Capital"},
                                                                                   {U"Austria", U"Vienna"},
                                                                                   {U"Belgium", U"Brussels"},
                                                                                   {U"Denmark", U"Copenhagen"}}));

  PageContent wrapped = page_with({line(U"Name", 110, 103), line(U"Note", 210, 103), line(U"a long", 110, 118),
                                   line(U"name", 110, 130), line(U"short", 210, 118)},
                                  rules);
  // "name" at 130 has nothing beside it in the right column, where "short" is the only line under
  // the header, so it continues the left cell and makes no row of its own.
  tables = find_tables(wrapped);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].table),
            (std::vector<std::vector<std::u32string>>{{U"Name", U"Note"}, {U"a long name", U"short"}}));

  // Both cells take two lines at the same heights, but the left one's
  // first line is full: its next word did not fit, so the row is one entry.
  PageContent both_wrapped = page_with({line(U"Name", 110, 103), line(U"Note", 210, 103), line(U"a long command", 110, 118),
                                        line(U"name", 110, 130), line(U"a description", 210, 118), line(U"of it", 210, 130)},
                                       rules);
  // "a long command" ends at 180, and "name" after a blank would end at 205, past the rule at 200.
  // That full line marks the break as a wrap, though on the right "of" would still have fitted
  // (275 + 5 + 10 = 290).
  tables = find_tables(both_wrapped);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].table), (std::vector<std::vector<std::u32string>>{
                                             {U"Name", U"Note"}, {U"a long command name", U"a description of it"}}));
}

TEST(FindTables, KeepsATurnedLabelWholeInACellSeveralRowsHigh) {
  // The left cell is three rows high and holds "Nature" running up the
  // page; the rules between the rows cross only the right column.
  std::vector<Rule> rules{{100, 100, 300, 100}, {200, 120, 300, 120}, {200, 140, 300, 140}, {100, 160, 300, 160},
                          {100, 100, 100, 160}, {200, 100, 200, 160}, {300, 100, 300, 160}};
  Line label = line(U"Nature", 110, 0);
  label.vertical = true;
  // Letters are stacked from the bottom upwards: the first covers 147 to 155, the sixth 107 to
  // 115. These ends are the top and bottom set for label.box below, which has to be kept in step
  // by hand.
  for (std::size_t i = 0; i < label.glyphs.size(); ++i) {
    float bottom = 155 - 8.0f * static_cast<float>(i);
    label.glyphs[i].box = {110, bottom - 8, 120, bottom};
  }
  label.box = {110, 107, 120, 155};
  PageContent page = page_with({label, line(U"a", 210, 105), line(U"b", 210, 125), line(U"c", 210, 145)}, rules);
  auto tables = find_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  // The label reaches from 107 to 155 and so crosses all three rows of the right column. It has to
  // come out once and whole, in the second row, where its middle (131) lies; the left cells above
  // and below hold empty text.
  EXPECT_EQ(cell_texts(tables[0].table),
            (std::vector<std::vector<std::u32string>>{{U"", U"a"}, {U"Nature", U"b"}, {U"", U"c"}}));
}

TEST(FindTables, FindsColumnsOfARuleFramedTable) {
  // Top, middle and bottom rules only, as LaTeX's booktabs draws them.
  std::vector<Rule> rules{{100, 100, 400, 100}, {100, 116, 400, 116}, {100, 164, 400, 164}};
  // No vertical rule parts the columns here, so they have to be found from the text. The left
  // column's longest entry, "beta gamma", ends at 155 and the right column starts at 305, which
  // leaves a clear gap through every row.
  PageContent page = page_with({line(U"Name", 105, 103), line(U"Value", 305, 103), line(U"alpha", 105, 120),
                                line(U"1.0", 305, 120), line(U"beta gamma", 105, 134), line(U"2.5", 305, 134),
                                line(U"delta", 105, 148), line(U"3.75", 305, 148)},
                               rules);
  auto tables = find_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].table), (std::vector<std::vector<std::u32string>>{
                                             {U"Name", U"Value"}, {U"alpha", U"1.0"}, {U"beta gamma", U"2.5"}, {U"delta", U"3.75"}}));
}

TEST(FindTables, ReadsATableSetWithoutRulesFromItsColumns) {
  // MuPDF reads every cell as a line of its own; the head row is a block
  // of its own just above.
  auto row = [](std::vector<std::pair<std::u32string, float>> cells, float y, FontKind font = FontKind::Serif) {
    // Makes one Line per cell, all with the same top, and sets the font on every glyph. The font
    // matters in the listing case below, where monospaced text must not be taken for a table.
    std::vector<Line> lines;
    for (auto& [text, x] : cells) {
      lines.push_back(line(text, x, y));
      for (auto& g : lines.back().glyphs) g.style.font = font;
    }
    return lines;
  };
  auto join = [](std::vector<std::vector<Line>> rows) {
    // Puts the lines of several rows into one block, which page_with cannot do as it gives each
    // line its own. The rows must hold at least one line between them for block_of.
    std::vector<Line> lines;
    for (auto& r : rows) lines.insert(lines.end(), r.begin(), r.end());
    return block_of(lines);
  };
  auto page_of = [](std::vector<TextBlock> blocks) {
    PageContent page = page_with({}, {});
    for (auto& b : blocks) page.items.emplace_back(std::move(b));
    return page;
  };
  // The head has three cells against four in the data rows and none over the first column, so its
  // row must start with an empty cell instead of shifting everything to the left.
  TextBlock head = join({row({{U"Loops", 150}, {U"Trees", 210}, {U"Speedup", 270}}, 100)});
  // Numbers are set flush right: "25" covers 160 to 170 and "5" covers 165 to 170. Their left
  // edges differ, so entries of a column have to be matched by more than an equal start.
  TextBlock data = join({row({{U"3d-cube", 72}, {U"25", 160}, {U"27", 220}, {U"2.20x", 280}}, 111),
                         row({{U"3d-morph", 72}, {U"5", 165}, {U"8", 225}, {U"2.86x", 280}}, 122),
                         row({{U"crypto", 72}, {U"50", 160}, {U"72", 220}, {U"1.64x", 280}}, 133)});
  PageContent page = page_of({head, data});
  auto tables = find_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].table), (std::vector<std::vector<std::u32string>>{
                                             {U"", U"Loops", U"Trees", U"Speedup"},
                                             {U"3d-cube", U"25", U"27", U"2.20x"},
                                             {U"3d-morph", U"5", U"8", U"2.86x"},
                                             {U"crypto", U"50", U"72", U"1.64x"}}));

  // Blocks that resemble such a table but must be left alone. They have, in turn, two rows, two
  // columns, a monospaced font, and a single column of running text; the test above found its
  // table in three data rows of four serif cells under a head.
  struct Case {
    const char* what;
    TextBlock block;
  } untouched[] = {
      {"two rows only", join({row({{U"a", 72}, {U"1", 160}, {U"2", 220}}, 111), row({{U"b", 72}, {U"3", 160}, {U"4", 220}}, 122)})},
      {"code and its comment",
       join({row({{U"x = 1", 72}, {U"// one", 200}}, 111), row({{U"y = 2", 72}, {U"// two", 200}}, 122),
             row({{U"z = 3", 72}, {U"// three", 200}}, 133)})},
      {"a listing lining up columns of its own",
       join({row({{U"mov", 72}, {U"eax, 1", 120}, {U"; one", 200}}, 111, FontKind::Mono),
             row({{U"add", 72}, {U"eax, 2", 120}, {U"; two", 200}}, 122, FontKind::Mono),
             row({{U"ret", 72}, {U"eax", 120}, {U"; three", 200}}, 133, FontKind::Mono)})},
      {"prose", join({row({{U"a line of ordinary prose that runs on", 72}}, 111),
                      row({{U"and on into its second line of text", 72}}, 122),
                      row({{U"and then ends on the third one.", 72}}, 133)})},
  };
  for (const auto& c : untouched) {
    PageContent other = page_of({c.block});
    EXPECT_TRUE(find_tables(other).empty()) << c.what;
  }
}

TEST(FindTables, LeavesFramesAndProseAlone) {
  // A box around one paragraph, and two rules around a paragraph of prose.
  std::vector<Rule> box{{100, 100, 400, 100}, {100, 140, 400, 140}, {100, 100, 100, 140}, {400, 100, 400, 140}};
  // A frame with no rule inside it encloses a single cell, which is not enough for a table.
  PageContent framed = page_with({line(U"Some words inside a frame", 110, 110)}, box);
  EXPECT_TRUE(find_tables(framed).empty());
  std::vector<Rule> rules{{100, 100, 400, 100}, {100, 140, 400, 140}};
  // Two rules and two lines of text, both starting at 105 and without a gap that could part
  // columns.
  PageContent prose = page_with({line(U"An ordinary line of prose between rules", 105, 110),
                                 line(U"and its second line, also ordinary", 105, 122)},
                                rules);
  EXPECT_TRUE(find_tables(prose).empty());
}

TEST(FindFigures, JoinsNearbyDrawingAndSkipsSmallMarks) {
  PageContent page = page_with({}, {});
  // A plot made of touching pieces, and a lone bullet elsewhere.
  page.drawings = {{100, 100, 160, 140}, {158, 120, 220, 180}, {215, 175, 260, 200}, {400, 400, 404, 404}};
  // The first piece overlaps the second between x = 158 and 160, and the second the third between
  // 215 and 220. The first and third do not touch, so pieces have to be joined through their
  // neighbours. The result spans all three, 100 to 260 by 100 to 200, and the mark of 4 by 4
  // points is left out.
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
  // Just the box is set, as the text is sorted by position. "axis label" lies inside it, "Anchor"
  // runs from 96 to 126 across the left edge at 100, and "Caption below" starts at 220, under the
  // bottom edge at 200.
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

// Each step changes one field and puts it back before the next is tried, so one reason at a time
// decides the result. The page measures 100 by 100: a picture area of 9000 covers nine tenths of
// it, and 300 of 500 glyphs are vertical. The exact limits are not pinned down.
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

TEST(XmlText, EscapesMarkupAndDropsWhatXmlForbids) {
  EXPECT_EQ(xml_text(U"a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
  // U+0001, U+FFFE and the lone surrogate U+D800 are not allowed in XML 1.0 and vanish without a
  // replacement. U+1F600 lies above the 16-bit range and has to come out as one UTF-8 sequence of
  // four bytes.
  EXPECT_EQ(xml_text(std::u32string{U'x', 0x01, 0xFFFE, 0xD800, U'y', 0x1F600}), "xy\xF0\x9F\x98\x80");
  EXPECT_EQ(xml_text(U"中文"), "中文");
}

TEST(DocxWriter, WritesStylesRunsTablesAndPictures) {
  DocxWriter writer({595, 842}, 10);
  Paragraph heading{{word::Run{U"Title & more", Style{20, true, false, FontKind::Sans, 0}}}, ParagraphRole::Heading1, 1};
  // Style sizes are in points and DOCX counts half points, so 10.5 has to be written as 21. The
  // colour is written as six hex digits, here C00000.
  Paragraph body{{word::Run{U"plain ", Style{10, false, false, FontKind::Serif, 0}},
                  word::Run{U"emphasis", Style{10.5f, false, true, FontKind::Serif, 0xC00000}}},
                 ParagraphRole::Body, 1};
  Table table;
  table.column_widths = {100, 100};
  // The first row is one cell across both columns. The second starts with a cell that has no
  // paragraphs: it must still be written with an empty <w:p/>, because WordprocessingML wants a
  // paragraph in every cell.
  table.rows = {{TableCell{{body}, 2}}, {TableCell{{}, 1}, TableCell{{body}, 1}}};
  Picture picture;
  picture.box = {0, 0, 1000, 100};  // wider than the text area: scaled down
  picture.bytes = "not really a png";
  picture.extension = "png";
  // The picture is added twice on purpose. Both places must refer to rIdImage1, and the check for
  // rIdImage2 below fails if the bytes are stored again.
  for (const Block& block : std::vector<Block>{heading, body, table, picture, picture}) writer.add(block);
  std::string xml = writer.document_xml();
  // Lengths are expected in twentieths of a point: a column of 100 becomes 2000, the page of 595
  // by 842 becomes 11900 by 16840.
  for (const char* expected :
       {R"(<w:pStyle w:val="Heading1"/>)", "Title &amp; more", "<w:i/>", R"(<w:color w:val="C00000"/>)",
        R"(<w:sz w:val="21"/>)", R"(<w:rFonts w:ascii="Arial")", "<w:tbl>", R"(<w:gridSpan w:val="2"/>)",
        R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:p/></w:tc>)", R"(r:embed="rIdImage1")",
        R"(<w:pgSz w:w="11900" w:h="16840"/>)"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected;
  // The same picture twice is stored once; its width fits the text area.
  EXPECT_EQ(xml.find("rIdImage2"), std::string::npos);
  // Picture sizes are in EMU, 12700 to the point. The page width of 595 less 54 on each side
  // leaves 487 points, so the picture 1000 points wide must be written as 487 * 12700 = 6184900.
  EXPECT_NE(xml.find(R"(<wp:extent cx=")" + std::to_string(std::lround((595 - 2 * 54) * 12700.0))), std::string::npos);
}

// ---- the job on real files ----

json word_request(const std::string& pdf, const std::string& output, const std::string& password = "") {
  // Only input, output and password vary between tests; the other settings are the same for each
  // request.
  return {{"id", "doc"}, {"kind", "word"}, {"output", output}, {"format", "png"}, {"dpi", 200},
          {"pages", ""}, {"password", password}, {"path", pdf}, {"word_stage_id", kStage}};
}

std::string zip_entry(const std::string& path, const char* name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // A missing archive gives an empty string, as does a missing entry below. Callers cannot tell
  // these from an empty entry, but their searches for text then fail.
  if (!archive) return "";
  std::string content;
  if (zip_file_t* file = zip_fopen(archive, name, 0)) {
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
  }
  zip_close(archive);
  return content;
}

std::string document_text(const std::string& docx) {
  std::string xml = zip_entry(docx, "word/document.xml");
  std::string text;
  // Matches either a piece of text, captured in group 1, or the end of a paragraph or cell, which
  // leaves the group unmatched and becomes a blank and a line break. That keeps the last word of
  // one cell from growing into the next, while the runs of a paragraph join directly, so a word
  // split over two runs stays whole.
  static const std::regex piece("<w:t[^>]*>([^<]*)</w:t>|</w:p>|</w:tc>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), piece); it != std::sregex_iterator(); ++it)
    text += (*it)[1].matched ? (*it)[1].str() : std::string(" \n");
  // &amp; has to come last. Text that reads "&lt;" is stored as "&amp;lt;", and with &amp; decoded
  // first it would wrongly end up as "<".
  for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), c);
  return text;
}

// Words as the benchmark counts them: letter-and-digit runs, and each CJK
// character alone, so that line breaking and spacing do not count; ligature
// characters are the letters they join.
std::vector<std::u32string> words(const std::string& utf8) {
  // Both sides of a comparison pass through here, so "file" written with the fi ligature equals
  // "file" in plain letters.
  static const std::map<char32_t, std::u32string> ligatures{{0xFB00, U"ff"}, {0xFB01, U"fi"}, {0xFB02, U"fl"}, {0xFB03, U"ffi"},
                                                            {0xFB04, U"ffl"}, {0xFB05, U"st"}, {0xFB06, U"st"}};
  std::u32string text;
  for (char32_t code : from_utf8(utf8))
    if (auto it = ligatures.find(code); it != ligatures.end())
      text += it->second;
    else
      text.push_back(code);
  std::vector<std::u32string> out;
  std::u32string current;
  // The clear() matters after the move, which leaves the string in an unspecified state. Nothing
  // is pushed for an empty word, so several separators in a row are harmless.
  auto flush = [&] {
    if (!current.empty()) out.push_back(std::move(current));
    current.clear();
  };
  for (char32_t code : text) {
    // These ranges also hold CJK punctuation and full-width forms, so each such character counts
    // as a word as well.
    bool cjk = (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) || (code >= 0xF900 && code <= 0xFAFF) ||
               (code >= 0xFF00 && code <= 0xFFEF);
    // Beyond ASCII, everything from U+00C0 up to U+1FFF counts as a letter except the signs × (D7)
    // and ÷ (F7); combining accents thus stay in their word. A hyphen is no letter, so "exam-ple"
    // is two words whether or not a line breaks there.
    bool letter = (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                  (code >= 0xC0 && code < 0x2000 && code != 0xD7 && code != 0xF7);
    if (cjk) {
      flush();
      out.push_back(std::u32string(1, code));
    } else if (letter) {
      current.push_back(code);
    } else {
      flush();
    }
  }
  flush();
  return out;
}

// Longest common subsequence, bit-parallel (Allison and Dix).
std::size_t lcs(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b) {
  // One bit for each word of `a`, rounded up to whole blocks of 64: 200 words take 4 blocks. An
  // empty `a` gives no blocks and the result 0.
  std::size_t blocks = (a.size() + 63) / 64;
  std::map<std::u32string, std::vector<std::uint64_t>> masks;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bit i of a word's mask is set where a[i] is that word. The resize fills a new mask with
    // zeros and changes nothing when the word turns up again.
    auto& mask = masks[a[i]];
    mask.resize(blocks);
    mask[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  // After each word of `b`, the number of bits set in `row` is the length of the longest common
  // subsequence so far. `none` serves as the mask of words that do not occur in `a`.
  std::vector<std::uint64_t> row(blocks, 0), none(blocks, 0);
  for (const auto& word : b) {
    auto it = masks.find(word);
    const auto& m = it == masks.end() ? none : it->second;
    // The carry starts at 1 to set the lowest bit of the shifted row. From there on both carries
    // pass from block to block, so that the blocks act as one long number.
    std::uint64_t shift_carry = 1, borrow = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
      // Traced for a = "a b c d" and b = "a x c d", with bits 1, 2, 4 and 8: the row goes 0, then
      // 1 after "a", still 1 after "x", 5 after "c" and 13 after "d". For "d", x = 8 | 5 = 13, y =
      // 11, the difference is 2, and 13 & (2 ^ 13) = 13. Three bits are set, so the length is 3.
      std::uint64_t x = m[k] | row[k];
      std::uint64_t y = (row[k] << 1) | shift_carry;
      // Must be taken before row[k] is overwritten below: the next block needs the top bit of the
      // old row.
      shift_carry = row[k] >> 63;
      std::uint64_t difference = x - y - borrow;
      // A borrow also arises when x equals y and one comes in from the block below; without that
      // part, a long subtraction would go wrong at such a block.
      borrow = (x < y || (x == y && borrow)) ? 1 : 0;
      row[k] = x & (difference ^ x);
    }
  }
  std::size_t count = 0;
  for (auto bits : row) count += static_cast<std::size_t>(__builtin_popcountll(bits));
  return count;
}

// Shares of the reference words, from 0 to 1, that the document holds. Words matched in order are
// also matched when order is ignored, so in_order cannot exceed any_order. Extra words in the
// document lower neither.
struct Recall {
  double in_order, any_order;
};

// `options` picks pdftotext's reading: "-layout" reads lines across the page.
Recall recall(const std::string& pdf, const std::string& docx, const std::string& options = "") {
  auto reference = words(test::capture("pdftotext -q " + options + " '" + pdf + "' -"));
  auto produced = words(document_text(docx));
  std::map<std::u32string, long> counts;
  for (const auto& w : produced) ++counts[w];
  // Each word of the document can be matched once: with "the" three times in the reference and
  // twice in the document, two are found. An unknown word starts at 0 and goes negative, which is
  // why the counts are signed.
  std::size_t found = 0;
  for (const auto& w : reference)
    if (counts[w]-- > 0) ++found;
  // The floor of 1 avoids a division by zero; a reference without words then gives a recall of 0.
  double n = static_cast<double>(std::max<std::size_t>(1, reference.size()));
  return {static_cast<double>(lcs(reference, produced)) / n, static_cast<double>(found) / n};
}

TEST(WordRecall, CountsWordsInOrder) {
  EXPECT_EQ(lcs(words("a b c d"), words("a x c d")), 3u);
  EXPECT_EQ(lcs(words("d c b a"), words("a b c d")), 1u);
  // 200 words fill four blocks of 64 bits, and the seven different words recur all along, so this
  // covers the carries between blocks that the short cases above do not reach.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "w" + std::to_string(i % 7) + " ";
  EXPECT_EQ(lcs(words(many), words(many)), 200u);
  EXPECT_EQ(words("exam-\nple 中文 x1"), (std::vector<std::u32string>{U"exam", U"ple", U"中", U"文", U"x1"}));
  EXPECT_EQ(words("\xEF\xAC\x81le"), words("file"));
}

// Bars stand a little below what the files reach. In order, pdftotext is
// no reading order where it reads a table or a contents page column by
// column, a listing's line numbers as a column of their own, or a two-column
// index across both columns; we read those as they are read. In any order,
// what is left are glyphs pdftotext reads as letters and MuPDF as no text:
// TeX's angle brackets ("hwd i" for ⟨wd⟩) and music symbols.
struct WordCase {
  // Both numbers are lower bars, while has_table has to match exactly: false also demands that no
  // table is written, so prose taken for a table fails the case.
  const char* file;
  double in_order, any_order;
  bool has_table;
  const char* message;
};

const WordCase kWordCases[] = {
    {"latin-paper-bitcoin.pdf", 0.995, 0.995, false, msg::kWordDone},
    {"latin-paper-tracemonkey.pdf", 0.952, 0.995, true, msg::kWordDone},  // listings of code and comment, a data table
    {"cjk-ja-vertical-ptex-manual.pdf", 0.988, 0.995, true, msg::kWordDone},  // contents, index, TeX logos
    {"tables-fpdf-01.pdf", 0.585, 0.995, true, msg::kWordDone},  // see ReadsTablesRowByRow
    {"cjk-zh-refcard-tables.pdf", 0.848, 0.995, true, msg::kWordDone},  // cells read whole; pdftotext reads columns
    {"tables-booktabs-doc.pdf", 0.97, 0.987, true, msg::kWordDone},  // numbered listings, margin notes
    {"forms-signed-tables-gov-fr.pdf", 0.89, 0.995, true, msg::kWordDone},  // a form's boxes
    {"links-named-dests-chrome-print.pdf", 0.855, 0.995, false, msg::kWordDone},  // an infobox beside the article
    {"type3-pdflib-zos.pdf", 0.958, 0.995, false, msg::kWordDone},
    {"cjk-zh-book-page-pdfium.pdf", 0.995, 0.995, false, msg::kWordDone},  // a running head over the first heading
    {"rotated-90-270-slides.pdf", 0.963, 0.98, false, msg::kWordDone},  // slides set sideways flow upright
    {"large-cjk-ja-pldoc-270p.pdf", 0.966, 0.996, true, msg::kWordDone},  // numbered listings, change history
    {"large-latin-notation-930p.pdf", 0.92, 0.938, true, msg::kWordDone},  // music symbols have no characters
    {"encrypted-ownerpw-rc4-novapdf.pdf", 0.995, 0.995, false, msg::kWordDone},
    {"cjk-ja-cmap-sjis-nonembedded.pdf", 0.995, 0.995, false, msg::kWordDone},
    {"forms-xfa-signed.pdf", 0.995, 0.995, false, msg::kWordDone},
};

TEST(WordJob, WritesDocumentsThatKeepTheTextAndTables) {
  test::ScratchDir out;
  std::vector<std::string> outputs;
  for (const auto& c : kWordCases) {
    std::string output = out / (std::filesystem::path(c.file).stem().string() + ".docx");
    test::Run run = test::run_converter(word_request(test::corpus(c.file), output));
    test::expect_single_final_record(run);
    // ASSERT ends the whole test at the first file that is not converted, so later files go
    // unchecked; a missed bar below is recorded and the loop carries on.
    ASSERT_EQ(run.final()["type"], "done") << c.file << run.final().dump();
    EXPECT_EQ(run.final()["output"], output);
    EXPECT_EQ(run.final()["message"], c.message) << c.file;
    Recall r = recall(test::corpus(c.file), output);
    EXPECT_GE(r.in_order, c.in_order) << c.file;
    EXPECT_GE(r.any_order, c.any_order) << c.file;
    std::string xml = zip_entry(output, "word/document.xml");
    EXPECT_EQ(xml.find("<w:tbl>") != std::string::npos, c.has_table) << c.file;
    EXPECT_NE(xml.find("<w:p>"), std::string::npos);
    outputs.push_back(output);

    // Repeats that follow one another are folded into one, since a stage may report more than
    // once. The four messages must then stand in this order, and a stage that came back after
    // another had begun would show up as an extra entry.
    std::vector<std::string> progress;
    for (const auto& record : run.records)
      if (record["type"] == "progress" && (progress.empty() || progress.back() != record["message"]))
        progress.push_back(record["message"]);
    EXPECT_EQ(progress, (std::vector<std::string>{msg::kCheckingText, msg::kAnalysing, msg::kRebuilding, msg::kWritingWord}));
  }
  // Has to be checked before LibreOffice runs, which puts its own output into the same directory.
  EXPECT_EQ(test::list_dir(out.path()).size(), outputs.size());  // no partial file left

  // LibreOffice must open every one of them.
  if (test::capture("command -v soffice").empty()) GTEST_SKIP() << "soffice is not installed";
  // HOME points into the scratch directory, so LibreOffice keeps its profile there and away from
  // the user's own. All documents go through a single start of the program, and each is then
  // checked by the PDF it should have left.
  std::string command = "cd '" + out.path() + "' && HOME='" + out.path() +
                        "' soffice --headless --convert-to pdf --outdir pdf";
  for (const auto& o : outputs) command += " '" + o + "'";
  test::capture(command + " 2>&1");
  for (const auto& o : outputs) {
    std::string pdf = out / ("pdf/" + std::filesystem::path(o).stem().string() + ".pdf");
    EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 1000) << o;
  }
}

// pdftotext reads the tables of this file column by column, which is not
// how a table is read; its -layout mode reads them across, row by row, and
// every word must come in that order.
TEST(WordJob, ReadsTablesRowByRow) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("tables-fpdf-01.pdf"), out / "t.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  // The same file is held to just 0.585 in kWordCases, where the reference is read column by
  // column.
  EXPECT_GE(recall(test::corpus("tables-fpdf-01.pdf"), out / "t.docx", "-layout").in_order, 0.99);
}

// The cells' texts of every table row of a document.
std::vector<std::vector<std::string>> table_rows(const std::string& docx) {
  std::string xml = zip_entry(docx, "word/document.xml");
  // The lazy .*? ends a match at the nearest closing tag, and the dot does not match a line break.
  // So this reading relies on rows and cells being written without attributes or line breaks and
  // without tables inside cells. Entities stay as they are in the XML.
  static const std::regex row("<w:tr>.*?</w:tr>"), cell("<w:tc>.*?</w:tc>"), text("<w:t[^>]*>([^<]*)</w:t>");
  std::vector<std::vector<std::string>> rows;
  for (auto r = std::sregex_iterator(xml.begin(), xml.end(), row); r != std::sregex_iterator(); ++r) {
    // The match is copied into a named string because the iterators of the inner loop point into
    // it and need it to outlive them.
    std::string tr = r->str();
    rows.emplace_back();
    for (auto c = std::sregex_iterator(tr.begin(), tr.end(), cell); c != std::sregex_iterator(); ++c) {
      std::string tc = c->str(), joined;
      for (auto t = std::sregex_iterator(tc.begin(), tc.end(), text); t != std::sregex_iterator(); ++t) joined += (*t)[1];
      rows.back().push_back(joined);
    }
  }
  return rows;
}

// The paper's statistics table has no rule but one under its head; it
// comes out a table, head row first, and no longer as one run-on paragraph.
TEST(WordJob, RebuildsATableSetWithoutRules) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("latin-paper-tracemonkey.pdf"), out / "t.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  auto rows = table_rows(out / "t.docx");
  using Row = std::vector<std::string>;
  auto at = std::find(rows.begin(), rows.end(), Row{"3d-cube", "25", "27", "29", "3", "0", "1.1", "1.1", "1.2", "2.20x"});
  ASSERT_NE(at, rows.end());
  // The next check reads the row before this one, which does not exist if the match is the first
  // row.
  ASSERT_NE(at, rows.begin());
  EXPECT_EQ(*(at - 1), (Row{"", "Loops", "Trees", "Traces", "Aborts", "Flushes", "Trees/Loop", "Traces/Tree",
                            "Traces/Loop", "Speedup"}));
  // The search starts at the row found above, so this row has to come after it.
  EXPECT_NE(std::find(at, rows.end(), Row{"string-validate-input", "6", "10", "13", "1", "0", "1.7", "1.3", "2.2", "1.86x"}),
            rows.end());
}

// One of the six lines of this report is drawn with every letter painted
// four times over itself; it reads like the five others. pdftotext reads it
// as "T es t tes t", so recall cannot show it.
TEST(WordJob, ReadsLettersPaintedOverThemselvesOnce) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("encrypted-ownerpw-rc4-40bit.pdf"), out / "b.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  std::string text = document_text(out / "b.docx");
  std::size_t lines = 0;
  // Moving on by one character cannot count a line twice, because the capital T stands just at the
  // start of the phrase.
  for (std::size_t at = 0; (at = text.find("Test test test test test test", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 6u);
  EXPECT_EQ(text.find("TT"), std::string::npos);
}

// The slides' text is set in bitmap TeX fonts whose ligatures have no
// character; pdftotext gives their raw codes ("quali\x1Cers") and counts
// "quali" and "ers", so recall against it cannot show them either.
TEST(WordJob, SpellsTheLigaturesOfBitmapTexFonts) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("mixed-sizes-a4-slides-type3.pdf"), out / "l.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  std::map<std::u32string, int> counts;
  for (const auto& w : words(document_text(out / "l.docx"))) ++counts[w];
  EXPECT_GE(counts[U"qualifier"] + counts[U"qualifiers"], 20);
  EXPECT_GE(counts[U"different"], 4);
  // The spellings left when a ligature is dropped: "qualiers" has lost its fi, "dierent" its ff.
  // Asking the map for a word that did not occur gives 0, so all three being absent makes the sum
  // 0.
  EXPECT_EQ(counts[U"qualiers"] + counts[U"qualier"] + counts[U"dierent"], 0);
}

TEST(WordJob, CountsPagesWithoutTextAndRefusesScans) {
  test::ScratchDir out;
  test::Run mixed = test::run_converter(word_request(test::corpus("outline-nested-live-manual.pdf"), out / "m.docx"));
  ASSERT_EQ(mixed.final()["type"], "done");
  // pdftotext finds no words on 42 of its 64 pages.
  EXPECT_EQ(mixed.final()["message"], std::string(msg::kWordDone) + msg::pages_without_text(42));

  // All three write to the same path, so the check after the loop covers them together: a job
  // refused for want of text must leave no document.
  for (const char* scan : {"scanned-imageonly-form-damaged.pdf", "jbig2-symbol-huffman-synthetic.pdf", "jpx-photo-01.pdf"}) {
    test::Run run = test::run_converter(word_request(test::corpus(scan), out / "s.docx"));
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["message"], msg::kNoTextLayer) << scan;
  }
  EXPECT_FALSE(std::filesystem::exists(out / "s.docx"));
}

TEST(WordJob, KeepsOcrScansAsPicturesWithTheirTextAtTheEnd) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("scanned-jbig2-ocr-8p.pdf"), out / "o.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  EXPECT_EQ(run.final()["message"], msg::kWordDoneWithAppendix);
  std::string text = document_text(out / "o.docx");
  EXPECT_NE(text.find(msg::kAppendixHeading), std::string::npos);
  EXPECT_NE(text.find(msg::appendix_page(8)), std::string::npos);
  EXPECT_GE(zip_entry(out / "o.docx", "word/_rels/document.xml.rels").find("media/image"), 0u);
  // Order is not asked for, since the text of these pages is gathered at the end, apart from their
  // pictures.
  EXPECT_GE(recall(test::corpus("scanned-jbig2-ocr-8p.pdf"), out / "o.docx").any_order, 0.97);
}

TEST(WordJob, OpensWithThePasswordAndReportsPlaceFailures) {
  test::ScratchDir out;
  test::Run opened = test::run_converter(word_request(test::corpus("encrypted-userpw-rc4-novapdf.pdf"), out / "e.docx", "test"));
  EXPECT_EQ(opened.final()["type"], "done") << opened.final().dump();
  // A target folder that does not exist is reported with the same message as a PDF that does not
  // exist, whereas a folder that is there but cannot be written to has a message of its own.
  struct Case {
    std::string input, output, password, message;
  } cases[] = {
      {test::corpus("encrypted-userpw-rc4-novapdf.pdf"), out / "x.docx", "nope", msg::kWrongPassword},
      {test::corpus("latin-paper-bitcoin.pdf"), out / "missing/x.docx", "", msg::kMissingInput},
      {out / "absent.pdf", out / "x.docx", "", msg::kMissingInput},
      {test::corpus("latin-paper-bitcoin.pdf"), "/sys/x.docx", "", msg::kUnwritable},
  };
  for (const auto& c : cases) {
    test::Run run = test::run_converter(word_request(c.input, c.output, c.password));
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["message"], c.message) << c.input << " → " << c.output;
  }
  // Just the document from the opening with the right password may be left; the failed jobs must
  // not have put anything into the directory.
  EXPECT_EQ(test::list_dir(out.path()), std::vector<std::string>{"e.docx"});
}

TEST(WordJob, EndsCleanlyOnDamagedFiles) {
  for (const char* file : {"damaged-truncated-scan.pdf", "damaged-bad-xref-ccitt.pdf", "type3-pdflib-zos.pdf",
                           "rotated-0-90-180-270-forms-libreoffice.pdf", "mixed-sizes-a4-slides-type3.pdf"}) {
    // A new directory for each file, so that the checks below see what this run alone has written.
    test::ScratchDir out;
    test::Run run = test::run_converter(word_request(test::corpus(file), out / "d.docx"));
    test::expect_single_final_record(run);
    const json& last = run.final();
    // Either outcome is accepted, as some of these files can still be read in part. A finished job
    // must have its document; a failed one must say that there is no text layer or that the file
    // is damaged, which is the word searched for.
    if (last["type"] == "done")
      EXPECT_TRUE(std::filesystem::exists(out / "d.docx")) << file;
    else
      EXPECT_TRUE(last["message"] == msg::kNoTextLayer || last["message"].get<std::string>().find("损坏") != std::string::npos)
          << file << last.dump();
    for (const auto& name : test::list_dir(out.path())) EXPECT_EQ(name, "d.docx");
  }
}

}  // namespace
}  // namespace vexa::word
