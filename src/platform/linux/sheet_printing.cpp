/*
 * Prints a list of PNG sheets through a GTK print operation, each on paper of its own size, or
 * exports them to a file when a path was given. A heap-allocated job carries the sheets, the
 * callback and the operation through GTK's signals. The run may end inside its call or go on after
 * it, so the job reports its end once and is deleted only when both the end and the return of the
 * run have happened. Settings from a successful print are kept for the next one.
 */
#include "platform/sheet_printing.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "core/messages.h"

namespace vexa_pdf_reader::platform {

// One print, from the request to the end of its print operation.
struct SheetPrinter::Job {
  // Not owned: end() reads and writes through it, so the printer must outlive the print.
  SheetPrinter* printer;
  std::vector<PrintSheet> sheets;
  Done done;
  GtkPrintOperation* operation = gtk_print_operation_new();
  // A sheet that could not be drawn ends the print with this.
  std::optional<std::string> failure{};
  bool ended = false;
  bool run_returned = false;

  ~Job() { g_object_unref(operation); }

  std::string_view png(int sheet) const { return sheets.at(static_cast<std::size_t>(sheet)).png; }

  // Ends once, whether from "done" or from a run that stops without it.
  void end(GtkPrintOperationResult result, std::optional<std::string> reason) {
    if (ended) return;
    ended = true;
    // A later print may have taken this place already; only the job's own entry is cleared.
    if (printer->running_ == this) printer->running_ = nullptr;
    GtkPrintSettings* chosen = gtk_print_operation_get_print_settings(operation);
    // A cancelled or failed print leaves the remembered settings as they were. The extra reference
    // keeps the chosen ones alive after the operation is gone.
    if (result == GTK_PRINT_OPERATION_RESULT_APPLY && chosen) {
      if (printer->settings_) g_object_unref(printer->settings_);
      printer->settings_ = GTK_PRINT_SETTINGS(g_object_ref(chosen));
    }
    // The job's own failure goes first: a sheet that cannot be drawn cancels the operation, and
    // failure_of() gives no reason for a cancel.
    done(failure ? std::move(failure) : std::move(reason));
    // While the run is still on the stack, print() does the releasing after it returns.
    if (run_returned) release();
  }

  // From the main loop, never inside a signal of the operation; and only
  // after the run has returned, since a run without a dialog may end inside.
  void release() {
    g_idle_add(
        [](gpointer data) -> gboolean {
          delete static_cast<Job*>(data);
          return G_SOURCE_REMOVE;
        },
        this);
  }
};

namespace {

using Job = SheetPrinter::Job;

// The sheet's own paper, upright and without margins.
void give_sheet_size(GtkPageSetup* setup, const PrintSheet& sheet) {
  // The size makes the name: 595 by 842 points gives "vexa-595x842pt".
  gchar* name = g_strdup_printf("vexa-%gx%gpt", sheet.width, sheet.height);
  GtkPaperSize* paper = gtk_paper_size_new_custom(name, name, sheet.width, sheet.height, GTK_UNIT_POINTS);
  // Portrait keeps width and height as given. A sheet 842 wide and 595 high is already wide by its
  // numbers, and landscape would swap them.
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_paper_size_free(paper);
  g_free(name);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
}

// A read position over borrowed bytes. offset never passes their size, so the subtraction in the
// callback cannot wrap around.
struct PngReader {
  std::string_view bytes;
  std::size_t offset = 0;
};

// Decodes during the call, so the bytes need not outlive it. On failure cairo still returns a
// surface, one that carries an error status and must be destroyed like any other.
cairo_surface_t* png_surface(std::string_view png) {
  PngReader reader{png};
  return cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
        auto* reader = static_cast<PngReader*>(closure);
        // Cairo wants the full length or an error: with 10 bytes, offset 8 and a length of 4, only
        // 2 are left and the read fails.
        if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, reader->bytes.data() + reader->offset, length);
        reader->offset += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

// Each image is decoded only while its sheet is drawn, and fills the sheet.
void draw_sheet(Job* job, GtkPrintContext* context, int sheet) {
  cairo_surface_t* image = png_surface(job->png(sheet));
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    job->failure = messages::kSheetImageUnreadable;
    gtk_print_operation_cancel(job->operation);
    return;
  }
  cairo_t* cairo = gtk_print_context_get_cairo_context(context);
  cairo_save(cairo);
  // Maps image pixels to points: 1190 pixels across paper 595 points wide scale by 0.5. Width and
  // height are scaled separately, so an image of other proportions is stretched to fit.
  cairo_scale(cairo, gtk_print_context_get_width(context) / cairo_image_surface_get_width(image),
              gtk_print_context_get_height(context) / cairo_image_surface_get_height(image));
  cairo_set_source_surface(cairo, image, 0, 0);
  cairo_paint(cairo);
  cairo_restore(cairo);
  cairo_surface_destroy(image);
}

// A cancelled print is no failure and gives no text.
std::optional<std::string> failure_of(GtkPrintOperationResult result) {
  if (result != GTK_PRINT_OPERATION_RESULT_ERROR) return std::nullopt;
  // GTK's reason is in the desktop's language, not the interface's.
  return messages::kPrintFailed;
}

}  // namespace

SheetPrinter::SheetPrinter(std::optional<std::string> export_path) : export_path_(std::move(export_path)) {}

void SheetPrinter::cancel() {
  if (running_) gtk_print_operation_cancel(running_->operation);
}

SheetPrinter::~SheetPrinter() {
  if (settings_) g_object_unref(settings_);
}

void SheetPrinter::print(GtkWindow* parent, std::vector<PrintSheet> sheets, Done done) {
  // The job belongs to no one but itself: release() deletes it, on every way out of this function.
  auto* job = new Job{this, std::move(sheets), std::move(done)};
  running_ = job;
  GtkPrintOperation* operation = job->operation;
  if (settings_) gtk_print_operation_set_print_settings(operation, settings_);
  gtk_print_operation_set_n_pages(operation, static_cast<gint>(job->sheets.size()));
  gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
  // The sheets carry no margins: each image covers its whole paper.
  gtk_print_operation_set_use_full_page(operation, TRUE);
  GtkPageSetup* first = gtk_page_setup_new();
  // Needs at least one sheet. Its size is the starting page setup; "request-page-setup" then sets
  // the size for each sheet.
  give_sheet_size(first, job->sheets.front());
  gtk_print_operation_set_default_page_setup(operation, first);
  g_object_unref(first);

  g_signal_connect(operation, "request-page-setup",
                   G_CALLBACK(+[](GtkPrintOperation*, GtkPrintContext*, gint sheet, GtkPageSetup* setup, gpointer data) {
                     give_sheet_size(setup, static_cast<Job*>(data)->sheets.at(static_cast<std::size_t>(sheet)));
                   }),
                   job);
  g_signal_connect(operation, "draw-page",
                   G_CALLBACK(+[](GtkPrintOperation*, GtkPrintContext* context, gint sheet, gpointer data) {
                     draw_sheet(static_cast<Job*>(data), context, sheet);
                   }),
                   job);
  g_signal_connect(operation, "done",
                   G_CALLBACK(+[](GtkPrintOperation*, GtkPrintOperationResult result, gpointer data) {
                     static_cast<Job*>(data)->end(result, failure_of(result));
                   }),
                   job);

  GtkPrintOperationAction action = GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG;
  if (export_path_) {
    gtk_print_operation_set_export_filename(operation, export_path_->c_str());
    action = GTK_PRINT_OPERATION_ACTION_EXPORT;
  } else {
    // Lets the run return IN_PROGRESS while the print goes on; "done" then ends the job later.
    gtk_print_operation_set_allow_async(operation, TRUE);
  }
  GError* error = nullptr;
  const GtkPrintOperationResult result = gtk_print_operation_run(operation, action, parent, &error);
  std::optional<std::string> failure;
  if (error) {
    failure = messages::kPrintFailed;
    g_error_free(error);
  }
  // Set before anything below, because end() releases the job itself only once this is true.
  job->run_returned = true;
  // If "done" already came during the run, only the release is left. If the run stopped without
  // it, end() reports the result and releases. If it is still in progress, the signal handler will
  // do both.
  if (job->ended) {
    job->release();
  } else if (result != GTK_PRINT_OPERATION_RESULT_IN_PROGRESS) {
    job->end(result, std::move(failure));
  }
}

}  // namespace vexa_pdf_reader::platform
