#pragma once
// Small PDFs written in the tests, so that a rule of the extraction can be
// shown on a page holding exactly what it is about: pages of given boxes
// and content streams, text in the standard Helvetica and Courier fonts
// (/F1, /F2).
#include <string>
#include <vector>

namespace vexa::word::fixture {

struct FixturePage {
  float width = 612, height = 792;  // the MediaBox, from the origin
  // The CropBox, when it is smaller: x0 y0 x1 y1 in PDF space.
  std::vector<float> crop;
  std::string content;  // the content stream
};

// The file's bytes.
std::string pdf(const std::vector<FixturePage>& pages);

// Writes it to `path`.
void write_pdf(const std::string& path, const std::vector<FixturePage>& pages);

// A content stream line of text: `text` (no parentheses or backslashes) at
// (x, y) in PDF space, `size` points, /F1 unless `font` names another.
std::string text_at(float x, float y, const std::string& text, float size = 10, const char* font = "F1");

}  // namespace vexa::word::fixture
