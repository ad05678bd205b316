#pragma once
// MuPDF reports failures by longjmp. Everything here keeps those jumps inside
// small frames without C++ objects and turns them into C++ exceptions, so the
// jobs above can use ordinary RAII.
#include <string>
#include <string_view>
#include <utility>

#include "encode.hpp"

extern "C" {
#include <mupdf/fitz.h>
}

namespace vexa::mu {

// A MuPDF call failed; `memory` tells an exhausted allocator apart.
struct Failure {
  std::string message;
  bool memory = false;
};

// Runs `call` inside fz_try. `call` must hold no objects with destructors of
// its own, because a MuPDF error jumps straight out of it.
template <class Call>
void guarded(fz_context* ctx, Call&& call) {
  volatile bool failed = false;
  volatile bool memory = false;
  char message[256] = {0};
  fz_try(ctx) { call(); }
  fz_catch(ctx) {
    failed = true;
    memory = fz_caught(ctx) == FZ_ERROR_MEMORY;
    fz_strlcpy(message, fz_caught_message(ctx), sizeof message);
  }
  if (failed) throw Failure{message, memory};
}

// One independent MuPDF world: context, document handlers, quiet warnings.
// Threads each own one, because contexts cloned from a shared one stall on
// the shared locks.
class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  fz_context* get() const { return ctx_; }

 private:
  fz_context* ctx_;
};

class Document {
 public:
  // Opens `path` as a PDF whatever its name, authenticating with `password`
  // when the file needs one. Throws JobError with the user text.
  Document(Context& context, const std::string& path, const std::string& password);
  // Opens PDF bytes that the caller keeps alive for the document's life.
  Document(Context& context, std::string_view bytes);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  fz_document* get() const { return doc_; }
  fz_context* ctx() const { return ctx_; }
  std::size_t page_count() const;
  // The file names an encryption dictionary, whether or not it needs a
  // password to open.
  bool encrypted() const;
  // The whole document written out as MuPDF reads it, which for a damaged
  // file is its repaired form: every object it recovered, a fresh
  // cross-reference table and trailer. Throws JobError.
  std::string saved() const;

 private:
  void open(fz_stream* stream, const std::string& password);

  fz_context* ctx_;
  fz_document* doc_ = nullptr;
};

template <class T, void (*Drop)(fz_context*, T*)>
class Owned {
 public:
  Owned(fz_context* ctx, T* value) : ctx_(ctx), value_(value) {}
  ~Owned() {
    if (value_) Drop(ctx_, value_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* get() const { return value_; }
  T* release() { return std::exchange(value_, nullptr); }

 private:
  fz_context* ctx_;
  T* value_;
};

using Page = Owned<fz_page, fz_drop_page>;
using Pixmap = Owned<fz_pixmap, fz_drop_pixmap>;
using TextPage = Owned<fz_stext_page, fz_drop_stext_page>;
using DisplayList = Owned<fz_display_list, fz_drop_display_list>;
using Device = Owned<fz_device, fz_drop_device>;
using Image = Owned<fz_image, fz_drop_image>;

// The pixmap's samples (no alpha) as a raster for the encoders; an RGB
// pixmap whose pixels are all neutral is folded to grey in place first.
RasterView neutral_folded_raster(fz_context* ctx, fz_pixmap* pixmap);

// Loads page `index` (0-based); throws Failure.
fz_page* load_page(const Document& document, int index);

// Turns a failure from page work into the user text: an exhausted allocator
// or a damaged page.
[[noreturn]] void rethrow_page_failure(const Failure& failure, std::size_t page_number);

}  // namespace vexa::mu
