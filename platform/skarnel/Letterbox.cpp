#include "skarnel/Letterbox.h"

#include <cstdint>

namespace NSkarnel {
namespace {
// Rounds towards minus infinity, so that a point left of the picture maps left of pixel 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

PixelRect Letterbox(int outerWidth, int outerHeight, int innerWidth, int innerHeight) {
  if (outerWidth <= 0 || outerHeight <= 0 || innerWidth <= 0 || innerHeight <= 0)
    return PixelRect{0, 0, outerWidth, outerHeight};
  int64_t w = outerWidth, h = outerHeight;
  // Compare the aspect ratios without division: is the outer area wider than the inner one?
  if (w * innerHeight > h * innerWidth)
    w = h * innerWidth / innerHeight;
  else
    h = w * innerHeight / innerWidth;
  return PixelRect{static_cast<int>((outerWidth - w) / 2), static_cast<int>((outerHeight - h) / 2), static_cast<int>(w),
                   static_cast<int>(h)};
}

win::POINT WindowToBackBuffer(win::POINT point, int windowWidth, int windowHeight, int bufferWidth, int bufferHeight) {
  PixelRect fit = Letterbox(windowWidth, windowHeight, bufferWidth, bufferHeight);
  if (fit.width <= 0 || fit.height <= 0 || bufferWidth <= 0 || bufferHeight <= 0) return point;
  return win::POINT{static_cast<win::LONG>(FloorDiv(int64_t{point.x - fit.x} * bufferWidth, fit.width)),
                    static_cast<win::LONG>(FloorDiv(int64_t{point.y - fit.y} * bufferHeight, fit.height))};
}

}  // namespace NSkarnel
