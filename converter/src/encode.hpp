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

// PNG without row filters, deflated by ISA-L's igzip at level 1: deflate
// was half an export's time with zlib, and igzip compresses rendered pages
// five to eight times faster than zlib's level 1, to about the same size,
// well under the usual tools' sizes. (libdeflate is slower on them: it
// indexes every byte of the long runs of paper.) Row filters cost time and,
// on anti-aliased text, bytes.
std::string encode_png(const RasterView& raster, unsigned dpi);
// JPEG with libjpeg's standard tables at `quality`.
std::string encode_jpeg(const RasterView& raster, unsigned dpi, int quality);

// What a rendered page shows, as far as JPEG is concerned. Text and line
// art stand on paper with hard edges between paper white and ink: most of
// the 8 × 8 blocks that are not one plain colour hold pure white or pure
// black pixels. Pictures have few such pixels.
enum class JpegContent { Text, Picture };
JpegContent jpeg_content(const RasterView& raster);

// A rendered page as JPEG, quantised for what it shows. The standard tables
// are made for photographs: they keep the low frequencies fine and the high
// ones coarse, which on text spends most bits on the edges and still rings
// around them. Text pages get one step for every frequency of the luminance
// but the mean, which stays fine so that paper stays white; pictures get
// the standard tables.
std::string encode_page_jpeg(const RasterView& raster, unsigned dpi);

// Rewrites an RGB raster in place as grey when every pixel is neutral, which
// most text pages are: a third of the samples to compress, smaller files.
// Returns true when it did.
bool fold_to_grey(std::uint8_t* samples, int width, int height, std::ptrdiff_t stride);

}  // namespace vexa
