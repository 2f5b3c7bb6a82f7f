#pragma once
// What the land battle needs of the game screen and the town view above it: the view modes,
// the soldiers it shows, the player's clicks and the gates' damage display. The interface
// registers ILandBattleView (GetLandBattleView) while it runs; without it the battle fights
// headless: nothing is shown, no click arrives, and every outcome is the same.

#include <cstdint>
#include <functional>

#include "Simulation/Templates/Handles.h"

// A soldier walker of the town view (walker types 36 to 39).
class ILandSoldier {
 public:
  // The land battle's animation codes: standing, walking (1 is taken as 2), running,
  // fighting, dying (played once and held).
  enum EAction : int32_t { kWalkSlow = 1, kWalk = 2, kRun = 6, kFight = 15, kStand = 0x43, kDie = 0x91 };

  virtual ~ILandSoldier() = default;
  // 16.16 map pixels.
  virtual void SetPosition(int32_t x, int32_t y) = 0;
  virtual void SetHeading(uint8_t heading) = 0;
  virtual void SetHealth(int32_t health) = 0;
  virtual int32_t GetHealth() const = 0;
  virtual void SetStamina(int32_t stamina) = 0;
  // The health and stamina bars over the soldier, after a hit.
  virtual void ShowBars() = 0;
  // Called every frame while the view shows the soldier.
  virtual void SetCallback(std::function<void(ILandSoldier&)> callback) = 0;
  virtual void SetUserData(void* data) = 0;
  virtual void* GetUserData() const = 0;
  virtual void SetAction(int32_t code) = 0;
  virtual void SetSelected(bool selected) = 0;
  virtual bool IsSelected() const = 0;
  // A soldier that is not active can no longer be picked.
  virtual void SetActive(bool active) = 0;
};

class ILandBattleView {
 public:
  // Game screen view modes.
  enum : int32_t { kViewTown = 2, kViewLandBattle = 5 };
  virtual ~ILandBattleView() = default;

  // The game screen.
  virtual void SetCurrentTown(CStadtHandle town) = 0;
  virtual void SetViewMode(int32_t mode) = 0;
  // The town view: the town it shows, its land-battle display on and off (off also rebuilds
  // the town's walls and citizens).
  virtual CStadtHandle GetShownTown() = 0;
  virtual void StartLandBattle() = 0;
  virtual void EndLandBattle() = 0;
  // A soldier of a walker type at 16.16 map pixels; null when the view makes none.
  virtual ILandSoldier* AddWalker(int32_t x, int32_t y, uint8_t type) = 0;
  virtual void RemoveWalker(ILandSoldier* soldier) = 0;
  // Whether the view still holds the soldier (it may have emptied its list meanwhile, the town
  // view left for a duel): compared with its live walkers, never looked into.
  virtual bool HoldsSoldier(const ILandSoldier* soldier) { return soldier != nullptr; }
  // The player's mouse on the map: the soldier under it (or null), the house-map cell (house
  // x, house y) and the mouse code (2 and 5 order; 5 also runs).
  virtual void SetMouseCallback(std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)> callback) = 0;
  // Each frame for each gate: its house-map cell; the answer is the gate's HP, -1 for none.
  virtual void SetGateCallback(std::function<int32_t(int32_t, int32_t)> callback) = 0;
  virtual void SetMaxHealth(int32_t value) = 0;
  virtual void SetMaxStamina(int32_t value) = 0;
  virtual void SetStaminaWarning(int32_t value) = 0;
  virtual void SetMaxGateValue(int32_t value) = 0;
  // The destination cross at 16.16-free map pixels.
  virtual void SetTargetCross(float x, float y) = 0;
  // A sound effect at map pixels, placed by its offset from the view's centre.
  virtual void PlaySoundAt(int32_t effect, float x, float y) = 0;
  // A key as the win layer polls it: 0x8000 while it is down, 1 when it was pressed since the
  // previous poll.
  enum : int32_t { kKeyDown = 0x8000, kKeyPressed = 1 };
  virtual int32_t PollKey(int32_t vk) = 0;

  // The played sea battles and the duel on the game screen (the screen's own methods). Each
  // does nothing while the interface has no game screen; a stand-in need not give them.
  virtual void EnterSeaBattle(CBattleHandle /*battle*/) {}
  // Back to the chart after an ocean battle, the player's convoy selected.
  virtual void ReturnFromSeaBattle(CBattleHandle /*battle*/) {}
  virtual void EnterHarbourBattle(CStadtHandle /*town*/, CBattleHandle /*battle*/) {}
  virtual void ReturnToChart() {}
  virtual void EnterDuel(CBattleHandle /*battle*/) {}
  virtual void EndDuel() {}
  // View mode 2 with the town current.
  virtual void ShowTown(CStadtHandle town) {
    SetCurrentTown(town);
    SetViewMode(kViewTown);
  }
  // The harbour scene's markers over the sea battle's ships: cleared, one per slot, and moved
  // with the ships (town-map pixels; kind 1 the player's, 3 the others).
  virtual void ClearHarbourMarkers() {}
  virtual void AddHarbourMarker(uint8_t /*slot*/) {}
  virtual void SetHarbourMarker(uint8_t /*slot*/, int32_t /*x*/, int32_t /*y*/, int32_t /*kind*/) {}
  // Whether the game has a duel page to fence on; no duel starts without one.
  virtual bool HasDuelPage() { return false; }
};

// Null while the interface does not show the battles.
ILandBattleView*& GetLandBattleView();
