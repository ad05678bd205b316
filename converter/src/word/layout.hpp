#pragma once
// Rebuilding a flowing document from positioned text: paragraphs, headings,
// ruled and rule-framed tables and tables set without rules, and which pages
// cannot be rebuilt at all.
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

enum class PageTreatment {
  Flow,         // rebuilt as paragraphs, tables and pictures
  Illustrated,  // kept as a picture; its text goes to the end of the document
  NoText,       // kept as a picture; nothing to edit
};

PageTreatment classify_page(const PageContent& page);

// Whether `next` is `before` painted again over itself, slightly shifted:
// some producers make text look bold that way, and MuPDF reads every copy.
bool repaints(const Glyph& before, const Glyph& next);

// TeX fonts drawn as bitmaps name their glyphs by number only, and MuPDF
// then gives the font's own codes, which below 32 are no characters. Beside
// a letter they are TeX's ligatures ff, fi, fl, ffi and ffl, at 27 to 31 in
// its T1 layout and at 11 to 15 in the older OT1 one; the line keeps those
// as ligature characters and drops the other codes below 32 but the tab.
void read_control_codes(std::vector<Glyph>& glyphs);

// The size most of the document's text is set in.
float body_size(const std::vector<PageContent>& pages);

// Areas of a flow page drawn with vector graphics large enough to be
// figures; the Word job renders them as pictures.
std::vector<Box> find_figures(const PageContent& page);

// A flow page's blocks in reading order, with `figures` placed where they
// stand on the page; paragraphs are all Body until assign_headings looks at
// the whole document.
std::vector<Block> rebuild_page(const PageContent& page, std::vector<Picture> figures = {});

// Body paragraphs that a column or page break cut in two become one again:
// the first stops without closing its sentence and the next goes on in lower
// case, in the same font and size.
void join_broken_paragraphs(std::vector<Block>& blocks);

// Paragraphs markedly larger than the body, or short and wholly bold, become
// headings; the largest sizes get the highest levels.
void assign_headings(std::vector<Block>& blocks, float body);

// The page's text as plain paragraphs in reading order, for pages that are
// kept as pictures.
std::vector<Paragraph> page_paragraphs(const PageContent& page);

// Exposed for tests: table regions found on a page and the paragraphs of a
// text block.
struct FoundTable {
  Box box;
  Table table;
};
std::vector<FoundTable> find_tables(PageContent& page);
std::vector<Paragraph> block_paragraphs(const TextBlock& block);

}  // namespace vexa::word
