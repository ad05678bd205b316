/*
 * Looks up a built-in page file by its path and unpacks its Brotli data.
 */
#include "platform/page_files.h"

#include <algorithm>

#include <brotli/decode.h>

namespace vexa_pdf_reader::platform {

const PageFile* find_page_file(std::string_view path) {
  const PageFile* end = kPageFiles + kPageFileCount;
  // The binary search relies on kPageFiles being sorted by path; an entry out of order could be
  // missed.
  const PageFile* found =
      std::lower_bound(kPageFiles, end, path, [](const PageFile& file, std::string_view key) { return file.path < key; });
  return (found != end && found->path == path) ? found : nullptr;
}

std::optional<std::string> decompress(const PageFile& file) {
  std::string content(file.size, '\0');
  std::size_t size = content.size();
  // size goes in as the buffer's capacity and comes back as the bytes written, so data that
  // unpacks to less than file.size is refused too.
  if (BrotliDecoderDecompress(file.compressed_size, file.compressed, &size,
                              reinterpret_cast<std::uint8_t*>(content.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != file.size) {
    return std::nullopt;
  }
  return content;
}

}  // namespace vexa_pdf_reader::platform
