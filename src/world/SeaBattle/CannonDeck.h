#pragma once
// The cannons of a sea-battle ship or tower: each at a gun port, split into a port and a
// starboard battery that alternate cannon by cannon, the ammunition being loaded, each side's
// reload state and the point it aims at; its layout per ship type from the type's collider,
// its reload and ripple firing (one cannon a side a tick), the ammunition change rules and the
// tower's gun. What makes a ship fire is the gunnery (SeaBattle/Gunnery.h).

#include <cstdint>
#include <memory>

#include "SeaBattle/ShipContainer.h"

class MemStream;
class CShipLocal;

// Ammunition kinds: 0 none (loading stopped), 1 the tower's ball, 2 round shot, 3 grape shot,
// 4 chain shot; 255 where a side holds none.
namespace NAmmunition {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kTowerBall = 1;
inline constexpr uint8_t kRoundShot = 2;
inline constexpr uint8_t kGrapeShot = 3;
inline constexpr uint8_t kChainShot = 4;
inline constexpr uint8_t kKinds = 5;
inline constexpr uint8_t kNothingHeld = 255;
}  // namespace NAmmunition

struct CCannon {
  float x = 0, height = 0, z = 0;
  uint8_t index = 255;
  uint8_t intact = 0;
  uint8_t fired = 0;
};

class CCannonDeck {
 public:
  // A side reloading while its ripple is under way shows this.
  static constexpr int32_t kRippleReload = 131072;
  static constexpr uint8_t kIdle = 255;

  CCannonDeck() = default;
  CCannonDeck(const CCannonDeck&) = delete;
  CCannonDeck& operator=(const CCannonDeck&) = delete;

  // A new array of n cannons at their default values (none when n is 0); count becomes n.
  void AllocateCannons(uint8_t n);

  // The world ship's cannons at the gun ports of its type (the middle ports of each side), the
  // scatter and training of its gunners; no cannons without a world ship.
  void SetupForShip(CShipLocal& ship);
  // The tower's one gun.
  void SetupTower();
  // A ready side with cannons starts a ripple at the point.
  void FireSide(uint8_t side, float x, float y, float height);
  // One tick of reloading and ripple firing (after the ship has moved).
  void Step(CShipLocal& ship);
  // One tick of a tower's gun.
  void TowerStep(CShipLocal& ship);
  // Loads the kind by the change rules; kind 0 stops loading.
  void SetAmmunition(CShipLocal& ship, uint8_t kind);
  void ResumeLoading(CShipLocal& ship);
  // The intact cannon of the side nearest to the point (ship coordinates: lateral, height,
  // lengthwise) within 100 units is knocked out; false when there is none.
  bool KnockOutNearest(const float (&point)[3], uint8_t side);
  // Round and chain shot aim at the hull and the rig, grape at the top of the gun ports.
  float TargetHeight(uint8_t kind) const;
  float ReloadFraction(uint8_t side) const;
  // How far the ship's gunners train their cannons fore and aft: a little for the player's,
  // by the player's rank for the computer's. Not saved: a loaded deck takes it again.
  static float TrainingFor(const CShipLocal& ship);
  // Ticks of a full reload of the ship: crew factor × morale × Dload / msecTS, times `times`.
  static int32_t ReloadTicks(const CShipLocal& ship, int32_t times);
  // Whether both sides have reloaded below the value.
  bool BothBelow(int32_t value) const { return reload[0] < value && reload[1] < value; }
  CCannon* GetCannons() { return m_pCannons.get(); }
  // The reach of the ammunition loaded (that of kind 0 for a kind above 4), and its square.
  float Range() const;
  float RangeSquared() const;
  const CCannon* GetCannons() const { return m_pCannons.get(); }

  void Save(MemStream& stream) const;
  // Throws CLoadExeption for an ammunition kind above 4 (a held kind may be 255), side counts
  // that are not the cannons, and an array the stream cannot hold.
  void Load(MemStream& stream);

  CCannonContainer container;
  float deckHeight = 0;
  float firePoint[2][3] = {};
  float hullHeight = 0;
  float rigHeight = 0;
  float topHeight = 0;
  float training = 0;
  int32_t reload[2] = {0, 0};
  uint16_t reloadTotal[2] = {10, 10};
  uint8_t nextCannon[2] = {kIdle, kIdle};
  uint8_t sideCount[2] = {0, 0};
  uint8_t sideAmmo[2] = {NAmmunition::kRoundShot, NAmmunition::kRoundShot};
  uint8_t heldAmmo[2] = {NAmmunition::kNothingHeld, NAmmunition::kNothingHeld};
  uint8_t ammo = NAmmunition::kRoundShot;
  uint8_t lastAmmo = NAmmunition::kRoundShot;
  uint8_t count = 0;
  uint8_t spread = 0;

 private:
  std::unique_ptr<CCannon[]> m_pCannons;
};
