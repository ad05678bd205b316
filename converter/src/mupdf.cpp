/*
 * Wraps MuPDF's context and document in C++ objects and turns its errors into the user's texts.
 * Calls that may fail run inside guarded, which converts a longjmp into a Failure; most methods
 * here then translate that into a JobError, while load_page lets it pass to its caller. Pointers
 * filled inside a guarded call are declared outside it, so they can still be released after a
 * failure. A Document borrows the context, which must therefore outlive it.
 */
#include "mupdf.hpp"

extern "C" {
#include <mupdf/pdf.h>
}

#include "files.hpp"
#include "messages.hpp"
#include "records.hpp"

namespace vexa::mu {
namespace {

// Standard error is discarded by the reader; silencing MuPDF also keeps the
// test logs readable.
void ignore_message(void*, const char*) {}

}  // namespace

Context::Context() : ctx_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
  if (!ctx_) throw JobError(msg::kOutOfMemory);
  fz_set_warning_callback(ctx_, ignore_message, nullptr);
  fz_set_error_callback(ctx_, ignore_message, nullptr);
  try {
    guarded(ctx_, [&] { fz_register_document_handlers(ctx_); });
  } catch (const Failure&) {
    // A constructor that throws never gets its destructor run, so the context is dropped by hand;
    // open does the same with the document.
    fz_drop_context(ctx_);
    throw JobError(msg::kOutOfMemory);
  }
}

Context::~Context() { fz_drop_context(ctx_); }

Document::Document(Context& context, const std::string& path, const std::string& password)
    : ctx_(context.get()) {
  if (!is_regular_file(path)) throw JobError(msg::kMissingInput);
  fz_stream* stream = nullptr;
  try {
    guarded(ctx_, [&] { stream = fz_open_file(ctx_, path.c_str()); });
  } catch (const Failure& failure) {
    throw JobError(failure.memory ? msg::kOutOfMemory : msg::kDamaged);
  }
  open(stream, password);
}

Document::Document(Context& context, std::string_view bytes) : ctx_(context.get()) {
  fz_stream* stream = nullptr;
  try {
    guarded(ctx_, [&] {
      stream = fz_open_memory(ctx_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    });
  } catch (const Failure& failure) {
    throw JobError(failure.memory ? msg::kOutOfMemory : msg::kDamaged);
  }
  open(stream, "");
}

// Takes over `stream`: the document keeps its own reference to it.
void Document::open(fz_stream* stream, const std::string& password) {
  fz_document* doc = nullptr;
  try {
    guarded(ctx_, [&] { doc = fz_open_document_with_stream(ctx_, "application/pdf", stream); });
  } catch (const Failure& failure) {
    // Our reference to the stream is dropped on both paths, here and after success, so neither
    // constructor has to release it.
    fz_drop_stream(ctx_, stream);
    throw JobError(failure.memory ? msg::kOutOfMemory : msg::kDamaged);
  }
  fz_drop_stream(ctx_, stream);
  doc_ = doc;

  int needs = 0;
  int authenticated = 0;
  try {
    guarded(ctx_, [&] {
      needs = fz_needs_password(ctx_, doc_);
      if (needs) authenticated = fz_authenticate_password(ctx_, doc_, password.c_str());
    });
  } catch (const Failure&) {
    fz_drop_document(ctx_, doc_);
    throw JobError(msg::kDamaged);
  }
  if (needs && !authenticated) {
    fz_drop_document(ctx_, doc_);
    throw JobError(msg::kWrongPassword);
  }
}

Document::~Document() { fz_drop_document(ctx_, doc_); }

std::size_t Document::page_count() const {
  int count = 0;
  try {
    guarded(ctx_, [&] { count = fz_count_pages(ctx_, doc_); });
  } catch (const Failure&) {
    throw JobError(msg::kDamaged);
  }
  // Callers can rely on at least one page; a document reporting none counts as damaged.
  if (count <= 0) throw JobError(msg::kDamaged);
  return static_cast<std::size_t>(count);
}

bool Document::encrypted() const {
  bool found = false;
  try {
    guarded(ctx_, [&] {
      pdf_document* pdf = pdf_specifics(ctx_, doc_);
      // The trailer entry alone decides, so a file that opens without a password can still count
      // as encrypted. A document that is not a PDF gives false.
      found = pdf && pdf_dict_get(ctx_, pdf_trailer(ctx_, pdf), PDF_NAME(Encrypt));
    });
  } catch (const Failure&) {
    throw JobError(msg::kDamaged);
  }
  return found;
}

std::string Document::saved() const {
  fz_buffer* buffer = nullptr;
  fz_output* out = nullptr;
  try {
    guarded(ctx_, [&] {
      pdf_document* pdf = pdf_specifics(ctx_, doc_);
      // Jumps to the fz_catch in guarded, so it is handled below like a failure of MuPDF itself.
      if (!pdf) fz_throw(ctx_, FZ_ERROR_GENERIC, "not a PDF");
      buffer = fz_new_buffer(ctx_, std::size_t{1} << 16);
      out = fz_new_output_with_buffer(ctx_, buffer);
      pdf_write_options options = pdf_default_write_options;
      pdf_write_document(ctx_, pdf, out, &options);
      // Closing flushes what the output still holds; the buffer is complete only after this.
      fz_close_output(ctx_, out);
    });
  } catch (const Failure& failure) {
    fz_drop_output(ctx_, out);
    fz_drop_buffer(ctx_, buffer);
    throw JobError(failure.memory ? msg::kOutOfMemory : msg::kDamaged);
  }
  fz_drop_output(ctx_, out);
  unsigned char* data = nullptr;
  std::size_t size = fz_buffer_storage(ctx_, buffer, &data);
  // The storage pointer refers to memory owned by the buffer, so the bytes are copied before the
  // buffer is dropped.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(ctx_, buffer);
  return bytes;
}

// The caller owns the returned page and must drop it, for example by holding it in a Page.
fz_page* load_page(const Document& document, int index) {
  fz_page* page = nullptr;
  guarded(document.ctx(), [&] { page = fz_load_page(document.ctx(), document.get(), index); });
  return page;
}

void rethrow_page_failure(const Failure& failure, std::size_t page_number) {
  if (failure.memory) throw JobError(msg::kOutOfMemory);
  throw JobError(msg::page_damaged(page_number));
}

// The view points into the pixmap's own memory, so the pixmap must outlive it. After a fold the
// pixmap's samples no longer match its own component count and stride; only the returned view
// describes them. Rows are then packed at one byte per pixel, so a row 100 pixels wide has a
// stride of 100.
RasterView neutral_folded_raster(fz_context* ctx, fz_pixmap* pixmap) {
  std::uint8_t* samples = fz_pixmap_samples(ctx, pixmap);
  RasterView raster{samples, fz_pixmap_width(ctx, pixmap), fz_pixmap_height(ctx, pixmap),
                    fz_pixmap_components(ctx, pixmap), fz_pixmap_stride(ctx, pixmap)};
  if (raster.components == 3 && fold_to_grey(samples, raster.width, raster.height, raster.stride))
    raster = {samples, raster.width, raster.height, 1, raster.width};
  return raster;
}

}  // namespace vexa::mu
