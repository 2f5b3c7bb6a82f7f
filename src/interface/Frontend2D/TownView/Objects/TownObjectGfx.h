#pragma once
// The graphics record of one town-object kind and variant, as far as the town view itself
// reads it: the main picture in one texture, cut into vertical strips (their source rectangles
// in the texture, positions relative to the picture's top-left corner), its size and the
// object's footprint in cells. The picture's left edge lies 17 pixels per footprint column left
// of the anchor cell's centre, its bottom on the cell's centre. The loading of ".let" files,
// the secondary pictures and the drawing belong to the town objects.

#include <cstdint>
#include <vector>

#include "skarnel/TextureManager.h"

struct SStripRect {
  uint16_t x = 0, y = 0, w = 0, h = 0;
};

class CTownObjectGfx {
 public:
  virtual ~CTownObjectGfx() = default;

  NSkarnel::TextureHandle mainTexture = 0;
  // Columns + rows - 1 strips.
  std::vector<SStripRect> strips;
  uint16_t objectIndex = 0;
  uint16_t pictureX = 0, pictureY = 0;
  uint16_t width = 0, height = 0;
  uint8_t columns = 0, rows = 0;
  uint8_t type = 0;
};
