#pragma once
// A ship of a played sea battle as the player sees it on the screen: around its screen point,
// the warm wood of its hull and the white of its sails stand out of the water.

#include "support/PlayHarness.h"

namespace play {

struct SShipPixels {
  int hull = 0, sails = 0;
  // Enough of both that a ship, not a speck of foam or a roof, is drawn there.
  bool Drawn() const { return hull > 150 && sails > 40; }
};

// Every second pixel of the box around the point where a ship's hull and masts are drawn.
inline SShipPixels ShipPixelsAround(const SPicture& shot, NPlexa::CPoint at) {
  SShipPixels n;
  const NPlexa::CRect around{at.y - 90, at.x - 110, at.y + 60, at.x + 110};
  shot.ForSamples(around, 2, [&](uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    n.hull += r > 190 && g > 120 && b < 140 && r - b > 80;
    n.sails += r > 215 && g > 215 && b > 215;
  });
  return n;
}

}  // namespace play
