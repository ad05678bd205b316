#include "word/paragraphs.hpp"

#include <algorithm>
#include <cmath>

#include "word/characters.hpp"

namespace vexa::word {
namespace {

// Whether an accent glyph stands over (or under) a letter rather than on
// its own, as in a code listing that shows the accent character.
bool sits_on(const Glyph& accent, const Glyph& letter) {
  return is_letter(letter.c) && accent.box.cx() > letter.box.x0 && accent.box.cx() < letter.box.x1;
}

// A note starts with its mark set small and raised, straight against the
// note's first word. On one baseline in Word the two would read as one
// word ("1By"), so the mark ends where the note's own text begins. Marks
// after a word (a reference to a note) stay with that word.
std::vector<Glyph>::const_iterator leading_mark_end(const std::vector<Glyph>& glyphs,
                                                    std::vector<Glyph>::const_iterator first) {
  constexpr long kLongestMark = 3;
  auto end = std::find_if(first, glyphs.end(), [&](const Glyph& g) {
    return is_space(g.c) || 0.8f * g.style.size >= first->style.size;
  });
  if (end == first || end == glyphs.end() || is_space(end->c) || end - first > kLongestMark) return first;
  bool raised = std::all_of(first, end, [&](const Glyph& mark) { return end->box.y1 - mark.box.y1 >= 0.2f * end->style.size; });
  return raised ? end : first;
}

// A glyph that reaches back over the start of the one before it was drawn
// across it, as a label set inside a large letter; MuPDF reads the two in
// one line with no blank, and they are two words. Letters running right
// to left meet edge to edge, and accents are taken care of before.
bool drawn_across(const Glyph& before, const Glyph& next) {
  float reach = 0.5f * std::min(before.style.size, next.style.size);
  return !is_space(before.c) && !is_space(next.c) && next.box.x0 < before.box.x0 - reach &&
         next.box.x1 > before.box.x0 + reach;
}

float dominant_size(const std::vector<Glyph>& glyphs) {
  SizeTally sizes;
  for (const auto& g : glyphs)
    if (!is_space(g.c)) sizes.add(g.style.size);
  return sizes.most_common(glyphs.empty() ? 0 : glyphs.front().style.size);
}

bool same_style(const Style& a, const Style& b) {
  return a.bold == b.bold && a.italic == b.italic && a.font == b.font && a.color == b.color &&
         std::fabs(a.size - b.size) < 0.25f;
}

bool mostly_mono(const Line& line) {
  std::size_t mono = 0, visible = 0;
  for (const auto& g : line.glyphs)
    if (!is_space(g.c)) {
      ++visible;
      mono += g.style.font == FontKind::Mono;
    }
  return visible > 0 && mono * 2 > visible;
}

// Whether a gap as wide as between a table's cells opens on the line.
bool has_cell_gap(const Line& line) {
  const Glyph* before = nullptr;
  for (const auto& g : line.glyphs) {
    if (is_space(g.c)) continue;
    if (before && g.box.x0 - before->box.x1 > kCellGap * g.style.size) return true;
    before = &g;
  }
  return false;
}

// The last two visible characters of a line, 0 where it has none.
std::pair<char32_t, char32_t> last_visible(const Line& line) {
  std::pair<char32_t, char32_t> last{0, 0};
  for (auto it = line.glyphs.rbegin(); it != line.glyphs.rend() && !last.first; ++it)
    if (!is_space(it->c)) (last.second ? last.first : last.second) = it->c;
  return last;
}

bool ends_sentence(const Line& line) {
  char32_t c = last_visible(line).second;
  return c == '.' || c == ':' || c == '?' || c == '!' || c == 0x3002 || c == 0xFF1A || c == 0xFF1F || c == 0xFF01;
}

// Listings break their lines on purpose. Code words in prose are no
// listing, though: a line goes on from the one before when that one ran to
// `full` because its next word did not fit, the line stands below it (a
// note in the margin stands beside) and neither holds the gaps of a table's
// cells. Prose stopped inside its sentence, on a word, a comma or a hyphen
// (an index entry stops on its page number); a line all code words was
// broken inside a name, at a hyphen after a letter.
bool listing_break(const Line& previous, const Line& line, float full) {
  bool mono_before = mostly_mono(previous), mono_now = mostly_mono(line);
  if (!mono_before && !mono_now) return false;
  auto [before_last, last] = last_visible(previous);
  bool inside = mono_before && mono_now ? last == '-' && is_letter(before_last)
                                        : is_letter(last) || last == ',' || last == '-';
  bool below = line.box.y0 - previous.box.y1 > -0.3f * std::min(line.box.height(), previous.box.height());
  return !(inside && below && previous.box.x1 >= full && !has_cell_gap(previous) && !has_cell_gap(line));
}

// MuPDF ends a line where a wide gap opens on it, as between code and its
// comment in a listing or a section number and its title; pieces that
// follow each other on one baseline are one line of text again, with a
// blank where the gap was. Pieces further apart are columns.
std::vector<Line> visual_lines(const std::vector<Line>& lines) {
  std::vector<Line> joined;
  for (const auto& line : lines) {
    if (!joined.empty() && !line.vertical && !joined.back().vertical) {
      Line& last = joined.back();
      float height = std::min(last.box.height(), line.box.height());
      float size = line.glyphs.empty() ? height : line.glyphs.front().style.size;
      float gap = line.box.x0 - last.box.x1;
      if (std::fabs(line.box.y0 - last.box.y0) <= 0.25f * height && std::fabs(line.box.y1 - last.box.y1) <= 0.25f * height &&
          gap > 0 && gap < 8 * size) {
        Glyph blank = line.glyphs.front();
        blank.c = U' ';
        blank.box = {last.box.x1, line.box.y0, line.box.x0, line.box.y1};
        last.glyphs.push_back(blank);
        last.glyphs.insert(last.glyphs.end(), line.glyphs.begin(), line.glyphs.end());
        last.box = {last.box.x0, std::min(last.box.y0, line.box.y0), line.box.x1, std::max(last.box.y1, line.box.y1)};
        continue;
      }
    }
    joined.push_back(line);
  }
  return joined;
}

}  // namespace

void SizeTally::add(float size, std::size_t glyphs) { glyphs_by_half_point_[std::lround(size * 2)] += glyphs; }

float SizeTally::most_common(float none) const {
  if (glyphs_by_half_point_.empty()) return none;
  auto most = std::max_element(glyphs_by_half_point_.begin(), glyphs_by_half_point_.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  return static_cast<float>(most->first) / 2;
}

void ParagraphBuilder::add_line(const std::vector<Glyph>& glyphs) {
  auto first = std::find_if(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return !is_space(g.c); });
  if (first == glyphs.end()) return;
  if (!paragraph_.runs.empty()) join_before(first->c);
  auto mark_end = leading_mark_end(glyphs, first);
  for (auto it = first; it != glyphs.end(); ++it) {
    if (it == mark_end && it != first) append_blank(*it);
    char32_t mark = combining_form(it->c);
    if (mark && it + 1 != glyphs.end() && sits_on(*it, *(it + 1))) {
      append(*(it + 1));
      append_mark(mark);
      ++it;
    } else if (mark && it != first && sits_on(*it, *(it - 1))) {
      append_mark(mark);
    } else {
      if (it != first && drawn_across(*(it - 1), *it)) append_blank(*it);
      append(*it);
    }
  }
  ++paragraph_.lines;
}

void ParagraphBuilder::add_paragraph(Paragraph next) {
  if (next.runs.empty()) return;
  if (!paragraph_.runs.empty()) join_before(next.runs.front().text.front());
  for (auto& run : next.runs) {
    if (!paragraph_.runs.empty() && same_style(paragraph_.runs.back().style, run.style))
      paragraph_.runs.back().text += run.text;
    else
      paragraph_.runs.push_back(std::move(run));
  }
  paragraph_.lines += next.lines;
}

Paragraph ParagraphBuilder::take() {
  trim_end();
  Paragraph p = std::move(paragraph_);
  paragraph_ = {};
  return p;
}

void ParagraphBuilder::append(const Glyph& g) {
  auto& runs = paragraph_.runs;
  // Blanks join the run they follow so style changes of space glyphs do
  // not fragment the runs.
  if (!runs.empty() && (same_style(runs.back().style, g.style) || is_space(g.c))) {
    runs.back().text.push_back(is_space(g.c) ? U' ' : g.c);
    return;
  }
  runs.push_back({std::u32string(1, g.c), g.style});
}

void ParagraphBuilder::append_blank(const Glyph& next) {
  if (is_space(paragraph_.runs.back().text.back())) return;
  Glyph blank = next;
  blank.c = U' ';
  append(blank);
}

void ParagraphBuilder::join_before(char32_t next) {
  trim_end();
  auto& text = paragraph_.runs.back().text;
  char32_t last = text.back();
  if (last == 0xAD) {
    text.pop_back();
    return;
  }
  // A hyphen at a line end between letters (or a letter and a digit, as
  // in IEEE-754 broken after the hyphen) broke one word; in a monospaced
  // name such as minimum-distance it is the name's own and stays.
  if (last == '-' && (is_letter(next) || is_digit(next)) && text.size() >= 2 && is_letter(text[text.size() - 2])) {
    if (paragraph_.runs.back().style.font != FontKind::Mono) text.pop_back();
    return;
  }
  if (is_cjk(last) || is_cjk(next)) return;
  text.push_back(U' ');
}

void ParagraphBuilder::trim_end() {
  auto& runs = paragraph_.runs;
  while (!runs.empty()) {
    auto& text = runs.back().text;
    while (!text.empty() && is_space(text.back())) text.pop_back();
    if (!text.empty()) break;
    runs.pop_back();
  }
}

std::vector<Paragraph> block_paragraphs(const TextBlock& source) {
  std::vector<Paragraph> paragraphs;
  if (source.lines.empty()) return paragraphs;
  TextBlock block{source.box, visual_lines(source.lines)};
  float left = 1e9f, right = -1e9f;
  for (const auto& line : block.lines) {
    left = std::min(left, line.box.x0);
    right = std::max(right, line.box.x1);
  }
  float width = right - left;
  ParagraphBuilder builder;
  const Line* previous = nullptr;
  for (const auto& line : block.lines) {
    if (previous) {
      float size_prev = dominant_size(previous->glyphs), size = dominant_size(line.glyphs);
      float height = std::min(previous->box.height(), line.box.height());
      float gap = line.box.y0 - previous->box.y1;
      float indent = line.box.x0 - left;
      bool split = line.vertical || previous->vertical ||
                   std::fabs(size - size_prev) > 0.15f * std::max(size, size_prev) || gap > 0.6f * height ||
                   gap < -1.5f * height ||  // the next column inside one block
                   (block.lines.size() > 2 && previous->box.x1 < right - 0.2f * width) ||
                   (indent > 0.8f * size && indent < 6 * size && previous->box.x0 - left < 0.5f * size &&
                    ends_sentence(*previous)) ||
                   listing_break(*previous, line, right - 0.05f * width);
      if (split && !builder.empty()) paragraphs.push_back(builder.take());
    }
    builder.add_line(line.glyphs);
    previous = &line;
  }
  if (!builder.empty()) paragraphs.push_back(builder.take());
  return paragraphs;
}

}  // namespace vexa::word
