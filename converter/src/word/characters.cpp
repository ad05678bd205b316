#include "word/characters.hpp"

#include <algorithm>
#include <cmath>

namespace vexa::word {
namespace {

// Scripts are set smaller than the text they belong to (TeX sets them at
// 7 and 5 tenths of it), and off its baseline, above it or below, by more
// than the descents of the two sizes differ. Sizes and shifts are shares of
// the base's size.
constexpr float kScriptSize = 0.8f;
constexpr float kScriptShift = 0.15f;
// The thinnest space set between a number and a fraction after it, or
// between units, is a sixth of the size; a narrower gap before a script is
// a slanted letter's overhang kept clear of its exponent.
constexpr float kScriptGap = 0.15f;

bool is_script_of(const Glyph& script, const Glyph& base) {
  return script.style.size <= kScriptSize * base.style.size &&
         std::fabs(script.box.y1 - base.box.y1) >= kScriptShift * base.style.size;
}

const Glyph* first_visible(const Line& line) {
  auto it = std::find_if(line.glyphs.begin(), line.glyphs.end(), [](const Glyph& g) { return !is_space(g.c); });
  return it == line.glyphs.end() ? nullptr : &*it;
}

const Glyph* last_visible(const Line& line) {
  auto it = std::find_if(line.glyphs.rbegin(), line.glyphs.rend(), [](const Glyph& g) { return !is_space(g.c); });
  return it == line.glyphs.rend() ? nullptr : &*it;
}

float largest_size(const Line& line) {
  float size = 0;
  for (const auto& g : line.glyphs) size = std::max(size, g.style.size);
  return size;
}

// A line opening with a script that starts under the last glyph of the
// line before, one above the other, within that line's height.
bool stacks_under(const Line& last, const Line& line) {
  const Glyph* above = last_visible(last);
  const Glyph* under = first_visible(line);
  if (!above || !under || last.vertical || line.vertical) return false;
  return under->style.size <= kScriptSize * largest_size(last) && under->box.x0 < above->box.x1 &&
         under->box.x0 > above->box.x0 - 0.5f * above->style.size &&
         std::fabs(under->box.cy() - above->box.cy()) > 0.3f * above->style.size && under->box.cy() > last.box.y0 &&
         under->box.cy() < last.box.y1;
}

// The scripts that open `line` go in among the glyphs that end `last` by
// where each begins, a subscript first where both begin together, as
// formulas are written; the rest of `line` after them.
void continue_with_scripts(Line& last, const Line& line) {
  float script = kScriptSize * largest_size(last);
  auto end = std::find_if(line.glyphs.begin(), line.glyphs.end(),
                          [&](const Glyph& g) { return is_space(g.c) || g.style.size > script; });
  float start = first_visible(line)->box.x0;
  auto at = last.glyphs.end();
  while (at != last.glyphs.begin() && (at - 1)->box.x0 >= start && !is_space((at - 1)->c)) --at;
  last.glyphs.insert(at, line.glyphs.begin(), end);
  last.glyphs.insert(last.glyphs.end(), end, line.glyphs.end());
  last.box = last.box.united(line.box);
}

// MuPDF measures the gap before a glyph against that glyph's size, which
// for a script is small; against its base's size, a letter's slant set
// clear of its exponent is no space.
void close_script_gaps(Line& line) {
  auto& glyphs = line.glyphs;
  for (std::size_t i = 1; i + 1 < glyphs.size(); ++i) {
    const Glyph& before = glyphs[i - 1];
    const Glyph& after = glyphs[i + 1];
    if (is_space(glyphs[i].c) && !is_space(before.c) && !is_space(after.c) && is_script_of(after, before) &&
        after.box.x0 - before.box.x1 < kScriptGap * before.style.size)
      glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Even letter spacing, as shares of the letters' size.
constexpr float kLetterSpacing = 0.2f;
constexpr float kEvenSpacing = 1 / 30.0f;

bool spaced_letter(char32_t c) { return is_letter(c) || is_digit(c); }

}  // namespace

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

void close_letter_spacing(std::vector<Glyph>& glyphs) {
  std::vector<std::size_t> letters;  // visible glyphs
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (!is_space(glyphs[i].c)) letters.push_back(i);
  auto gap = [&](std::size_t k) { return glyphs[letters[k + 1]].box.x0 - glyphs[letters[k]].box.x1; };
  auto size = [&](std::size_t k) { return std::max(glyphs[letters[k]].style.size, glyphs[letters[k + 1]].style.size); };
  // Whether letters k and k + 1 stand side by side on one baseline with at
  // most a blank between, as closely as letters of a word can be spaced.
  auto spaced_pair = [&](std::size_t k) {
    const Glyph& a = glyphs[letters[k]];
    const Glyph& b = glyphs[letters[k + 1]];
    return letters[k + 1] - letters[k] <= 2 && spaced_letter(a.c) && spaced_letter(b.c) && gap(k) >= 0 &&
           gap(k) < kLetterSpacing * size(k) && std::fabs(a.box.y1 - b.box.y1) < 0.1f * size(k);
  };
  std::vector<bool> drop(glyphs.size());
  for (std::size_t k = 0; k + 1 < letters.size();) {
    if (!spaced_pair(k)) {
      ++k;
      continue;
    }
    std::size_t end = k + 1;  // the run of evenly spaced pairs k .. end - 1
    while (end + 1 < letters.size() && spaced_pair(end) && std::fabs(gap(end) - gap(k)) <= kEvenSpacing * size(k)) ++end;
    // A run that starts or ends inside a word (units parted by thin spaces
    // after a unit of two letters, as "kg m s") is words set apart.
    auto glued = [&](std::size_t a) {
      return letters[a + 1] - letters[a] == 1 && spaced_letter(glyphs[letters[a]].c) &&
             spaced_letter(glyphs[letters[a + 1]].c);
    };
    bool inside_word = (k > 0 && glued(k - 1)) || (end + 1 < letters.size() && glued(end));
    if (end - k >= 2 && !inside_word)
      for (std::size_t j = k; j < end; ++j)
        if (letters[j + 1] - letters[j] == 2) drop[letters[j] + 1] = true;
    k = end;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (!drop[i]) glyphs[kept++] = glyphs[i];
  glyphs.resize(kept);
}

void part_numbers_from_titles(std::vector<Glyph>& glyphs) {
  constexpr float kNumberGap = 0.1f;
  constexpr float kTouching = 0.05f;
  auto gap = [&](std::size_t i) { return glyphs[i + 1].box.x0 - glyphs[i].box.x1; };
  // Whether glyphs i and i + 1 are neighbours without a blank that touch.
  auto touching = [&](std::size_t i) {
    return is_space(glyphs[i].c) || is_space(glyphs[i + 1].c) || gap(i) < kTouching * glyphs[i].style.size;
  };
  std::vector<Glyph> parted;
  parted.reserve(glyphs.size() + 4);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    parted.push_back(glyphs[i]);
    if (i + 1 == glyphs.size()) break;
    const Glyph& digit = glyphs[i];
    const Glyph& letter = glyphs[i + 1];
    float size = digit.style.size;
    bool number_then_title = is_digit(digit.c) && is_letter(letter.c) &&
                             std::fabs(letter.style.size - size) < 0.1f * size &&
                             std::fabs(letter.box.y1 - digit.box.y1) < 0.1f * size && gap(i) >= kNumberGap * size &&
                             (i == 0 || touching(i - 1)) && (i + 2 == glyphs.size() || touching(i + 1));
    if (number_then_title) parted.push_back({U' ', {digit.box.x1, digit.box.y0, letter.box.x0, digit.box.y1}, digit.style});
  }
  glyphs = std::move(parted);
}

void attach_scripts(std::vector<Line>& lines) {
  std::vector<Line> joined;
  for (auto& line : lines) {
    if (!joined.empty() && stacks_under(joined.back(), line))
      continue_with_scripts(joined.back(), line);
    else
      joined.push_back(std::move(line));
  }
  for (auto& line : joined) close_script_gaps(line);
  lines = std::move(joined);
}

}  // namespace vexa::word
