/*
 * Routes the calls of the town, trader, world and mission interfaces onto a CStadt and its house
 * list, counters and trade counter, or onto the static building tables. One instance lives in this
 * file; it is connected at delayed initialization and disconnected at shutdown. The methods taking
 * a town handle resolve it with Get() and, when it names no town, do nothing, give an empty list
 * or false, or answer zero or a default value. Connect must run before any seam accessor is used,
 * or the accessor throws.
 */
#include "Simulation/Towns/TownBuildings.h"

#include <ostream>

#include "Simulation/Haendler.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"

namespace {
CTownBuildingServices g_Services;

// The result is held in a namespace-scope constant so that the registration of the connect and
// disconnect callbacks runs during static initialization.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "TownBuildings: Traders");
}  // namespace

CTownBuildingServices& GetTownBuildingServices() { return g_Services; }

void CTownBuildingServices::Connect() {
  // The seam record is copied, only its buildings field is changed, and it is written back, so the
  // other subsystems' pointers stay as they were.
  STownSeams seams = GetTownSeams();
  seams.buildings = this;
  SetTownSeams(seams);
  STraderSeams traderSeams = GetTraderSeams();
  traderSeams.buildings = this;
  SetTraderSeams(traderSeams);
  GetWorldServices().towns = this;
  GetMissionSeams().licences = this;
}

void CTownBuildingServices::Disconnect() {
  STownSeams seams = GetTownSeams();
  // A field is cleared only while it still points at this instance, so a services object connected
  // later in its place stays connected.
  if (seams.buildings == this) seams.buildings = nullptr;
  SetTownSeams(seams);
  STraderSeams traderSeams = GetTraderSeams();
  if (traderSeams.buildings == this) traderSeams.buildings = nullptr;
  SetTraderSeams(traderSeams);
  if (GetWorldServices().towns == this) GetWorldServices().towns = nullptr;
  if (GetMissionSeams().licences == this) GetMissionSeams().licences = nullptr;
}

// ---------------------------------------------------------------------------------------
// ITownBuildings

void CTownBuildingServices::CompleteDueHouses(CStadt& town) { town.CompleteDueHouses(); }
void CTownBuildingServices::DailyBuildings(CStadt& town) { town.DailyBuildings(); }

void CTownBuildingServices::CounterDailyStep(CStadt& town, uint32_t& population, uint8_t wealthLevel) {
  town.GetCounters().DailyStep(population, town, wealthLevel);
}

void CTownBuildingServices::CounterSettle(CStadt& town, uint32_t& population) {
  town.GetCounters().Settle(population, town);
}

uint32_t CTownBuildingServices::GetGrowthFund(const CStadt& town) const { return town.GetCounters().GetGrowthFund(); }
void CTownBuildingServices::AddGrowthFund(CStadt& town, uint32_t amount) { town.GetCounters().AddGrowthFund(amount); }

void CTownBuildingServices::CreateBuilding(CStadt& town, CHaendlerHandle owner, uint8_t type, bool takeMaterials) {
  town.CreateBuilding(owner, type, takeMaterials);
}

void CTownBuildingServices::GetBuildingMaterials(uint8_t type, uint32_t& wood, uint32_t& bricks) const {
  wood = NBuildings::GetWood(type);
  bricks = NBuildings::GetBricks(type);
}

void CTownBuildingServices::SaveBuildings(const CStadt& town, MemStream& stream) { town.SaveBuildings(stream); }
// The version is passed on here, but LoadCounters below ignores it.
void CTownBuildingServices::LoadBuildings(CStadt& town, MemStream& stream, uint32_t version) {
  town.LoadBuildings(stream, version);
}
void CTownBuildingServices::SaveCounters(const CStadt& town, MemStream& stream) { town.SaveCounters(stream); }
void CTownBuildingServices::LoadCounters(CStadt& town, MemStream& stream, uint32_t) { town.LoadCounters(stream); }

// ---------------------------------------------------------------------------------------
// ITraderBuildings

void CTownBuildingServices::GetHouses(CStadtHandle town, std::vector<STownHouse>& out) const {
  // Cleared first, so an unknown town leaves an empty list rather than the caller's old entries.
  out.clear();
  if (const CStadt* place = town.Get())
    place->GetHouseList().ForEach([&out](const CHouse& house) {
      // One entry per house, in the house list's own order.
      out.push_back({house.GetHandle(), house.GetOffice(), house.GetType(), house.IsBuilt(), house.GetNumber()});
    });
}

bool CTownBuildingServices::TransferHouse(CStadtHandle town, CHouseHandle house, CKontorHandle office,
                                          bool moveWorkers) {
  CStadt* place = town.Get();
  // A missing town gives a null record through the short-circuit, so the result is false when
  // either the town or the house is not found, and otherwise TransferTo's result.
  CHouse* record = place ? place->GetHouseList().Get(house) : nullptr;
  return record && record->TransferTo(place->GetHouseList(), *place, office, moveWorkers);
}

void CTownBuildingServices::ShowMark(CStadtHandle town, CHouseHandle house, uint8_t percent) {
  const CStadt* place = town.Get();
  // The mark gets the caller's town handle, not the resolved place.
  if (const CHouse* record = place ? place->GetHouseList().Get(house) : nullptr) record->ShowMark(town, percent);
}

int32_t CTownBuildingServices::GetBuildingBaseValue(uint8_t type) const { return NBuildings::GetBuildingBaseValue(type); }
int32_t CTownBuildingServices::GetBuildingGold(uint8_t type) const { return NBuildings::GetGold(type); }
// The limit is the same for every town; the handle is ignored.
int32_t CTownBuildingServices::GetRankLimit(CStadtHandle) const { return CStadtZaehler::GetRankLimit(); }

void CTownBuildingServices::AddTowerFund(CStadtHandle town, int32_t amount) {
  if (CStadt* place = town.Get()) place->GetCounters().AddTowerFund(*place, amount);
}

void CTownBuildingServices::AddDonation(CStadtHandle town, int32_t amount) {
  if (CStadt* place = town.Get()) place->GetCounters().AddDonation(amount);
}

uint8_t CTownBuildingServices::CountLicences() const { return CTradeCounter::CountLicences(); }

// ---------------------------------------------------------------------------------------
// IWorldTowns

void CTownBuildingServices::GetMapPosition(CStadtHandle town, int16_t& x, int16_t& y) {
  const CStadt* place = town.Get();
  // An unknown town gives the coordinates of a default CMapPos.
  const CMapPos pos = place ? place->GetPos() : CMapPos();
  x = pos.x;
  y = pos.y;
}

void CTownBuildingServices::GetNpcs(CStadtHandle town, std::vector<uint32_t>& npcs) {
  npcs.clear();
  // NPC handles are handed out as their raw values.
  if (const CStadt* place = town.Get())
    for (CNPCHandle npc : place->GetNpcs()) npcs.push_back(npc.GetValue());
}

CFixed16 CTownBuildingServices::GetTradeCounter(CStadtHandle town) {
  const CStadt* place = town.Get();
  // An unknown town reads as a default CFixed16.
  return place ? place->GetTradeCounter().GetValue() : CFixed16();
}

// The limit depends only on the level; the town handle is ignored.
CFixed16 CTownBuildingServices::GetTradeCounterLimit(CStadtHandle, uint8_t level) {
  return CTradeCounter::GetLimitAt(level);
}

void CTownBuildingServices::AlterTradeCounter(CStadtHandle town, CFixed16 delta) {
  if (CStadt* place = town.Get()) place->GetTradeCounter().Alter(delta);
}

uint32_t CTownBuildingServices::GetFlags(CStadtHandle town) {
  const CStadt* place = town.Get();
  return place ? place->GetFlags() : 0;
}

uint32_t CTownBuildingServices::GetPopulation(CStadtHandle town) {
  const CStadt* place = town.Get();
  return place ? place->GetPopulation() : 0;
}

// ---------------------------------------------------------------------------------------
// IMissionLicences

bool CTownBuildingServices::PlayerHoldsLicence(CStadtHandle town) const {
  const CStadt* place = town.Get();
  return place && place->GetTradeCounter().HoldsLicence();
}
