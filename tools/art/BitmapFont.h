#pragma once
// The small bitmap font of the title lettering. Glyphs are drawn on a grid of cells; text is
// scaled up by whole cells and smoothed, which rounds the steps of the grid into curves.

#include <string>

#include "Canvas.h"

class CBitmapFont {
 public:
  static constexpr int kRows = 12;  // cap height; the baseline is under the last row

  // Width of `text` in cells, the gaps between letters included.
  static int Width(const std::string& text);
  // A smooth field (0..1) of `text` at `scale` pixels per cell, with `margin` pixels of room
  // on every side. Cut it at 0.5 for the letters, lower for an outline around them.
  static CMask Field(const std::string& text, int scale, int margin);
  // Blur radius of the field in pixels; the field rises by about 1 / (2.5 * radius) per
  // pixel across an edge.
  static int BlurRadius(int scale);
};
