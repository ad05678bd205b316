#pragma once
// What the Word job knows about a page once MuPDF is done with it, and the
// document blocks it rebuilds from that. Plain values, so the layout rules
// can be tested without a PDF.
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vexa::word {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points, y downwards
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
  // Whether the point lies inside, not on an edge.
  bool holds(float x, float y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
  // The smallest box holding both.
  Box united(const Box& other) const {
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
  }
};

enum class FontKind : std::uint8_t { Sans, Serif, Mono };

struct Style {
  float size = 0;
  bool bold = false;
  bool italic = false;
  FontKind font = FontKind::Serif;
  std::uint32_t color = 0;  // sRGB
};

struct Glyph {
  char32_t c;
  Box box;
  Style style;
};

// The character of a glyph a table or a figure has taken over; the text
// around leaves it out.
constexpr char32_t kClaimed = 0;

struct Line {
  Box box;
  std::vector<Glyph> glyphs;
  bool vertical = false;  // vertical writing or a baseline turned off horizontal
  bool furniture = false;  // a running head or foot, or a page number
};

struct TextBlock {
  Box box;
  std::vector<Line> lines;
};

struct Picture {
  Box box;             // where the page shows it
  std::string bytes;   // encoded file
  std::string extension;  // "png" or "jpg"
  int pixel_width = 0;
  int pixel_height = 0;
};

// A straight horizontal or vertical rule drawn on the page, the material of
// ruled tables.
struct Rule {
  float x0, y0, x1, y1;
  bool horizontal() const { return y1 - y0 < x1 - x0; }
};

// Pages with this many drawn pieces are drawings through and through (music,
// plots); the page keeps no more and is not searched for separate figures.
constexpr std::size_t kMaxDrawings = 4000;

struct PageContent {
  std::size_t number = 0;
  float width = 0, height = 0;
  // Degrees the page was turned so that its text reads across (slides set
  // sideways on an upright page); its boxes are in the turned page.
  float turn = 0;
  std::vector<std::variant<TextBlock, Picture>> items;  // in MuPDF's reading order
  std::vector<Rule> rules;
  std::vector<Box> drawings;  // bounds of drawn shapes other than rules, kMaxDrawings at most
  float picture_area = 0;  // area covered by images
  float drawing_area = 0;  // area covered by other vector drawing
  std::size_t glyphs = 0;  // visible characters, spaces excluded
  std::size_t vertical_glyphs = 0;
  bool dark_background = false;  // light text meant for a dark page
};

// ---- rebuilt document ----

struct Run {
  std::u32string text;
  Style style;
};

// FigureText holds the words drawn inside a figure, after its picture, where
// they can be found and edited.
// PageFurniture is a running head or foot or a page number, a paragraph of
// its own that the text around it reads on across; a Footnote goes to the end
// of its section.
enum class ParagraphRole : std::uint8_t { Body, Heading1, Heading2, Heading3, FigureText, PageFurniture, Footnote };

struct Paragraph {
  std::vector<Run> runs;
  ParagraphRole role = ParagraphRole::Body;
  int lines = 0;  // source lines joined into it
};

struct TableCell {
  std::vector<Paragraph> paragraphs;
  int span = 1;  // columns covered
};

struct Table {
  std::vector<float> column_widths;  // points
  std::vector<std::vector<TableCell>> rows;
};

// A page kept as a picture of its original layout.
struct PageImage {
  Picture picture;
};

using Block = std::variant<Paragraph, Table, Picture, PageImage>;

}  // namespace vexa::word
