#include "images_job.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "encode.hpp"
#include "files.hpp"
#include "messages.hpp"
#include "page_plan.hpp"

namespace vexa {
namespace {

// JPEG is chosen for small files; 90 keeps small text readable.
constexpr int kJpegQuality = 90;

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
  mu::Page page(ctx, mu::load_page(document, static_cast<int>(page_number - 1)));
  fz_pixmap* raw = nullptr;
  float scale = static_cast<float>(options.dpi) / 72.0f;
  mu::guarded(ctx, [&] {
    raw = fz_new_pixmap_from_page(ctx, page.get(), fz_scale(scale, scale), fz_device_rgb(ctx), 0);
  });
  mu::Pixmap pixmap(ctx, raw);
  RasterView raster{fz_pixmap_samples(ctx, raw), fz_pixmap_width(ctx, raw), fz_pixmap_height(ctx, raw), 3,
                    fz_pixmap_stride(ctx, raw)};
  if (fold_to_grey(fz_pixmap_samples(ctx, raw), raster.width, raster.height, raster.stride)) {
    raster.components = 1;
    raster.stride = raster.width;
  }
  return options.format == ImageFormat::Png ? encode_png(raster, options.dpi)
                                            : encode_jpeg(raster, options.dpi, kJpegQuality);
}

unsigned worker_count(std::size_t pages) {
  cpu_set_t set;
  unsigned cpus = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    cpus = static_cast<unsigned>(CPU_COUNT(&set));
  else
    cpus = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<std::size_t>(pages, 1, std::max(1u, cpus)));
}

json run_images(const Request& request, Reporter& reporter) {
  ImageOptions options = image_options(request);
  std::vector<std::size_t> pages;
  {
    mu::Context context;
    mu::Document document(context, request.path, request.password);
    pages = plan_pages(request.pages, document.page_count());
  }
  std::string folder = create_numbered_folder(request.output, document_stem(request.path));
  const std::size_t total = pages.size();
  reporter.progress(msg::kRendering, {{"output", folder}, {"completed", 0}, {"total", total}});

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
  auto work = [&] {
    try {
      mu::Context context;
      mu::Document document(context, request.path, request.password);
      while (!stop) {
        std::size_t slot = next++;
        if (slot >= total) break;
        std::size_t page_number = pages[slot];
        std::string bytes;
        try {
          bytes = render_page_image(document, page_number, options);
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
  unsigned count = worker_count(total);
  for (unsigned i = 1; i < count; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads only make the export slower
    }
  }
  work();
  for (auto& worker : workers) worker.join();

  json fields = {{"output", folder}, {"completed", completed}, {"total", total}};
  if (failure) throw JobError(failure->what(), fields);
  return done_record(msg::kImagesDone, fields);
}

}  // namespace vexa
