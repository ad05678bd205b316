#include "images_job.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <mupdf/pdf.h>
}

#include "encode.hpp"
#include "files.hpp"
#include "image_levels.hpp"
#include "messages.hpp"
#include "page_plan.hpp"
#include "platform.hpp"

namespace vexa {
namespace {

// A context with its document; members are released in reverse order, the
// document before the context it lives in.
struct OpenDocument {
  std::unique_ptr<mu::Context> context;
  std::unique_ptr<mu::Document> document;
};

double stream_length(fz_context* ctx, pdf_obj* stream) {
  return static_cast<double>(pdf_dict_get_int(ctx, stream, PDF_NAME(Length)));
}

// Figures are often forms that hold their images, and embedded pages nest
// them further; three levels of forms cover what producers write, and the
// limit ends a form that names itself.
constexpr int kFormDepth = 3;

// Runs inside mu::guarded: plain C calls only.
double xobjects_weight(fz_context* ctx, pdf_obj* resources, int depth) {
  double weight = 0;
  pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
  for (int i = 0; i < pdf_dict_len(ctx, xobjects); ++i) {
    pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Image))) {
      weight += static_cast<double>(pdf_dict_get_int(ctx, xobject, PDF_NAME(Width))) *
                pdf_dict_get_int(ctx, xobject, PDF_NAME(Height)) / 50;
    } else {
      weight += stream_length(ctx, xobject);
      if (depth > 0) weight += xobjects_weight(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth - 1);
    }
  }
  return weight;
}

// Runs inside mu::guarded: plain C calls only.
void forget_text_maps(fz_context* ctx, pdf_obj* resources, int depth) {
  pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
  for (int i = 0; i < pdf_dict_len(ctx, fonts); ++i) pdf_dict_del(ctx, pdf_dict_get_val(ctx, fonts, i), PDF_NAME(ToUnicode));
  if (depth == 0) return;
  pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
  for (int i = 0; i < pdf_dict_len(ctx, xobjects); ++i) {
    pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form)))
      forget_text_maps(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth - 1);
  }
}

// Drawing reads a font's glyphs, never what its characters mean, yet MuPDF
// builds a font's whole map of meanings as it loads the font, walking every
// code of an Identity CMap: a fifth of the processor time of a slide deck's
// export. Each worker owns its copy of the document, so the fonts of a page
// and of its forms can forget those maps before the page is drawn.
void forget_text_maps(const mu::Document& document, std::size_t page_number) {
  fz_context* ctx = document.ctx();
  mu::guarded(ctx, [&] {
    pdf_document* pdf = pdf_specifics(ctx, document.get());
    if (!pdf) return;
    pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, static_cast<int>(page_number - 1));
    forget_text_maps(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), kFormDepth);
  });
}

}  // namespace

ImageOptions image_options(const Request& request) {
  ImageOptions options{};
  if (request.format == "png")
    options = {ImageFormat::Png, "png", 0};
  else if (request.format == "jpg")
    options = {ImageFormat::Jpeg, "jpg", 0};
  else
    throw JobError(msg::kBadImageFormat);
  if (request.dpi != 150 && request.dpi != 200 && request.dpi != 300) throw JobError(msg::kBadDpi);
  options.dpi = request.dpi;
  return options;
}

std::string render_page_image(const mu::Document& document, std::size_t page_number, const ImageOptions& options) {
  fz_context* ctx = document.ctx();
  forget_text_maps(document, page_number);
  mu::Page page(ctx, mu::load_page(document, static_cast<int>(page_number - 1)));
  // The page is interpreted once into a display list; a test pass over the
  // list tells whether it uses colour, and neutral pages are rasterised in
  // grey: a third of the memory to paint and of the samples to encode.
  // Images are judged by their colour space alone; testing their pixels
  // would decode each of them once more.
  fz_display_list* raw_list = nullptr;
  mu::guarded(ctx, [&] { raw_list = fz_new_display_list_from_page(ctx, page.get()); });
  mu::DisplayList list(ctx, raw_list);
  int is_colour = 0;
  fz_device* raw_test = nullptr;
  mu::guarded(ctx, [&] {
    raw_test = fz_new_test_device(ctx, &is_colour, 0.02f, 0, nullptr);
  });
  {
    mu::Device test(ctx, raw_test);
    mu::guarded(ctx, [&] {
      fz_run_display_list(ctx, raw_list, raw_test, fz_identity, fz_infinite_rect, nullptr);
      fz_close_device(ctx, raw_test);
    });
  }
  float scale = static_cast<float>(options.dpi) / 72.0f;
  fz_pixmap* raw = mu::render_display_list(ctx, raw_list, fz_scale(scale, scale),
                                           is_colour ? fz_device_rgb(ctx) : fz_device_gray(ctx));
  mu::Pixmap pixmap(ctx, raw);
  // The test calls every image in a colour space colour, and scans and
  // figures in RGB often hold only greys; checking the pixels costs far less
  // than encoding three samples where one says the same.
  RasterView raster = mu::neutral_folded_raster(ctx, raw);
  return options.format == ImageFormat::Png ? encode_png(raster, options.dpi)
                                            : encode_page_jpeg(raster, options.dpi);
}

double page_weight(const mu::Document& document, std::size_t page_number) {
  fz_context* ctx = document.ctx();
  double weight = 0;
  try {
    mu::guarded(ctx, [&] {
      pdf_document* pdf = pdf_specifics(ctx, document.get());
      if (!pdf) return;
      pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, static_cast<int>(page_number - 1));
      pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
      if (pdf_is_array(ctx, contents))
        for (int i = 0; i < pdf_array_len(ctx, contents); ++i) weight += stream_length(ctx, pdf_array_get(ctx, contents, i));
      else
        weight += stream_length(ctx, contents);
      weight += xobjects_weight(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), kFormDepth);
    });
  } catch (const mu::Failure&) {
    return 0;  // only an estimate: rendering the page reports the damage
  }
  return weight;
}

unsigned worker_count(std::size_t pages) {
  return static_cast<unsigned>(std::clamp<std::size_t>(pages, 1, std::max(1u, platform::usable_processors())));
}

json run_images(const Request& request, Reporter& reporter) {
  ImageOptions options = image_options(request);
  platform::keep_freed_memory();
  // The document opened for planning becomes the first worker's, so a large
  // file is not parsed once more than there are workers.
  OpenDocument first{std::make_unique<mu::Context>(), nullptr};
  first.document = std::make_unique<mu::Document>(*first.context, request.path, request.password);
  std::vector<std::size_t> pages = plan_pages(request.pages, first.document->page_count());
  std::string folder = create_numbered_folder(request.output, document_stem(request.path));
  const std::size_t total = pages.size();
  reporter.progress(msg::kRendering, {{"output", folder}, {"completed", 0}, {"total", total}});

  const unsigned count = worker_count(total);
  // Weighing only the pages near the end keeps planning instant on long
  // documents; four rounds of the workers is enough to start the long ones
  // early.
  pages = work_order(std::move(pages), 4 * std::size_t{count},
                     [&](std::size_t page_number) { return page_weight(*first.document, page_number); });

  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex progress_mutex;
  std::size_t completed = 0;
  std::optional<JobError> failure;

  auto fail = [&](JobError error) {
    std::lock_guard lock(progress_mutex);
    if (!failure) failure = std::move(error);
    stop = true;
  };

  // Each worker owns a whole MuPDF context and its own open document: that
  // scales like separate processes, where shared contexts contend on locks.
  auto work = [&](OpenDocument open) {
    try {
      if (!open.document) {
        open.context = std::make_unique<mu::Context>();
        open.document = std::make_unique<mu::Document>(*open.context, request.path, request.password);
      }
      while (!stop) {
        std::size_t slot = next++;
        if (slot >= total) break;
        std::size_t page_number = pages[slot];
        std::string bytes;
        try {
          bytes = render_page_image(*open.document, page_number, options);
        } catch (const mu::Failure& failure_) {
          mu::rethrow_page_failure(failure_, page_number);
        }
        write_file_whole(folder, std::to_string(page_number) + "." + options.extension, bytes);
        std::lock_guard lock(progress_mutex);
        ++completed;
        reporter.progress(msg::pages_completed(completed, total),
                          {{"output", folder}, {"completed", completed}, {"total", total}});
      }
    } catch (const JobError& error) {
      fail(error);
    } catch (const std::bad_alloc&) {
      fail(JobError(msg::kOutOfMemory));
    } catch (const std::exception&) {
      fail(JobError(msg::kDamaged));
    }
  };

  std::vector<std::thread> workers;
  for (unsigned i = 1; i < count; ++i) {
    try {
      workers.emplace_back(work, OpenDocument{});
    } catch (const std::system_error&) {
      break;  // fewer threads only make the export slower
    }
  }
  work(std::move(first));
  for (auto& worker : workers) worker.join();

  json fields = {{"output", folder}, {"completed", completed}, {"total", total}};
  if (failure) throw JobError(failure->what(), fields);
  return done_record(msg::kImagesDone, fields);
}

}  // namespace vexa
