#pragma once
// A ship: one fixed-size record of the world's ship pool (handle type 3). A ship is always in
// exactly one place: in a convoy, lying in a town's harbour, for sale in a town, lying at a
// pirates' island, or nowhere while it is moved. It belongs to at most one trader, whose
// ship list holds it. Its cannons, cutlasses and sailors are its share of its convoy's, which
// the convoy distributes; outside a convoy they are 0.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CConvoyGoods;
class CHarbour;

// Ship states; a convoy's state uses the same numbers.
enum EShipState : int32_t {
  SHIPSTATE_ONSEA = 0,
  SHIPSTATE_SUNKEN = 1,
  SHIPSTATE_TOWN = 2,
  SHIPSTATE_TOWNREP = 3,
  SHIPSTATE_LANDUNG = 4,
  SHIPSTATE_GUARD = 5,
  SHIPSTATE_SALE = 6,
  SHIPSTATE_ISLAND = 7,
  SHIPSTATE_ISLANDREP = 8,
  SHIPSTATE_BATTLE = 9,
  SHIPSTATE_BESIEGT = 10,
  SHIPSTATE_FLIEHEN = 11,
  SHIPSTATE_UNPLACED = 12,
};

// Ship types; the names are the script constants (the bonus ship, 16, has none).
enum EShipType : uint8_t {
  TYP_PINASSE, TYP_SCHALUPPE, TYP_BRIGG, TYP_BARKE, TYP_PIRATENBARKE, TYP_FLEUTE, TYP_HANDELSFLEUTE,
  TYP_KORVETTE, TYP_FREGATTE, TYP_MILITAERKORVETTE, TYP_MILITAERFREGATTE, TYP_GALEONE, TYP_KARACKE,
  TYP_KARAVELLE, TYP_KRIEGSGALEONE, TYP_LINIENSCHIFF, TYP_BONUSSCHIFF, TYP_KANONENSCHIFF,
};
inline constexpr uint8_t CARDKLASSEN = 18;

class CSchiff {
 public:
  static constexpr const char* kSource = "Simulation/Ships/Schiff";
  enum : int32_t { kLineBadType = 482 };
  static constexpr uint8_t kNoType = 255;
  static constexpr uint32_t kNowhere = 0xFFFFFFFF;
  // A maximum hull is the type's Heal shifted left by this.
  static constexpr int kHullShift = 17;
  enum EFlag : uint8_t { kInUse = 0x1, kPlaced = 0x2, kBattleShip = 0x4 };
  // Ticks of the repair event a loaded ship in repair gets when it has none.
  static constexpr uint32_t kRestoredRepairTicks = 2560;

  // What the pool asks of its records.
  bool IsPresent() const { return (m_nFlags & kInUse) != 0; }
  void SetPresent(bool present);
  void SetHandle(CSchiffHandle self) { m_hSelf = self; }
  CSchiffHandle GetHandle() const { return m_hSelf; }
  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a type of 18 to 254 (one the tables do not have).
  void Load(MemStream& stream, uint32_t version);

  int32_t GetHull() const { return m_nHull; }
  int32_t GetSails() const { return m_nSails; }
  int32_t GetMaxHull() const { return m_nMaxHull; }
  void SetHull(int32_t hull) { m_nHull = hull; }
  void SetSails(int32_t sails) { m_nSails = sails; }
  CSchiffHandle GetCopyOf() const { return m_hCopyOf; }
  CHaendlerHandle GetOwner() const { return m_hOwner; }
  uint32_t GetPlace() const { return m_hPlace; }
  uint8_t GetType() const { return m_nType; }
  uint8_t GetCannons() const { return m_nCannons; }
  uint8_t GetCutlasses() const { return m_nCutlasses; }
  uint8_t GetSailors() const { return m_nSailors; }
  uint8_t GetFlags() const { return m_nFlags; }
  int32_t GetState() const { return m_nState; }
  bool IsBattleShip() const { return (m_nFlags & kBattleShip) != 0; }

  // The type's values (from the battle constants).
  uint8_t GetFass() const;
  // The units of cargo the ship's hold adds to its convoy's.
  int32_t GetHold() const { return 2 * int32_t{GetFass()}; }
  uint8_t GetHeal() const;
  uint8_t GetCrew() const;
  uint8_t GetGuns() const;
  uint8_t GetAgil() const;
  uint8_t GetVmax() const;
  uint16_t GetGSpT() const;

  // A new ship of a type for an owner (a trader who is not present leaves it without one),
  // full hull and sails, no crew or arms, in no place and not yet placed.
  void Init(CHaendlerHandle owner, uint8_t type);

  // Places and owners.
  void Detach();
  void ReleaseOwner();
  void SetOwner(CHaendlerHandle trader);
  void LieInTown(CStadtHandle town);
  // A ship sold where it lies with men and arms aboard puts its men ashore as the owner's, and
  // the town's market buys its cannons and cutlasses from the owner (GetArmsSaleValue).
  void PutUpForSale(CStadtHandle town);
  void LieAtIsland(CIslandHandle island);
  void JoinConvoy(CConvoyHandle convoy);

  // States.
  bool StartRepair(uint32_t ticks);
  void StopRepair();
  void SetFleeing();
  void SetBesieged();
  void TakeConvoyState();
  void SetState(int32_t state) { m_nState = state; }

  // Ratings.
  int32_t GetSpeedFactor() const;
  int32_t GetSpeed() const;
  float GetTypeRating() const;
  float GetFirepower() const;
  int32_t GetSize() const;
  uint8_t GetNation() const;
  CConvoyHandle GetConvoy() const;
  CStadtHandle GetTown() const;
  CIslandHandle GetIsland() const;
  uint32_t GetRepairTicksLeft() const;
  uint8_t GetCaptainSkill() const;
  // What the market of the town a ship lies in pays for the cannons and cutlasses it keeps
  // aboard when it is sold there; 0 for a ship in a convoy or anywhere else.
  int32_t GetArmsSaleValue() const;

  // Crew and arms, called by the convoy's distributions with the amount in its pending field.
  void SetCannonsFromConvoy();
  void SetSailorsFromConvoy();
  void SetCutlassesFromConvoy();
  void RemoveCannons(int32_t n);
  // A ship left lying in a town keeps the men and guns it carried in its convoy (at most what
  // its type holds); a convoy that takes it again takes them back. Nothing for a ship in a
  // convoy or anywhere but lying in a town.
  void KeepCrewAndArms(int32_t cannons, int32_t cutlasses, int32_t sailors);
  // The most cutlasses a ship's record holds.
  static constexpr int32_t kMostCutlasses = 255;
  void RemoveCrew(int32_t sailors, int32_t cutlasses);
  void SetBattleShip(bool on);

 private:
  // The convoy holding this ship as its place, null when the place is no live convoy.
  CConvoyGoods* PlaceConvoy() const;
  // The harbour registry of the town or island that is this ship's place, null otherwise.
  CHarbour* PlaceHarbour() const;
  void ClearShares() { m_nCannons = m_nCutlasses = m_nSailors = 0; }
  // Pieces of an arms kind aboard: cannons and cutlasses are the kinds a ship keeps.
  int32_t ArmsAboard(uint8_t kind) const;

  int32_t m_nHull = 0;
  int32_t m_nSails = 0;
  int32_t m_nMaxHull = 0;
  CSchiffHandle m_hSelf;
  CSchiffHandle m_hCopyOf;
  CHaendlerHandle m_hOwner;
  uint32_t m_hPlace = kNowhere;
  uint8_t m_nType = kNoType;
  uint8_t m_nCannons = 0;
  uint8_t m_nCutlasses = 0;
  uint8_t m_nSailors = 0;
  uint8_t m_nFlags = 0;
  int32_t m_nState = SHIPSTATE_UNPLACED;

  friend CSchiffHandle CopyForTakeOver(CSchiffHandle ship);
};

using CShipPool = SimuArrayDyn<CSchiff, CSchiffHandle>;

// The pool the ship handles resolve through (the world's, or a test's), null when none.
inline CShipPool* GetShipPool() { return CSchiffHandle::GetTable(); }

// A new ship of a type for an owner, lying in the town when the town exists; the unset handle
// for a type the tables do not have. Throws CException when there is no ship pool.
CSchiffHandle CreateSchiff(CStadtHandle town, CHaendlerHandle owner, uint8_t type);
// A new ship without owner lying at the island, its type drawn from the band of the value.
CSchiffHandle CreateSchiffForIsland(CIslandHandle island, uint32_t value);
// One of four types for a nation: its small types, or its own larger ones.
uint8_t RandomShipTypeForNation(uint8_t nation, bool small);
// Releases the owner, takes the ship out of its place and frees its record.
void DeleteSchiff(CSchiffHandle ship);
// A copy of a live ship for a temporary convoy, in no place; the unset handle for a dead one.
CSchiffHandle CopyForTakeOver(CSchiffHandle ship);

// After a load: a ship whose place names a convoy that is gone or does not hold it is
// detached; ships in repair outside a convoy get back a missing repair event.
void RepairShipPoolAfterLoad();
void RestoreShipRepairEvents();
