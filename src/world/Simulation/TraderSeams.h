#pragma once
// What the traders, their accounts and their trading offices need of the subsystems around
// them, as small interfaces that each of those subsystems connects when it starts
// (SetTraderSeams with its own member filled in, GetTraderSeams to keep the others). An
// interface that is not connected is absent, and the callers take the path of a missing
// object: no convoy or ship is found, no message or letter is sent and none exists, no loan is
// scheduled, no house stands in a town, no island exists and no new convoy is granted. docs/traders.md lists who fills which.
//
// The world's own services (WorldServices.h) serve the traders too: the nations (war, trader
// lists), the NPCs (the wife), the captains (wages), the missions (OnPlayerLevelUp), the
// towns' trade counters and the game's difficulty level.

#include <cstdint>
#include <vector>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/THandleList.h"

// A convoy as its owner's books see it.
struct STraderConvoy {
  uint8_t type = 0;  // convoy type; 3 while the convoy counts as a pirate, 8 a mission convoy
  uint8_t nation = 255;
  int32_t state = 0;  // 3 its ships are being repaired, 4 it lies outside a town
  CStadtHandle town;  // the town it lies at
  uint32_t sailors = 0;
  int32_t upkeep = 0;  // the daily upkeep figure in gold
  CCaptainHandle captain;
  int64_t cargoValue = 0;  // over the goods aboard: barrels × the convoy's average purchase price
};

// A ship as its owner's books see it.
struct STraderShip {
  CHaendlerHandle owner;
  CStadtHandle town;  // the town it lies in
  uint8_t type = 0;
  uint32_t sailors = 0;
  uint32_t cannons = 0;
  uint16_t cargo = 0;  // the type's cargo value ("Fass"; twice that in barrels)
  uint16_t value = 0;  // the type's value in thousands of gold ("Wert")
};

// Ships, convoys and the harbours' ships for sale.
class ITraderShips {
 public:
  virtual ~ITraderShips() = default;
  // False when the handle names no convoy or ship.
  virtual bool GetConvoy(CConvoyHandle convoy, STraderConvoy& out) const = 0;
  virtual bool GetShip(CSchiffHandle ship, STraderShip& out) const = 0;
  // Whether the town's harbour offers the ship for sale.
  virtual bool IsForSale(CStadtHandle town, CSchiffHandle ship) const = 0;
  // The ship leaves the town's sale and becomes the trader's (it joins the trader's ship
  // list), lying in the town.
  virtual void BuyFromTown(CSchiffHandle ship, CHaendlerHandle trader, CStadtHandle town) = 0;
  // The ship leaves its convoy and its owner (and the owner's ship list) and is put up for
  // sale in the town.
  virtual void SellToTown(CSchiffHandle ship, CStadtHandle town) = 0;
};

// A loan between traders, scheduled as a game-time event (class 2).
struct STraderLoan {
  CEventHandle event;
  CHaendlerHandle lender;
  CHaendlerHandle borrower;
  CStadtHandle town;
  int32_t amount = 0;
};

// Messages, letters and chronicle entries, loans, and the game-time events of the offices.
class ITraderNews {
 public:
  virtual ~ITraderNews() = default;
  virtual void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) = 0;
  // A letter or chronicle entry of a type for the trader: 43 expropriation (town, buildings
  // taken), 55 reputation (no town), 58 rank rise (number: the rank), 59 hostile nation
  // (number: the nation), 60 town full (town). The town is unset and the number -1 where the
  // type has none. The letter joins the trader's letter list.
  virtual void SendLetter(uint8_t type, CHaendlerHandle trader, CStadtHandle town, int32_t number) = 0;
  virtual void DeleteLetter(CLetterHandle letter) = 0;
  // The trader's daily clean-up of its mailbox (its letter list): every ordinary letter
  // delivered more than 90 days (23,040 ticks) ago leaves it and the game.
  virtual void PruneMailbox(CHaendlerHandle trader) = 0;
  // The scheduled loans, in the event system's order.
  virtual void GetLoans(std::vector<STraderLoan>& out) const = 0;
  // The event (class 6) that carries out a computer trader's planned building in an office.
  virtual void ScheduleKontorBuilding(CKontorHandle office, uint8_t goods, uint8_t value, uint32_t due) = 0;
};

// A house of a town's house list.
struct STownHouse {
  CHouseHandle house;
  CKontorHandle office;  // unset when it belongs to no office
  uint8_t type = 0;      // building type 0..31
  bool built = false;
  uint8_t number = 0;  // the state number: houses of a farm (main house), 0 for a field
};

// The houses of the towns, the building values and the town counters.
class ITraderBuildings {
 public:
  virtual ~ITraderBuildings() = default;
  // The town's houses in the house list's order (none for a town that does not exist).
  virtual void GetHouses(CStadtHandle town, std::vector<STownHouse>& out) const = 0;
  // Hands a house (with a farm's other houses) to another office; false when it cannot.
  virtual bool TransferHouse(CStadtHandle town, CHouseHandle house, CKontorHandle office, bool moveWorkers) = 0;
  // Shows a utilisation mark (below 100) over the house in the town view.
  virtual void ShowMark(CStadtHandle town, CHouseHandle house, uint8_t percent) = 0;
  // A building type's value: its wood and bricks at their base prices plus its gold; and the
  // gold part of its cost alone.
  virtual int32_t GetBuildingBaseValue(uint8_t type) const = 0;
  virtual int32_t GetBuildingGold(uint8_t type) const = 0;
  // The town counters: the rank limit, the cannon-tower fund and the donations (capped by
  // the rank limit).
  virtual int32_t GetRankLimit(CStadtHandle town) const = 0;
  virtual void AddTowerFund(CStadtHandle town, int32_t amount) = 0;
  virtual void AddDonation(CStadtHandle town, int32_t amount) = 0;
  // The number of towns whose trade counter holds the player's building licence.
  virtual uint8_t CountLicences() const = 0;
};

// The pirates' islands.
class ITraderIslands {
 public:
  virtual ~ITraderIslands() = default;
  // Keeps the number of pirates' islands that a player of this rank meets.
  virtual void EnsurePiratesIslandCount(uint8_t rank) = 0;
  // The island's number 0..29; false when the handle names no island.
  virtual bool GetIslandNumber(CIslandHandle island, uint8_t& number) const = 0;
};

// The creation of traders: a computer trader that has lost its convoys gets a new one.
class ITraderCreation {
 public:
  virtual ~ITraderCreation() = default;
  virtual void AcquireConvoy(CHaendlerHandle trader) = 0;
};

struct STraderSeams {
  ITraderShips* ships = nullptr;
  ITraderNews* news = nullptr;
  ITraderBuildings* buildings = nullptr;
  ITraderIslands* islands = nullptr;
  ITraderCreation* creation = nullptr;
};

void SetTraderSeams(const STraderSeams& seams);
const STraderSeams& GetTraderSeams();
