#pragma once
// The images of a compression. Both modes rewrite baseline JPEG data
// losslessly. The balanced mode also decodes each image (by qpdf, or by
// MuPDF for the JPEG 2000 and JBIG2 data qpdf cannot decode), brings it down
// to what its largest page can show and stores it again where that is
// clearly smaller: colour and grey as JPEG, bilevel as CCITT G4. CCITT
// images, masks, and images with indexed, CMYK or other colour spaces,
// decode arrays or colour-key masks are left as they are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "jpeg_tools.hpp"
#include "mupdf.hpp"

namespace vexa {

// A stream's bytes as stored, still encoded.
std::string raw_bytes(QPDFObjectHandle stream);

// Re-encodes baseline JPEG images losslessly where that is smaller.
std::size_t optimise_jpeg_streams(QPDF& pdf);

struct RecodeTargets {
  unsigned colour_dpi;   // colour and grey images
  unsigned bilevel_dpi;  // one-bit images, whose strokes break up sooner
  int jpeg_quality;
};

// `decoder` is MuPDF's reading of the same bytes qpdf read, so object
// numbers name the same streams in both; without it only what qpdf decodes
// is re-encoded. Returns how many images were replaced.
std::size_t recompress_images(QPDF& pdf, const mu::Document* decoder, const RecodeTargets& targets);

// One-bit rows, most significant bit first, each padded to whole bytes; a
// set bit is white, as in a DeviceGray image of one bit per sample. Samples
// lighter than the middle grey become white, so a stroke that covers half
// of an averaged area stays ink.
std::vector<std::uint8_t> pack_bilevel(const Samples& grey);

}  // namespace vexa
