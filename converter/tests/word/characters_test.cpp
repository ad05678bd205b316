/*
 * Checks the repairs made to glyphs after MuPDF has read them: telling repainted letters, spelling
 * out ligature codes, joining scripts to their base, and closing or adding blanks between letters.
 * The tests build glyphs by hand with exact boxes, mostly at 10 points so that limits given as a
 * share of the size are easy to work out. Apart from repaints, which only answers yes or no, the
 * functions change the glyphs or lines in place, and the text left over is compared.
 */
#include "word/characters.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using namespace synthetic;

TEST(Repaints, TellsALetterPaintedOverItselfFromTheNextLetter) {
  // A report writer draws each letter four times, shifted by a fifth of a
  // point, to look bold.
  Glyph t{U'T', {135.59f, 165.03f, 145.71f, 189.59f}, Style{24, false, false, FontKind::Sans, 0}};
  // Works on a copy, so each case differs from `t` only in its letter and its offset. The box is
  // about 10.1 points wide, which makes a shift of 10.1 a full advance and one of 0.16 a repaint.
  auto moved = [](Glyph g, char32_t c, float dx, float dy) {
    g.c = c;
    g.box = {g.box.x0 + dx, g.box.y0 + dy, g.box.x1 + dx, g.box.y1 + dy};
    return g;
  };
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
  // Some literals are split after a code because a hex escape takes in every hex digit that
  // follows: "\x1Cers" would read the e as part of the number.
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
    // Codes that stand for nothing are removed from the vector, so it can come back shorter.
    read_control_codes(glyphs);
    std::u32string read;
    for (const auto& g : glyphs) read.push_back(g.c);
    EXPECT_TRUE(read == c.read) << "case " << &c - cases;
  }
}


// "4x" set at 10 points from x = 72 on the line at y = 100 (baseline near
// 110), then glyphs placed as a formula's scripts are.
Line formula_line() { return line(U"4x", 72, 100); }

Glyph glyph_at(char32_t c, float x, float y0, float size) {
  return {c, {x, y0, x + size / 2, y0 + size}, Style{size, false, false, FontKind::Serif, 0}};
}

std::u32string text_of_line(const Line& l) {
  std::u32string text;
  for (const auto& g : l.glyphs) text.push_back(g.c);
  return text;
}

// The line's box has to grow with its glyphs, or it would no longer cover the scripts put on it.
Line with(Line l, std::vector<Glyph> more) {
  for (const auto& g : more) {
    l.glyphs.push_back(g);
    l.box = l.box.united(g.box);
  }
  return l;
}

// The base is 10 points, so the gap limit of 0.15 is 1.5 points: 1.45 closes and 1.55 stays.
// Raising is measured at the bottom of the box against the baseline near 110: 108.4 is 1.6 above
// it and counts as a script, 108.6 is 1.4 above and doesn't.
TEST(AttachScripts, ClosesTheGapMuPdfTakesForASpaceBeforeAScript) {
  // The base "x" ends at 82; MuPDF puts a blank from there to the script.
  struct Case {
    const char* what;
    float gap, size, bottom;  // the script's gap after its base, its size, the bottom of its box
    std::u32string read;
  } cases[] = {
      {"a 7 point exponent 1.2 points on", 1.2f, 7, 104, U"4x2"},
      {"just under 0.15 of the base's size", 1.45f, 7, 104, U"4x2"},
      {"just over it: a thin space, as before a fraction", 1.55f, 7, 104, U"4x 2"},
      {"a script at eight tenths of the base", 1, 8, 104, U"4x2"},
      {"a glyph at 0.85 of it is no script", 1, 8.5f, 104, U"4x 2"},
      {"a subscript, lowered", 1, 7, 113, U"4x2"},
      {"raised by 1.6 points", 1, 7, 108.4f, U"4x2"},
      {"raised by 1.4 points: on the baseline still", 1, 7, 108.6f, U"4x 2"},
  };
  for (const auto& c : cases) {
    // y0 is worked back from the wanted bottom, so changing the size in a case doesn't shift the
    // script against the baseline.
    Glyph script = glyph_at(U'2', 82 + c.gap, c.bottom - c.size, c.size);
    Glyph blank = glyph_at(U' ', 82, c.bottom - c.size, c.size);
    // The blank fills exactly the space from the base's end to the script, whatever the gap.
    blank.box.x1 = script.box.x0;
    std::vector<Line> lines{with(formula_line(), {blank, script})};
    attach_scripts(lines);
    // Stops before lines[0] is read if the line has gone.
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_TRUE(text_of_line(lines[0]) == c.read) << c.what;
  }
}

// The exponent covers x 83 to 86.5 and y 97 to 104. Half of a script's 7 points is 3.5, so a
// subscript may start from 79.5 on: 81 joins, 79 doesn't, and 86.6 is already past the exponent's
// end. When it joins, the rest of its line comes along and one line is left.
TEST(AttachScripts, PutsASubscriptSetUnderASuperscriptOnTheLineOfItsBase) {
  // MuPDF reads "4x" and the exponent 2 as one line and starts another at
  // the subscript 1 set back under the exponent, going on with " - y".
  Line base = with(formula_line(), {glyph_at(U'2', 83, 97, 7)});
  auto next_line = [](float x, float y0, float size) {
    Line l = line(U" - y", x + size / 2, 100);
    // The subscript goes in front, as it is the glyph by which the second line is judged; " - y"
    // starts where it ends.
    l.glyphs.insert(l.glyphs.begin(), glyph_at(U'1', x, y0, size));
    l.box = l.box.united(l.glyphs.front().box);
    return l;
  };
  struct Case {
    const char* what;
    Line next;
    std::vector<std::u32string> read;
  } cases[] = {
      {"a subscript under the exponent's start", next_line(83, 106, 7), {U"4x12 - y"}},
      {"starting a little before it, under the base's end", next_line(81, 106, 7), {U"4x12 - y"}},
      {"more than half a script size before it", next_line(79, 106, 7), {U"4x2", U"1 - y"}},
      {"after the exponent's end", next_line(86.6f, 106, 7), {U"4x2", U"1 - y"}},
      {"full size: a line of its own", next_line(83, 106, 10), {U"4x2", U"1 - y"}},
      {"beside the exponent, not under it", next_line(83, 97.5f, 7), {U"4x2", U"1 - y"}},
      {"below the base line's height", next_line(83, 112, 7), {U"4x2", U"1 - y"}},
  };
  for (auto& c : cases) {
    std::vector<Line> lines{base, c.next};
    attach_scripts(lines);
    std::vector<std::u32string> read;
    for (const auto& l : lines) read.push_back(text_of_line(l));
    EXPECT_TRUE(read == c.read) << c.what;
  }
}

// Letters 5 points wide at 10 points from x = 72, each `gaps[i]` after the
// one before, with a blank where MuPDF puts one: in gaps of 1.5 points and
// more.
std::vector<Glyph> spaced(const std::u32string& letters, std::vector<float> gaps, std::vector<float> lifts = {}) {
  std::vector<Glyph> glyphs;
  float x = 72;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // Letters beyond the end of `lifts` sit on the baseline. `gaps` has no such default and needs
    // one entry fewer than there are letters.
    float lift = i < lifts.size() ? lifts[i] : 0;
    if (i > 0) {
      float gap = gaps[i - 1];
      // The blank spans the whole gap. A smaller gap only moves the next letter on, which leaves
      // space with no glyph in it.
      if (gap >= 1.5f) glyphs.push_back({U' ', {x, 100 - lift, x + gap, 110 - lift}, Style{10, false, false, FontKind::Serif, 0}});
      x += gap;
    }
    glyphs.push_back({letters[i], {x, 100 - lift, x + 5, 110 - lift}, Style{10, false, false, FontKind::Serif, 0}});
    x += 5;
  }
  return glyphs;
}

// At 10 points a fifth of the size is 2 points, so gaps of 1.95 close and 2.05 stay. Evenness
// matters more than the blanks: in "nothing" the gaps of 1.45 carry none and those of 1.55 do, yet
// all are spacing within one word. In "kgms" the gaps run 0, 1.67, 1.67, and that jump keeps the
// units apart.
TEST(CloseLetterSpacing, JoinsEvenlySpacedLettersIntoTheWordTheyShow) {
  struct Case {
    const char* what;
    std::vector<Glyph> glyphs;
    std::u32string read;
  } cases[] = {
      {"a listing's letters 1.58 points apart", spaced(U"limit", {1.58f, 1.58f, 1.59f, 1.58f}), U"limit"},
      {"gaps just under a fifth of the size", spaced(U"for", {1.95f, 1.95f}), U"for"},
      {"just over it: words", spaced(U"for", {2.05f, 2.05f}), U"f o r"},
      {"two letters only", spaced(U"if", {1.6f}), U"i f"},
      {"gaps differing by 0.3 points", spaced(U"for", {1.5f, 1.8f}), U"for"},
      {"differing by 0.4 points", spaced(U"for", {1.5f, 1.9f}), U"f o r"},
      {"blanks at some pairs only", spaced(U"nothing", {1.45f, 1.55f, 1.45f, 1.55f, 1.45f, 1.55f}), U"nothing"},
      {"digits", spaced(U"100", {1.6f, 1.6f}), U"100"},
      {"a unit of two letters before thin spaces", spaced(U"kgms", {0, 1.67f, 1.67f}), U"kg m s"},
      {"after them", spaced(U"msmol", {1.67f, 1.67f, 0, 0}), U"m s mol"},
      {"a letter off the baseline", spaced(U"for", {1.6f, 1.6f}, {0, 0, 1.5f}), U"f o r"},
      {"not letters", spaced(U"a+b", {1.6f, 1.6f}), U"a + b"},
  };
  for (auto& c : cases) {
    // Removes blanks from the table's own glyphs, which is why the loop takes its cases by
    // non-const reference.
    close_letter_spacing(c.glyphs);
    std::u32string read;
    for (const auto& g : c.glyphs) read.push_back(g.c);
    EXPECT_TRUE(read == c.read) << c.what;
  }
}

TEST(PartNumbersFromTitles, PartsANumberFillingItsBoxFromTheTitleAfterIt) {
  auto text = [](std::vector<Glyph> glyphs) {
    part_numbers_from_titles(glyphs);
    std::u32string read;
    for (const auto& g : glyphs) read.push_back(g.c);
    return read;
  };
  auto smaller_from = [](std::vector<Glyph> glyphs, std::size_t from) {
    // Only the style changes and the boxes stay, so "1st" is kept whole because of the smaller
    // size and not because of a different gap.
    for (std::size_t i = from; i < glyphs.size(); ++i) glyphs[i].style.size = 7;
    return glyphs;
  };
  struct Case {
    const char* what;
    std::vector<Glyph> glyphs;
    std::u32string read;
  } cases[] = {
      // A contents entry's number overflowing its box: 1.43 points before the title at 10 points.
      {"a tenth of the size and more", spaced(U"10cite", {0, 1.43f, 0, 0, 0}), U"10 cite"},
      {"just at a tenth", spaced(U"7A", {1.0f}), U"7 A"},
      {"just under it", spaced(U"10cite", {0, 0.95f, 0, 0, 0}), U"10cite"},
      {"a letter before the digit", spaced(U"b1", {1.2f}), U"b1"},
      {"a digit after", spaced(U"count1to", {0, 0, 0, 0, 0, 1.2f, 0}), U"count1 to"},
      {"letter-spaced text around", spaced(U"count1to", {1.2f, 1.2f, 1.2f, 1.2f, 1.2f, 1.2f, 1.2f}), U"count1to"},
      {"spaced before the digit only", spaced(U"x1to", {0.6f, 1.2f, 0}), U"x1to"},
      {"spaced after the letter only", spaced(U"1to", {1.2f, 0.6f}), U"1to"},
      {"just touching on both sides", spaced(U"x1to", {0.45f, 1.2f, 0.45f}), U"x1 to"},
      {"a smaller letter after the digit", smaller_from(spaced(U"1st", {1.2f, 0}), 1), U"1st"},
      {"a blank there already", spaced(U"10cite", {0, 1.6f, 0, 0, 0}), U"10 cite"},
  };
  for (auto& c : cases) EXPECT_TRUE(text(c.glyphs) == c.read) << c.what;
}

}  // namespace
}  // namespace vexa::word
