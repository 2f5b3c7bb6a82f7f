#pragma once
// The cannons of a sea-battle ship or tower: each at a gun port, split into a port and a
// starboard battery that alternate cannon by cannon, the ammunition being loaded, each side's
// reload state and the point it aims at. This is the record: its fields, their values at
// construction and its save form; loading and firing are the rules of the fighting, reached
// through the sea battle's rule hooks.

#include <cstdint>
#include <memory>

#include "SeaBattle/ShipContainer.h"

class MemStream;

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
  CCannon* GetCannons() { return m_pCannons.get(); }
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
