// Full screen for one window. A window manager that takes the request makes
// the change and reports it in the window's state; without one that does (a
// bare X session) the window is laid over its monitor by hand and put back
// after. Either way every change is reported, the window manager's own too.
#pragma once

#include <functional>

#include <gtk/gtk.h>

namespace vexa_pdf_reader::platform {

class FullScreen {
 public:
  // `window` must outlive this object.
  FullScreen(GtkWindow* window, std::function<void(bool full)> changed);
  FullScreen(const FullScreen&) = delete;
  FullScreen& operator=(const FullScreen&) = delete;
  ~FullScreen();

  void set(bool full);

 private:
  bool window_manager_takes_it() const;
  void cover_monitor();
  void uncover_monitor();

  GtkWindow* window_;
  std::function<void(bool)> changed_;
  gulong state_handler_ = 0;
  // The place to go back to while the window covers its monitor by hand.
  bool covering_ = false;
  GdkRectangle before_{};
};

}  // namespace vexa_pdf_reader::platform
