#pragma once
// The town view's list of the ships shown in a harbour's 3D scene, as a harbour keeps it in
// step while the view shows its place. The town view provides it (IHarbourScenes); the
// harbour owns the list it was given and destroys it when the view closes.

#include <cstdint>
#include <utility>
#include <vector>

// Where ships berth in a harbour: the berth cells (row, column), the direction they face and
// the harbour's reference cell, all from the place's house map.
struct SBerthLayout {
  std::vector<std::pair<uint8_t, uint8_t>> berths;
  uint8_t shipSide = 255;
  uint8_t harbourRow = 255;
  uint8_t harbourColumn = 255;
};

// One ship of the scene: a convoy (shown by its largest ship) or a single ship.
class ISceneShip {
 public:
  virtual ~ISceneShip() = default;
  virtual void SetShipType(uint8_t type) = 0;
  // 0 (sound) to 4 (wrecked).
  virtual void SetCondition(uint8_t conditionClass) = 0;
  // The flag it flies: a nation byte and a style (9 a nation's, 0 the player's, 8 others).
  virtual void SetFlag(uint8_t nation, uint8_t style) = 0;
  // What the panels over the harbour's ships read: the scene state (1 sailing out) and the
  // scene point (x, height, z) the ship lies at; false while it has none.
  virtual uint8_t GetSceneState() const { return 0; }
  virtual bool GetScenePos(float (&pos)[3]) const {
    (void)pos;
    return false;
  }
};

class ISceneShipManager {
 public:
  virtual ~ISceneShipManager() = default;
  virtual void SetBerthLayout(const SBerthLayout& layout) = 0;
  // Adds a scene ship for a convoy or ship handle value, or shows an existing one again.
  virtual void Add(uint8_t shipType, uint32_t id, uint8_t nation, bool isConvoy, bool inBattle, bool reshow) = 0;
  virtual ISceneShip* Find(uint32_t id) = 0;
  // The ids of the scene's ships, in the scene's order.
  virtual std::vector<uint32_t> GetIds() const { return {}; }
  // Removes a scene ship: at once, or letting it sail out first.
  virtual void Remove(uint32_t id, bool atOnce) = 0;
  virtual void Clear() = 0;
};
