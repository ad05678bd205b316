#include "word/figures.hpp"

#include <algorithm>

#include "word/characters.hpp"
#include "word/paragraphs.hpp"
#include "word/tables.hpp"

namespace vexa::word {
namespace {

bool inside_any(const std::vector<Picture>& figures, float x, float y) {
  return std::any_of(figures.begin(), figures.end(), [&](const Picture& f) { return f.box.holds(x, y); });
}

// Claims the glyphs inside each figure and makes them its words.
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
            if (figures[f].box.holds(glyphs[k].box.cx(), glyphs[k].box.cy())) ++votes[f];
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

}  // namespace

std::vector<Box> find_figures(const PageContent& page) {
  constexpr float kReach = 6;  // shapes this close belong to one figure
  std::vector<Box> regions;
  if (page.drawings.size() >= kMaxDrawings) return regions;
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
      if (t.holds(d.cx(), d.cy())) {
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

std::vector<PlacedFigure> take_figures(PageContent& page, std::vector<Picture> figures) {
  std::erase_if(page.rules, [&](const Rule& r) { return inside_any(figures, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); });
  std::erase_if(page.items, [&](const auto& item) {
    const auto* picture = std::get_if<Picture>(&item);
    return picture && inside_any(figures, picture->box.cx(), picture->box.cy());
  });
  return claim_figure_words(page, std::move(figures));
}

}  // namespace vexa::word
