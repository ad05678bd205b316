/*
 * Decides whether a page can be rebuilt as flowing text and turns its positioned blocks into
 * document blocks in the order a reader meets them. rebuild_page works in stages: it splits off
 * page furniture, orders the items, takes out figures and tables, then merges text, tables and
 * figures in one walk over the items. Table positions and footnote flags are indices into
 * page.items, so the items must keep their places once those are computed. page_paragraphs is a
 * plainer route to bare text, sharing the ordering step and block_paragraphs.
 */
#include "word/pages.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "word/characters.hpp"
#include "word/figures.hpp"
#include "word/paragraphs.hpp"
#include "word/reading_order.hpp"
#include "word/tables.hpp"

namespace vexa::word {
namespace {

std::vector<std::variant<TextBlock, Picture>> in_reading_order(std::vector<std::variant<TextBlock, Picture>> items) {
  std::vector<Box> boxes;
  for (const auto& item : items) boxes.push_back(std::visit([](const auto& i) { return i.box; }, item));
  std::vector<std::variant<TextBlock, Picture>> ordered;
  ordered.reserve(items.size());
  // Items are moved out by index, so reading_order must name each index exactly once: a repeat
  // would give an emptied item, an omission would lose text.
  for (std::size_t i : reading_order(boxes)) ordered.push_back(std::move(items[i]));
  return ordered;
}

// Page furniture leaves its block as blocks of a line each, so that it
// makes paragraphs of its own wherever the reading order puts it.
std::vector<std::variant<TextBlock, Picture>> split_furniture(std::vector<std::variant<TextBlock, Picture>> items) {
  std::vector<std::variant<TextBlock, Picture>> out;
  out.reserve(items.size());
  for (auto& item : items) {
    auto* block = std::get_if<TextBlock>(&item);
    if (!block || std::none_of(block->lines.begin(), block->lines.end(), [](const Line& l) { return l.furniture; })) {
      out.push_back(std::move(item));
      continue;
    }
    TextBlock rest;
    for (auto& line : block->lines) {
      if (line.furniture) {
        // The box is copied before the line is moved, as braced initialisers run left to right.
        // Furniture lands ahead of the rest of its block here; furniture_at_the_ends settles its
        // final place.
        out.emplace_back(TextBlock{line.box, {std::move(line)}});
        continue;
      }
      // The box is regrown from the remaining lines so that furniture no longer stretches it. The
      // first line seeds it, since a union with the default box would reach to the page corner.
      rest.box = rest.lines.empty() ? line.box : rest.box.united(line.box);
      rest.lines.push_back(std::move(line));
    }
    if (!rest.lines.empty()) out.emplace_back(std::move(rest));
  }
  return out;
}

// The size that most of the block's visible glyphs share, so a small superscript does not sway it.
float block_size(const TextBlock& block) {
  SizeTally sizes;
  for (const auto& line : block.lines)
    for (const auto& g : line.glyphs)
      if (!is_space(g.c)) sizes.add(g.style.size);
  return sizes.most_common(0);
}

bool is_note_mark(char32_t c) { return is_digit(c) || std::u32string_view(U"*\u2020\u2021\u00A7\u00B6").find(c) != std::u32string_view::npos; }

// Looking at the first line is enough after split_furniture, which leaves furniture in blocks of
// one line.
bool is_furniture(const std::variant<TextBlock, Picture>& item) {
  const auto* block = std::get_if<TextBlock>(&item);
  return block && !block->lines.empty() && block->lines.front().furniture;
}

// Heads open the page and feet close it, each read across the page, whatever
// columns the reading order found below them.
std::vector<std::variant<TextBlock, Picture>> furniture_at_the_ends(std::vector<std::variant<TextBlock, Picture>> items,
                                                                    float page_height) {
  std::vector<std::variant<TextBlock, Picture>> heads, body, feet;
  for (auto& item : items) {
    if (!is_furniture(item))
      body.push_back(std::move(item));
    else if (std::get<TextBlock>(item).box.cy() < page_height / 2)
      heads.push_back(std::move(item));
    else
      feet.push_back(std::move(item));
  }
  // Rows top down, each read left to right.
  auto across = [](std::vector<std::variant<TextBlock, Picture>>& blocks) {
    auto box = [](const std::variant<TextBlock, Picture>& b) { return std::get<TextBlock>(b).box; };
    // Row numbers come from gaps between neighbouring centres. With heights of 10, centres at 30
    // and 32 share a row (2 is not above 5), while one at 45 starts the next.
    std::sort(blocks.begin(), blocks.end(), [&](const auto& a, const auto& b) { return box(a).cy() < box(b).cy(); });
    std::vector<std::pair<std::size_t, float>> keys;  // row, left edge
    std::size_t row = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (i > 0 && box(blocks[i]).cy() - box(blocks[i - 1]).cy() > 0.5f * std::min(box(blocks[i]).height(), box(blocks[i - 1]).height()))
        ++row;
      keys.emplace_back(row, box(blocks[i]).x0);
    }
    std::vector<std::size_t> order(blocks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices, not blocks, because keys are looked up by the blocks' present positions.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::variant<TextBlock, Picture>> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(blocks[i]));
    blocks = std::move(sorted);
  };
  across(heads);
  across(feet);
  for (auto& item : body) heads.push_back(std::move(item));
  for (auto& item : feet) heads.push_back(std::move(item));
  return heads;
}

// Removes glyphs taken by figures and tables, then lines left empty or blank. The block's box
// stays as it was, and the block may end up with no lines.
void drop_claimed(TextBlock& block) {
  for (auto& line : block.lines)
    line.glyphs.erase(std::remove_if(line.glyphs.begin(), line.glyphs.end(), [](const Glyph& g) { return g.c == kClaimed; }),
                      line.glyphs.end());
  block.lines.erase(std::remove_if(block.lines.begin(), block.lines.end(), [](const Line& l) {
                      return std::all_of(l.glyphs.begin(), l.glyphs.end(), [](const Glyph& g) { return is_space(g.c); });
                    }),
                    block.lines.end());
}

void add_figure(std::vector<Block>& blocks, PlacedFigure& figure) {
  blocks.emplace_back(std::move(figure.picture));
  if (!figure.words.runs.empty()) blocks.emplace_back(std::move(figure.words));
}

}  // namespace

// Tells a footnote by four signs: it starts in the lower half of the page, is set at no more than
// 0.9 of the body size, opens with a smaller or raised mark, and has no body text beneath it in
// its column. With a body of 10, a block at 8 can pass and one at 9.5 cannot. `others` may include
// the block itself, which is recognised by address.
bool is_footnote_block(const TextBlock& block, const std::vector<const TextBlock*>& others, float page_height, float body) {
  if (block.lines.empty() || block.box.y0 < page_height / 2) return false;
  float size = block_size(block);
  if (size <= 0 || size > 0.9f * body) return false;
  const auto& glyphs = block.lines.front().glyphs;
  auto first = std::find_if(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return !is_space(g.c); });
  if (first == glyphs.end() || !is_note_mark(first->c)) return false;
  // Skips the whole mark, so a note numbered 12 is not judged by comparing its two digits. A block
  // that opens with a line of marks alone, such as a lone number, is no note.
  auto text = std::find_if(first, glyphs.end(), [](const Glyph& g) { return !is_note_mark(g.c); });
  if (text == glyphs.end()) return false;
  // The mark is a superscript of the note's first word, or set on the
  // baseline in a smaller size.
  bool smaller = first->style.size < 0.85f * text->style.size;
  // y runs downwards, so a raised mark has the lesser bottom edge: beside text of size 8 it must
  // end more than 1.6 points higher.
  bool raised = first->box.y1 < text->box.y1 - 0.2f * text->style.size;
  if (!smaller && !raised) return false;
  // Body-sized text further down the column means the block stands amid running text. Other notes
  // and page numbers below do not count against it, and one point of overlap is allowed.
  for (const TextBlock* other : others) {
    bool below = other->box.y0 >= block.box.y1 - 1;
    bool same_column = other->box.x0 < block.box.x1 && block.box.x0 < other->box.x1;
    if (other != &block && below && same_column && block_size(*other) >= 0.95f * body &&
        !std::all_of(other->lines.begin(), other->lines.end(), [](const Line& l) { return l.furniture; }))
      return false;
  }
  return true;
}

PageTreatment classify_page(const PageContent& page) {
  // This has to come first: without glyphs the vertical-writing test would compare 0 with 0 and
  // hold.
  if (page.glyphs == 0) return PageTreatment::NoText;
  float area = page.width * page.height;
  // Vertical writing, scans with a hidden text layer and figure pages cannot
  // be turned into flowing paragraphs without losing their meaning.
  if (page.vertical_glyphs * 10 >= page.glyphs * 3) return PageTreatment::Illustrated;
  // The area check keeps a page without dimensions from passing as covered, since any value
  // reaches a threshold of 0.
  if (area > 0 && page.picture_area >= 0.5f * area) return PageTreatment::Illustrated;
  // Pages with 2000 glyphs or more stay flowing despite shading or charts, until the drawing adds
  // up to the full page area.
  if (area > 0 && page.drawing_area >= 0.35f * area && page.glyphs < 2000) return PageTreatment::Illustrated;
  // Posters and diagrams drawn all over, and slides on dark backgrounds.
  if (area > 0 && page.drawing_area >= area) return PageTreatment::Illustrated;
  if (page.dark_background) return PageTreatment::Illustrated;
  return PageTreatment::Flow;
}

std::vector<Block> rebuild_page(const PageContent& source, std::vector<Picture> figures) {
  // A copy, because glyphs claimed by figures and tables are marked in place and later removed.
  PageContent page = source;
  // Furniture is split off before ordering, so that a page number inside a text block does not
  // distort the box the order is based on.
  page.items = furniture_at_the_ends(in_reading_order(split_furniture(std::move(page.items))), page.height);
  auto placed = take_figures(page, std::move(figures));
  auto tables = locate_tables(page);
  std::vector<Block> blocks;
  std::size_t next_table = 0;
  // The page's own body size tells its notes.
  std::vector<const TextBlock*> text_blocks;
  SizeTally sizes;
  for (const auto& item : page.items)
    if (const auto* block = std::get_if<TextBlock>(&item)) {
      // These pointers lead into page.items, which must not grow or be rearranged while they are
      // in use.
      text_blocks.push_back(block);
      for (const auto& line : block->lines)
        for (const auto& g : line.glyphs)
          if (!is_space(g.c)) sizes.add(g.style.size);
    }
  float body = sizes.most_common(0);
  // Notes are judged before the walk below, which strips claimed glyphs from blocks that the
  // footnote test compares with one another.
  std::vector<bool> notes;
  for (const auto& item : page.items) {
    const auto* block = std::get_if<TextBlock>(&item);
    notes.push_back(block && is_footnote_block(*block, text_blocks, page.height, body));
  }
  // A figure goes before the first text or table below its middle that
  // shares its column, which is where a reader meets it.
  auto place_figures = [&](const Box& before) {
    // A figure from y 100 to 300 has its middle at 200: a block starting at 150 in its column goes
    // ahead of it, one starting at 210 comes after. Placed figures are erased, so none is added
    // twice.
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
  auto add_table = [&](FoundTable& found) {
    place_figures(found.box);
    blocks.emplace_back(std::move(found.table));
  };
  // A table goes out before the item its index names. Tables are taken in list order, which relies
  // on their indices not decreasing.
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    while (next_table < tables.size() && tables[next_table].first <= i) add_table(tables[next_table++].second);
    if (auto* block = std::get_if<TextBlock>(&page.items[i])) {
      // Uses the block's original box, so a block whose text was all claimed still brings out the
      // figures due before it.
      place_figures(block->box);
      drop_claimed(*block);
      // drop_claimed may have left no lines, so front() needs the check.
      bool furniture = !block->lines.empty() && block->lines.front().furniture;
      for (auto& p : block_paragraphs(*block)) {
        if (furniture) p.role = ParagraphRole::PageFurniture;
        if (notes[i]) p.role = ParagraphRole::Footnote;
        blocks.emplace_back(std::move(p));
      }
    } else {
      // Picture items do not call out waiting figures; text blocks and tables do.
      blocks.emplace_back(std::get<Picture>(page.items[i]));
    }
  }
  while (next_table < tables.size()) add_table(tables[next_table++].second);
  // Figures with no text or table starting below their middle in the same column close the page.
  for (auto& figure : placed) add_figure(blocks, figure);
  return blocks;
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
    // Mixed blocks count as horizontal. A block without lines counts as vertical, but the builder
    // then stays empty and adds nothing.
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
