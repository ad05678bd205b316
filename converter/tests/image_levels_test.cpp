#include "image_levels.hpp"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <mupdf/pdf.h>
}

#include "mupdf.hpp"
#include "support.hpp"

namespace vexa {
namespace {

TEST(CoarserDecodeLevel, HalvesOnlyWhereMupdfWouldDecodeFiner) {
  struct Case {
    int width, height;
    float cover_width, cover_height;
    int level;
  } cases[] = {
      {2480, 3506, 1240, 1753, 1},      // a 300 dpi A4 scan at 150 dpi: halved exactly
      {2480, 3506, 1241, 1753, 0},      // one pixel more than the halved scan holds
      {2480, 3506, 1240, 1754, 0},
      {2480, 3506, 1000, 1400, 0},      // MuPDF halves it itself
      {4960, 7012, 1240, 1753, 2},      // 600 dpi: MuPDF would stop at one halving
      {2272, 1704, 267, 200, 0},        // MuPDF's own three halvings are the most
      {100, 100, 50, 50.004f, 1},       // rounding noise in the transform
      {100, 100, 50.5f, 50, 0},
      {7, 7, 3, 3, 1},
      {100, 100, 0, 0, 0},              // nothing to cover
      {100, 100, 0.5f, 0.5f, 0},
      {1 << 20, 1 << 20, 1000, 1000, 0},  // MuPDF's limit of six halvings reached by itself
  };
  for (const auto& c : cases)
    EXPECT_EQ(coarser_decode_level(c.width, c.height, c.cover_width, c.cover_height), c.level)
        << c.width << "x" << c.height << " over " << c.cover_width << "x" << c.cover_height;
}

// The page painted by MuPDF alone at `dpi`, grey.
mu::Pixmap plain_render(const mu::Document& document, int index, float dpi) {
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, index));
  fz_pixmap* raw = nullptr;
  mu::guarded(ctx, [&] { raw = fz_new_pixmap_from_page(ctx, page.get(), fz_scale(dpi / 72, dpi / 72), fz_device_gray(ctx), 0); });
  return mu::Pixmap(ctx, raw);
}

mu::Pixmap our_render(const mu::Document& document, int index, float dpi) {
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, index));
  fz_display_list* list = nullptr;
  mu::guarded(ctx, [&] { list = fz_new_display_list_from_page(ctx, page.get()); });
  mu::DisplayList owned_list(ctx, list);
  return mu::Pixmap(ctx, mu::render_display_list(ctx, list, fz_scale(dpi / 72, dpi / 72), fz_device_gray(ctx)));
}

// Pixels of `half` further than `tolerance` from the 2 × 2 block averages of
// `full`, which has twice its size.
int off_block_averages(fz_context* ctx, fz_pixmap* half, fz_pixmap* full, int tolerance) {
  int off = 0;
  for (int y = 0; y < fz_pixmap_height(ctx, half); ++y)
    for (int x = 0; x < fz_pixmap_width(ctx, half); ++x) {
      auto at = [&](int dx, int dy) { return int{fz_pixmap_samples(ctx, full)[(2 * y + dy) * fz_pixmap_stride(ctx, full) + 2 * x + dx]}; };
      int average = (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4;
      if (std::abs(fz_pixmap_samples(ctx, half)[y * fz_pixmap_stride(ctx, half) + x] - average) > tolerance) ++off;
    }
  return off;
}

// A 300 dpi scan exported at 150 dpi is its 2 × 2 block averages, painted
// pixel for pixel: no filter blurs it and nothing shifts it. MuPDF at
// 300 dpi paints the scan sample for sample; only the stamp drawn over the
// scans (a form of vectors) may differ between the two resolutions. MuPDF's
// own filtered shrinking is off on about 5% of these pixels.
TEST(RenderDisplayList, PaintsAScanAtHalfItsResolutionAsItsBlockAverages) {
  // Each rendering has a context of its own: MuPDF keeps decoded images
  // and would hand one rendering the finer scan the other decoded.
  mu::Context full_context, half_context;
  const std::string scan = test::corpus("scanned-jbig2-ocr-8p.pdf");
  mu::Document full_document(full_context, scan, ""), half_document(half_context, scan, "");
  for (int index : {1, 4}) {
    mu::Pixmap full = plain_render(full_document, index, 300);
    mu::Pixmap half = our_render(half_document, index, 150);
    ASSERT_EQ(fz_pixmap_width(full_context.get(), full.get()), 2480);
    ASSERT_EQ(fz_pixmap_width(half_context.get(), half.get()), 1240);
    ASSERT_EQ(fz_pixmap_height(half_context.get(), half.get()), 1753);
    EXPECT_LT(off_block_averages(full_context.get(), half.get(), full.get(), 2), 1240 * 1753 / 500) << "page " << index + 1;
  }
}

}  // namespace
}  // namespace vexa
