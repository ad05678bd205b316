/* Test tool: writes what the shown window with the given title of the given
 * process holds on screen, as a binary PPM image on standard output, so that
 * a test can see a drawn page of a program that no driver reaches (the
 * installed package).
 *
 *   window_image --pid PID TITLE > image.ppm */
#include <stdio.h>
#include <stdlib.h>

#include <X11/Xutil.h>

#include "x11_windows.h"

int main(int argc, char** argv) {
  if (argc != 4 || strcmp(argv[1], "--pid") != 0) return 2;
  wanted_pid = strtol(argv[2], NULL, 10);
  Display* display = XOpenDisplay(NULL);
  if (!display) return 3;
  Window window = find(display, DefaultRootWindow(display), argv[3]);
  if (!window) return 1;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height, AllPlanes,
                            ZPixmap);
  if (!image) return 1;
  printf("P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      putchar((int)((pixel & image->red_mask) >> 16));
      putchar((int)((pixel & image->green_mask) >> 8));
      putchar((int)(pixel & image->blue_mask));
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return fflush(stdout) == 0 ? 0 : 4;
}
