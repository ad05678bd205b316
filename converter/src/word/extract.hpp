#pragma once
// The Word job's view of a PDF page, taken from MuPDF: structured text with
// per-character boxes and styles, the images it shows, and the straight rules
// it draws (collected by a small device of our own).
#include <vector>

#include "mupdf.hpp"
#include "word/model.hpp"

namespace vexa::word {

// The area the boxes cover together inside `bounds`: a picture drawn twice
// over itself (once faded, once whole) covers the paper once.
float covered_area(const std::vector<Box>& boxes, Box bounds);

// Throws mu::Failure for MuPDF errors.
PageContent extract_page(const mu::Document& document, std::size_t page_number);

// A part of the page (in the page's space after turning it by `turn`
// degrees, points) rendered as a picture: the way vector figures reach the
// document.
Picture render_region(const mu::Document& document, std::size_t page_number, Box region, float turn);

// The page rendered as a picture of its original layout: JPEG for pages that
// are mostly photographs or scans, PNG otherwise.
Picture render_page_picture(const mu::Document& document, std::size_t page_number, bool photographic);

}  // namespace vexa::word
