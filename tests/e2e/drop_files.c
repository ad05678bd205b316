/* Test tool: drops files on the shown window with the given title, as a file
 * manager does, through the X drag-and-drop protocol (XDND): enter, a few
 * positions, drop, and the file list handed over as text/uri-list. Exits 0
 * once the window has reported the drop finished.
 *
 *   drop_files --pid PID TITLE X Y FILE... */
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>

#include "x11_windows.h"

/* Sends one XDND client message. The protocol puts the sender's window in l0; the meaning of the
   other four values depends on the message type. The flush pushes it out at once, since Xlib would
   otherwise keep it in its output buffer. */
static void send(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

/* Waits for the next event, at most `seconds`; 0 when none came. */
static int next_event(Display* display, XEvent* event, int seconds) {
  /* Xlib may already have read events into its own queue, and select would not see those on the
     socket, so the queue is asked first. */
  if (XPending(display)) {
    XNextEvent(display, event);
    return 1;
  }
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(ConnectionNumber(display), &ready);
  struct timeval limit = {seconds, 0};
  if (select(ConnectionNumber(display) + 1, &ready, NULL, NULL, &limit) <= 0 && !XPending(display)) return 0;
  XNextEvent(display, event);
  return 1;
}

int main(int argc, char** argv) {
  /* Seven is the program name, --pid, PID, TITLE, X, Y and at least one FILE. */
  if (argc < 7 || strcmp(argv[1], "--pid") != 0) return 2;
  wanted_pid = strtol(argv[2], NULL, 10);
  const char* title = argv[3];
  const int x = atoi(argv[4]), y = atoi(argv[5]);

  char uris[65536] = "";
  for (int i = 6; i < argc; ++i) {
    if (strlen(uris) + strlen(argv[i]) + 16 >= sizeof(uris)) return 2;
    strcat(uris, "file://");
    strcat(uris, argv[i]);
    strcat(uris, "\r\n");
  }

  Display* display = XOpenDisplay(NULL);
  if (!display) return 3;
  Window root = DefaultRootWindow(display);
  Window target = find(display, root, title);
  if (!target) return 1;
  /* This window is never mapped. It exists to own the selection and to receive the target's
     answers. */
  Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, source, PropertyChangeMask);

  Atom selection = XInternAtom(display, "XdndSelection", False);
  Atom uri_list = XInternAtom(display, "text/uri-list", False);
  Atom enter = XInternAtom(display, "XdndEnter", False), position = XInternAtom(display, "XdndPosition", False);
  Atom drop = XInternAtom(display, "XdndDrop", False), finished = XInternAtom(display, "XdndFinished", False);
  Atom copy = XInternAtom(display, "XdndActionCopy", False);
  /* Ownership comes before the enter message, because the target may ask for the data as soon as
     it knows of the drag. */
  XSetSelectionOwner(display, selection, source, CurrentTime);

  int root_x = 0, root_y = 0;
  Window child;
  /* XDND positions are in root window coordinates, while X and Y are given relative to the target. */
  XTranslateCoordinates(display, target, root, x, y, &root_x, &root_y, &child);

  /* The top byte of the second value is the protocol version, 5. Its lowest bit stays clear, which
     says that the offered types, here only one, are all in this message. */
  send(display, target, enter, (long)source, 5L << 24, (long)uri_list, 0, 0);
  int step = 0, dropped = 0;
  /* Both coordinates share one value, x in the upper 16 bits: 300,200 becomes 300 * 65536 + 200 =
     19661000. */
  send(display, target, position, (long)source, 0, ((long)root_x << 16) | root_y, CurrentTime, (long)copy);
  for (;;) {
    XEvent event;
    /* The ten seconds start again with each event, so this limits silence, not the whole drop. */
    if (!next_event(display, &event, 10)) return 4;
    if (event.type == SelectionRequest) {
      XSelectionRequestEvent* request = &event.xselectionrequest;
      XEvent reply;
      memset(&reply, 0, sizeof(reply));
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request->requestor;
      reply.xselection.selection = request->selection;
      reply.xselection.target = request->target;
      reply.xselection.time = request->time;
      /* None tells the requestor that the conversion was refused. It stays so for any type but
         text/uri-list. */
      reply.xselection.property = None;
      if (request->target == uri_list) {
        /* The data must be on the requestor's property before the notification goes out, since
           that is its signal to read it. */
        XChangeProperty(display, request->requestor, request->property, uri_list, 8, PropModeReplace,
                        (unsigned char*)uris, (int)strlen(uris));
        reply.xselection.property = request->property;
      }
      XSendEvent(display, request->requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
      return 0;
    } else if (event.type == ClientMessage && !dropped) {
      /* Each status answer lets the next step go: two more positions, then the drop. */
      if (++step < 3) {
        send(display, target, position, (long)source, 0, ((long)(root_x + step) << 16) | (root_y + step), CurrentTime,
             (long)copy);
      } else {
        dropped = 1;
        send(display, target, drop, (long)source, 0, CurrentTime, 0, 0);
      }
    }
  }
}
