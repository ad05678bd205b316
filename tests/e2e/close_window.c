/* Test tool: asks the shown window with the given title to close, the way a
 * window manager's close button does (WM_DELETE_WINDOW), and exits 0 when it
 * found one. With --find it only reports whether such a window exists; with
 * --pid it considers only windows of that process, so that tests sharing a
 * display never reach each other's windows.
 *
 *   close_window [--find] [--pid PID] TITLE */
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

static long wanted_pid = 0;

static int of_wanted_process(Display* display, Window window) {
  if (!wanted_pid) return 1;
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* value = NULL;
  int matches = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &items, &after, &value) == Success && value) {
    matches = items == 1 && *(unsigned long*)value == (unsigned long)wanted_pid;
    XFree(value);
  }
  return matches;
}

static Window find(Display* display, Window parent, const char* title) {
  Window root, up, *children = NULL, found = 0;
  unsigned int count = 0;
  char* name = NULL;
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* value = NULL;
  XWindowAttributes attributes;
  /* GTK also gives its hidden group leader window the title; only the shown one counts. */
  int shown = XGetWindowAttributes(display, parent, &attributes) && attributes.map_state == IsViewable &&
              of_wanted_process(display, parent);
  if (shown && XGetWindowProperty(display, parent, net_name, 0, 1024, False, utf8, &type, &format, &items, &after, &value) ==
          Success && value) {
    if (strcmp((char*)value, title) == 0) found = parent;
    XFree(value);
  } else if (shown && XFetchName(display, parent, &name) && name) {
    if (strcmp(name, title) == 0) found = parent;
    XFree(name);
  }
  if (found) return found;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = find(display, children[i], title);
  if (children) XFree(children);
  return found;
}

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
