/* Finding the shown window with a given title, optionally of one process,
 * for the test tools that act on the reader's window. */
#pragma once

#include <string.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

static long wanted_pid = 0; /* 0: any process */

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

