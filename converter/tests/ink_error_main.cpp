// vexa-ink-error PNG JPG: prints the ink error (image_error.hpp) of a page's
// JPG against its PNG, both as the images job wrote them.
#include <cstdio>
#include <fstream>
#include <iterator>

#include <png.h>

#include "image_error.hpp"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexa-ink-error PNG JPG\n");
    return 2;
  }
  std::string png = read_file(argv[1]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return 1;
  image.format = (image.format & PNG_FORMAT_FLAG_COLOR) ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> samples(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) return 1;
  const int n = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
  vexa::RasterView page{samples.data(), static_cast<int>(image.width), static_cast<int>(image.height), n,
                        static_cast<std::ptrdiff_t>(image.width) * n};
  std::printf("%.3f\n", vexa::test::ink_error(page, vexa::test::decode_jpeg(read_file(argv[2]))));
  return 0;
}
