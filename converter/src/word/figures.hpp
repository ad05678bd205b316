#pragma once
// Vector figures of a flow page: where drawing gathers into areas large
// enough to be figures, and what of the page's content each figure's
// picture already shows.
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

// Areas of a flow page drawn with vector graphics large enough to be
// figures; the Word job renders them as pictures.
std::vector<Box> find_figures(const PageContent& page);

// A figure's picture and, after it, the words drawn inside it.
struct PlacedFigure {
  Picture picture;
  Paragraph words;
};

// Takes out of the page what the figures' pictures show: the rules inside
// them, which would pass for a table, the images inside them, and their
// glyphs, which as loose text would break the paragraphs around them. The
// words stay in the document, line by line as MuPDF read them, in a
// paragraph that follows each picture.
std::vector<PlacedFigure> take_figures(PageContent& page, std::vector<Picture> figures);

}  // namespace vexa::word
