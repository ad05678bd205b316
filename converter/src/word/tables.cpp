#include "word/tables.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

#include "word/characters.hpp"
#include "word/paragraphs.hpp"
#include "word/reading_order.hpp"

namespace vexa::word {
namespace {

// Pages with more rules than this are drawings (music, plots), not tables.
constexpr std::size_t kMaxTableRules = 3000;

// The middle value, the upper one of an even count; `values` is not empty.
float median(std::vector<float> values) {
  auto middle = values.begin() + static_cast<long>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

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

// Letters of one word touch, or nearly: cells set close enough for MuPDF to
// put no blank between them still stand a cell's padding apart.
constexpr float kTouching = 0.15f;

bool same_word(const Glyph& before, const Glyph& next) {
  return !is_space(before.c) && !is_space(next.c) && next.box.x0 - before.box.x1 < kTouching * next.style.size;
}

// With `whole_words`, a word that starts inside comes whole, as a label
// that runs on over a figure's frame ("\partop|sep]").
std::vector<GlyphRef> glyphs_inside(const PageContent& page, Box region, bool whole_words = false) {
  std::vector<GlyphRef> found;
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    const auto* block = std::get_if<TextBlock>(&page.items[i]);
    if (!block) continue;
    for (std::size_t l = 0; l < block->lines.size(); ++l) {
      const auto& glyphs = block->lines[l].glyphs;
      bool taken = false;  // the glyph before
      for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const Glyph& glyph = glyphs[g];
        bool runs_on = whole_words && taken && same_word(glyphs[g - 1], glyph);
        taken = glyph.c != kClaimed && (region.holds(glyph.box.cx(), glyph.box.cy()) || runs_on);
        if (taken) found.push_back({i, l, g});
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
  auto refs = glyphs_inside(page, region, true);
  std::map<std::pair<int, int>, std::vector<std::pair<std::size_t, std::vector<Glyph>>>> fragments;
  // A figure's frame drawn through a label ("\partop|sep") is no cell
  // boundary: the glyphs of a word, one after the other on its line, stay in
  // the cell of its first.
  const GlyphRef* previous = nullptr;
  int previous_row = -1, previous_column = -1;
  for (const auto& ref : refs) {
    const Glyph& g = glyph_at(page, ref);
    int r = bound_index(ys, row_height_of(page, ref));
    int c = bound_index(xs, g.box.cx());
    if (previous && previous->item == ref.item && previous->line == ref.line && previous->glyph + 1 == ref.glyph &&
        previous_row == r && same_word(glyph_at(page, *previous), g))
      c = previous_column;
    previous = &ref;
    previous_row = r;
    previous_column = c;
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

// Lists drawn with column rules but no rule between their entries leave one
// tall grid row whose cells hold a line per entry. Where every cell's lines
// stand at the same heights, each height is an entry, read across as a row;
// cells with differing lines are wrapped text and stay whole.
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
      tolerance = 0.5f * median(std::move(sizes));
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
  float size = median(std::move(sizes));
  std::vector<float> xs{region.x0};
  for (float gap : free_gaps(std::move(spans), 0.9f * size)) xs.push_back(gap);
  xs.push_back(region.x1);
  if (xs.size() < min_columns + 1) return std::nullopt;
  auto rows_at = cluster(centres, 0.5f * size);
  if (rows_at.size() < 2) return std::nullopt;
  int columns = static_cast<int>(xs.size()) - 1;
  // The cells each text line fills; a line filling one cell, not the
  // first, holds the rest of a cell's text wrapped from the row above.
  std::vector<std::vector<bool>> filled(rows_at.size(), std::vector<bool>(static_cast<std::size_t>(columns)));
  for (const auto& ref : refs) {
    const Glyph& g = glyph_at(page, ref);
    if (is_space(g.c)) continue;
    auto nearest = std::min_element(rows_at.begin(), rows_at.end(), [&](float a, float b) {
      return std::fabs(a - g.box.cy()) < std::fabs(b - g.box.cy());
    });
    int c = std::clamp(bound_index(xs, g.box.cx()), 0, columns - 1);
    filled[static_cast<std::size_t>(nearest - rows_at.begin())][static_cast<std::size_t>(c)] = true;
  }
  std::vector<float> ys{region.y0};
  for (std::size_t r = 1; r < rows_at.size(); ++r) {
    bool wrapped = !filled[r][0] && std::count(filled[r].begin(), filled[r].end(), true) == 1;
    if (!wrapped) ys.push_back((rows_at[r - 1] + rows_at[r]) / 2);
  }
  ys.push_back(region.y1);
  if (ys.size() < 3) return std::nullopt;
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
  float first_end = 0;  // where its first piece ends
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
      if (row.pieces == 1) row.first_end = b.x1;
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

// A cell's text wrapped onto the next line leaves the cells before it
// empty there: the line starts right of where the first column's text
// ends in the rows above.
bool continues_cells(const TextRow& row, float first_column_end) {
  return !row.listing && row.pieces < 3 && row.box.x0 > first_column_end;
}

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
      std::size_t end = start, tabular_rows = 0;
      float first_column_end = 0;
      while (end < rows.size() && (end == start || rows[end].box.y0 - rows[end - 1].box.y1 < rows[end].size)) {
        if (tabular(rows[end])) {
          first_column_end = std::max(first_column_end, rows[end].first_end);
          ++tabular_rows;
        } else if (end == start || !continues_cells(rows[end], first_column_end)) {
          break;
        }
        ++end;
      }
      if (tabular_rows >= kMinRows) {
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

}  // namespace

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

std::vector<std::pair<std::size_t, FoundTable>> locate_tables(PageContent& page) {
  auto found = locate_ruled_tables(page);
  if (page.rules.size() <= kMaxTableRules) find_aligned_tables(page, found);
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return found;
}

}  // namespace vexa::word
