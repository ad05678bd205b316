#include "word/extract.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "encode.hpp"
#include "word/characters.hpp"

namespace vexa::word {
namespace {

// ---- the rule-collecting device ----

struct Segment {
  fz_point a, b;
};

// Straight pieces of one path in page space; `curved` marks paths that also
// hold curves, which are drawings rather than rules. `pieces` are the bounds
// of its subpaths, control points included: a path of marks at the four
// corners of the paper covers four small boxes, not the page between them.
struct PathShape {
  std::vector<Segment> segments;
  std::vector<fz_rect> pieces;
  fz_point start{}, current{};
  bool curved = false;
  int rects = 0;
  fz_matrix ctm{};

  void begin_piece(fz_point p) { pieces.push_back(fz_make_rect(p.x, p.y, p.x, p.y)); }
  void extend_piece(fz_point p) {
    if (pieces.empty()) begin_piece(current);
    pieces.back() = fz_include_point_in_rect(pieces.back(), p);
  }
  void curve_to(std::initializer_list<fz_point> points) {
    curved = true;
    for (fz_point p : points) extend_piece(fz_transform_point(p, ctm));
    current = fz_transform_point(*(points.end() - 1), ctm);
  }
};

void shape_moveto(fz_context*, void* arg, float x, float y) {
  auto* s = static_cast<PathShape*>(arg);
  s->start = s->current = fz_transform_point_xy(x, y, s->ctm);
  s->begin_piece(s->current);
}

void shape_lineto(fz_context*, void* arg, float x, float y) {
  auto* s = static_cast<PathShape*>(arg);
  fz_point p = fz_transform_point_xy(x, y, s->ctm);
  s->segments.push_back({s->current, p});
  s->extend_piece(p);
  s->current = p;
}

void shape_curveto(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  static_cast<PathShape*>(arg)->curve_to({{x1, y1}, {x2, y2}, {x3, y3}});
}

void shape_quadto(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
  static_cast<PathShape*>(arg)->curve_to({{x1, y1}, {x2, y2}});
}

void shape_curvetovy(fz_context*, void* arg, float x2, float y2, float x3, float y3) {
  static_cast<PathShape*>(arg)->curve_to({{x2, y2}, {x3, y3}});
}

void shape_closepath(fz_context*, void* arg) {
  auto* s = static_cast<PathShape*>(arg);
  if (s->current.x != s->start.x || s->current.y != s->start.y) s->segments.push_back({s->current, s->start});
  s->current = s->start;
}

void shape_rectto(fz_context*, void* arg, float x0, float y0, float x1, float y1) {
  auto* s = static_cast<PathShape*>(arg);
  fz_point a = fz_transform_point_xy(x0, y0, s->ctm), b = fz_transform_point_xy(x1, y0, s->ctm);
  fz_point c = fz_transform_point_xy(x1, y1, s->ctm), d = fz_transform_point_xy(x0, y1, s->ctm);
  s->segments.insert(s->segments.end(), {{a, b}, {b, c}, {c, d}, {d, a}});
  s->start = s->current = a;
  s->begin_piece(a);
  for (fz_point p : {b, c, d}) s->extend_piece(p);
  ++s->rects;
}

const fz_path_walker kShapeWalker = {shape_moveto, shape_lineto, shape_curveto, shape_closepath,
                                     shape_quadto, shape_curvetovy, shape_curvetovy, shape_rectto};

struct RuleDevice {
  fz_device super;
  PageContent* page;
  fz_point origin;  // top left of the page bounds
  const std::vector<Box>* lines;  // the page's text lines
  bool failed;
};

// Whether a filled area lies behind a line of the page's text: a box set
// behind a note, a listing or a slide's block, which the text flows out of
// as well as it reads on the paper.
bool behind_text(const RuleDevice* dev, fz_rect r) {
  for (const Box& line : *dev->lines)
    if (line.x0 >= r.x0 - 2 && line.x1 <= r.x1 + 2 && line.y0 >= r.y0 - 2 && line.y1 <= r.y1 + 2) return true;
  return false;
}

// Approximate lightness 0 (black) to 1 (white) of a device colour; other
// colour spaces count as mid-grey.
float lightness(fz_context* ctx, fz_colorspace* space, const float* color) {
  if (!space || !color) return 0.5f;
  int n = fz_colorspace_n(ctx, space);
  if (fz_colorspace_is_cmyk(ctx, space) && n == 4)
    return 1 - std::min(1.0f, 0.3f * color[0] + 0.59f * color[1] + 0.11f * color[2] + color[3]);
  if (n == 3) return 0.3f * color[0] + 0.59f * color[1] + 0.11f * color[2];
  if (n == 1) return color[0];
  return 0.5f;
}

bool is_near_white(fz_context* ctx, fz_colorspace* space, const float* color) {
  return lightness(ctx, space, color) > 0.95f;
}

void add_area(PageContent& page, fz_rect r, float& total) {
  r = fz_intersect_rect(r, fz_make_rect(0, 0, page.width, page.height));
  if (!fz_is_empty_rect(r)) total += (r.x1 - r.x0) * (r.y1 - r.y0);
}

// Drawing other than rules, clipped to the page: remembered as the material
// of vector figures, and its area counted as `ink` points² at most.
void add_drawing(PageContent& page, fz_rect r, float ink) {
  r = fz_intersect_rect(r, fz_make_rect(0, 0, page.width, page.height));
  if (fz_is_empty_rect(r)) return;
  page.drawing_area += std::min(ink, (r.x1 - r.x0) * (r.y1 - r.y0));
  if (page.drawings.size() < kMaxDrawings) page.drawings.push_back({r.x0, r.y0, r.x1, r.y1});
}

// A filled piece covers its bounds; a stroked one only the band its line
// paints along them, so a frame drawn around a box of text is no more drawing
// than its outline.
// `stroke` is the width a stroked line counts with, 0 for a hairline.
void add_drawn_piece(PageContent& page, fz_rect r, bool filled, float stroke) {
  float band = 2 * ((r.x1 - r.x0) + (r.y1 - r.y0)) * stroke;
  add_drawing(page, r, filled ? std::numeric_limits<float>::max() : band);
}

// Lines thinner than this (points) are hairlines: crop marks, frames,
// guides. They never make a page a drawing.
constexpr float kHairline = 0.3f;

float stroke_weight(float line_width) { return line_width < kHairline ? 0 : std::max(1.0f, line_width); }

// Turns a path into rules where its pieces are axis-aligned, or counts it
// as drawing.
void collect(fz_context* ctx, RuleDevice* dev, const fz_path* path, fz_matrix ctm, bool filled, float line_width,
             fz_colorspace* space, const float* color) {
  PageContent& page = *dev->page;
  PathShape shape;
  shape.ctm = fz_concat(ctm, fz_translate(-dev->origin.x, -dev->origin.y));
  fz_walk_path(ctx, path, &kShapeWalker, &shape);
  fz_rect bounds = fz_empty_rect;
  for (const auto& s : shape.segments) bounds = fz_include_point_in_rect(fz_include_point_in_rect(bounds, s.a), s.b);
  bool covers_page = (bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0) >= 0.9f * page.width * page.height;
  if (filled && covers_page && !shape.curved) {
    // A full-page fill is a background, not a drawing; a dark one means the
    // text was set light for it.
    if (lightness(ctx, space, color) < 0.4f) page.dark_background = true;
    return;
  }
  if (is_near_white(ctx, space, color)) return;  // invisible separators and paper-coloured fills
  float stroke = stroke_weight(line_width * fz_matrix_expansion(shape.ctm));
  if (shape.curved || shape.segments.empty()) {
    for (const fz_rect& piece : shape.pieces) add_drawn_piece(page, piece, filled && !behind_text(dev, piece), stroke);
    return;
  }
  float w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
  if (filled) {
    // A thin filled bar is how many producers draw a rule.
    if (h <= 2.5f && w > 3) {
      page.rules.push_back({bounds.x0, (bounds.y0 + bounds.y1) / 2, bounds.x1, (bounds.y0 + bounds.y1) / 2});
      return;
    }
    if (w <= 2.5f && h > 3) {
      page.rules.push_back({(bounds.x0 + bounds.x1) / 2, bounds.y0, (bounds.x0 + bounds.x1) / 2, bounds.y1});
      return;
    }
    if (shape.rects == 0 && shape.segments.size() != 4) {
      for (const fz_rect& piece : shape.pieces) add_drawn_piece(page, piece, !behind_text(dev, piece), 0);
      return;
    }
    // Shaded boxes and cells are no figures; they bound their table with
    // their edges. A light tint leaves the paper as it was.
    if (lightness(ctx, space, color) < 0.8f && !behind_text(dev, bounds)) add_area(page, bounds, page.drawing_area);
  }
  for (const auto& s : shape.segments) {
    float dx = std::fabs(s.b.x - s.a.x), dy = std::fabs(s.b.y - s.a.y);
    if (dy <= 1 && dx >= 3)
      page.rules.push_back({std::min(s.a.x, s.b.x), (s.a.y + s.b.y) / 2, std::max(s.a.x, s.b.x), (s.a.y + s.b.y) / 2});
    else if (dx <= 1 && dy >= 3)
      page.rules.push_back({(s.a.x + s.b.x) / 2, std::min(s.a.y, s.b.y), (s.a.x + s.b.x) / 2, std::max(s.a.y, s.b.y)});
    else if (!filled && (dx > 1 || dy > 1))
      add_drawn_piece(page, fz_make_rect(std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x) + 1,
                                         std::max(s.a.y, s.b.y) + 1), false, stroke);
  }
}

// MuPDF calls these from C; a C++ exception must not cross back into it.
void rule_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm, fz_colorspace* space,
                    const float* color, float alpha, fz_color_params) {
  auto* rules = reinterpret_cast<RuleDevice*>(dev);
  if (alpha <= 0) return;
  try {
    collect(ctx, rules, path, ctm, true, 0, space, color);
  } catch (...) {
    rules->failed = true;
  }
}

void rule_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                      fz_colorspace* space, const float* color, float alpha, fz_color_params) {
  auto* rules = reinterpret_cast<RuleDevice*>(dev);
  if (alpha <= 0) return;
  try {
    collect(ctx, rules, path, ctm, false, stroke ? stroke->linewidth : 1, space, color);
  } catch (...) {
    rules->failed = true;
  }
}

// ---- text and images ----

struct FontFacts {
  bool bold, italic;
  FontKind kind;
};

bool name_has(const char* name, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (std::strstr(name, part)) return true;
  return false;
}

FontFacts font_facts(fz_context* ctx, fz_font* font) {
  const char* name = fz_font_name(ctx, font);
  if (!name) name = "";
  FontFacts facts{};
  facts.bold = fz_font_is_bold(ctx, font) ||
               name_has(name, {"Bold", "bold", "BOLD", "Black", "Heavy", "Semibold", "Demi", "CMBX", "CMB10", "-Bd"});
  facts.italic = fz_font_is_italic(ctx, font) || name_has(name, {"Italic", "italic", "Oblique", "CMTI", "CMSL", "-It"});
  if (fz_font_is_monospaced(ctx, font) || name_has(name, {"Mono", "Courier", "CMTT", "Typewriter"}))
    facts.kind = FontKind::Mono;
  else if (fz_font_is_serif(ctx, font) || name_has(name, {"Times", "Serif", "Roman", "CM", "Song", "Ming", "Mincho"}))
    facts.kind = FontKind::Serif;
  else
    facts.kind = FontKind::Sans;
  if (name_has(name, {"Sans", "Gothic", "Hei", "Arial", "Helvetica"})) facts.kind = FontKind::Sans;
  return facts;
}

Box to_box(fz_rect r, fz_point origin) { return {r.x0 - origin.x, r.y0 - origin.y, r.x1 - origin.x, r.y1 - origin.y}; }

// Pictures keep their original JPEG data where Word can show it as it is.
// Other images (masked, decoded, painted in pieces) are left to the figure
// renderer, which shows them composed as on the page.
bool take_jpeg(fz_context* ctx, fz_image* image, Picture& picture) {
  fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
  int n = image->colorspace ? fz_colorspace_n(ctx, image->colorspace) : 0;
  // A JPEG told not to use the YCbCr transform, or with a decode array or
  // colour key, would look different in Word than on the page.
  if (!compressed || compressed->params.type != FZ_IMAGE_JPEG || (n != 1 && n != 3) || image->mask ||
      image->use_decode || image->use_colorkey || (n == 3 && compressed->params.u.jpeg.color_transform == 0))
    return false;
  unsigned char* data = nullptr;
  std::size_t size = fz_buffer_storage(ctx, compressed->buffer, &data);
  picture.bytes.assign(reinterpret_cast<const char*>(data), size);
  picture.extension = "jpg";
  picture.pixel_width = image->w;
  picture.pixel_height = image->h;
  return true;
}

// Page space to the space of the page turned by `turn` degrees, with its
// top left corner at the origin.
fz_matrix turned(fz_rect bounds, float turn, fz_rect& turned_bounds) {
  fz_matrix rotation = fz_rotate(turn);
  turned_bounds = fz_transform_rect(bounds, rotation);
  fz_matrix to_page = fz_concat(rotation, fz_translate(-turned_bounds.x0, -turned_bounds.y0));
  turned_bounds = fz_transform_rect(bounds, to_page);
  return to_page;
}

// Structured text of the page seen through `ctm`.
fz_stext_page* new_text_page(fz_context* ctx, fz_page* page, fz_matrix ctm, fz_rect mediabox) {
  fz_stext_page* text = nullptr;
  mu::guarded(ctx, [&] { text = fz_new_stext_page(ctx, mediabox); });
  try {
    fz_device* raw_device = nullptr;
    mu::guarded(ctx, [&] {
      fz_stext_options options{};
      options.flags = FZ_STEXT_PRESERVE_IMAGES | FZ_STEXT_MEDIABOX_CLIP;
      raw_device = fz_new_stext_device(ctx, text, &options);
    });
    mu::Device device(ctx, raw_device);
    mu::guarded(ctx, [&] {
      fz_run_page(ctx, page, raw_device, ctm, nullptr);
      fz_close_device(ctx, raw_device);
    });
  } catch (...) {
    fz_drop_stext_page(ctx, text);
    throw;
  }
  return text;
}

// The turn that makes most of the page's text read across: text running
// down the page is turned a quarter to the left, text running up a quarter
// to the right. Vertical writing is no turned text and stays.
float text_turn(const fz_stext_page* text) {
  std::size_t across = 0, down = 0, up = 0;
  for (const fz_stext_block* block = text->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      std::size_t chars = 0;
      for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) chars += ch->c > ' ';
      if (line->wmode == 0 && line->dir.y > 0.7f)
        down += chars;
      else if (line->wmode == 0 && line->dir.y < -0.7f)
        up += chars;
      else
        across += chars;
    }
  }
  std::size_t total = across + down + up;
  if (total > 0 && down * 10 >= total * 7) return -90;
  if (total > 0 && up * 10 >= total * 7) return 90;
  return 0;
}

}  // namespace

float covered_area(const std::vector<Box>& boxes, Box bounds) {
  std::vector<Box> inside;
  for (const Box& b : boxes) {
    Box c{std::max(b.x0, bounds.x0), std::max(b.y0, bounds.y0), std::min(b.x1, bounds.x1), std::min(b.y1, bounds.y1)};
    if (c.x0 < c.x1 && c.y0 < c.y1) inside.push_back(c);
  }
  // Strips between the boxes' left and right edges; in each, the union of
  // the heights of the boxes crossing it.
  std::vector<float> xs;
  for (const Box& b : inside) xs.insert(xs.end(), {b.x0, b.x1});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  float area = 0;
  std::vector<std::pair<float, float>> spans;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    spans.clear();
    for (const Box& b : inside)
      if (b.x0 <= xs[i] && b.x1 >= xs[i + 1]) spans.emplace_back(b.y0, b.y1);
    std::sort(spans.begin(), spans.end());
    float height = 0, top = 0, bottom = 0;
    bool open = false;
    for (auto [y0, y1] : spans) {
      if (open && y0 <= bottom) {
        bottom = std::max(bottom, y1);
        continue;
      }
      if (open) height += bottom - top;
      top = y0;
      bottom = y1;
      open = true;
    }
    if (open) height += bottom - top;
    area += height * (xs[i + 1] - xs[i]);
  }
  return area;
}

PageContent extract_page(const mu::Document& document, std::size_t page_number) {
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, static_cast<int>(page_number - 1)));
  PageContent content;
  content.number = page_number;
  fz_rect bounds{};
  mu::guarded(ctx, [&] { bounds = fz_bound_page(ctx, page.get()); });
  fz_rect upright{};
  fz_matrix ctm = turned(bounds, 0, upright);
  std::optional<mu::TextPage> text;
  text.emplace(ctx, new_text_page(ctx, page.get(), ctm, upright));
  if (float turn = text_turn(text->get()); turn != 0) {
    content.turn = turn;
    ctm = turned(bounds, turn, upright);
    text.reset();
    text.emplace(ctx, new_text_page(ctx, page.get(), ctm, upright));
  }
  fz_stext_page* raw_text = text->get();
  fz_point origin{0, 0};
  content.width = upright.x1 - upright.x0;
  content.height = upright.y1 - upright.y0;

  std::unordered_map<fz_font*, FontFacts> fonts;
  std::vector<Box> images;
  for (fz_stext_block* block = raw_text->first_block; block; block = block->next) {
    if (block->type == FZ_STEXT_BLOCK_IMAGE) {
      Picture picture;
      picture.box = to_box(block->bbox, origin);
      if (picture.box.width() < 6 || picture.box.height() < 6) continue;
      images.push_back(picture.box);
      if (take_jpeg(ctx, block->u.i.image, picture))
        content.items.emplace_back(std::move(picture));
      else if (content.drawings.size() < kMaxDrawings)
        content.drawings.push_back(picture.box);
      continue;
    }
    TextBlock out;
    out.box = to_box(block->bbox, origin);
    // Copies painted for weight can come one a line: "报报报" as three lines of
    // one character each. A glyph repeats the last one kept in its block.
    std::optional<Glyph> last;
    for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      Line l;
      l.box = to_box(line->bbox, origin);
      l.vertical = line->wmode == 1 || std::fabs(line->dir.y) > 0.3f;
      for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        char32_t c = static_cast<char32_t>(ch->c);
        auto [it, inserted] = fonts.try_emplace(ch->font);
        if (inserted) it->second = font_facts(ctx, ch->font);
        Glyph g{c, to_box(fz_rect_from_quad(ch->quad), origin),
                Style{ch->size, it->second.bold, it->second.italic, it->second.kind,
                      static_cast<std::uint32_t>(ch->color) & 0xFFFFFF}};
        if (last && repaints(*last, g)) continue;
        l.glyphs.push_back(g);
        last = g;
      }
      read_control_codes(l.glyphs);
      if (!l.vertical) {
        close_letter_spacing(l.glyphs);
        part_numbers_from_titles(l.glyphs);
      }
      for (const auto& g : l.glyphs)
        if (!is_space(g.c)) {
          ++content.glyphs;
          if (l.vertical) ++content.vertical_glyphs;
        }
      if (!l.glyphs.empty()) out.lines.push_back(std::move(l));
    }
    attach_scripts(out.lines);
    if (!out.lines.empty()) content.items.emplace_back(std::move(out));
  }
  content.picture_area = covered_area(images, {0, 0, content.width, content.height});

  // A second pass through the page's drawing collects its rules.
  std::vector<Box> lines;
  for (const auto& item : content.items)
    if (const auto* block = std::get_if<TextBlock>(&item))
      for (const auto& line : block->lines) lines.push_back(line.box);
  fz_device* device = nullptr;
  mu::guarded(ctx, [&] {
    auto* rules = fz_new_derived_device(ctx, RuleDevice);
    rules->super.fill_path = rule_fill_path;
    rules->super.stroke_path = rule_stroke_path;
    rules->page = &content;
    rules->origin = origin;
    rules->lines = &lines;
    rules->failed = false;
    device = &rules->super;
  });
  try {
    mu::guarded(ctx, [&] {
      fz_run_page(ctx, page.get(), device, ctm, nullptr);
      fz_close_device(ctx, device);
    });
  } catch (...) {
    fz_drop_device(ctx, device);
    throw;
  }
  bool failed = reinterpret_cast<RuleDevice*>(device)->failed;
  fz_drop_device(ctx, device);
  if (failed) throw std::bad_alloc();
  return content;
}

Picture render_region(const mu::Document& document, std::size_t page_number, Box region, float turn) {
  constexpr float kScale = 150 / 72.0f;
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, static_cast<int>(page_number - 1)));
  fz_pixmap* raw = nullptr;
  fz_matrix ctm{};
  mu::guarded(ctx, [&] {
    fz_rect upright{};
    ctm = fz_concat(turned(fz_bound_page(ctx, page.get()), turn, upright), fz_scale(kScale, kScale));
    fz_irect area = fz_round_rect(fz_transform_rect(fz_make_rect(region.x0, region.y0, region.x1, region.y1),
                                                    fz_scale(kScale, kScale)));
    raw = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), area, nullptr, 0);
  });
  mu::Pixmap pixmap(ctx, raw);
  fz_device* raw_device = nullptr;
  mu::guarded(ctx, [&] {
    fz_clear_pixmap_with_value(ctx, raw, 0xFF);
    raw_device = fz_new_draw_device(ctx, fz_identity, raw);
  });
  {
    mu::Device device(ctx, raw_device);
    mu::guarded(ctx, [&] {
      fz_run_page(ctx, page.get(), raw_device, ctm, nullptr);
      fz_close_device(ctx, raw_device);
    });
  }
  RasterView raster = mu::neutral_folded_raster(ctx, raw);
  Picture picture;
  picture.box = region;
  picture.pixel_width = raster.width;
  picture.pixel_height = raster.height;
  picture.bytes = encode_png(raster, 150);
  picture.extension = "png";
  return picture;
}

Picture render_page_picture(const mu::Document& document, std::size_t page_number, bool photographic) {
  constexpr unsigned kDpi = 150;
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, static_cast<int>(page_number - 1)));
  fz_pixmap* raw = nullptr;
  fz_rect bounds{};
  mu::guarded(ctx, [&] {
    bounds = fz_bound_page(ctx, page.get());
    raw = fz_new_pixmap_from_page(ctx, page.get(), fz_scale(kDpi / 72.0f, kDpi / 72.0f), fz_device_rgb(ctx), 0);
  });
  mu::Pixmap pixmap(ctx, raw);
  RasterView raster = mu::neutral_folded_raster(ctx, raw);
  Picture picture;
  picture.box = {0, 0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
  picture.pixel_width = raster.width;
  picture.pixel_height = raster.height;
  if (photographic) {
    picture.bytes = encode_jpeg(raster, kDpi, 85);
    picture.extension = "jpg";
  } else {
    picture.bytes = encode_png(raster, kDpi);
    picture.extension = "png";
  }
  return picture;
}

}  // namespace vexa::word
