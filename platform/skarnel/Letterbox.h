#pragma once
// Fitting the back buffer into a window while keeping its aspect ratio.

#include "win/Types.h"

namespace NSkarnel {

// A rectangle with its origin top left.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the inner aspect ratio centred in the outer area; the outer area
// itself when either size is not positive.
PixelRect Letterbox(int outerWidth, int outerHeight, int innerWidth, int innerHeight);

// A window point to the back-buffer point shown under it, for a back buffer letterboxed into
// the window's client area. Points beside the picture map outside the back buffer.
win::POINT WindowToBackBuffer(win::POINT point, int windowWidth, int windowHeight, int bufferWidth, int bufferHeight);

}  // namespace NSkarnel
