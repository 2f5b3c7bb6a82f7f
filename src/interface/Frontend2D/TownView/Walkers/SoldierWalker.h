#pragma once
// A soldier of the land battle (walker types 36 to 39), as the town view calls it: the view's
// hover and click marks, its state and flash, the bars it shows, and the callback the land
// battle sets on it.

#include <functional>

#include "Frontend2D/TownView/Walkers/Walker.h"

class CSoldierWalker : public CWalker {
 public:
  static bool IsSoldierType(uint8_t type) { return type >= 36 && type <= 39; }
  enum EState : int32_t { kStateNone = 0, kStateHover = 1, kStateClicked = 2 };

  // The soldier's health and stamina bars over it.
  virtual void ShowBars() {}
  // Its per-frame call into the land battle.
  void CallCallback() {
    if (callback) callback(*this);
  }

  int32_t state = kStateNone;
  int32_t hoverMark = 0;
  float flashTime = 0.0f;  // seconds
  std::function<void(CSoldierWalker&)> callback;
};
