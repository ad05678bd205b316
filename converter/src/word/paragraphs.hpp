#pragma once
// Lines into paragraphs: how the lines of a text block were broken, and
// where one paragraph ends and the next begins.
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

// Gaps between a table's cells are wider than this many letter sizes; word
// spaces, even stretched in justified lines, stay below.
constexpr float kCellGap = 1.5f;

// Counts text by the size it is set in, to the half point, and tells the
// size most of it is set in; of sizes as common, the smaller.
class SizeTally {
 public:
  void add(float size, std::size_t glyphs = 1);
  // `none` when nothing was counted.
  float most_common(float none) const;

 private:
  std::map<long, std::size_t> glyphs_by_half_point_;
};

// Accumulates lines into one paragraph, joining them the way the text was
// broken: no blank inside CJK text, the hyphen kept but no blank after a
// hyphenated break, a blank otherwise.
class ParagraphBuilder {
 public:
  ParagraphBuilder() = default;
  // Goes on from a finished paragraph.
  explicit ParagraphBuilder(Paragraph start) : paragraph_(std::move(start)) {}
  void add_line(const std::vector<Glyph>& glyphs);
  // Another paragraph's text, joined as if a line broke between them.
  void add_paragraph(Paragraph next);
  bool empty() const { return paragraph_.runs.empty(); }
  Paragraph take();

 private:
  void append(const Glyph& g);
  void append_blank(const Glyph& next);
  void append_mark(char32_t mark) { paragraph_.runs.back().text.push_back(mark); }
  void join_before(char32_t next);
  void trim_end();
  Paragraph paragraph_;
};

// The paragraphs of a text block.
std::vector<Paragraph> block_paragraphs(const TextBlock& block);

}  // namespace vexa::word
