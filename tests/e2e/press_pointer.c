/* Test tool: presses and releases a mouse button at a point of the shown
 * window with the given title of the given process, through the X test
 * extension, so that the program gets the same events as from a real mouse
 * (a driver's synthetic clicks never reach the view's own menu handling).
 * The point is in window pixels from its top-left corner.
 *
 *   press_pointer --pid PID TITLE X Y BUTTON */
#include <stdio.h>
#include <stdlib.h>

#include <X11/extensions/XTest.h>

#include "x11_windows.h"

int main(int argc, char** argv) {
  if (argc != 7 || strcmp(argv[1], "--pid") != 0) return 2;
  wanted_pid = strtol(argv[2], NULL, 10);
  Display* display = XOpenDisplay(NULL);
  if (!display) return 3;
  int ignored;
  if (!XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored)) return 3;
  Window window = find(display, DefaultRootWindow(display), argv[3]);
  if (!window) return 1;
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), atoi(argv[4]), atoi(argv[5]), &x, &y,
                             &child)) {
    return 1;
  }
  unsigned int button = (unsigned int)atoi(argv[6]);
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
