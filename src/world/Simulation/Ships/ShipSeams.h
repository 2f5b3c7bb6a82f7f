#pragma once
// What the ships, the convoys and the harbours need of the subsystems around them, as small
// interfaces that each of those subsystems connects when it starts (SetShipSeams with its own
// member filled in). An interface that is not connected is absent, and the callers take the
// path of a missing object: no trader is present, no nation, island or captain exists, no
// convoy is found, no message or letter is sent, no ship repair event exists, no harbour scene
// is shown, a town has no cannon towers and no mission hears of a convoy.

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

class CConvoyGoods;
class CHarbour;
class CWarenLager;
class ISceneShipManager;

// A trader's trading office in a town, as a convoy loads from it and stores into it.
class IShipOffice {
 public:
  virtual ~IShipOffice() = default;
  virtual CWarenLager& GetStore() = 0;
  // The average price of a goods rounded to whole gold, and the average weapon price plus a
  // half, whose integer part is the rounded gold.
  virtual uint16_t GetAveragePrice(uint8_t goods) const = 0;
  virtual CFixed16 GetAverageWeaponPrice(uint8_t kind) const = 0;
  // Gives the units left.
  virtual int32_t RemoveGoodsUnits(uint8_t goods, int32_t units) = 0;
  // Adds units with their total price to the office's average.
  virtual void AddGoodsUnitsWithPrice(uint8_t goods, int32_t units, int32_t price) = 0;
  virtual void AddWeaponsWithPrice(uint8_t kind, int32_t count, int32_t price) = 0;
};

// The traders who own ships and convoys. A handle that names no present trader answers
// false, 0 or null.
class IShipTraders {
 public:
  virtual ~IShipTraders() = default;
  virtual bool IsPresent(CHaendlerHandle trader) const = 0;
  virtual CHaendlerHandle GetPlayerHandle() const = 0;
  virtual uint8_t GetNation(CHaendlerHandle trader) const = 0;
  virtual int32_t GetMoney(CHaendlerHandle trader) const = 0;
  // Reputation level 0..3 with a nation, and whether the trader may trade in its towns.
  virtual uint8_t GetRepLevel(CHaendlerHandle trader, uint8_t nation) const = 0;
  virtual bool MayTradeInNation(CHaendlerHandle trader, uint8_t nation) const = 0;
  // The trader's lists of the ships and of the convoys it owns (each handle at most once).
  virtual void AddShip(CHaendlerHandle trader, CSchiffHandle ship) = 0;
  virtual void RemoveShip(CHaendlerHandle trader, CSchiffHandle ship) = 0;
  virtual void AddConvoy(CHaendlerHandle trader, CConvoyHandle convoy) = 0;
  virtual void RemoveConvoy(CHaendlerHandle trader, CConvoyHandle convoy) = 0;
  // Market trades in a town, settlers delivered, and plain bookings of an account category.
  virtual void BookPurchase(CHaendlerHandle trader, CStadtHandle town, uint8_t goods, int32_t price, int32_t units) = 0;
  virtual void BookSale(CHaendlerHandle trader, CStadtHandle town, uint8_t goods, int32_t price, int32_t units) = 0;
  virtual void BookSettlers(CHaendlerHandle trader, CStadtHandle town, int32_t settlers) = 0;
  virtual void Book(CHaendlerHandle trader, int32_t amount, uint8_t category) = 0;
  // The trader's office in the town, null when it has none.
  virtual IShipOffice* FindOffice(CHaendlerHandle trader, CStadtHandle town) = 0;
};

// The four colonial nations, their convoy lists and their towns. Every query but Exists is
// asked only of a nation that exists.
class IShipNations {
 public:
  virtual ~IShipNations() = default;
  enum EList : uint8_t { kMilitary, kTransports, kTreasureFleets };
  virtual bool Exists(uint8_t nation) const = 0;
  virtual void AddConvoy(uint8_t nation, EList list, CConvoyHandle convoy) = 0;
  virtual void RemoveConvoy(uint8_t nation, EList list, CConvoyHandle convoy) = 0;
  // The handles of a list, in list order (the military list holds the buccaneers too).
  virtual void GetConvoys(uint8_t nation, EList list, std::vector<CConvoyHandle>& out) const = 0;
  // The nation's towns, in list order.
  virtual void GetTowns(uint8_t nation, std::vector<CStadtHandle>& out) const = 0;
  // True when the nation is at war with the other (always for another above 3).
  virtual bool IsAtWar(uint8_t nation, uint8_t other) const = 0;
  // Strength class 0, 1 or 2 from its military convoys against its towns.
  virtual uint8_t GetStrength(uint8_t nation) const = 0;
  // Five counts of a transport of the nation that left the chart, added to its monthly and
  // yearly counters.
  virtual void AddTransportCounts(uint8_t nation, const uint16_t (&counts)[5]) = 0;
  // A buccaneer of the nation struck a town of the hunted nation at that tick.
  virtual void SetLastBuccaneerAction(uint8_t nation, uint8_t hunted, uint32_t tick) = 0;
  // The nation's totals of a goods over its towns (as its statistics step keeps them), and
  // the people (its workers) of its towns that are governor's seats (town flag bit 0).
  struct SGoodsTotals {
    uint32_t demand = 0;
    uint32_t production = 0;
    uint32_t stock = 0;
  };
  virtual SGoodsTotals GetGoodsTotals(uint8_t nation, uint8_t goods) const = 0;
  virtual uint32_t GetSeatPopulation(uint8_t nation) const = 0;
};

// Convoy captains.
class IShipCaptains {
 public:
  virtual ~IShipCaptains() = default;
  virtual bool Exists(CCaptainHandle captain) const = 0;
  virtual CConvoyHandle GetConvoy(CCaptainHandle captain) const = 0;
  // The stored byte of the first of the captain's three skills.
  virtual uint8_t GetFirstSkillByte(CCaptainHandle captain) const = 0;
  virtual void Destroy(CCaptainHandle captain) = 0;
  // A new captain commanding the convoy (named for the nation of its town or owner); the
  // unset handle when none can be made.
  virtual CCaptainHandle CreateForConvoy(CConvoyHandle convoy) = 0;
  // The captain goes over to another convoy.
  virtual void SetConvoy(CCaptainHandle captain, CConvoyHandle convoy) = 0;
  // The captain leaves his convoy: into the tavern of the town when one is given, else he is
  // gone.
  virtual void Release(CCaptainHandle captain, CStadtHandle town) = 0;
  // The experience of a departure (counted at most once per 768 ticks), of a tick at sea and
  // of a round of battle.
  virtual void TrainDeparture(CCaptainHandle captain) = 0;
  virtual void TrainAtSea(CCaptainHandle captain) = 0;
  virtual void TrainInBattle(CCaptainHandle captain) = 0;
  // The captain of a convoy the player has beaten is taken captive.
  virtual void TakeCaptive(CCaptainHandle captain) = 0;
  // The barter skill level 0..5.
  virtual uint8_t GetBarterLevel(CCaptainHandle captain) const = 0;
  // The captain of a convoy turned buccaneer takes the next buccaneer name of the nation.
  virtual void TakeBuccaneerName(CCaptainHandle captain, uint8_t nation) = 0;
};

// The pirates' islands.
class IShipIslands {
 public:
  virtual ~IShipIslands() = default;
  enum : uint8_t { kInactive = 0x10 };
  // The island's harbour registry, null when the island does not exist.
  virtual CHarbour* GetHarbour(CIslandHandle island) = 0;
  virtual uint8_t GetFlags(CIslandHandle island) const = 0;
  virtual uint8_t GetPirateNameIndex(CIslandHandle island) const = 0;
  // The island's own convoys (those it owns, wherever they are).
  virtual void AddConvoy(CIslandHandle island, CConvoyHandle convoy) = 0;
  virtual void RemoveConvoy(CIslandHandle island, CConvoyHandle convoy) = 0;
  // The active island nearest to a position; the unset handle when there is none.
  virtual CIslandHandle FindNearest(CMapPos pos) const = 0;
  virtual CMapPos GetPosition(CIslandHandle island) const = 0;
  // The hostility bits: bit n set for the nation byte n (0..5) the island's pirates attack.
  virtual uint8_t GetHostility(CIslandHandle island) const = 0;
  // The world's time of the last pirate raid on a town (ticks), kept with the islands.
  virtual uint32_t GetLastTownRaidTime() const = 0;
  // The ships the island holds (its convoys' and those lying in its port).
  virtual uint32_t CountShips(CIslandHandle island) const = 0;
  // Its pirates came home with loot worth that many points.
  virtual void AddStrength(CIslandHandle island, int32_t points) = 0;
  // One of its convoys was seen by the player going in: the island may become known.
  virtual void TryDiscover(CIslandHandle island) = 0;
};

// What a convoy that lost a ship writes to its owner (letter type 5).
struct SShipLostLetter {
  CConvoyHandle convoy;
  uint8_t shipType = 0;
  int32_t goodsLost = 0;
  int32_t cannonsLost = 0;
  int32_t sailorsLost = 0;
};

// A buccaneer's deed in a town for the chronicle (type 48): the deed (1..11), whether it was
// by land, whether it succeeded, and the settlers it took.
struct SBuccaneerDeed {
  CStadtHandle town;
  CConvoyHandle convoy;
  uint8_t kind = 0;
  bool land = false;
  bool success = false;
  uint32_t number = 0;
};

// Messages, letters and the chronicle.
class IShipNews {
 public:
  virtual ~IShipNews() = default;
  virtual void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) = 0;
  virtual void SendShipLostLetter(const SShipLostLetter& letter) = 0;
  // Chronicle entries: a treasure fleet lies in a town (type 18); a buccaneer's deed.
  virtual void PublishTreasureFleet(CStadtHandle town) = 0;
  virtual void PublishBuccaneerDeed(const SBuccaneerDeed& deed) = 0;
};

// The ship repair event (game-time event class 3): one per ship being repaired outside a
// convoy, which ends the repair when it runs.
class IShipRepairs {
 public:
  virtual ~IShipRepairs() = default;
  virtual void CreateRepairEvent(CSchiffHandle ship, uint32_t ticks) = 0;
  // The due time of the first repair event of the ship; false when it has none.
  virtual bool FindRepairEvent(CSchiffHandle ship, uint32_t& dueTime) const = 0;
};

// What the convoys read of a town beyond its store: its cannon towers and whether the human
// player holds its building licence (the buildings), and the direction a convoy leaving it
// first faces (0..7, 0 north, clockwise; the town data).
class IShipTowns {
 public:
  virtual ~IShipTowns() = default;
  virtual uint8_t GetCannonTowers(CStadtHandle town) const = 0;
  virtual uint8_t GetStartDirection(CStadtHandle town) const = 0;
  virtual bool PlayerHoldsLicence(CStadtHandle town) const = 0;
};

// The mission events raised on a convoy's own event source.
class IShipMissions {
 public:
  virtual ~IShipMissions() = default;
  // OnConvoyLeaveTown (the town is unset when the convoy left an island).
  virtual void TriggerConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town) = 0;
  // OnConvoyDestroy, raised before the convoy goes.
  virtual void TriggerConvoyDestroy(CConvoyHandle convoy) = 0;
  // OnConvoyEnterTown, on the convoy's own event source and then on the world's.
  virtual void TriggerConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) = 0;
  // OnConvoyMerge (the convoy, the one that takes its ships), on the convoy's own event source,
  // raised when it joins another: its packets are aboard the other already, its filters still
  // on itself.
  virtual void TriggerConvoyMerge(CConvoyHandle convoy, CConvoyHandle target) = 0;
};

// The convoy objects: the one lookup by which a ship or a harbour reaches a convoy's
// composition side.
class IShipConvoys {
 public:
  virtual ~IShipConvoys() = default;
  virtual CConvoyGoods* Find(CConvoyHandle convoy) = 0;
};

// The town view's harbour scene: a new list of the scene's ships, handed to a harbour while
// the view shows its place.
class IHarbourScenes {
 public:
  virtual ~IHarbourScenes() = default;
  virtual std::unique_ptr<ISceneShipManager> CreateShipList() = 0;
};

struct SShipSeams {
  IShipTraders* traders = nullptr;
  IShipNations* nations = nullptr;
  IShipCaptains* captains = nullptr;
  IShipIslands* islands = nullptr;
  IShipNews* news = nullptr;
  IShipRepairs* repairs = nullptr;
  IShipConvoys* convoys = nullptr;
  IHarbourScenes* scenes = nullptr;
  IShipTowns* towns = nullptr;
  IShipMissions* missions = nullptr;
};

void SetShipSeams(const SShipSeams& seams);
const SShipSeams& GetShipSeams();

// Connects one of the seams, keeping the others; disconnects it only while it is still the one
// given.
template <class T>
void ConnectShipSeam(T* SShipSeams::*member, T* value) {
  SShipSeams seams = GetShipSeams();
  seams.*member = value;
  SetShipSeams(seams);
}
template <class T>
void DisconnectShipSeam(T* SShipSeams::*member, T* value) {
  if (GetShipSeams().*member == value) ConnectShipSeam<T>(member, nullptr);
}

// The composition side of a live convoy, null when the handle names none.
CConvoyGoods* FindConvoy(CConvoyHandle convoy);

// The traders' seam (null while absent), whether a trader is present, and the human player's
// trader (the unset handle without traders).
inline IShipTraders* ShipTraders() { return GetShipSeams().traders; }
bool IsPresentTrader(CHaendlerHandle trader);
CHaendlerHandle ShipPlayerHandle();
// The human player's trader when it is present, else the unset handle.
CHaendlerHandle PresentPlayerHandle();
// The nations' seam when the nation (0..3) exists, else null.
IShipNations* ShipNation(uint8_t nation);
