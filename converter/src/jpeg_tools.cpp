/*
 * Shrinks JPEG data in two independent ways. optimise_jpeg moves the stored coefficients from a
 * decompressor to a compressor without decoding pixels, so only the entropy coding changes.
 * downsample works on decoded samples, replacing each box of source pixels by its rounded mean.
 * libjpeg errors come back by longjmp to the setjmp in optimise_jpeg, which cleans up and returns
 * nullopt.
 */
#include "jpeg_tools.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace vexa {
namespace {

// The manager must stay the first member: libjpeg only knows a pointer to it, and fail casts that
// pointer back to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process, and the handler must not return, so this jumps
// instead.
[[noreturn]] void fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void quiet(j_common_ptr) {}
void quiet_level(j_common_ptr, int) {}

bool is_marker(const jpeg_marker_struct* marker, int code, const char* tag, unsigned length) {
  return marker->marker == code && marker->data_length >= length && std::memcmp(marker->data, tag, length) == 0;
}

}  // namespace

std::optional<std::string> optimise_jpeg(std::string_view jpeg) {
  jpeg_decompress_struct src;
  jpeg_compress_struct dst;
  // One error manager for both: either failing abandons the whole attempt.
  JpegError error;
  src.err = dst.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = fail;
  error.manager.output_message = quiet;
  error.manager.emit_message = quiet_level;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Volatile because they change after setjmp and are read after a longjmp; an ordinary local
  // could hold a stale value there. Each is set only once its create call has returned, so cleanup
  // destroys just what exists.
  volatile bool src_created = false, dst_created = false;
  if (setjmp(error.jump)) {
    if (dst_created) jpeg_destroy_compress(&dst);
    if (src_created) jpeg_destroy_decompress(&src);
    std::free(buffer);
    return std::nullopt;
  }
  jpeg_create_decompress(&src);
  src_created = true;
  jpeg_mem_src(&src, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  // Markers are discarded unless saving is requested before the header is read. 0xFFFF covers the
  // longest marker, whose length field has 16 bits.
  jpeg_save_markers(&src, JPEG_COM, 0xFFFF);
  for (int m = 0; m < 16; ++m) jpeg_save_markers(&src, JPEG_APP0 + m, 0xFFFF);
  jpeg_read_header(&src, TRUE);
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&src);

  jpeg_create_compress(&dst);
  dst_created = true;
  jpeg_copy_critical_parameters(&src, &dst);
  dst.optimize_coding = TRUE;
  jpeg_simple_progression(&dst);
  // libjpeg allocates the output with malloc and grows it as needed, which is why it is released
  // with free.
  jpeg_mem_dest(&dst, &buffer, &size);
  jpeg_write_coefficients(&dst, coefficients);
  for (auto* marker = src.marker_list; marker; marker = marker->next) {
    // The compressor already writes these two headers itself when the flags are set; copying the
    // saved ones as well would duplicate them.
    if (dst.write_JFIF_header && is_marker(marker, JPEG_APP0, "JFIF", 5)) continue;
    if (dst.write_Adobe_marker && is_marker(marker, JPEG_APP0 + 14, "Adobe", 5)) continue;
    jpeg_write_marker(&dst, marker->marker, marker->data, marker->data_length);
  }
  jpeg_finish_compress(&dst);
  jpeg_finish_decompress(&src);
  std::optional<std::string> result;
  if (size < jpeg.size()) result.emplace(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&dst);
  jpeg_destroy_decompress(&src);
  std::free(buffer);
  return result;
}

Samples downsample(const Samples& source, int width, int height) {
  Samples out;
  out.width = width;
  out.height = height;
  out.components = source.components;
  const int n = source.components;
  out.data.resize(static_cast<std::size_t>(width) * height * n);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * n);
  std::vector<int> column_start(static_cast<std::size_t>(width) + 1);
  // Box edges, one more than there are columns, so neighbouring boxes share an edge and every
  // source column is counted once. Shrinking 10 columns to 4 gives edges 0, 2, 5, 7, 10, so boxes
  // 2, 3, 2 and 3 wide. A target wider than the source would give empty boxes and a zero area to
  // divide by.
  for (int x = 0; x <= width; ++x)
    column_start[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * source.width / width);
  for (int y = 0; y < height; ++y) {
    int y0 = static_cast<int>(static_cast<long long>(y) * source.height / height);
    int y1 = static_cast<int>(static_cast<long long>(y + 1) * source.height / height);
    std::fill(sums.begin(), sums.end(), 0);
    for (int sy = y0; sy < y1; ++sy) {
      const std::uint8_t* row = source.data.data() + static_cast<std::size_t>(sy) * source.width * n;
      for (int x = 0; x < width; ++x)
        for (int sx = column_start[static_cast<std::size_t>(x)]; sx < column_start[static_cast<std::size_t>(x) + 1]; ++sx)
          for (int c = 0; c < n; ++c) sums[static_cast<std::size_t>(x) * n + c] += row[static_cast<std::size_t>(sx) * n + c];
    }
    std::uint8_t* target = out.data.data() + static_cast<std::size_t>(y) * width * n;
    for (int x = 0; x < width; ++x) {
      auto area = static_cast<std::uint32_t>((y1 - y0) * (column_start[static_cast<std::size_t>(x) + 1] -
                                                         column_start[static_cast<std::size_t>(x)]));
      // Adding half the area rounds to nearest: a sum of 1005 over 6 pixels is 167.5 and gives
      // 1008 / 6 = 168.
      for (int c = 0; c < n; ++c)
        target[x * n + c] = static_cast<std::uint8_t>((sums[static_cast<std::size_t>(x) * n + c] + area / 2) / area);
    }
  }
  return out;
}

}  // namespace vexa
