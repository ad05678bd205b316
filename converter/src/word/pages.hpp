#pragma once
// A page as a whole: whether it can be rebuilt at all, and its blocks when
// it is (paragraphs, tables and figures, in reading order) or its text
// alone when it is kept as a picture.
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

enum class PageTreatment {
  Flow,         // rebuilt as paragraphs, tables and pictures
  Illustrated,  // kept as a picture; its text goes to the end of the document
  NoText,       // kept as a picture; nothing to edit
};

PageTreatment classify_page(const PageContent& page);

// Whether a block of the page is footnotes: set smaller than the page's
// text (`body`), in the page's lower half, starting with a note mark (digits
// or *†‡§¶ set smaller or raised), with no text of the body's size below it
// in its column. `others` are the page's other text blocks.
bool is_footnote_block(const TextBlock& block, const std::vector<const TextBlock*>& others, float page_height, float body);

// A flow page's blocks in reading order, with `figures` placed where they
// stand on the page; paragraphs are all Body until assign_headings looks at
// the whole document.
std::vector<Block> rebuild_page(const PageContent& page, std::vector<Picture> figures = {});

// The page's text as plain paragraphs in reading order, for pages that are
// kept as pictures.
std::vector<Paragraph> page_paragraphs(const PageContent& page);

}  // namespace vexa::word
