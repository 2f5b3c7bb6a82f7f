#pragma once
// What a convoy is and where it belongs: its type and nation, its owner (a trader or a
// pirates' island), its captain, the town or island it lies at and the battle it is in. It
// keeps the convoy in the lists of its owner or nation and of the harbour where it lies,
// decides on arrival whether a town admits it, manages a town's single guard post and enlists
// trade convoys with a town.

#include <sigc++/sigc++.h>

#include <cstdint>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Ships/ConvoyShips.h"

class CHarbour;
class CStadt;

// Convoy types; the names are the script constants (7 and 10 have none).
enum EConvoyType : int32_t {
  CONVOY_NONE = 0,
  CONVOY_PLAYER = 1,
  CONVOY_AI_TRADER = 2,
  CONVOY_PIRATE = 3,
  CONVOY_MILITARY = 4,
  CONVOY_TRANSPORT = 5,
  CONVOY_TREASURE = 6,
  CONVOY_ISLAND_PIRATE = 7,
  CONVOY_MISSION = 8,
  CONVOY_BUCCANEER = 9,
  CONVOY_TEMPORARY = 10,
};

// The nation byte of convoys, ships and towns.
enum ENation : uint8_t { ENGLAND = 0, FRANKREICH = 1, HOLLAND = 2, SPANIEN = 3, PIRATEN_NATION = 4, SPIELER_NATION = 5, NO_NATION = 255 };

// A player or trader convoy was admitted into a town or left one, or a convoy vanished from
// one: (town, convoy). Made on first use, kept until exit.
sigc::signal<void(CStadtHandle, CConvoyHandle)>& GetTownConvoySignal();

class CConvoyEnlisted : public CConvoyShips {
 public:
  static constexpr const char* kSource = "Simulation/Ships/ConvoyEnlisted";
  enum : int32_t { kLineBadType = 611 };
  static constexpr uint32_t kNoOwner = 0xFFFFFFFF;

  CStadt* GetTown() const;
  CStadtHandle GetTownHandle() const { return m_hTown; }
  CIslandHandle GetIsland() const { return m_hIsland; }
  CBattleHandle GetBattle() const { return m_hBattle; }
  CCaptainHandle GetCaptainHandle() const { return m_hCaptain; }
  CHaendlerHandle GetShipTrader() const { return m_hShipTrader; }
  uint32_t GetOwnerValue() const { return m_hOwner; }
  CHaendlerHandle GetOwner() const;
  CIslandHandle GetOwnerIsland() const;
  int32_t GetType() const { return m_nType; }
  uint8_t GetNationByte() const { return m_nNation; }
  uint8_t GetPirateNameIndex() const;
  // True when the captain exists (the captain record itself is the captains' subsystem's).
  bool HasCaptain() const;
  // The owner trader when it is present, else the unset handle.
  CHaendlerHandle GetPresentOwner() const;

  void SetCaptain(CCaptainHandle captain);
  void CheckCaptain();

  bool AddShip(CSchiffHandle ship);
  bool RemoveShip(CSchiffHandle ship);

  void Unregister();
  void SetTrader(CHaendlerHandle trader);
  void SetPirateIsland(CIslandHandle island);
  void SetType(int32_t type, uint8_t nation);
  void SetTypeFromShip(CHaendlerHandle trader);
  // Pirates (3 or 7) of no island, nation 4: made at sea where no island is found; they look
  // for one themselves.
  void SetIslandlessPirate(int32_t type);
  void EnsurePirateIsland(CMapPos pos);

  void EnterTown(CStadtHandle town);
  void EnterIsland(CIslandHandle island);
  void LeaveTown();
  void SetAtSea();
  void SetBattle(CBattleHandle battle);
  void SetBesieged();
  void Vanish();
  void StartRepair();
  void StopRepair();
  void SendOutsideTown();
  void AdmitMilitary();
  // One tick of a repair of `ticks` left (counted down); true when the repair is done.
  bool StepRepair(int32_t& ticks);

  bool CanGuardTown() const;
  void SetGuard(bool on);
  void CheckGuardPost();

  void AddToTradeConvoys(CStadtHandle town);
  void RemoveFromTradeConvoys(CStadtHandle town);

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 protected:
  // The harbour registry of the town or island the convoy lies at, null at sea.
  CHarbour* GetTownHarbour() const;
  CHarbour* GetIslandHarbour() const;
  // The harbour view's entry of this convoy follows its changes while it lies in a town.
  void UpdateHarbourEntry();
  // Whether the owner trader is absent, or may guard in the town's nation.
  bool OwnerMayGuard(const CStadt& town) const;
  // Leaves the harbour lists, the view and the guard post of the town or island it lies at.
  void LeavePlace();

 private:
  CStadtHandle m_hTown;
  CIslandHandle m_hIsland;
  CBattleHandle m_hBattle;
  CCaptainHandle m_hCaptain;
  CHaendlerHandle m_hShipTrader;
  uint32_t m_hOwner = kNoOwner;
  int32_t m_nType = CONVOY_NONE;
  uint8_t m_nNation = NO_NATION;
};

// The battle the convoy is in; the unset battle handle when it is in none or does not exist.
CBattleHandle GetConvoyBattle(CConvoyHandle convoy);
