#pragma once
// A walker of the town view (a citizen, a worker, an animal, a bird, a soldier of the land
// battle), as far as the view itself calls it: its map position in 16.16 fixed point, the
// height it is drawn above its ground point, its slot in the walker list, its selection mark
// and active flag, its type, the rectangle of its current frame, and its per-frame step. The
// graphics, animation and movement belong to the walkers.

#include <cstdint>

// The current frame's rectangle: its top-left corner relative to the walker's ground point
// (raised by its height) and its size in pixels.
struct SWalkerFrame {
  int16_t offsetX = 0, offsetY = 0;
  uint16_t width = 0, height = 0;
};

class CWalker {
 public:
  virtual ~CWalker() = default;

  // The per-frame step; false asks the list to remove the walker.
  virtual bool Move() { return true; }
  virtual uint8_t GetType() const = 0;
  // The current frame's rectangle; false when the walker has no picture to show.
  virtual bool GetFrame(SWalkerFrame& frame) const = 0;
  // True: the list deletes the walker when it removes it.
  virtual bool IsOwnedByList() const { return true; }
  virtual void OnRemove() {}
  // Places a new walker (the land battle's and the citizens' walkers, through the view).
  virtual void Init(int32_t x, int32_t y, int16_t height, uint8_t heading, uint16_t listIndex, uint8_t setIndex) {
    this->x = x, this->y = y, this->height = height, this->heading = heading, this->listIndex = listIndex,
    this->setIndex = setIndex;
  }

  // Whole pixels of a 16.16 coordinate.
  static int32_t Pixels(int32_t fixed) { return int16_t(uint32_t(fixed) >> 16); }
  int32_t PixelX() const { return Pixels(x); }
  int32_t PixelY() const { return Pixels(y); }

  int32_t x = 0, y = 0;  // 16.16 map pixels of the ground point
  int16_t height = 0;
  uint8_t heading = 96;
  uint16_t listIndex = 0;
  uint8_t setIndex = 0;
  int32_t selection = 0;
  uint8_t active = 0;  // 1: the view may pick and select it
};
