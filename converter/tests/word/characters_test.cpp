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
    read_control_codes(glyphs);
    std::u32string read;
    for (const auto& g : glyphs) read.push_back(g.c);
    EXPECT_TRUE(read == c.read) << "case " << &c - cases;
  }
}

}  // namespace
}  // namespace vexa::word
