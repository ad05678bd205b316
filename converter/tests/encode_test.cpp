/*
 * Tests how a page raster is classed as text or picture and how much damage the JPEG made from it
 * may show. The JpegContent tests use hand-built 8 × 8 blocks whose class can be counted out. The
 * PageJpeg tests draw corpus pages into a Drawn, encode the raster, decode the JPEG again and hold
 * its ink error against one shared bound. The last test crosses that bound on purpose, which shows
 * that the measure can tell a bad encoding.
 */
#include "encode.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "image_error.hpp"
#include "mupdf.hpp"
#include "support.hpp"

namespace vexa {
namespace {

// A raster of one band of 8 × 8 blocks, one block per entry: plain mid grey,
// mid grey with one pure white pixel, or mid grey with one pixel a level
// lighter.
enum class Block { Plain, Extreme, Faint };

std::vector<std::uint8_t> band_of(const std::vector<Block>& blocks) {
  const int width = static_cast<int>(blocks.size()) * 8;
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * 8, 128);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // The marked pixel is row 3, column 4 of block i. In a band of two blocks the width is 16, so
    // block 1 is marked at 8 + 48 + 4 = 60, which is row 3, column 12.
    if (blocks[i] == Block::Extreme) samples[i * 8 + 3 * width + 4] = 255;
    if (blocks[i] == Block::Faint) samples[i * 8 + 3 * width + 4] = 129;
  }
  return samples;
}

TEST(JpegContent, TextWhenThreeQuartersOfTheMarkedBlocksHoldPureWhiteOrBlack) {
  using enum Block;
  // Plain blocks are left out of the share. Six extreme and two faint blocks make 6 of 8, just
  // three quarters, so the band is text although the plain ninth block would bring it down to 6 of
  // 9. Five of 8 falls short, and a lone faint block is 0 of 1.
  struct Case {
    std::vector<Block> blocks;
    JpegContent content;
  } cases[] = {
      {{Plain, Plain}, JpegContent::Text},  // a blank page: nothing to blur
      {{Extreme, Extreme, Extreme, Faint}, JpegContent::Text},
      {{Extreme, Extreme, Faint, Faint}, JpegContent::Picture},
      {{Extreme, Extreme, Extreme, Extreme, Extreme, Extreme, Faint, Faint, Plain}, JpegContent::Text},
      {{Extreme, Extreme, Extreme, Extreme, Extreme, Faint, Faint, Faint, Plain}, JpegContent::Picture},
      {{Faint, Plain, Plain, Plain}, JpegContent::Picture},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> samples = band_of(c.blocks);
    const int width = static_cast<int>(c.blocks.size()) * 8;
    EXPECT_EQ(jpeg_content({samples.data(), width, 8, 1, width}), c.content) << c.blocks.size();
  }
}

// The raster is one block with one marked pixel, so that pixel decides the class. Pure red shows
// that components at opposite ends do not count: all three must be 255 or all three 0. A single
// level off, as in 255, 255, 254, is no longer extreme.
TEST(JpegContent, ColourPixelsAreExtremeOnlyWhenEveryComponentIs) {
  struct Case {
    std::uint8_t r, g, b;
    JpegContent content;
  } cases[] = {{255, 255, 255, JpegContent::Text}, {0, 0, 0, JpegContent::Text},
               {255, 0, 0, JpegContent::Picture}, {255, 255, 254, JpegContent::Picture}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> samples(8 * 8 * 3, 128);
    samples[(3 * 8 + 4) * 3] = c.r;
    samples[(3 * 8 + 4) * 3 + 1] = c.g;
    samples[(3 * 8 + 4) * 3 + 2] = c.b;
    EXPECT_EQ(jpeg_content({samples.data(), 8, 8, 3, 24}), c.content) << int{c.r} << " " << int{c.g} << " " << int{c.b};
  }
}

// The page as the export draws it: grey when every pixel is neutral.
struct Drawn {
  // Members are destroyed in reverse order, so the context, declared first, outlives the document
  // and the pixmap made with it.
  mu::Context context;
  std::unique_ptr<mu::Document> document;
  std::unique_ptr<mu::Pixmap> pixmap;
  // A view holds a bare pointer to its samples, so the pixmap it was made from is kept in the same
  // struct.
  RasterView raster{};
};

// Page numbers count from 1 here and from 0 in load_page. PDF space has 72 points to the inch, so
// 150 dpi is a scale of about 2.08.
void draw(Drawn& drawn, const std::string& pdf, int page_number, float dpi) {
  drawn.document = std::make_unique<mu::Document>(drawn.context, pdf, "");
  fz_context* ctx = drawn.document->ctx();
  mu::Page page(ctx, mu::load_page(*drawn.document, page_number - 1));
  fz_pixmap* raw = nullptr;
  mu::guarded(ctx, [&] {
    // Drawn in RGB without alpha, on white paper; whether the raster ends up grey is decided by
    // the folding below.
    raw = fz_new_pixmap_from_page(ctx, page.get(), fz_scale(dpi / 72, dpi / 72), fz_device_rgb(ctx), 0);
  });
  drawn.pixmap = std::make_unique<mu::Pixmap>(ctx, raw);
  drawn.raster = mu::neutral_folded_raster(ctx, raw);
}

// Ten grey levels on average around the ink: a JPEG of quality 20, whose
// blocks and halos anyone sees, lies above it.
constexpr double kInkErrorBound = 10.0;

TEST(PageJpeg, SmallerThanThePngWithinTheInkErrorBound) {
  struct Case {
    const char* file;
    int page;
    float dpi;
    JpegContent content;
  } cases[] = {
      {"latin-paper-tracemonkey.pdf", 1, 150, JpegContent::Text},     // grey text
      {"latin-paper-tracemonkey.pdf", 1, 300, JpegContent::Text},
      {"large-cjk-ja-pldoc-270p.pdf", 1, 150, JpegContent::Text},     // coloured links
      {"large-cjk-ja-pldoc-270p.pdf", 10, 200, JpegContent::Text},    // Japanese text
      {"dup-images-beamer-guide.pdf", 5, 150, JpegContent::Picture},  // a slide with photographs
      {"jpx-photo-01.pdf", 1, 100, JpegContent::Picture},             // a photograph
  };
  for (const auto& c : cases) {
    Drawn drawn;
    draw(drawn, test::corpus(c.file), c.page, c.dpi);
    EXPECT_EQ(jpeg_content(drawn.raster), c.content) << c.file << " " << c.page;
    std::string jpeg = encode_page_jpeg(drawn.raster, static_cast<unsigned>(c.dpi));
    std::string png = encode_png(drawn.raster, static_cast<unsigned>(c.dpi));
    EXPECT_LT(jpeg.size(), png.size()) << c.file << " " << c.page << " at " << c.dpi;
    // A JPEG of the wrong size gives NaN, which is not less than the bound, so it fails here too.
    double error = ink_error(drawn.raster, test::decode_jpeg(jpeg));
    EXPECT_LT(error, kInkErrorBound) << c.file << " " << c.page << " at " << c.dpi;
  }
}

TEST(PageJpeg, AVisiblyLossyEncodingBreaksTheBound) {
  Drawn drawn;
  draw(drawn, test::corpus("latin-paper-tracemonkey.pdf"), 1, 150);
  EXPECT_GT(ink_error(drawn.raster, test::decode_jpeg(encode_jpeg(drawn.raster, 150, 20))), kInkErrorBound);
}

}  // namespace
}  // namespace vexa
