#pragma once
// JPEG work for compression: lossless re-encoding of existing JPEG data, and
// resampling of decoded images before they are encoded again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The same DCT coefficients written with optimised Huffman tables and
// progressive scans: every decoded pixel stays the same. Markers other than
// the ones libjpeg writes itself are copied. nullopt when the data cannot be
// read as JPEG or the result is not smaller.
std::optional<std::string> optimise_jpeg(std::string_view jpeg);

struct Samples {
  std::vector<std::uint8_t> data;
  int width = 0;
  int height = 0;
  int components = 0;
};

// Area-average resampling to `width` × `height` (both no larger than the
// source); averaging keeps thin lines and scanned text legible.
Samples downsample(const Samples& source, int width, int height);

}  // namespace vexa
