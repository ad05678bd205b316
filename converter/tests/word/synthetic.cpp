/*
 * Builds lines, blocks and pages in memory for the layout tests, with glyph boxes worked out from
 * a start point and a size, so that a test's coordinates alone decide gaps and overlaps.
 */
#include "word/synthetic.hpp"

#include <algorithm>

namespace vexa::word::synthetic {

Line line(const std::u32string& text, float x, float y, float size, bool bold) {
  Line l;
  float advance = size * 0.5f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Box box{x + advance * static_cast<float>(i), y, x + advance * static_cast<float>(i + 1), y + size};
    l.glyphs.push_back({text[i], box, Style{size, bold, false, FontKind::Serif, 0}});
  }
  l.box = {x, y, x + advance * static_cast<float>(text.size()), y + size};
  return l;
}

TextBlock block_of(std::vector<Line> lines) {
  TextBlock block;
  block.lines = std::move(lines);
  // Needs at least one line: front() of an empty vector is undefined. The left and top edges stay
  // the first line's; only right and bottom grow.
  block.box = block.lines.front().box;
  for (const auto& l : block.lines) {
    block.box.x1 = std::max(block.box.x1, l.box.x1);
    block.box.y1 = std::max(block.box.y1, l.box.y1);
  }
  return block;
}

PageContent page_with(std::vector<Line> lines, std::vector<Rule> rules) {
  PageContent page;
  page.width = 612;
  page.height = 792;
  for (auto& l : lines) page.items.emplace_back(block_of({std::move(l)}));
  page.rules = std::move(rules);
  return page;
}

std::u32string text_of(const Paragraph& p) {
  std::u32string text;
  for (const auto& run : p.runs) text += run.text;
  return text;
}

}  // namespace vexa::word::synthetic
