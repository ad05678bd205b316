/*
 * Switches a window in and out of full screen and reports each change through a callback. Normally
 * the window manager does it and the window-state event brings the report; without its support on
 * X11, the window is moved and resized over its monitor.
 */
#include "platform/full_screen.h"

#include <utility>

#include <gdk/gdkx.h>

namespace vexa_pdf_reader::platform {

FullScreen::FullScreen(GtkWindow* window, std::function<void(bool full)> changed)
    : window_(window), changed_(std::move(changed)) {
  state_handler_ = g_signal_connect(
      window_, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
        if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
          static_cast<FullScreen*>(data)->changed_((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        }
        return FALSE;
      }),
      this);
}

// The handler holds a raw pointer to this object, so it must go first; the window has to be alive
// here.
FullScreen::~FullScreen() { g_signal_handler_disconnect(window_, state_handler_); }

bool FullScreen::window_manager_takes_it() const {
  GdkScreen* screen = gtk_window_get_screen(window_);
  if (!GDK_IS_X11_SCREEN(screen)) return true;
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
}

void FullScreen::set(bool full) {
  // A window that covers its monitor must be restored the same way, even if a window manager has
  // appeared since.
  if (covering_ || !window_manager_takes_it()) {
    if (full) cover_monitor();
    else uncover_monitor();
    return;
  }
  if (full) gtk_window_fullscreen(window_);
  else gtk_window_unfullscreen(window_);
}

void FullScreen::cover_monitor() {
  // A second call would overwrite the saved bounds with the monitor's.
  if (covering_) return;
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!shown) return;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(shown), shown);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  gtk_window_get_position(window_, &before_.x, &before_.y);
  gtk_window_get_size(window_, &before_.width, &before_.height);
  covering_ = true;
  gtk_window_move(window_, area.x, area.y);
  gtk_window_resize(window_, area.width, area.height);
  // No full-screen state event comes from a plain move and resize, so the change is reported here.
  changed_(true);
}

void FullScreen::uncover_monitor() {
  if (!covering_) return;
  covering_ = false;
  gtk_window_move(window_, before_.x, before_.y);
  gtk_window_resize(window_, before_.width, before_.height);
  changed_(false);
}

}  // namespace vexa_pdf_reader::platform
