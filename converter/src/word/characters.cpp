#include "word/characters.hpp"

#include <cmath>

namespace vexa::word {

char32_t combining_form(char32_t c) {
  switch (c) {
    case 0x60: return 0x300;
    case 0xB4: return 0x301;
    case 0x2C6: return 0x302;
    case 0x2DC: return 0x303;
    case 0xAF: return 0x304;
    case 0x2D8: return 0x306;
    case 0x2D9: return 0x307;
    case 0xA8: return 0x308;
    case 0x2DA: return 0x30A;
    case 0x2DD: return 0x30B;
    case 0x2C7: return 0x30C;
    case 0xB8: return 0x327;
    case 0x2DB: return 0x328;
    default: return 0;
  }
}

bool repaints(const Glyph& before, const Glyph& next) {
  // Letters side by side, even the same letter twice, stand a whole
  // advance apart; a copy painted for weight is off by a fraction of a point.
  constexpr float kShift = 0.25f;
  return before.c == next.c && std::fabs(next.box.x0 - before.box.x0) < kShift * before.box.width() &&
         std::fabs(next.box.y0 - before.box.y0) < kShift * before.box.height();
}

void read_control_codes(std::vector<Glyph>& glyphs) {
  auto ligature = [](char32_t c) -> char32_t {
    if (c >= 0x1B && c <= 0x1F) return 0xFB00 + (c - 0x1B);  // T1
    if (c >= 0x0B && c <= 0x0F) return 0xFB00 + (c - 0x0B);  // OT1
    return 0;
  };
  auto letter_at = [&](std::size_t i) { return i < glyphs.size() && is_letter(glyphs[i].c); };
  std::vector<Glyph> read;
  read.reserve(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    Glyph g = glyphs[i];
    if (g.c < 0x20 && g.c != '\t') {
      bool beside_letter = (i > 0 && letter_at(i - 1)) || letter_at(i + 1);
      g.c = beside_letter ? ligature(g.c) : 0;
      if (!g.c) continue;
    }
    read.push_back(g);
  }
  glyphs = std::move(read);
}

}  // namespace vexa::word
