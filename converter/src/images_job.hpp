#pragma once
// PDF to images: open → plan pages → render and encode in parallel → files
// that appear only when whole.
#include <cstddef>
#include <string>

#include "mupdf.hpp"
#include "records.hpp"
#include "request.hpp"

namespace vexa {

enum class ImageFormat { Png, Jpeg };

struct ImageOptions {
  ImageFormat format;
  std::string extension;
  unsigned dpi;
};

// Throws JobError for a format or resolution the reader does not offer.
ImageOptions image_options(const Request& request);

// One page rendered and encoded; throws mu::Failure for MuPDF errors.
std::string render_page_image(const mu::Document& document, std::size_t page_number, const ImageOptions& options);

// A page's expected work, read from the file without interpreting the
// page: the bytes of its content streams and forms, and the pixels of its
// images, its forms' images included, each about a fiftieth of a content
// byte's work to decode and scale. Zero when the page cannot be read.
double page_weight(const mu::Document& document, std::size_t page_number);

// How many pages to render at once: the processors this process may run on.
unsigned worker_count(std::size_t pages);

json run_images(const Request& request, Reporter& reporter);

}  // namespace vexa
