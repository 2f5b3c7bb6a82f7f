#pragma once
// A soldier of the land battle (walker types 36 to 39), as the town view calls it: the view's
// hover and click marks, its state and flash, the bars it shows, and the callback the land
// battle sets on it. The land battle drives it through ILandSoldier: position, heading,
// health, stamina, action, selection and the active flag.

#include <functional>

#include "Frontend2D/TownView/Walkers/Walker.h"
#include "Simulation/Battles/LandBattleSeams.h"

class CSoldierWalker : public CWalker, public ILandSoldier {
 public:
  static bool IsSoldierType(uint8_t type) { return type >= 36 && type <= 39; }
  enum EState : int32_t { kStateNone = 0, kStateHover = 1, kStateClicked = 2 };
  static constexpr uint8_t kNoAction = 255;

  // The soldier's health and stamina bars over it, for two seconds.
  void ShowBars() override { barTimer = 2.0f; }
  // Its per-frame call into the land battle.
  void CallCallback() {
    if (callback) callback(*this);
  }

  // ILandSoldier.
  void SetPosition(int32_t nx, int32_t ny) override { x = nx, y = ny; }
  void SetHeading(uint8_t h) override { heading = h; }
  void SetHealth(int32_t value) override { health = value; }
  int32_t GetHealth() const override { return health; }
  void SetStamina(int32_t value) override { stamina = value; }
  void SetCallback(std::function<void(ILandSoldier&)> c) override {
    callback = c ? std::function<void(CSoldierWalker&)>([c](CSoldierWalker& s) { c(s); }) : nullptr;
  }
  void SetUserData(void* data) override { userData = data; }
  void* GetUserData() const override { return userData; }
  // The land battle's walking code 1 is the walk (2); the same action again changes nothing.
  void SetAction(int32_t code) override { action = static_cast<uint8_t>(code == kWalkSlow ? kWalk : code); }
  void SetSelected(bool on) override { selection = on ? 1 : 0; }
  bool IsSelected() const override { return selection != 0; }
  void SetActive(bool on) override { active = on ? 1 : 0; }

  int32_t state = kStateNone;
  int32_t hoverMark = 0;
  float flashTime = 0.0f;  // seconds: the bars' frame flashes after a click
  float barTimer = 0.0f;   // seconds the bars stay
  int32_t health = -1, stamina = -1;
  uint8_t action = kNoAction;
  void* userData = nullptr;
  std::function<void(CSoldierWalker&)> callback;
};
