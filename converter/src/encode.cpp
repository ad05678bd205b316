#include "encode.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include <isa-l/igzip_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace vexa {
namespace {

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

struct Deflated {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size;
};

// The PNG image data: one zlib stream of the scanlines, each after its
// filter byte (0: none), compressed in one call by ISA-L's igzip at level 1.
Deflated deflate_scanlines(const RasterView& raster) {
  const std::size_t row = static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.components);
  const std::size_t length = (row + 1) * static_cast<std::size_t>(raster.height);
  // igzip counts bytes in 32 bits, so the scanlines and their worst-case
  // output must stay under 4 GiB; a page that large would not fit in
  // memory twice anyway.
  if (length > UINT32_MAX / 2) throw std::bad_alloc();
  auto scanlines = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  for (int y = 0; y < raster.height; ++y) {
    std::uint8_t* line = scanlines.get() + static_cast<std::size_t>(y) * (row + 1);
    line[0] = 0;
    std::memcpy(line + 1, raster.samples + y * raster.stride, row);
  }
  // At worst the data is stored: 5 bytes of block header for each 64 KiB,
  // with the zlib header and checksum around them.
  const std::size_t capacity = length + (length / 65535 + 1) * 5 + 64;
  Deflated out{std::make_unique_for_overwrite<std::uint8_t[]>(capacity), 0};
  std::vector<std::uint8_t> level_buffer(ISAL_DEF_LVL1_DEFAULT);
  isal_zstream stream;
  isal_deflate_stateless_init(&stream);
  stream.next_in = scanlines.get();
  stream.avail_in = static_cast<std::uint32_t>(length);
  stream.next_out = out.bytes.get();
  stream.avail_out = static_cast<std::uint32_t>(capacity);
  stream.level = 1;
  stream.level_buf = level_buffer.data();
  stream.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
  stream.gzip_flag = IGZIP_ZLIB;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  if (isal_deflate_stateless(&stream) != COMP_OK) throw std::runtime_error("PNG encoding failed");
  out.size = stream.total_out;
  return out;
}

// Image data goes out in chunks of this size, far below the format's limit.
constexpr std::size_t kIdatChunk = std::size_t{1} << 20;

}  // namespace

std::string encode_png(const RasterView& raster, unsigned dpi) {
  Deflated data = deflate_scanlines(raster);
  std::string out;
  out.reserve(data.size + data.size / kIdatChunk * 12 + 128);

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  png_set_write_fn(png, &out, append_png_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width), static_cast<png_uint_32>(raster.height), 8,
               raster.components == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  auto per_metre = static_cast<png_uint_32>(dpi / 0.0254 + 0.5);
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  // libpng writes the signature and the header chunks, then frames the
  // compressed data and the end as chunks with their checksums.
  png_write_info(png, info);
  for (std::size_t at = 0; at < data.size; at += kIdatChunk)
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data.bytes.get() + at,
                    std::min(kIdatChunk, data.size - at));
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void jpeg_quiet(j_common_ptr) {}

// Grey rasters go to the compressor as raw samples: its colour conversion
// from grey to grey copies a sample at a time, which took over a third of
// the encoder's time on text pages. Raw data comes in whole blocks
// of DCTSIZE rows of a width rounded up to DCTSIZE; `block` holds one, and
// the margins repeat the last column and row, which costs the fewest bits.
void write_grey_rows(jpeg_compress_struct& cinfo, const RasterView& raster, std::span<JSAMPLE> block) {
  const std::size_t width = static_cast<std::size_t>(raster.width);
  const std::size_t padded = block.size() / DCTSIZE;
  JSAMPROW rows[DCTSIZE];
  for (std::size_t i = 0; i < DCTSIZE; ++i) rows[i] = block.data() + i * padded;
  JSAMPARRAY component = rows;
  for (int top = 0; top < raster.height; top += DCTSIZE) {
    for (int i = 0; i < DCTSIZE; ++i) {
      const std::uint8_t* from = raster.samples + std::min(top + i, raster.height - 1) * raster.stride;
      std::memcpy(rows[i], from, width);
      std::memset(rows[i] + width, from[width - 1], padded - width);
    }
    jpeg_write_raw_data(&cinfo, &component, DCTSIZE);
  }
}

// The standard tables at `quality`; with a `text_step`, every coefficient
// of the luminance but the mean quantised by that step instead (the colour
// tables stay the standard ones).
struct Quantisation {
  int quality;
  unsigned text_step;
};

// Picture pages keep the quality that small text in them needs.
constexpr Quantisation kPictureQuantisation{85, 0};
// Seventy makes text pages smaller than their PNG from 150 to 300 dpi while
// the grey levels around the ink stay within ten of the page's on average;
// the standard tables reach that size only near quality 30, with halos. The
// mean's step of eight keeps every grey level of a plain block, paper white
// among them, exact.
constexpr Quantisation kTextQuantisation{85, 70};
constexpr unsigned kTextMeanStep = 8;

// libjpeg reports errors by longjmp, so this frame holds no C++ objects
// that a jump would skip; the caller owns every buffer. The compressed
// bytes land in `*buffer`, to be freed with free(). False on failure.
bool compress_jpeg(const RasterView& raster, unsigned dpi, Quantisation quantisation, std::span<JSAMPLE> block,
                   unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.output_message = jpeg_quiet;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  const bool grey = raster.components == 1;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(raster.width);
  cinfo.image_height = static_cast<JDIMENSION>(raster.height);
  cinfo.input_components = raster.components;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quantisation.quality, TRUE);
  if (quantisation.text_step) {
    unsigned table[DCTSIZE2];
    std::fill(std::begin(table), std::end(table), quantisation.text_step);
    table[0] = kTextMeanStep;
    jpeg_add_quant_table(&cinfo, 0, table, 100, TRUE);
  }
  cinfo.density_unit = 1;
  cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(dpi);
  cinfo.dct_method = JDCT_IFAST;
  cinfo.raw_data_in = grey;
  jpeg_start_compress(&cinfo, TRUE);
  if (grey) {
    write_grey_rows(cinfo, raster, block);
  } else {
    while (cinfo.next_scanline < cinfo.image_height) {
      auto* row = const_cast<JSAMPROW>(raster.samples + cinfo.next_scanline * raster.stride);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::string jpeg(const RasterView& raster, unsigned dpi, Quantisation quantisation) {
  const std::size_t padded_width = (static_cast<std::size_t>(raster.width) + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
  std::vector<JSAMPLE> block(raster.components == 1 ? padded_width * DCTSIZE : 0);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool compressed = compress_jpeg(raster, dpi, quantisation, block, &buffer, &size);
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, std::free);
  if (!compressed) throw std::runtime_error("JPEG encoding failed");
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

// Pure white or pure black in every component.
template <int N>
bool is_extreme(const std::uint8_t* pixel) {
  unsigned all = 0xFF, any = 0;
  for (int c = 0; c < N; ++c) {
    all &= pixel[c];
    any |= pixel[c];
  }
  return all == 0xFF || any == 0;
}

// With the number of components fixed, the comparisons of whole block rows
// compile to a few word compares.
template <int N>
JpegContent content_of(const RasterView& raster) {
  constexpr std::size_t kRowBytes = DCTSIZE * N;
  std::uint8_t plain_row[kRowBytes];
  std::size_t marked = 0, edged = 0;
  // Every other band of blocks is enough to tell.
  for (int top = 0; top + DCTSIZE <= raster.height; top += 2 * DCTSIZE) {
    for (int left = 0; left + DCTSIZE <= raster.width; left += DCTSIZE) {
      const std::uint8_t* corner = raster.samples + top * raster.stride + left * N;
      for (int x = 0; x < DCTSIZE; ++x) std::memcpy(plain_row + x * N, corner, N);
      bool plain = true;
      for (int y = 0; y < DCTSIZE && plain; ++y) plain = std::memcmp(corner + y * raster.stride, plain_row, kRowBytes) == 0;
      if (plain) continue;
      ++marked;
      bool extreme = false;
      for (int y = 0; y < DCTSIZE && !extreme; ++y)
        for (int x = 0; x < DCTSIZE && !extreme; ++x) extreme = is_extreme<N>(corner + y * raster.stride + x * N);
      if (extreme) ++edged;
    }
  }
  return edged * 4 >= marked * 3 ? JpegContent::Text : JpegContent::Picture;
}

}  // namespace

std::string encode_jpeg(const RasterView& raster, unsigned dpi, int quality) {
  return jpeg(raster, dpi, {quality, 0});
}

JpegContent jpeg_content(const RasterView& raster) {
  return raster.components == 1 ? content_of<1>(raster) : content_of<3>(raster);
}

std::string encode_page_jpeg(const RasterView& raster, unsigned dpi) {
  return jpeg(raster, dpi, jpeg_content(raster) == JpegContent::Text ? kTextQuantisation : kPictureQuantisation);
}

bool fold_to_grey(std::uint8_t* samples, int width, int height, std::ptrdiff_t stride) {
  // Differences are gathered a row at a time, without an early exit inside
  // the row, so that the compiler can vectorise the test.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = samples + y * stride;
    unsigned differences = 0;
    for (int x = 0; x < width; ++x, p += 3) differences |= static_cast<unsigned>((p[0] ^ p[1]) | (p[1] ^ p[2]));
    if (differences) return false;
  }
  // Rows are packed in place: the grey row is shorter than the RGB row it
  // is read from, so reading always stays ahead of writing.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = samples + y * stride;
    std::uint8_t* to = samples + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = from[3 * x];
  }
  return true;
}

}  // namespace vexa
