#pragma once
// How far a JPEG strays from the page it was made of: for the tests, and
// for the benchmark through vexa-ink-error.
#include <cstdint>
#include <string>
#include <vector>

#include "encode.hpp"

namespace vexa::test {

struct DecodedJpeg {
  int width = 0, height = 0, components = 0;
  std::vector<std::uint8_t> pixels;  // rows packed, components interleaved
};

DecodedJpeg decode_jpeg(const std::string& bytes);

// The mean absolute error of the grey levels (the luminance, in colour)
// over the 8 × 8 blocks of `page` that are not one plain colour: paper,
// which JPEG keeps exact, would otherwise water the error down by the share
// of the page it covers. Colour detail is left to the luminance, as JPEG's
// own halving of it assumes the eye does. NaN when the sizes differ.
double ink_error(const RasterView& page, const DecodedJpeg& decoded);

}  // namespace vexa::test
