#pragma once
// Image encoders for rendered pages. Encoding, not rendering, dominates an
// export, so both are tuned for speed at sizes no worse than the usual tools.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa {

// Raw 8-bit samples, `components` 1 (grey) or 3 (RGB) per pixel.
struct RasterView {
  const std::uint8_t* samples;
  int width;
  int height;
  int components;
  std::ptrdiff_t stride;
};

// PNG with zlib's run-length strategy and no row filters: deflate is half
// an export's time, and on rendered pages matching runs alone is a quarter
// faster than level 1's search for files about a quarter larger, still well
// under the usual tools' sizes; row filters cost time and, on anti-aliased
// text, bytes. (libdeflate is slower here: it indexes every byte of the
// long runs of paper.)
std::string encode_png(const RasterView& raster, unsigned dpi);
std::string encode_jpeg(const RasterView& raster, unsigned dpi, int quality);

// Rewrites an RGB raster in place as grey when every pixel is neutral, which
// most text pages are: a third of the samples to compress, smaller files.
// Returns true when it did.
bool fold_to_grey(std::uint8_t* samples, int width, int height, std::ptrdiff_t stride);

}  // namespace vexa
