#pragma once
// A small 5 x 7 pixel font of capitals, digits and a few signs for the labels of the
// placeholder icons and the captions of the placeholder clips.

#include <string>

#include "Canvas.h"

class CPixelFont {
 public:
  static constexpr int kWidth = 5, kHeight = 7;
  // Width of the text in pixels at the scale, one pixel (scaled) between letters.
  static int Width(const std::string& text, double scale);
  // The letters as filled squares, the top-left corner of the text at (x, y).
  static Path Glyphs(const std::string& text, double x, double y, double scale);
};
