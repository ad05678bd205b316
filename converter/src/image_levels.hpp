#pragma once
// Decoding images no finer than the page needs.
//
// MuPDF decodes an image at a power-of-two reduction only when the reduced
// image stays two pixels larger than its place on the page, a margin for
// grid fitting. A scan made at exactly twice the output resolution (a
// 300 dpi scan exported at 150 dpi) therefore misses the halving by those
// two pixels: it is decoded whole and shrunk by the filtering scaler, a
// quarter of the time such a page takes. Halving it instead averages each
// 2 × 2 block, the box filter other renderers use to shrink scans, and the
// half-size image is then painted pixel for pixel.
extern "C" {
#include <mupdf/fitz.h>
}

namespace vexa {

// The number of halvings of an image of `width` × `height` samples that
// still cover `cover_width` × `cover_height` device pixels, when that is
// more than MuPDF would choose itself; 0 otherwise.
int coarser_decode_level(int width, int height, float cover_width, float cover_height);

namespace mu {

// Draws `list` transformed by `ctm` into a new opaque pixmap on white, with
// compressed images decoded at the levels above. Throws Failure.
fz_pixmap* render_display_list(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_colorspace* colourspace);

}  // namespace mu
}  // namespace vexa
