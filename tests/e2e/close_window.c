/* Test tool: asks the shown window with the given title to close, the way a
 * window manager's close button does (WM_DELETE_WINDOW), and exits 0 when it
 * found one. With --find it only reports whether such a window exists; with
 * --pid it considers only windows of that process, so that tests sharing a
 * display never reach each other's windows.
 *
 *   close_window [--find] [--pid PID] TITLE */
#include <stdio.h>
#include <stdlib.h>

#include "x11_windows.h"

int main(int argc, char** argv) {
  int only_find = 0;
  int i = 1;
  for (; i < argc - 1; ++i) {
    if (strcmp(argv[i], "--find") == 0) {
      only_find = 1;
    } else if (strcmp(argv[i], "--pid") == 0 && i + 1 < argc - 1) {
      wanted_pid = strtol(argv[++i], NULL, 10);
    } else {
      return 2;
    }
  }
  if (i != argc - 1) return 2;
  const char* title = argv[argc - 1];
  Display* display = XOpenDisplay(NULL);
  if (!display) return 3;
  Window window = find(display, DefaultRootWindow(display), title);
  if (!window) return 1;
  if (!only_find) {
    XEvent event;
    memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return 0;
}
