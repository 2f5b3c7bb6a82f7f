#pragma once
// What the sea battle shows through the interface above it, which connects these seams when it
// stands: the presentation of the battle (water ripples, particle effects, the range ring of
// the commanded ship, the camera cue at the end) and the town view's harbour (the condition of
// a hit cannon tower). While a seam is absent nothing is shown and the battle runs the same.

#include <cstdint>

class ISeaBattlePresentation {
 public:
  virtual ~ISeaBattlePresentation() = default;
  // The water's ripples fade by one step (once per battle tick).
  virtual void StepRipples() = 0;
  // A particle effect of a kind (0..8) at a battle point with a scale, and a ripple.
  virtual void AddEffect(uint8_t kind, float x, float height, float y, float scale) = 0;
  virtual void AddRipple(float x, float y) = 0;
  // The range ring around the commanded ship.
  virtual void ShowRangeRing(uint8_t slot, float range) = 0;
  // The end of the battle: the view follows the ship (mode, for the milliseconds); false when
  // no view of the running game exists.
  virtual bool FollowShip(uint8_t slot, int32_t mode, uint32_t milliseconds) = 0;
};

class ISeaBattleTownView {
 public:
  virtual ~ISeaBattleTownView() = default;
  // The health (0..100) of the town object on the town grid's cell, the cannon tower there.
  virtual void SetObjectHealth(uint8_t column, uint8_t row, float condition) = 0;
  // Where an entering ship must not appear: the land rectangle of the town or island the view
  // shows and the harbour scene's rectangle from its origin, each (x0, y0, x1, y1) in arena
  // units (the view converts them from chart pixels with its camera). The number filled, 0
  // without a town view.
  virtual int GetCoastBlocks(float (&rects)[2][4]) {
    (void)rects;
    return 0;
  }
};

struct SSeaBattleSeams {
  ISeaBattlePresentation* presentation = nullptr;
  ISeaBattleTownView* townView = nullptr;
};

SSeaBattleSeams& GetSeaBattleSeams();
