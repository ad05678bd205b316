#pragma once
// Passes over the whole document: the size its body text is set in, and,
// once every page is rebuilt, paragraphs joined again across column and
// page breaks and the headings among them.
#include <string>
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

// The size most of the document's text is set in.
float body_size(const std::vector<PageContent>& pages);

// The page the document's section takes: the size of the pages that hold
// most of the flowing text, so that an odd small page (a label, a spine)
// or the pictures of pages kept as they were do not set it. `flows` tells
// which pages flow; the size is {0, 0, width, height}.
Box body_page(const std::vector<PageContent>& pages, const std::vector<bool>& flows);

// Marks the lines at the top and foot of the pages that belong to the page
// rather than to its text: page numbers, and heads and feet that repeat on
// three pages or more, digits aside. Each stands apart from the text by a
// line's height at least and is set no larger than `body` text.
void mark_page_furniture(std::vector<PageContent>& pages, float body);

// Whether the visible characters of a line (blanks left out) are a page
// number: digits, roman numerals, "– 12 –", "Page 3", "3/20", "第3页".
bool is_page_number(const std::u32string& text);

// Body paragraphs that a column or page break cut in two become one again:
// the first stops without closing its sentence and the next goes on in lower
// case, in the same font and size. A page number or a footnote between them
// stays, after the joined paragraph. A list item's mark standing alone goes
// on with the item's text.
void join_broken_paragraphs(std::vector<Block>& blocks);

// Footnotes leave the page they were set on for the end of their section:
// before the next heading, or at the end of the document.
void move_footnotes_to_section_ends(std::vector<Block>& blocks);

// Paragraphs markedly larger than the body, or short and wholly bold, become
// headings; the largest sizes get the highest levels.
void assign_headings(std::vector<Block>& blocks, float body);

}  // namespace vexa::word
