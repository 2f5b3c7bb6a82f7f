#pragma once
// A soldier of the land battle (walker types 36 to 39): the view's hover and click marks, its
// state and flash, the bars it shows, and the callback the land battle sets on it. The land
// battle drives it through ILandSoldier: position, heading, health, stamina, action, selection
// and the active flag. It draws from its action's class (types 16 to 35); while none of those
// has graphics, from the first set of the town guards of its weapon (muskets 37 and 39: type 2,
// sabres 36 and 38: type 3), its side showing in the silhouette's colour.

#include <functional>

#include "Frontend2D/TownView/Walkers/Walker.h"
#include "Simulation/Battles/LandBattleSeams.h"

class CSoldierWalker : public CWalker, public ILandSoldier {
 public:
  static bool IsSoldierType(uint8_t type) { return type >= 36 && type <= 39; }
  enum EState : int32_t { kStateNone = 0, kStateHover = 1, kStateClicked = 2 };
  static constexpr uint8_t kNoAction = 255;

  explicit CSoldierWalker(uint8_t type = 36) : m_type(type) {}
  uint8_t GetType() const override { return m_type; }
  bool IsSoldierClass() const override { return true; }
  CWalkerGraphicsList* GraphicsList() const override { return WalkerClassList(m_type); }
  void Init(int32_t x, int32_t y, int16_t height, uint8_t heading, uint16_t listIndex, uint8_t setIndex) override;
  bool Move() override;
  const CWalkerGraphics* GetGraphicsSet() const override;
  // The action class of an action (animation 2, 6, 15, 17 or 3) of a soldier type; 0 for none.
  static uint8_t ActionClass(uint8_t type, uint8_t action);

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
  int32_t GetStamina() const { return stamina; }
  void SetCallback(std::function<void(ILandSoldier&)> c) override {
    callback = c ? std::function<void(CSoldierWalker&)>([c](CSoldierWalker& s) { c(s); }) : nullptr;
  }
  void SetUserData(void* data) override { userData = data; }
  void* GetUserData() const override { return userData; }
  // Code 1 is the walk (2); the same action again changes nothing; another one ends the current
  // sequence at once and starts the code on the new action's set.
  void SetAction(int32_t code) override;
  void SetSelected(bool on) override { selection = on ? 1 : 0; }
  bool IsSelected() const override { return selection != 0; }
  void SetActive(bool on) override { active = on ? 1 : 0; }

  int32_t state = kStateNone;
  int32_t hoverMark = 0;
  float flashTime = 0.0f;  // seconds: the bars' frame flashes after a click
  float barTimer = 0.0f;   // seconds the bars stay
  int32_t health = -1, stamina = -1;
  uint8_t action = kNoAction;
  uint8_t soldierCountdown = 0;
  void* userData = nullptr;
  std::function<void(CSoldierWalker&)> callback;

 private:
  uint8_t m_type;
};
