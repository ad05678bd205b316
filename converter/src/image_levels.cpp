#include "image_levels.hpp"

#include <atomic>
#include <cmath>

#include "mupdf.hpp"

namespace vexa {
namespace {

// MuPDF reduces no further than six halvings.
constexpr int kMaxLevel = 6;

int mupdf_level(int width, int height, int cover_width, int cover_height) {
  int level = 0;
  while (level < kMaxLevel && (width >> (level + 1)) >= cover_width + 2 && (height >> (level + 1)) >= cover_height + 2)
    ++level;
  return level;
}

}  // namespace

int coarser_decode_level(int width, int height, float cover_width, float cover_height) {
  if (!(cover_width >= 1 && cover_height >= 1)) return 0;
  const int need_width = static_cast<int>(std::ceil(cover_width - 0.01f));
  const int need_height = static_cast<int>(std::ceil(cover_height - 0.01f));
  int level = 0;
  while (level < kMaxLevel && (width >> (level + 1)) >= need_width && (height >> (level + 1)) >= need_height) ++level;
  return level > mupdf_level(width, height, static_cast<int>(cover_width), static_cast<int>(cover_height)) ? level : 0;
}

namespace mu {
namespace {

using FillImage = void (*)(fz_context*, fz_device*, fz_image*, fz_matrix, float, fz_color_params);

// Every draw device paints images with the same function; the first one
// made tells which.
std::atomic<FillImage> draw_fill_image{nullptr};

// Runs as the draw device's own image painter, inside MuPDF's frames: C
// calls only, errors left to propagate.
void fill_image_at_level(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, float alpha,
                         fz_color_params params) {
  FillImage paint = draw_fill_image.load();
  // Only axis-aligned compressed images are decoded anew; pixmap images
  // hold their samples already. The image covers whole device pixels once
  // grid fitted: one that straddles pixel edges covers one more.
  int level = 0;
  if (ctm.b == 0 && ctm.c == 0 && fz_compressed_image_buffer(ctx, image)) {
    fz_matrix fitted = fz_gridfit_matrix(0, ctm);
    level = coarser_decode_level(image->w, image->h, std::fabs(fitted.a), std::fabs(fitted.d));
  }
  if (level == 0 || (image->w >> level) < 3 || (image->h >> level) < 3) {
    paint(ctx, device, image, ctm, alpha, params);
    return;
  }
  // MuPDF picks the level from the size the image is drawn at: asking for
  // two pixels less than the halved size makes it choose `level`.
  fz_matrix request = fz_scale(static_cast<float>((image->w >> level) - 2), static_cast<float>((image->h >> level) - 2));
  fz_pixmap* samples = fz_get_pixmap_from_image(ctx, image, nullptr, &request, nullptr, nullptr);
  fz_image* reduced = nullptr;
  fz_var(reduced);
  fz_try(ctx) {
    reduced = fz_new_image_from_pixmap(ctx, samples, nullptr);
    paint(ctx, device, reduced, ctm, alpha, params);
  }
  fz_always(ctx) {
    fz_drop_image(ctx, reduced);
    fz_drop_pixmap(ctx, samples);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

fz_pixmap* render_display_list(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_colorspace* colourspace) {
  fz_pixmap* pixmap = nullptr;
  guarded(ctx, [&] {
    fz_irect box = fz_round_rect(fz_transform_rect(fz_bound_display_list(ctx, list), ctm));
    pixmap = fz_new_pixmap_with_bbox(ctx, colourspace, box, nullptr, 0);
  });
  Pixmap owned(ctx, pixmap);
  fz_device* device = nullptr;
  guarded(ctx, [&] {
    fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
    // The device draws untransformed, so the painter sees each image's
    // full transform to device pixels.
    device = fz_new_draw_device(ctx, fz_identity, pixmap);
  });
  Device owned_device(ctx, device);
  // A device is a table of painters: only the image painter is replaced,
  // and the draw device's own one still does the painting.
  FillImage expected = nullptr;
  draw_fill_image.compare_exchange_strong(expected, device->fill_image);
  if (device->fill_image == draw_fill_image.load()) device->fill_image = fill_image_at_level;
  guarded(ctx, [&] {
    fz_run_display_list(ctx, list, device, ctm, fz_infinite_rect, nullptr);
    fz_close_device(ctx, device);
  });
  return owned.release();
}

}  // namespace mu
}  // namespace vexa
