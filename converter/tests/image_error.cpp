/*
 * Decodes a JPEG held in memory and measures how far its grey levels lie from the raster it was
 * encoded from. The comparison walks the page in the 8 × 8 blocks JPEG works in, skips those of
 * one plain colour and averages over the pixels left.
 */
#include "image_error.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <limits>

#include <jpeglib.h>

namespace vexa::test {
namespace {

// The weights add up to 1000 and the 500 rounds to the nearest level: white stays 255 and pure red
// gives 76745 / 1000 = 76.
int luma(const std::uint8_t* pixel, int components) {
  if (components == 1) return pixel[0];
  return (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2] + 500) / 1000;
}

// Compares each pixel with the block's top left one, exactly and in every component. Blocks at the
// right and bottom edges are cut to the page.
bool plain_block(const RasterView& page, int top, int left) {
  const int n = page.components;
  const std::uint8_t* corner = page.samples + top * page.stride + left * n;
  for (int y = top; y < std::min(page.height, top + 8); ++y)
    for (int x = left; x < std::min(page.width, left + 8); ++x)
      for (int c = 0; c < n; ++c)
        if (page.samples[y * page.stride + x * n + c] != corner[c]) return false;
  return true;
}

}  // namespace

DecodedJpeg decode_jpeg(const std::string& bytes) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  // The standard handler ends the process on a fatal error, so bytes that are no JPEG stop the
  // whole program instead of returning a result.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  DecodedJpeg out{static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                  cinfo.output_components, {}};
  const std::size_t row = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.components);
  out.pixels.resize(row * static_cast<std::size_t>(out.height));
  while (cinfo.output_scanline < cinfo.output_height) {
    // The library advances output_scanline with each row read, so it also serves as the index of
    // the next row.
    JSAMPROW line = out.pixels.data() + cinfo.output_scanline * row;
    jpeg_read_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

double ink_error(const RasterView& page, const DecodedJpeg& decoded) {
  if (decoded.width != page.width || decoded.height != page.height || decoded.components != page.components)
    return std::numeric_limits<double>::quiet_NaN();
  const int n = page.components;
  double sum = 0;
  std::size_t count = 0;
  for (int top = 0; top < page.height; top += 8)
    for (int left = 0; left < page.width; left += 8) {
      if (plain_block(page, top, left)) continue;
      for (int y = top; y < std::min(page.height, top + 8); ++y)
        for (int x = left; x < std::min(page.width, left + 8); ++x) {
          const std::uint8_t* was = page.samples + y * page.stride + x * n;
          // Decoded rows are packed, while the page's rows are a stride apart, so the two offsets
          // are worked out differently.
          const std::uint8_t* is = decoded.pixels.data() + (static_cast<std::size_t>(y) * page.width + x) * n;
          sum += std::abs(luma(was, n) - luma(is, n));
          ++count;
        }
    }
  // A page of plain blocks only has no pixels to average and counts as free of error.
  return count ? sum / static_cast<double>(count) : 0;
}

}  // namespace vexa::test
