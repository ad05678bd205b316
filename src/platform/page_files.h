// The page's files, compiled into the program compressed with brotli.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa_pdf_reader::platform {

struct PageFile {
  const char* path;  // "/index.html", "/assets/app.js", "/pdfjs/cmaps/..."
  const char* content_type;
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t size;
};

// Sorted by path; generated at build time.
extern const PageFile kPageFiles[];
extern const std::size_t kPageFileCount;

const PageFile* find_page_file(std::string_view path);
std::optional<std::string> decompress(const PageFile& file);

}  // namespace vexa_pdf_reader::platform
