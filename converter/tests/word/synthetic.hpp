#pragma once
// Pages made up in code for the layout tests: lines of glyphs set in a
// plain serif font, half as wide as they are high, and the pages and blocks
// that hold them.
#include <string>
#include <vector>

#include "word/model.hpp"

namespace vexa::word::synthetic {

// `text` set from (x, y) down and to the right, one glyph per character.
Line line(const std::u32string& text, float x, float y, float size = 10, bool bold = false);

TextBlock block_of(std::vector<Line> lines);

// A letter-sized page with each line a block of its own.
PageContent page_with(std::vector<Line> lines, std::vector<Rule> rules);

std::u32string text_of(const Paragraph& p);

}  // namespace vexa::word::synthetic
