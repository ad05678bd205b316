/* Test tool: asks the window titled argv[1] to close, the way a window
 * manager's close button does (WM_DELETE_WINDOW), and exits 0 when it found
 * one. With --find it only reports whether such a window exists. */
#include <stdio.h>
#include <string.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
  int shown = XGetWindowAttributes(display, parent, &attributes) && attributes.map_state == IsViewable;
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
  int only_find = argc == 3 && strcmp(argv[1], "--find") == 0;
  const char* title = argv[argc - 1];
  if (argc < 2) return 2;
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
