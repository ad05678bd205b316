// Printing for the page. The view's own printing gives every sheet the one
// paper size of its page setup, while the page prints each PDF page on a
// sheet of its own size. So the page hands its sheets, as images, to the
// host, which prints them with a GtkPrintOperation that gives every sheet
// its own paper.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/print_request.h"

namespace vexa_pdf_reader::platform {

class SheetPrinter {
 public:
  // `export_path`: given only by test builds; prints are then written to
  // that PDF file without a dialog.
  explicit SheetPrinter(std::optional<std::string> export_path);
  ~SheetPrinter();
  SheetPrinter(const SheetPrinter&) = delete;
  SheetPrinter& operator=(const SheetPrinter&) = delete;

  // Shows the system's print dialog for the sheets. `done` runs once the
  // dialog has closed and the sheets are printed: with nothing after a print
  // or a cancel, else with the failure's text.
  using Done = std::function<void(std::optional<std::string> failure)>;
  void print(GtkWindow* parent, std::vector<PrintSheet> sheets, Done done);
  // Stops the running print, if any: its `done` then runs as for a cancel.
  void cancel();

  struct Job;

 private:
  friend struct Job;
  std::optional<std::string> export_path_;
  // The user's printer and choices, kept from one print to the next.
  GtkPrintSettings* settings_ = nullptr;
  // The print that has not ended yet.
  Job* running_ = nullptr;
};

}  // namespace vexa_pdf_reader::platform
