#include "word/layout.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

#include "word/reading_order.hpp"

namespace vexa::word {
namespace {

constexpr char32_t kClaimed = 0;  // marks a glyph a table has taken over
// Pages with more rules than this are drawings (music, plots), not tables.
constexpr std::size_t kMaxTableRules = 3000;
// Gaps between a table's cells are wider than this many letter sizes; word
// spaces, even stretched in justified lines, stay below.
constexpr float kCellGap = 1.5f;

bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool is_space(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000 || c == '\t'; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_lower(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }
// Latin, Greek and Cyrillic letters, as line-end hyphenation meets them.
bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x370 && c <= 0x52F);
}

// TeX and others set accents as glyphs of their own over the letter; as
// text they belong after it as combining marks. 0 for other characters.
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
  std::map<int, int> counts;
  for (const auto& g : glyphs)
    if (!is_space(g.c)) ++counts[static_cast<int>(std::lround(g.style.size * 2))];
  if (counts.empty()) return glyphs.empty() ? 0 : glyphs.front().style.size;
  return static_cast<float>(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                            })->first) / 2;
}

bool same_style(const Style& a, const Style& b) {
  return a.bold == b.bold && a.italic == b.italic && a.font == b.font && a.color == b.color &&
         std::fabs(a.size - b.size) < 0.25f;
}

// Accumulates lines into one paragraph, joining them the way the text was
// broken: no blank inside CJK text, the hyphen kept but no blank after a
// hyphenated break, a blank otherwise.
class ParagraphBuilder {
 public:
  ParagraphBuilder() = default;
  // Goes on from a finished paragraph.
  explicit ParagraphBuilder(Paragraph start) : paragraph_(std::move(start)) {}
  void add_line(const std::vector<Glyph>& glyphs) {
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
  // Another paragraph's text, joined as if a line broke between them.
  void add_paragraph(Paragraph next) {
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
  bool empty() const { return paragraph_.runs.empty(); }
  Paragraph take() {
    trim_end();
    Paragraph p = std::move(paragraph_);
    paragraph_ = {};
    return p;
  }

 private:
  void append(const Glyph& g) {
    auto& runs = paragraph_.runs;
    // Blanks join the run they follow so style changes of space glyphs do
    // not fragment the runs.
    if (!runs.empty() && (same_style(runs.back().style, g.style) || is_space(g.c))) {
      runs.back().text.push_back(is_space(g.c) ? U' ' : g.c);
      return;
    }
    runs.push_back({std::u32string(1, g.c), g.style});
  }
  void append_blank(const Glyph& next) {
    if (is_space(paragraph_.runs.back().text.back())) return;
    Glyph blank = next;
    blank.c = U' ';
    append(blank);
  }
  void append_mark(char32_t mark) { paragraph_.runs.back().text.push_back(mark); }
  void join_before(char32_t next) {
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
  void trim_end() {
    auto& runs = paragraph_.runs;
    while (!runs.empty()) {
      auto& text = runs.back().text;
      while (!text.empty() && is_space(text.back())) text.pop_back();
      if (!text.empty()) break;
      runs.pop_back();
    }
  }
  Paragraph paragraph_;
};

bool ends_sentence(const Line& line) {
  for (auto it = line.glyphs.rbegin(); it != line.glyphs.rend(); ++it) {
    if (is_space(it->c)) continue;
    char32_t c = it->c;
    return c == '.' || c == ':' || c == '?' || c == '!' || c == 0x3002 || c == 0xFF1A || c == 0xFF1F || c == 0xFF01;
  }
  return false;
}

// ---- tables ----

std::vector<float> cluster(std::vector<float> values, float tolerance) {
  std::sort(values.begin(), values.end());
  std::vector<float> means;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= values.size(); ++i)
    if (i == values.size() || values[i] - values[i - 1] > tolerance) {
      means.push_back(std::accumulate(values.begin() + static_cast<long>(start), values.begin() + static_cast<long>(i), 0.0f) /
                      static_cast<float>(i - start));
      start = i;
    }
  return means;
}

std::vector<Rule> merge_collinear(std::vector<Rule> rules, bool horizontal) {
  auto along0 = [&](const Rule& r) { return horizontal ? r.x0 : r.y0; };
  auto along1 = [&](Rule& r) -> float& { return horizontal ? r.x1 : r.y1; };
  auto across = [&](const Rule& r) { return horizontal ? r.y0 : r.x0; };
  std::sort(rules.begin(), rules.end(), [&](const Rule& a, const Rule& b) {
    if (std::fabs(across(a) - across(b)) > 1) return across(a) < across(b);
    return along0(a) < along0(b);
  });
  std::vector<Rule> merged;
  for (const auto& r : rules) {
    if (!merged.empty() && std::fabs(across(merged.back()) - across(r)) <= 1 && along0(r) <= along1(merged.back()) + 2) {
      along1(merged.back()) = std::max(along1(merged.back()), horizontal ? r.x1 : r.y1);
      continue;
    }
    merged.push_back(r);
  }
  return merged;
}

struct UnionFind {
  std::vector<std::size_t> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t find(std::size_t i) { return parent[i] == i ? i : parent[i] = find(parent[i]); }
  void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

// Where each glyph of the page is, so that a table can take the ones inside
// it: item index, line index, glyph index.
struct GlyphRef {
  std::size_t item, line, glyph;
};

std::vector<GlyphRef> glyphs_inside(const PageContent& page, Box region) {
  std::vector<GlyphRef> found;
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    const auto* block = std::get_if<TextBlock>(&page.items[i]);
    if (!block) continue;
    for (std::size_t l = 0; l < block->lines.size(); ++l) {
      const auto& glyphs = block->lines[l].glyphs;
      for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const Glyph& glyph = glyphs[g];
        if (glyph.c == kClaimed) continue;
        float x = glyph.box.cx(), y = glyph.box.cy();
        if (x > region.x0 && x < region.x1 && y > region.y0 && y < region.y1) found.push_back({i, l, g});
      }
    }
  }
  return found;
}

const Glyph& glyph_at(const PageContent& page, const GlyphRef& ref) {
  return std::get<TextBlock>(page.items[ref.item]).lines[ref.line].glyphs[ref.glyph];
}

// The height a table reads a glyph at: its own, or, on a line running up or
// down the page, the line's middle, so that a turned label set in a cell
// several rows high stays whole in one of them.
float row_height_of(const PageContent& page, const GlyphRef& ref) {
  const Line& line = std::get<TextBlock>(page.items[ref.item]).lines[ref.line];
  return line.vertical ? line.box.cy() : line.glyphs[ref.glyph].box.cy();
}

int bound_index(const std::vector<float>& bounds, float value) {
  auto it = std::upper_bound(bounds.begin(), bounds.end(), value);
  return static_cast<int>(it - bounds.begin()) - 1;
}

// Builds the table, claims its glyphs and tells where in the reading order
// it belongs. `starts[r]` lists the first column of each cell in row r.
std::optional<FoundTable> fill_table(PageContent& page, Box region, const std::vector<float>& xs,
                                     const std::vector<float>& ys, const std::vector<std::vector<int>>& starts,
                                     std::size_t& first_item, bool mostly_full) {
  int rows = static_cast<int>(ys.size()) - 1;
  auto refs = glyphs_inside(page, region);
  std::map<std::pair<int, int>, std::vector<std::pair<std::size_t, std::vector<Glyph>>>> fragments;
  for (const auto& ref : refs) {
    const Glyph& g = glyph_at(page, ref);
    int r = bound_index(ys, row_height_of(page, ref));
    int c = bound_index(xs, g.box.cx());
    if (r < 0 || r >= rows || c < 0) continue;
    const auto& row_starts = starts[static_cast<std::size_t>(r)];
    auto start = std::upper_bound(row_starts.begin(), row_starts.end(), c);
    if (start == row_starts.begin()) continue;
    int cell_start = *(start - 1);
    auto& cell = fragments[{r, cell_start}];
    std::size_t line_key = ref.item * 100000 + ref.line;
    if (cell.empty() || cell.back().first != line_key) cell.push_back({line_key, {}});
    cell.back().second.push_back(g);
  }
  std::size_t cells = 0, filled = 0;
  std::vector<int> filled_per_row(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    cells += starts[static_cast<std::size_t>(r)].size();
    for (int c : starts[static_cast<std::size_t>(r)]) {
      auto it = fragments.find({r, c});
      if (it == fragments.end()) continue;
      bool visible = false;
      for (auto& fragment : it->second)
        for (auto& g : fragment.second) visible |= !is_space(g.c);
      if (visible) {
        ++filled;
        ++filled_per_row[static_cast<std::size_t>(r)];
      }
    }
  }
  // Frames around figures and forms with empty boxes are not tables.
  if (filled < 2 || filled * 5 < cells) return std::nullopt;
  if (mostly_full) {
    int multi = static_cast<int>(std::count_if(filled_per_row.begin(), filled_per_row.end(), [](int n) { return n >= 2; }));
    if (multi * 2 < rows) return std::nullopt;
  }

  FoundTable found;
  found.box = region;
  for (std::size_t c = 0; c + 1 < xs.size(); ++c) found.table.column_widths.push_back(xs[c + 1] - xs[c]);
  int columns = static_cast<int>(xs.size()) - 1;
  for (int r = 0; r < rows; ++r) {
    std::vector<TableCell> row;
    const auto& row_starts = starts[static_cast<std::size_t>(r)];
    for (std::size_t k = 0; k < row_starts.size(); ++k) {
      int c = row_starts[k];
      int next = k + 1 < row_starts.size() ? row_starts[k + 1] : columns;
      TableCell cell;
      cell.span = next - c;
      ParagraphBuilder builder;
      if (auto it = fragments.find({r, c}); it != fragments.end())
        for (auto& fragment : it->second) builder.add_line(fragment.second);
      cell.paragraphs.push_back(builder.take());
      row.push_back(std::move(cell));
    }
    found.table.rows.push_back(std::move(row));
  }
  first_item = page.items.size();
  for (const auto& ref : refs) {
    int r = bound_index(ys, row_height_of(page, ref));
    if (r < 0 || r >= rows) continue;
    Glyph& g = std::get<TextBlock>(page.items[ref.item]).lines[ref.line].glyphs[ref.glyph];
    first_item = std::min(first_item, ref.item);
    g.c = kClaimed;
  }
  return found;
}

// Lists drawn with column rules but no rule between their entries leave one
// tall grid row whose cells hold a line per entry. Where every cell's lines
// stand at the same heights, each height is an entry, read across as a row;
// cells with differing lines are wrapped text and stay whole.
// Whether a cell's text between `left` and `right` runs on from the line at
// `above` to the line at `below` because the next word did not fit: the
// line above is nearly full and ends closer to the cell's far side than
// that word is wide. A line that left room for the word ended there on
// purpose.
bool wraps_into(const std::vector<const Glyph*>& cell, float left, float right, float above, float below,
                float tolerance) {
  std::vector<const Glyph*> upper, lower;
  float text_left = right;
  for (const Glyph* g : cell) {
    text_left = std::min(text_left, g->box.x0);
    if (std::fabs(g->box.cy() - above) <= tolerance) upper.push_back(g);
    if (std::fabs(g->box.cy() - below) <= tolerance) lower.push_back(g);
  }
  if (upper.empty() || lower.empty()) return false;
  auto by_x = [](const Glyph* a, const Glyph* b) { return a->box.x0 < b->box.x0; };
  std::sort(lower.begin(), lower.end(), by_x);
  float end = 0;
  for (const Glyph* g : upper) end = std::max(end, g->box.x1);
  float word = 0, size = lower.front()->style.size;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (is_space(lower[i]->c) || (i > 0 && lower[i]->box.x0 - lower[i - 1]->box.x1 > 0.2f * size)) break;
    word = lower[i]->box.x1 - lower.front()->box.x0;
    if (is_cjk(lower[i]->c)) break;
  }
  // The text keeps as far from the cell's right side as from its left; a
  // line that stops short of most of the width was not pushed on by a long
  // word.
  float limit = right - (text_left - left);
  // A single word (a figure set flush right, a name) has nowhere to break.
  std::sort(upper.begin(), upper.end(), by_x);
  bool breakable = false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    breakable |= is_cjk(upper[i]->c) || (i > 0 && upper[i]->box.x0 - upper[i - 1]->box.x1 > 0.2f * size);
  return breakable && end > text_left + 0.6f * (limit - text_left) && end + 0.25f * size + word > limit;
}

void split_listed_rows(const PageContent& page, Box region, const std::vector<float>& xs, std::vector<float>& ys,
                       std::vector<std::vector<int>>& starts) {
  auto refs = glyphs_inside(page, region);
  int columns = static_cast<int>(xs.size()) - 1;
  std::vector<float> split_ys{ys.front()};
  std::vector<std::vector<int>> split_starts;
  for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
    const auto& row_starts = starts[r];
    std::map<int, std::vector<float>> cell_centres;
    std::map<int, std::vector<const Glyph*>> cell_glyphs;
    std::vector<float> centres, sizes;
    for (const auto& ref : refs) {
      const Glyph& g = glyph_at(page, ref);
      float y = row_height_of(page, ref);
      if (is_space(g.c) || y <= ys[r] || y >= ys[r + 1]) continue;
      auto start = std::upper_bound(row_starts.begin(), row_starts.end(), bound_index(xs, g.box.cx()));
      if (start == row_starts.begin()) continue;
      cell_centres[*(start - 1)].push_back(y);
      cell_glyphs[*(start - 1)].push_back(&g);
      centres.push_back(y);
      sizes.push_back(g.style.size);
    }
    std::vector<float> lines;
    float tolerance = 0;
    if (cell_centres.size() >= 2) {
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<long>(sizes.size() / 2), sizes.end());
      tolerance = 0.5f * sizes[sizes.size() / 2];
      lines = cluster(centres, tolerance);
      for (const auto& entry : cell_centres)
        if (cluster(entry.second, tolerance).size() != lines.size()) lines.clear();
    }
    for (std::size_t k = 1; k < lines.size(); ++k) {
      bool wrapped = false;
      for (std::size_t s = 0; s < row_starts.size() && !wrapped; ++s) {
        int c = row_starts[s], next = s + 1 < row_starts.size() ? row_starts[s + 1] : columns;
        wrapped = wraps_into(cell_glyphs[c], xs[static_cast<std::size_t>(c)], xs[static_cast<std::size_t>(next)],
                             lines[k - 1], lines[k], tolerance);
      }
      if (wrapped) continue;
      split_ys.push_back((lines[k - 1] + lines[k]) / 2);
      split_starts.push_back(row_starts);
    }
    split_ys.push_back(ys[r + 1]);
    split_starts.push_back(row_starts);
  }
  ys = std::move(split_ys);
  starts = std::move(split_starts);
}

void find_grid_tables(PageContent& page, const std::vector<Rule>& h, const std::vector<Rule>& v,
                      std::vector<std::pair<std::size_t, FoundTable>>& out, std::vector<bool>& h_used) {
  constexpr float tol = 2;
  UnionFind sets(h.size() + v.size());
  for (std::size_t i = 0; i < h.size(); ++i)
    for (std::size_t j = 0; j < v.size(); ++j)
      if (v[j].x0 >= h[i].x0 - tol && v[j].x0 <= h[i].x1 + tol && h[i].y0 >= v[j].y0 - tol && h[i].y0 <= v[j].y1 + tol)
        sets.join(i, h.size() + j);
  std::map<std::size_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> groups;
  for (std::size_t i = 0; i < h.size(); ++i) groups[sets.find(i)].first.push_back(i);
  for (std::size_t j = 0; j < v.size(); ++j) groups[sets.find(h.size() + j)].second.push_back(j);

  for (auto& [root, members] : groups) {
    auto& [hs, vs] = members;
    if (hs.size() < 2 || vs.empty()) continue;
    std::vector<float> x_values, y_values;
    float x_min = 1e9f, x_max = -1e9f, y_min = 1e9f, y_max = -1e9f;
    for (auto i : hs) {
      y_values.push_back(h[i].y0);
      x_min = std::min(x_min, h[i].x0);
      x_max = std::max(x_max, h[i].x1);
    }
    for (auto j : vs) {
      x_values.push_back(v[j].x0);
      y_min = std::min(y_min, v[j].y0);
      y_max = std::max(y_max, v[j].y1);
    }
    auto xs = cluster(x_values, tol);
    auto ys = cluster(y_values, tol);
    if (x_min < xs.front() - tol) xs.insert(xs.begin(), x_min);
    if (x_max > xs.back() + tol) xs.push_back(x_max);
    if (y_min < ys.front() - tol) ys.insert(ys.begin(), y_min);
    if (y_max > ys.back() + tol) ys.push_back(y_max);
    int columns = static_cast<int>(xs.size()) - 1, rows = static_cast<int>(ys.size()) - 1;
    if (columns < 2 || rows < 1 || columns * rows > 2000) continue;
    // A column bound missing in a row joins the cells beside it.
    std::vector<std::vector<int>> starts(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      float mid = (ys[static_cast<std::size_t>(r)] + ys[static_cast<std::size_t>(r) + 1]) / 2;
      starts[static_cast<std::size_t>(r)].push_back(0);
      for (int c = 1; c < columns; ++c) {
        bool present = std::any_of(vs.begin(), vs.end(), [&](std::size_t j) {
          return std::fabs(v[j].x0 - xs[static_cast<std::size_t>(c)]) <= tol && v[j].y0 - tol <= mid && mid <= v[j].y1 + tol;
        });
        if (present) starts[static_cast<std::size_t>(r)].push_back(c);
      }
    }
    Box region{xs.front(), ys.front(), xs.back(), ys.back()};
    split_listed_rows(page, region, xs, ys, starts);
    std::size_t first_item = 0;
    if (auto table = fill_table(page, region, xs, ys, starts, first_item, false)) {
      out.emplace_back(first_item, std::move(*table));
      for (auto i : hs) h_used[i] = true;
    }
  }
}

// A table in `region` read from how its text stands: rows from the text
// lines, columns from the gaps all rows leave free. It needs `min_columns`
// columns, and most rows must fill more than one cell.
std::optional<std::pair<std::size_t, FoundTable>> table_from_alignment(PageContent& page, Box region,
                                                                       std::size_t min_columns) {
  auto refs = glyphs_inside(page, region);
  if (refs.size() < 4) return std::nullopt;
  std::vector<std::pair<float, float>> spans;
  std::vector<float> sizes, centres;
  for (const auto& ref : refs) {
    const Glyph& g = glyph_at(page, ref);
    if (is_space(g.c)) continue;
    spans.push_back({g.box.x0, g.box.x1});
    sizes.push_back(g.style.size);
    centres.push_back(g.box.cy());
  }
  if (spans.empty()) return std::nullopt;
  std::sort(sizes.begin(), sizes.end());
  float size = sizes[sizes.size() / 2];
  std::sort(spans.begin(), spans.end());
  std::vector<float> xs{region.x0};
  float reach = spans.front().second;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first - reach >= 0.9f * size) xs.push_back((spans[i].first + reach) / 2);
    reach = std::max(reach, spans[i].second);
  }
  xs.push_back(region.x1);
  if (xs.size() < min_columns + 1) return std::nullopt;
  auto rows_at = cluster(centres, 0.5f * size);
  if (rows_at.size() < 2) return std::nullopt;
  std::vector<float> ys{region.y0};
  for (std::size_t r = 1; r < rows_at.size(); ++r) ys.push_back((rows_at[r - 1] + rows_at[r]) / 2);
  ys.push_back(region.y1);
  int columns = static_cast<int>(xs.size()) - 1;
  std::vector<std::vector<int>> starts(ys.size() - 1);
  for (auto& row : starts)
    for (int c = 0; c < columns; ++c) row.push_back(c);
  std::size_t first_item = 0;
  auto table = fill_table(page, region, xs, ys, starts, first_item, true);
  if (!table) return std::nullopt;
  return std::pair{first_item, std::move(*table)};
}

// Tables drawn with horizontal rules only (top, middle and bottom rules).
void find_rule_framed_tables(PageContent& page, const std::vector<Rule>& h, const std::vector<bool>& h_used,
                             std::vector<std::pair<std::size_t, FoundTable>>& out) {
  std::vector<std::vector<Rule>> chains;
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (h_used[i]) continue;
    const Rule& r = h[i];
    auto chain = std::find_if(chains.begin(), chains.end(), [&](const std::vector<Rule>& c) {
      const Rule& last = c.back();
      return std::fabs(last.x0 - r.x0) <= 3 && std::fabs(last.x1 - r.x1) <= 3 && r.y0 - last.y0 > 2 &&
             r.y0 - last.y0 <= 250;
    });
    if (chain != chains.end())
      chain->push_back(r);
    else
      chains.push_back({r});
  }
  for (const auto& chain : chains) {
    if (chain.size() < 2) continue;
    Box region{chain.front().x0 - 1, chain.front().y0, chain.back().x1 + 1, chain.back().y0};
    if (auto table = table_from_alignment(page, region, 2)) out.push_back(std::move(*table));
  }
}

// A row of a block's text, the lines on one baseline together, and the
// pieces it falls into where a gap wider than a cell's padding opens.
struct TextRow {
  Box box;
  std::size_t pieces = 0;
  float size = 0;
  bool listing = false;  // monospaced: a listing lines up columns of its own
};

std::vector<TextRow> text_rows(const TextBlock& block) {
  std::vector<std::vector<const Glyph*>> rows;
  for (const auto& line : block.lines) {
    if (line.vertical) continue;
    std::vector<const Glyph*> visible;
    for (const auto& g : line.glyphs)
      if (g.c != kClaimed && !is_space(g.c)) visible.push_back(&g);
    if (visible.empty()) continue;
    float cy = line.box.cy(), size = visible.front()->style.size;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
      return std::fabs(r.front()->box.cy() - cy) < 0.3f * size;
    });
    if (row == rows.end())
      rows.push_back(std::move(visible));
    else
      row->insert(row->end(), visible.begin(), visible.end());
  }
  std::vector<TextRow> out;
  for (auto& glyphs : rows) {
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph* a, const Glyph* b) { return a->box.x0 < b->box.x0; });
    TextRow row;
    row.box = glyphs.front()->box;
    row.pieces = 1;
    std::size_t mono = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const Box& b = glyphs[i]->box;
      if (i > 0 && b.x0 - row.box.x1 > kCellGap * glyphs[i]->style.size) ++row.pieces;
      row.box = row.box.united(b);
      mono += glyphs[i]->style.font == FontKind::Mono;
      row.size = std::max(row.size, glyphs[i]->style.size);
    }
    row.listing = mono * 2 > glyphs.size();
    out.push_back(row);
  }
  std::sort(out.begin(), out.end(), [](const TextRow& a, const TextRow& b) { return a.box.y0 < b.box.y0; });
  return out;
}

bool tabular(const TextRow& row) { return row.pieces >= 3 && !row.listing; }

// Tables set without rules: at least three rows in a row of one block,
// each parted into three or more pieces by wide gaps, as MuPDF reads a
// table's cells. The row just above, the head row (often a block of its
// own, with narrower gaps), belongs to it when the columns still stand
// with it.
void find_aligned_tables(PageContent& page, std::vector<std::pair<std::size_t, FoundTable>>& out) {
  constexpr std::size_t kMinRows = 3;
  std::vector<std::vector<TextRow>> rows_of;
  for (const auto& item : page.items)
    rows_of.push_back(std::holds_alternative<TextBlock>(item) ? text_rows(std::get<TextBlock>(item)) : std::vector<TextRow>{});
  auto head_above = [&](const Box& run) -> std::optional<Box> {
    for (const auto& rows : rows_of)
      for (const auto& row : rows)
        if (!row.listing && run.y0 - row.box.y1 < 0.5f * row.size && row.box.y1 <= run.y0 + 1 &&
            row.box.x0 >= run.x0 - row.size && row.box.x1 <= run.x1 + row.size)
          return row.box;
    return std::nullopt;
  };
  auto padded = [](Box b) { return Box{b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1}; };
  for (const auto& rows : rows_of) {
    for (std::size_t start = 0; start < rows.size();) {
      std::size_t end = start;
      while (end < rows.size() && tabular(rows[end]) &&
             (end == start || rows[end].box.y0 - rows[end - 1].box.y1 < rows[end].size))
        ++end;
      if (end - start >= kMinRows) {
        Box run = rows[start].box;
        for (std::size_t r = start; r < end; ++r)
          run = {std::min(run.x0, rows[r].box.x0), run.y0, std::max(run.x1, rows[r].box.x1), rows[r].box.y1};
        std::optional<std::pair<std::size_t, FoundTable>> table;
        if (auto head = head_above(run))
          table = table_from_alignment(
              page, padded({std::min(run.x0, head->x0), head->y0, std::max(run.x1, head->x1), run.y1}), 3);
        if (!table) table = table_from_alignment(page, padded(run), 3);
        if (table) out.push_back(std::move(*table));
      }
      start = std::max(end, start + 1);
    }
  }
}

// Tables drawn with rules, each with the item it goes before.
std::vector<std::pair<std::size_t, FoundTable>> locate_ruled_tables(PageContent& page) {
  std::vector<std::pair<std::size_t, FoundTable>> found;
  if (page.rules.size() > kMaxTableRules) return found;
  std::vector<Rule> h, v;
  for (const auto& r : page.rules) (r.horizontal() ? h : v).push_back(r);
  h = merge_collinear(h, true);
  v = merge_collinear(v, false);
  std::vector<bool> h_used(h.size());
  find_grid_tables(page, h, v, found, h_used);
  find_rule_framed_tables(page, h, h_used, found);
  return found;
}

// Every table of the page, in reading order; ruled ones take their text
// first.
std::vector<std::pair<std::size_t, FoundTable>> locate_tables(PageContent& page) {
  auto found = locate_ruled_tables(page);
  if (page.rules.size() <= kMaxTableRules) find_aligned_tables(page, found);
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return found;
}

void drop_claimed(TextBlock& block) {
  for (auto& line : block.lines)
    line.glyphs.erase(std::remove_if(line.glyphs.begin(), line.glyphs.end(), [](const Glyph& g) { return g.c == kClaimed; }),
                      line.glyphs.end());
  block.lines.erase(std::remove_if(block.lines.begin(), block.lines.end(), [](const Line& l) {
                      return std::all_of(l.glyphs.begin(), l.glyphs.end(), [](const Glyph& g) { return is_space(g.c); });
                    }),
                    block.lines.end());
}

struct ParagraphFacts {
  float size = 0;
  std::size_t glyphs = 0;
  bool all_bold = true;
};

ParagraphFacts facts_of(const Paragraph& p) {
  ParagraphFacts facts;
  std::map<int, std::size_t> sizes;
  for (const auto& run : p.runs) {
    std::size_t visible = static_cast<std::size_t>(std::count_if(run.text.begin(), run.text.end(), [](char32_t c) { return !is_space(c); }));
    if (visible == 0) continue;
    facts.glyphs += visible;
    sizes[static_cast<int>(std::lround(run.style.size * 2))] += visible;
    facts.all_bold &= run.style.bold;
  }
  if (!sizes.empty())
    facts.size = static_cast<float>(std::max_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) {
                                      return a.second < b.second;
                                    })->first) / 2;
  return facts;
}

}  // namespace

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

PageTreatment classify_page(const PageContent& page) {
  if (page.glyphs == 0) return PageTreatment::NoText;
  float area = page.width * page.height;
  // Vertical writing, scans with a hidden text layer and figure pages cannot
  // be turned into flowing paragraphs without losing their meaning.
  if (page.vertical_glyphs * 10 >= page.glyphs * 3) return PageTreatment::Illustrated;
  if (area > 0 && page.picture_area >= 0.5f * area) return PageTreatment::Illustrated;
  if (area > 0 && page.drawing_area >= 0.35f * area && page.glyphs < 2000) return PageTreatment::Illustrated;
  // Posters and diagrams drawn all over, and slides on dark backgrounds.
  if (area > 0 && page.drawing_area >= area) return PageTreatment::Illustrated;
  if (page.dark_background) return PageTreatment::Illustrated;
  return PageTreatment::Flow;
}

float body_size(const std::vector<PageContent>& pages) {
  std::map<int, std::size_t> counts;
  for (const auto& page : pages)
    for (const auto& item : page.items)
      if (const auto* block = std::get_if<TextBlock>(&item))
        for (const auto& line : block->lines)
          for (const auto& g : line.glyphs)
            if (!is_space(g.c)) ++counts[static_cast<int>(std::lround(g.style.size * 2))];
  if (counts.empty()) return 10;
  return static_cast<float>(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                            })->first) / 2;
}

namespace {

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

std::vector<FoundTable> find_tables(PageContent& page) {
  std::vector<FoundTable> tables;
  for (auto& [item, table] : locate_tables(page)) tables.push_back(std::move(table));
  return tables;
}

std::vector<Box> find_figures(const PageContent& page) {
  constexpr float kReach = 6;  // shapes this close belong to one figure
  std::vector<Box> regions;
  if (page.drawings.size() >= 4000) return regions;
  for (const auto& d : page.drawings) regions.push_back(d);
  // Merging until nothing changes joins chains of touching shapes.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < regions.size(); ++i)
      for (std::size_t j = i + 1; j < regions.size(); ++j) {
        Box& a = regions[i];
        const Box& b = regions[j];
        if (b.x0 > a.x1 + kReach || a.x0 > b.x1 + kReach || b.y0 > a.y1 + kReach || a.y0 > b.y1 + kReach) continue;
        a = a.united(b);
        regions.erase(regions.begin() + static_cast<long>(j));
        merged = true;
        --j;
      }
  }
  // Tables are straight rules and text; a ruled area that also holds curves,
  // arrows or images is a diagram, and is shown as one.
  PageContent probe = page;
  for (auto& [item, table] : locate_ruled_tables(probe)) {
    Box t = table.box;
    // A check mark or a logo in a form's cell does not make it a diagram;
    // drawing that covers a good part of the grid does.
    float drawn = 0;
    std::size_t pieces = 0, cells = 0;
    for (const auto& row : table.table.rows) cells += row.size();
    for (const auto& d : page.drawings)
      if (d.cx() > t.x0 && d.cx() < t.x1 && d.cy() > t.y0 && d.cy() < t.y1) {
        drawn += d.width() * d.height();
        ++pieces;
      }
    if (drawn < 0.05f * t.width() * t.height() && (pieces < 4 || pieces * 4 < cells)) continue;
    std::erase_if(regions, [&](const Box& r) {
      bool overlaps = r.x0 < t.x1 && t.x0 < r.x1 && r.y0 < t.y1 && t.y0 < r.y1;
      if (overlaps) t = t.united(r);
      return overlaps;
    });
    regions.push_back(t);
  }
  float page_area = page.width * page.height;
  std::vector<Box> figures;
  for (const auto& r : regions) {
    float area = r.width() * r.height();
    // Small marks (bullets, underlines, logos in a header) stay out; a
    // region nearly the size of the page is a frame or background.
    if (r.width() >= 30 && r.height() >= 30 && area >= 2000 && area <= 0.7f * page_area) figures.push_back(r);
  }
  std::sort(figures.begin(), figures.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0; });
  return figures;
}

namespace {

bool inside(const Box& box, float x, float y) { return x > box.x0 && x < box.x1 && y > box.y0 && y < box.y1; }

bool inside_any(const std::vector<Picture>& figures, float x, float y) {
  return std::any_of(figures.begin(), figures.end(), [&](const Picture& f) { return inside(f.box, x, y); });
}

std::vector<std::variant<TextBlock, Picture>> in_reading_order(std::vector<std::variant<TextBlock, Picture>> items) {
  std::vector<Box> boxes;
  for (const auto& item : items) boxes.push_back(std::visit([](const auto& i) { return i.box; }, item));
  std::vector<std::variant<TextBlock, Picture>> ordered;
  ordered.reserve(items.size());
  for (std::size_t i : reading_order(boxes)) ordered.push_back(std::move(items[i]));
  return ordered;
}

// A figure's picture and, after it, the words drawn inside it.
struct PlacedFigure {
  Picture picture;
  Paragraph words;
};

// Takes the glyphs inside each figure out of the page's text: a figure's
// labels and lines are in its picture, and as loose text they would break
// the paragraphs around it. The words stay in the document, line by line
// as MuPDF read them, in a paragraph that follows the picture.
std::vector<PlacedFigure> claim_figure_words(PageContent& page, std::vector<Picture> figures) {
  std::vector<ParagraphBuilder> builders(figures.size());
  for (auto& item : page.items) {
    auto* block = std::get_if<TextBlock>(&item);
    if (!block) continue;
    for (auto& line : block->lines) {
      std::vector<std::vector<Glyph>> taken(figures.size());
      // Whole words go to the figure most of their letters stand in, so
      // that a label the figure's edge cuts through is not torn apart.
      auto& glyphs = line.glyphs;
      for (std::size_t start = 0; start < glyphs.size();) {
        std::size_t end = start + 1;
        while (end < glyphs.size() && !is_space(glyphs[end].c) && !is_space(glyphs[end - 1].c) &&
               glyphs[end].box.x0 - glyphs[end - 1].box.x1 < 0.3f * glyphs[end].style.size)
          ++end;
        std::vector<std::size_t> votes(figures.size());
        for (std::size_t k = start; k < end; ++k)
          for (std::size_t f = 0; f < figures.size(); ++f)
            if (inside(figures[f].box, glyphs[k].box.cx(), glyphs[k].box.cy())) ++votes[f];
        auto best = std::max_element(votes.begin(), votes.end());
        if (best != votes.end() && *best > 0)
          for (std::size_t k = start; k < end; ++k) {
            taken[static_cast<std::size_t>(best - votes.begin())].push_back(glyphs[k]);
            glyphs[k].c = kClaimed;
          }
        start = end;
      }
      for (std::size_t f = 0; f < figures.size(); ++f)
        if (!taken[f].empty()) builders[f].add_line(taken[f]);
    }
  }
  std::vector<PlacedFigure> placed;
  for (std::size_t f = 0; f < figures.size(); ++f) {
    Paragraph words = builders[f].take();
    words.role = ParagraphRole::FigureText;
    placed.push_back({std::move(figures[f]), std::move(words)});
  }
  return placed;
}

void add_figure(std::vector<Block>& blocks, PlacedFigure& figure) {
  blocks.emplace_back(std::move(figure.picture));
  if (!figure.words.runs.empty()) blocks.emplace_back(std::move(figure.words));
}

}  // namespace

std::vector<Block> rebuild_page(const PageContent& source, std::vector<Picture> figures) {
  PageContent page = source;
  page.items = in_reading_order(std::move(page.items));
  // A figure's lines are in its picture; they would pass for a table.
  std::erase_if(page.rules, [&](const Rule& r) { return inside_any(figures, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); });
  std::erase_if(page.items, [&](const auto& item) {
    const auto* picture = std::get_if<Picture>(&item);
    return picture && inside_any(figures, picture->box.cx(), picture->box.cy());
  });
  auto placed = claim_figure_words(page, std::move(figures));
  auto tables = locate_tables(page);
  std::vector<Block> blocks;
  std::size_t next_table = 0;
  // A figure goes before the first text below its middle that shares its
  // column, which is where a reader meets it.
  auto place_figures = [&](const Box& before) {
    for (auto it = placed.begin(); it != placed.end();) {
      const Box& box = it->picture.box;
      bool same_column = box.x0 < before.x1 && before.x0 < box.x1;
      if (same_column && before.y0 >= box.cy()) {
        add_figure(blocks, *it);
        it = placed.erase(it);
      } else {
        ++it;
      }
    }
  };
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    while (next_table < tables.size() && tables[next_table].first <= i)
      blocks.emplace_back(std::move(tables[next_table++].second.table));
    if (auto* block = std::get_if<TextBlock>(&page.items[i])) {
      place_figures(block->box);
      drop_claimed(*block);
      for (auto& p : block_paragraphs(*block)) blocks.emplace_back(std::move(p));
    } else {
      blocks.emplace_back(std::get<Picture>(page.items[i]));
    }
  }
  while (next_table < tables.size()) blocks.emplace_back(std::move(tables[next_table++].second.table));
  for (auto& figure : placed) add_figure(blocks, figure);
  return blocks;
}

namespace {

// The first and last visible characters of a paragraph, 0 when it has none.
std::pair<char32_t, char32_t> ends_of(const Paragraph& p) {
  char32_t first = 0, last = 0;
  for (const auto& run : p.runs)
    for (char32_t c : run.text)
      if (!is_space(c)) {
        if (!first) first = c;
        last = c;
      }
  return {first, last};
}

bool runs_on_into(const Paragraph& before, const Paragraph& after) {
  if (before.role != ParagraphRole::Body || after.role != ParagraphRole::Body) return false;
  if (before.runs.empty() || after.runs.empty()) return false;
  const Style& end = before.runs.back().style;
  const Style& start = after.runs.front().style;
  // Code listings break their lines on purpose.
  if (end.font == FontKind::Mono || start.font == FontKind::Mono || end.font != start.font) return false;
  // A bold lead-in or heading ends where the plain text starts.
  if (end.bold != start.bold) return false;
  if (std::fabs(facts_of(before).size - facts_of(after).size) > 0.25f) return false;
  char32_t last = ends_of(before).second, first = ends_of(after).first;
  return (is_letter(last) || is_digit(last) || last == ',' || last == '-') && is_lower(first);
}

}  // namespace

void join_broken_paragraphs(std::vector<Block>& blocks) {
  std::vector<Block> joined;
  joined.reserve(blocks.size());
  for (auto& block : blocks) {
    auto* next = std::get_if<Paragraph>(&block);
    auto* previous = joined.empty() ? nullptr : std::get_if<Paragraph>(&joined.back());
    if (next && previous && runs_on_into(*previous, *next)) {
      ParagraphBuilder builder(std::move(*previous));
      builder.add_paragraph(std::move(*next));
      *previous = builder.take();
      continue;
    }
    joined.push_back(std::move(block));
  }
  blocks = std::move(joined);
}

void assign_headings(std::vector<Block>& blocks, float body) {
  struct Candidate {
    Paragraph* paragraph;
    int size_key;
    bool bold_only;
  };
  std::vector<Candidate> candidates;
  for (auto& block : blocks) {
    auto* p = std::get_if<Paragraph>(&block);
    if (!p || p->role != ParagraphRole::Body) continue;
    ParagraphFacts facts = facts_of(*p);
    if (facts.glyphs == 0 || facts.glyphs > 150 || p->lines > 3) continue;
    if (facts.size >= body * 1.15f)
      candidates.push_back({p, static_cast<int>(std::lround(facts.size * 2)), false});
    else if (facts.all_bold && facts.size >= body * 0.95f && facts.glyphs <= 80 && p->lines == 1)
      candidates.push_back({p, 0, true});
  }
  std::vector<int> sizes;
  for (const auto& c : candidates)
    if (!c.bold_only) sizes.push_back(c.size_key);
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  for (auto& c : candidates) {
    if (c.bold_only) {
      c.paragraph->role = ParagraphRole::Heading3;
      continue;
    }
    auto rank = std::find(sizes.begin(), sizes.end(), c.size_key) - sizes.begin();
    c.paragraph->role = rank == 0 ? ParagraphRole::Heading1 : rank == 1 ? ParagraphRole::Heading2 : ParagraphRole::Heading3;
  }
}

std::vector<Paragraph> page_paragraphs(const PageContent& page) {
  std::vector<Paragraph> paragraphs;
  // Columns of vertical writing run right to left; MuPDF's order of them
  // stands. Other pages are read column by column like flowing ones.
  bool any_vertical = std::any_of(page.items.begin(), page.items.end(), [](const auto& item) {
    const auto* block = std::get_if<TextBlock>(&item);
    return block && std::any_of(block->lines.begin(), block->lines.end(), [](const Line& l) { return l.vertical; });
  });
  auto items = any_vertical ? page.items : in_reading_order(page.items);
  for (const auto& item : items) {
    const auto* block = std::get_if<TextBlock>(&item);
    if (!block) continue;
    bool vertical = std::all_of(block->lines.begin(), block->lines.end(), [](const Line& l) { return l.vertical; });
    if (!vertical) {
      for (auto& p : block_paragraphs(*block)) paragraphs.push_back(std::move(p));
      continue;
    }
    // Columns of vertical writing read on as one paragraph.
    ParagraphBuilder builder;
    for (const auto& line : block->lines) builder.add_line(line.glyphs);
    if (!builder.empty()) paragraphs.push_back(builder.take());
  }
  return paragraphs;
}

}  // namespace vexa::word
