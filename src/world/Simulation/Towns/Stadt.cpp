/*
 * Simulates one town: it builds new and founded towns, keeps settlers, sailors, recruits and
 * stock, finds the town's characters, prices ships, and runs the daily update and the save record.
 * Each act goes through the town seams (TownWorld, TownBuildings, TownHarbour, TownNpcs, TownNews,
 * TownConvoys, TownOffices), and work and housing are spread over the kontors with ForEachKontor.
 * m_uHousingCapacity, m_uFreeHousing, m_uSoldiers and the worker units are shared by
 * RecountHousing, RebalanceWorkers, RemoveInhabitants and DailyUpdate. Those end with
 * SetPopulationFromHousing, so the population follows housing. Save and Load handle the same
 * fields in the same order, separated by the marker bytes 'a' to 'd'.
 */
#include "Simulation/Towns/Stadt.h"

#include <algorithm>
#include <climits>

#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/TraderCreation.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/StadtTabelle.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"

using namespace NGoods;
using namespace NTownState;

namespace {
constexpr int32_t kWhole = 256;  // 1.0 in the 8.8 quality of life
// Game time after which GetRecentAmount forgets the interface's running sum.
constexpr uint32_t kRecentSpan = 768;
// The stores that FoodPoisoning empties.
constexpr uint8_t kFoodGoods[4] = {WEIZEN, FRUCHT, MAIS, FLEISCH};

// The ship types each nation's shipyards offer.
constexpr uint8_t kShipyardTypes[4][8] = {
    {0, 1, 2, 3, 5, 7, 8, 10},
    {0, 1, 2, 3, 5, 7, 8, 9},
    {0, 1, 2, 3, 5, 7, 6, 8},
    {0, 1, 2, 3, 5, 7, 8, 11},
};

// The handle's raw value as the int32 argument that news messages take.
int32_t Arg(CStadtHandle h) { return static_cast<int32_t>(h.GetValue()); }
bool IsUnset(uint32_t index) { return index == NHandle::kNoIndex; }
// Clamps to the uint16 range, e.g. -3 becomes 0 and 70000 becomes 65535.
uint16_t ToU16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }
}  // namespace

// ---------------------------------------------------------------------------------------
// Creation

namespace {
// Places the town at entry `number` of the town-number list.
void PlaceAtTownNumber(CStadt& town, uint8_t number) {
  CMapPos pos;
  GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).TakeEntry(number, pos);
  town.SetPosition(pos.x, pos.y);
  town.InsertIntoList(&GetMapListAnchor());
}

CNPCHandle CreateNpc(uint8_t type, CStadtHandle town) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  return npcs ? npcs->Create(type, town) : CNPCHandle();
}
}  // namespace

// The nation is checked before any character or building is made; a nation of 4 or more, or one
// the world lacks, throws. A governor seat gets its governor and family and 5 cannon towers, other
// towns 2. Standard buildings have no owner, and the kStandardBuildings bit is set last.
void CStadt::InitNewTown(CStadtTabelle& table, uint8_t index) {
  PlaceAtTownNumber(*this, index);
  SetupHouseMap(index, false);
  const uint8_t nation = table.GetNation(index);
  if (nation >= 4 || !TownWorld().HasNation(nation)) throw CException(0, "CStadtCreate: Invalid Nation");
  AddToNation(nation, false);
  if (table.IsGovernorSeat(index)) {
    SetStateFlags(NTownFlags::kGovernorSeat);
    const CNPCHandle governor = CreateNpc(kGovernor, m_Self);
    if (IWorldNpcs* npcs = GetWorldServices().npcs) npcs->CreateGovernorFamily(governor);
  } else if (table.IsViceroySeat(index)) {
    SetStateFlags(NTownFlags::kSeat);
    CreateNpc(kViceroy, m_Self);
  }
  CreateNpc(kFestival, m_Self);
  InitRegion(table.GetRegion(index), table.GetMiniRegion(index), table.GetGoodsMask(index));
  GetWelt().SetTownByNumber(m_Self, table.GetTownNumber(index));
  for (uint8_t type : {NBuildings::kMarketStall, NBuildings::kTavern, NBuildings::kShipyard, NBuildings::kChurch})
    CreateBuilding(CHaendlerHandle(), type, true);
  for (int tower = table.IsGovernorSeat(index) ? 5 : 2; tower > 0; --tower)
    CreateBuilding(CHaendlerHandle(), NBuildings::kCannonTower, true);
  CreateStartBuildings(table, index);
  SetStartGoods();
  CEventTownDay::Create(m_Self);
  SetStateBits(kStandardBuildings);
}

// Reads its own town table. A founded town gets no characters, no start enterprises and only a
// market stall; SetStartGoods gives it 0 settlers instead of 5 when kFounded is set.
void CStadt::InitFoundedTown(uint8_t number, uint8_t nation) {
  CStadtTabelle table;
  table.Load();
  PlaceAtTownNumber(*this, number);
  SetupHouseMap(number, true);
  AddToNation(nation, true);
  MarkFounded();
  InitRegion(table.GetRegion(number), table.GetMiniRegion(number), table.GetGoodsMask(number));
  CreateBuilding(CHaendlerHandle(), NBuildings::kMarketStall, true);
  SetStartGoods();
  CEventTownDay::Create(m_Self);
}

// Each enterprise counts 4 times its workers per enterprise, then a quarter is added, and houses
// of kHouseCapacity are built until that total is covered. Example: two enterprises of 30 give
// 240, plus 60 makes 300. Goods ids of CARDWAREN or more are skipped.
void CStadt::CreateStartBuildings(CStadtTabelle& table, uint8_t index) {
  const CHaendlerHandle trader = NTraderCreation::CreateLocalTrader(m_Self, TownWorld().GetWorldRandom().Next());
  int64_t workers = 0;
  for (uint8_t entry = 0; entry < CStadtTabelle::kGoodsEntries; ++entry) {
    const uint8_t goods = table.GetGoods(index, entry);
    if (goods >= CARDWAREN) continue;
    for (uint8_t k = table.GetEnterpriseCount(index, entry); k > 0; --k) {
      CreateBuilding(trader, goods, true);
      workers += 4 * NProduction::GetWorkersPerEnterprise(goods);
    }
  }
  workers += workers / 4;
  for (; workers > 0; workers -= kHouseCapacity) CreateBuilding(trader, NBuildings::kFirstResidential, true);
  CompleteAllHouses();
  ITownOffice* office = FindKontor(trader);
  if (office) {
    office->Refresh();
    uint32_t pool = 10000;
    office->DistributeWorkers(pool, 1, 1);
  }
  // DailyUpdate sets the population. Soldiers take the free housing, but at most a quarter of the
  // population; e.g. population 400 with capacity 600 gives min(200, 100) = 100.
  DailyUpdate();
  if (m_uPopulation < m_uHousingCapacity)
    SetSoldiers(static_cast<uint16_t>(std::min<uint32_t>(m_uHousingCapacity - m_uPopulation, m_uPopulation / 4u)));
  office = FindKontor(trader);
  // The office is looked up again after the daily update. Housing is then balanced for soldiers
  // plus the people of the trader's worker units.
  RebalanceWorkers(m_uSoldiers + kPeoplePerUnit * (office ? office->GetWorkerUnits() : 0u));
}

// Every store starts at 1000 so the first ConsumeDaily and UpdateStockLevels have stock to work
// on. Market goods are then set to their computed stock level, capped at INT16_MAX, using level 1
// when the goods mask bit is set.
void CStadt::SetStartGoods() {
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    m_Goods.SetUnits(g, 1000);
    m_Goods.SetDailyRawMaterials(g, 0);
    m_Goods.SetDailyProduction(g, 0);
  }
  m_Goods.SetUnits(SIEDLER, HasState(kFounded) ? 0 : 5);
  for (uint8_t kind = 0; kind < CARDWEAPAMMO; ++kind) m_Goods.SetWeaponCount(kind, 0);
  ConsumeDaily();
  UpdateStockLevels();
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    const uint32_t level = GetStockLevel(g, (m_uGoodsMask & (1u << g)) ? 1 : 0);
    m_Goods.SetUnits(g, static_cast<int16_t>(std::min<uint32_t>(level, INT16_MAX)));
  }
}

// ---------------------------------------------------------------------------------------
// Settlers and sailors

int32_t CStadt::GetSettlersNeeded() const {
  // Zero below wealth level 4 and when the store already covers the need.
  const int32_t d = m_uSettlersNeeded - SettlersInStore();
  return m_uWealthLevel > 3 && d >= 0 ? d : 0;
}

int32_t CStadt::GetMissingSettlers() const { return GetSettlersNeeded(); }

int32_t CStadt::GetSpareSettlers() const {
  // Below wealth level 4 nothing is needed, so every stored settler is spare.
  if (m_uWealthLevel < 4) return SettlersInStore();
  return std::max(SettlersInStore() - m_uSettlersNeeded, 0);
}

int32_t CStadt::GetSettlerSurplus() const { return std::max(SettlersInStore() - m_uSettlersNeeded, 0); }

// Demand needs wealth above 3 and a shortfall of at least 5; surplus needs an excess of at least
// 5; in between, both flags are cleared. Example: wealth 5, need 10, store 3 sets demand.
void CStadt::UpdateSettlerFlags() {
  using namespace NTownFlags;
  const int32_t store = SettlersInStore();
  if (m_uWealthLevel > 3 && m_uSettlersNeeded - store >= 5) {
    SetStateFlags(kSettlerDemand);
    ClearStateFlags(kSettlerSurplus);
  } else if (store - m_uSettlersNeeded < 5) {
    ClearStateFlags(kSettlerSurplus | kSettlerDemand);
  } else {
    SetStateFlags(kSettlerSurplus);
    ClearStateFlags(kSettlerDemand);
  }
}

bool CStadt::IsGoodsScarce(uint8_t goods) const {
  // Scarce below three quarters of the second threshold, e.g. threshold 400 means amount below
  // 300; int64 keeps the products from overflowing.
  return goods < kMarketGoods && int64_t{m_Goods.GetAmount(goods)} * 4 < int64_t{m_auThresholds[goods][1]} * 3;
}

// For a present trader the world answers from the town's count; otherwise the plain count is
// returned.
uint16_t CStadt::GetSailors(CHaendlerHandle trader) const {
  ITownWorld& world = TownWorld();
  return world.IsTraderPresent(trader) ? world.GetHireableSailors(trader, m_Self, m_uSailors) : m_uSailors;
}

// The world is told before the town's own count falls, and that count stops at 0.
uint16_t CStadt::TakeSailors(CHaendlerHandle trader, uint16_t n) {
  ITownWorld& world = TownWorld();
  if (world.IsTraderPresent(trader)) world.TakeSailors(trader, m_Self, n, m_uSailors);
  m_uSailors = static_cast<uint16_t>(m_uSailors > n ? m_uSailors - n : 0);
  return m_uSailors;
}

void CStadt::AddSailors(CHaendlerHandle trader, uint16_t n) {
  ITownWorld& world = TownWorld();
  if (world.IsTraderPresent(trader)) world.AddTownSailors(trader, m_Self, n);
  m_uSailors = ToU16(int64_t{m_uSailors} + n);
}

// A nonzero n changes the count directly, stopping at 0 and kept to 15 bits. With n 0 the count
// drifts toward goal = base + base*wealth/10, where base = population/50. Example: population 5000
// and wealth 5 give base 100 and goal 150; the step is 1 to 10 random plus 150/20 + 1.
void CStadt::AlterSailors(int32_t n) {
  if (n != 0) {
    m_uSailors = static_cast<uint16_t>(std::max<int64_t>(0, int64_t{m_uSailors} + n) & 0x7FFF);
    return;
  }
  const uint32_t base = m_uPopulation / 50u;
  const uint32_t goal = base + base * m_uWealthLevel / 10;
  const uint32_t step = TownWorld().GetWorldRandom().Next() % 10 + goal / 20 + 1;
  if (m_uSailors < goal)
    m_uSailors = static_cast<uint16_t>(std::min(m_uSailors + step, goal));
  else
    m_uSailors = static_cast<uint16_t>(m_uSailors > step ? m_uSailors - step : 0);
}

// Capacity is (population - soldiers)/30*10 minus soldiers and growth fund/1000, and 0 when
// negative. Example: population 3000, no soldiers, fund 5000 gives 1000 - 5 = 995.
uint32_t CStadt::GetRecruitCapacity() const {
  const int64_t c = (int64_t{m_uPopulation} - m_uSoldiers) / 30 * 10;
  const int64_t b = m_uSoldiers + TownBuildings().GetGrowthFund(*this) / 1000;
  return b < c ? static_cast<uint32_t>(c - b) : 0;
}

// Room is counted in fund points, at 1000 per recruit place, minus the fund already held. The
// amount accepted goes into the growth fund and is returned; 0 is returned at once for 0.
uint32_t CStadt::AddRecruits(uint32_t amount) {
  if (amount == 0) return 0;
  ITownBuildings& buildings = TownBuildings();
  const int64_t c = (int64_t{m_uPopulation} - m_uSoldiers) / 30 * 10;
  const int64_t fund = buildings.GetGrowthFund(*this);
  const int64_t room = m_uSoldiers >= c ? 0 : std::max<int64_t>(0, (c - m_uSoldiers) * 1000 - fund);
  const uint32_t taken = static_cast<uint32_t>(std::min<int64_t>(amount, room));
  buildings.AddGrowthFund(*this, taken);
  return taken;
}

// ---------------------------------------------------------------------------------------
// Characters

CNPCHandle CStadt::FindNpc(uint8_t type) const {
  // A town without characters answers without the characters' seam (a game without them).
  if (m_Npcs.GetCount() == 0) return CNPCHandle();
  // The first character of the type in list order.
  ITownNpcs& npcs = TownNpcs();
  for (CNPCHandle npc : m_Npcs)
    if (npcs.GetType(npc) == type) return npc;
  return CNPCHandle();
}

CNPCHandle CStadt::GetGovernor() const {
  return HasFlags(NTownFlags::kGovernorSeat) ? FindNpc(kGovernor) : CNPCHandle();
}

CNPCHandle CStadt::GetGovernorFamilyNPC() const {
  return HasFlags(NTownFlags::kGovernorSeat) ? FindNpc(kGovernorFamily) : CNPCHandle();
}

CNPCHandle CStadt::GetViceroy() const { return HasFlags(NTownFlags::kViceroySeat) ? FindNpc(kViceroy) : CNPCHandle(); }

// False when there is no governor.
bool CStadt::IsGovernorMarked() const {
  const CNPCHandle governor = GetGovernor();
  return !IsUnset(governor.GetIndex()) && TownNpcs().IsImportant(governor);
}

// Compares the character's kind with place, so one important character of that kind is enough.
bool CStadt::HasImportantNpcAt(uint8_t place) const {
  if (m_Npcs.GetCount() == 0) return false;
  ITownNpcs& npcs = TownNpcs();
  for (CNPCHandle npc : m_Npcs)
    if (npcs.GetKind(npc) == place && npcs.IsImportant(npc)) return true;
  return false;
}

// The town view's second marker is the market's, whatever its old name says.
bool CStadt::HasMarkedViceroy() const { return HasImportantNpcAt(kMarketPlace); }
// The tavern's marker.
bool CStadt::HasMarkedNPC3() const { return HasImportantNpcAt(kTavernPlace); }

CNPCHandle CStadt::FindCaptainNPCFor(CHaendlerHandle trader) const {
  ITownNpcs& npcs = TownNpcs();
  for (CNPCHandle npc : m_Npcs)
    if (npcs.GetType(npc) == kCaptain && npcs.GetClient(npc) == trader) return npc;
  return CNPCHandle();
}

// A pirate for this trader, or one whose client is no longer a present trader.
CNPCHandle CStadt::FindPirateNPCFor(CHaendlerHandle trader) const {
  ITownNpcs& npcs = TownNpcs();
  ITownWorld& world = TownWorld();
  for (CNPCHandle npc : m_Npcs) {
    if (npcs.GetType(npc) != kPirate) continue;
    const CHaendlerHandle client = npcs.GetClient(npc);
    if (client == trader || !world.IsTraderPresent(client)) return npc;
  }
  return CNPCHandle();
}

CNPCHandle CStadt::GetFestivalNPC() const { return FindNpc(kFestival); }

// No offers with a null array, an absent trader or a loan already held in this town. Below 100000
// money, three offers are made, each built on the previous one. Otherwise one request is made,
// flagged when money exceeds (rank+5)^2*5000, e.g. 245000 at rank 2.
int32_t CStadt::GetLoanOffers(CHaendlerHandle trader, LoanOffer* offers) {
  ITownWorld& world = TownWorld();
  if (!offers || !world.IsTraderPresent(trader) || world.FindLoanInTown(trader, m_Self)) return 0;
  const int64_t rank = world.GetRank(trader);
  const int64_t limit = (rank + 5) * (rank + 5) * 5000;
  const int32_t money = world.GetMoney(trader);
  ITownNews& news = TownNews();
  if (money < 100000) {
    int32_t previous = 0;
    for (int32_t i = 0; i < 3; ++i) previous = news.InitLoanOffer(offers, i, m_Self, previous);
    return 3;
  }
  return news.InitLoanRequest(offers, m_Self, limit < money);
}

// A closed tavern has no places, one without characters has 3; otherwise 3 minus the kind-3
// characters, never below 0.
int32_t CStadt::GetFreeTavernPlaces() const {
  if (!HasState(kTavernOpen)) return 0;
  if (m_Npcs.GetCount() == 0) return 3;
  ITownNpcs& npcs = TownNpcs();
  int32_t kind3 = 0;
  for (CNPCHandle npc : m_Npcs)
    if (npcs.GetKind(npc) == 3) ++kind3;
  return std::max(0, 4 - (1 + kind3));
}

// -1 when the world has no position for the town.
int32_t CStadt::GetMapPosX() const {
  int16_t x = 0, y = 0;
  return TownWorld().GetTownPosition(m_Self.GetIndex(), x, y) ? x : -1;
}

int32_t CStadt::GetMapPosY() const {
  int16_t x = 0, y = 0;
  return TownWorld().GetTownPosition(m_Self.GetIndex(), x, y) ? y : -1;
}

int32_t CStadt::GetShipPrice(CSchiffHandle ship, CHaendlerHandle trader) const {
  ITownWorld& world = TownWorld();
  SShipFigures figures;
  if (!world.IsTraderPresent(trader) || !TownHarbour().GetShipFigures(ship, figures)) return -1;
  const int32_t level = world.GetRepLevel(trader, m_uNation);
  // The town's index adds (index % 7)/40, e.g. index 9 adds 2/40; each reputation level takes off
  // 1/5.
  const CFixed64 factor = CFixed64::FromWords(0x66666666, 1) + CFixed64::FromQuotient(m_Self.GetIndex() % 7, 40) -
                          CFixed64::FromQuotient(level, 5);
  const int64_t raw = factor.GetRaw() * (int64_t{figures.priceThousands} * 1000);
  // Rounds half up: one is added when the low 32 fraction bits are at least half.
  return static_cast<int32_t>((raw >> 32) + ((raw & 0xFFFFFFFF) >= 0x80000000 ? 1 : 0));
}

// -1 for an absent trader or an unknown ship. The factor is hull condition plus the index term
// plus the reputation term, which here adds where the price subtracts it.
int32_t CStadt::GetShipValue(CSchiffHandle ship, CHaendlerHandle trader) const {
  ITownWorld& world = TownWorld();
  ITownHarbour& harbour = TownHarbour();
  SShipFigures figures;
  if (!world.IsTraderPresent(trader) || !harbour.GetShipFigures(ship, figures)) return -1;
  const int32_t level = world.GetRepLevel(trader, m_uNation);
  // The condition counts whole hull points; a ship type without a hull figure has none.
  const int32_t hullDivisor = int32_t{figures.hullFigure} * 6;
  const CFixed64 condition = hullDivisor ? CFixed64::FromQuotient(figures.hull / 65536, hullDivisor) : CFixed64();
  const CFixed64 factor =
      condition + CFixed64::FromQuotient(m_Self.GetIndex() % 7, 40) + CFixed64::FromQuotient(level, 5);
  const int64_t raw = factor.GetRaw() * (int64_t{figures.priceThousands} * 1000);
  const int64_t value = (raw >> 32) + ((raw & 0xFFFFFFFF) >= 0x80000000 ? 1 : 0);
  bool local = false;
  // Only nations 0 to 3 have shipyard lists; any other nation never counts a type as local.
  if (m_uNation <= 3)
    for (uint8_t type : kShipyardTypes[m_uNation]) local = local || type == figures.type;
  // The yard pays more for a type of its own that it has no intact ship of to offer.
  const bool wanted = local && harbour.FindIntactShipOfType(m_Self, figures.type) == CSchiffHandle();
  // Example: a value of 10000 pays 4000 when wanted, otherwise 2500.
  return static_cast<int32_t>(wanted ? value * 4 / 10 : value / 4);
}

void CStadt::BuildHarbourView() {
  const CHouseMap& map = GetHouseMap();
  SBerthLayout layout;
  for (uint32_t i = 0; i < map.GetBerthCount(); ++i) {
    const SMapPos berth = map.GetBerth(i);
    layout.berths.emplace_back(berth.row, berth.column);
  }
  layout.shipSide = map.GetShipSide();
  layout.harbourRow = map.GetHarbourRow();
  layout.harbourColumn = map.GetHarbourColumn();
  BuildView(layout);
}

// ---------------------------------------------------------------------------------------
// Stock losses

void CStadt::DestroyStock() {
  // Each market good loses 0, 30, 60 or 100 percent, chosen by two random bits; e.g. 250 units at
  // 60 percent lose 150.
  static constexpr int32_t kShare[4] = {0, 30, 60, 100};
  CRandom& random = TownWorld().GetWorldRandom();
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    const int32_t share = kShare[random.Next() & 3];
    AlterGoods(g, -(share * m_Goods.GetUnits(g) / 100));
  }
}

// Only the player's kontor is hit; without one, nothing happens.
void CStadt::DestroyPlayerStock() {
  static constexpr int32_t kShare[4] = {0, 30, 60, 100};
  ITownWorld& world = TownWorld();
  ITownOffice* office = FindKontor(world.GetPlayerHandle());
  if (!office) return;
  CRandom& random = world.GetWorldRandom();
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    const int32_t share = kShare[random.Next() & 3];
    office->RemoveGoodsUnits(g, share * office->GetUnits(g) / 100);
  }
}

void CStadt::FoodPoisoning() {
  for (uint8_t g : kFoodGoods) m_Goods.SetUnits(g, 0);
  StartFamine();
}

void CStadt::SetNativesRaid() {
  // Every good from GEWUERZE to WERKZEUG loses its barrels plus one, so at least 1.
  for (uint8_t g = GEWUERZE; g <= WERKZEUG; ++g) AlterGoods(g, -(m_Goods.GetAmount(g) / GetBarrelSize() + 1));
  // A quality of life above 40 is cut to 41 and held by kDisasterHold.
  if (m_iAlq > 40 * kWhole) {
    SetAlq(41 * kWhole);
    m_uState |= kDisasterHold;
    UpdateWealthLevel(m_uPopulation);
  }
  // Example: population 4000 loses 200; the loss is never more than 500.
  const uint32_t killed = std::min<uint32_t>(m_uPopulation / 20u, 500u);
  // The dead do not come back as settlers: the store keeps what it held.
  const int32_t settlers = m_Goods.GetAmount(SIEDLER);
  RemoveInhabitants(killed);
  // Puts back the settlers that RemoveInhabitants may have changed.
  m_Goods.AlterAmount(SIEDLER, settlers - m_Goods.GetAmount(SIEDLER));
  TownNews().AddChronicle(39, m_Self, static_cast<int32_t>(killed));
  PostIfPlayerHasKontor(36);
}

// ---------------------------------------------------------------------------------------
// Inhabitants

uint32_t CStadt::TotalWorkerUnits() const {
  uint32_t units = 0;
  ForEachKontor([&](const ITownOffice& office) { units += office.GetWorkerUnits(); });
  return units;
}

void CStadt::LoseSoldiersAndRebalance(uint32_t n) {
  LoseSoldiers(n);
  RebalanceWorkers(m_uPopulation);
}

// Takes whole units, rounded up (n = 10 gives 3). Each office releases the same fraction of
// civilians from a shared pool. Whatever the released units do not cover comes from soldiers, and
// each soldier lost adds 1000 to the growth fund.
void CStadt::RemoveInhabitants(uint32_t n) {
  const uint32_t units = (n + 3) / 4;
  int64_t left = n;
  // Soldiers beyond the population leave no civilians to take from.
  if (m_uPopulation > m_uSoldiers) {
    const uint32_t civilians = m_uPopulation - m_uSoldiers;
    const CFixed16 share = CFixed16::FromRaw(static_cast<int32_t>(std::min<uint64_t>(
        uint64_t{units} * kPeoplePerUnit * 65536 / civilians, INT32_MAX)));
    uint32_t pool = units;
    ForEachKontor([&](ITownOffice& office) { office.ReleaseWorkers(share, pool); });
    left = std::max<int64_t>(0, int64_t{n} - int64_t{units - pool} * kPeoplePerUnit);
  }
  const uint32_t soldiers = static_cast<uint32_t>(std::min<int64_t>(left, m_uSoldiers));
  LoseSoldiers(soldiers);
  if (soldiers) TownBuildings().AddGrowthFund(*this, soldiers * 1000);
  RebalanceWorkers(m_uSoldiers + kPeoplePerUnit * TotalWorkerUnits());
}

// The settlers needed are rebuilt from the free jobs of the refreshed offices. Housing is
// rebalanced only when workers and residents differ.
void CStadt::RecountHousing() {
  m_uSettlersNeeded = 0;
  uint32_t workers = 0, capacity = 0, occupied = 0;
  ForEachKontor([&](ITownOffice& office) {
    office.Refresh();
    workers += kPeoplePerUnit * office.GetWorkerUnits();
    AddSettlersNeeded(office.GetFreeJobs());
    capacity += kHouseCapacity * office.GetResidentialHouses();
    occupied += office.GetResidents();
  });
  m_uHousingCapacity = ToU16(capacity);
  m_uFreeHousing = ToU16(int64_t{capacity} - occupied);
  if (workers != occupied) RebalanceWorkers(workers);
}

void CStadt::RebalanceWorkers(uint32_t workers) {
  // d is workers minus occupied places. Example: capacity 100, free 30 and 80 workers give d = 10,
  // so 10 more residents. No housing is touched when there is no free place or no capacity; only
  // the population is reset.
  const int64_t d = int64_t{m_uFreeHousing} + workers - m_uHousingCapacity;
  if (d > 0 && m_uFreeHousing > 0) {
    const uint32_t oldFree = m_uFreeHousing;
    uint32_t pool = static_cast<uint32_t>(d);
    uint32_t free = 0;
    m_uFreeHousing = 0;
    ForEachKontor([&](ITownOffice& office) { free += office.AddResidents(pool, static_cast<uint32_t>(d), oldFree); });
    m_uFreeHousing = ToU16(free);
  } else if (d < 0 && m_uHousingCapacity > 0) {
    const uint32_t occupied = uint32_t{m_uHousingCapacity} - m_uFreeHousing;
    uint32_t pool = static_cast<uint32_t>(-d);
    int64_t free = 0;
    m_uFreeHousing = 0;
    ForEachKontor([&](ITownOffice& office) {
      office.RemoveResidents(pool, static_cast<uint32_t>(-d), occupied);
      free += int64_t{kHouseCapacity} * office.GetResidentialHouses() - office.GetResidents();
    });
    m_uFreeHousing = ToU16(free);
  }
  SetPopulationFromHousing();
}

// ---------------------------------------------------------------------------------------
// Convoy acts

int32_t CStadt::ConvoyTakesSettlers(CConvoyHandle convoy) {
  ITownConvoys& convoys = TownConvoys();
  // Throws for a convoy the seam does not know.
  if (!convoys.IsConvoyValid(convoy)) throw CException(0, "TPtr::operator->() - m_pClient is NULL");
  const int32_t room = convoys.GetFreeRoom(convoy);
  const int32_t fromStore = std::max(0, std::min(SettlersInStore(), room));
  AlterGoods(SIEDLER, -fromStore);
  convoys.AddCargo(convoy, SIEDLER, fromStore);
  // The store alone may fill the room. Otherwise up to 35 percent of the worker units are lured,
  // e.g. room 50, store 20, units 40 gives min(30, 14) = 14. With no units this is 0, so there is
  // no division by zero. Only the lured count is returned.
  if (fromStore >= room) return 0;
  const uint32_t units = TotalWorkerUnits();
  const int32_t lured = std::min<int32_t>(room - fromStore, static_cast<int32_t>(units * 35 / 100));
  if (lured <= 0) return 0;
  const CFixed16 share = CFixed16::FromRaw(static_cast<int32_t>(int64_t{lured} * 65536 / units));
  uint32_t pool = static_cast<uint32_t>(lured);
  ForEachKontor([&](ITownOffice& office) { office.ReleaseWorkers(share, pool); });
  convoys.AddCargo(convoy, SIEDLER, lured);
  AlterGoods(SIEDLER, -lured);
  RebalanceWorkers(m_uSoldiers + kPeoplePerUnit * TotalWorkerUnits());
  return lured;
}

void CStadt::ConvoyTakesGoods(CConvoyHandle convoy) {
  ITownConvoys& convoys = TownConvoys();
  if (!convoys.IsConvoyValid(convoy)) throw CException(0, "TPtr::operator->() - m_pClient is NULL");
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    // Only goods whose bit in m_uGoodsMask is clear are taken; it stops once the convoy is full.
    if (m_uGoodsMask & (1u << g)) continue;
    const int32_t room = convoys.GetFreeRoom(convoy);
    if (room <= 0) return;
    // AlterGoods returns the signed change, so negating it gives the amount actually removed.
    const int32_t taken = -AlterGoods(g, -std::min<int32_t>(room, m_Goods.GetUnits(g)));
    if (taken > 0) convoys.AddCargo(convoy, g, taken);
  }
}

// ---------------------------------------------------------------------------------------
// The daily update

void CStadt::DailyUpdate() {
  ITownBuildings& buildings = TownBuildings();
  buildings.CompleteDueHouses(*this);
  ConsumeDaily();
  UpdateStockLevels();
  UpdateSatisfaction();

  // These counters are zeroed so the kontors can rebuild them below.
  m_uSettlersNeeded = 0;
  m_uHousingCapacity = 0;
  m_uFreeHousing = 0;
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    m_Goods.SetDailyRawMaterials(g, 0);
    m_Goods.SetDailyProduction(g, 0);
  }

  // Workers start at the soldiers, then add the people of each kontor's worker units.
  uint32_t workers = m_uSoldiers;
  uint32_t housed = 0;
  uint32_t capacity = 0;
  int64_t free = 0;
  ForEachKontor([&](ITownOffice& office) {
    office.DailyUpdate();
    workers += kPeoplePerUnit * office.GetWorkerUnits();
    housed += office.GetResidents();
    capacity += kHouseCapacity * office.GetResidentialHouses();
    free += int64_t{kHouseCapacity} * office.GetResidentialHouses() - office.GetResidents();
  });
  m_uHousingCapacity = ToU16(capacity);
  m_uFreeHousing = ToU16(free);

  // No counter, growth or house building happens while a battle is at the town.
  if (!TownConvoys().IsBattleAtTown(m_Self)) {
    if (HasState(kFounded)) {
      buildings.CounterSettle(*this, workers);
    } else {
      buildings.CounterDailyStep(*this, workers, m_uWealthLevel);
      if (m_uWealthLevel > 3 || m_uHousingCapacity == 0) CheckHouseBuilding();
    }
  }

  // Wealth below 2 or plague brings decline, and 2 or 3 needs no settlers. From 4, stored settlers
  // are settled; from 7, settlers also grow first.
  const uint8_t w = m_uWealthLevel;
  if (w < 2 || HasState(kPlague)) {
    m_uSettlersNeeded = 0;
    PopulationDecline(workers);
  } else if (w <= 3) {
    m_uSettlersNeeded = 0;
  } else {
    if (w >= 7) {
      SettlerGrowth(m_uPopulation);
      UpdateSettlerFlags();
    }
    SettleSettlers(workers);
  }

  // Housing is rebalanced when the population or residents no longer match the workers.
  if (m_uPopulation != workers || workers != housed) RebalanceWorkers(workers);
  AlterSailors(0);
  UpdateGarrisonWeapons();
  buildings.DailyBuildings(*this);
  UpdateSettlerFlags();
  // The storm time is stamped before the countdown, so the last stormy day is kept.
  if (m_uStormDays != 0) m_uLastStormTime = TownWorld().GetGameTime();
  StormCountdown();
  TownHarbour().ForSaleUpkeep(*this);
  if (HasFlags(NTownFlags::kSeat)) TownConvoys().HarbourMilitaryStep(m_Self);
  m_Goods.RecomputeLoad();
}

void CStadt::RecountHousingFromKontors() {
  uint32_t capacity = 0, occupied = 0;
  ForEachKontor([&](const ITownOffice& office) {
    capacity += kHouseCapacity * office.GetResidentialHouses();
    occupied += office.GetResidents();
  });
  m_uHousingCapacity = ToU16(capacity);
  m_uFreeHousing = ToU16(int64_t{capacity} - occupied);
}

void CStadt::CheckHouseBuilding() {
  // Crowded means population at or above capacity less 1/64, e.g. 630 of 640. A building attempt
  // is made on crowded days 1 to 10; after that none happens until the town is no longer crowded.
  if (m_uPopulation < m_uHousingCapacity - m_uHousingCapacity / 64) {
    m_uCrowdedDays = 0;
    return;
  }
  if (++m_uCrowdedDays > 10) return;
  // The computer trader with the most money per house builds.
  ITownWorld& world = TownWorld();
  CHaendlerHandle builder;
  int64_t best = 0;
  // Only present traders of a kind other than 0 build; money per house plus one must be positive
  // to be chosen.
  ForEachKontor([&](const ITownOffice& office) {
    const CHaendlerHandle owner = office.GetOwner();
    if (!world.IsTraderPresent(owner) || world.GetTraderKind(owner) == 0) return;
    const int64_t quotient = world.GetMoney(owner) / (int64_t{office.GetResidentialHouses()} + 1);
    if (quotient > best) {
      best = quotient;
      builder = owner;
    }
  });
  if (IsUnset(builder.GetIndex())) return;
  TownBuildings().CreateBuilding(*this, builder, 16, true);
  m_uCrowdedDays = 0;
  // The new house changes capacity, so housing is recounted from the kontors.
  RecountHousingFromKontors();
}

void CStadt::PopulationDecline(uint32_t& workers) {
  CFixed16 share;
  uint32_t leaving;
  // Overcrowding sends away the excess plus 3 as a share of the workers; otherwise a fixed raw
  // share is used, larger at wealth 0 without plague.
  if (m_uHousingCapacity < workers) {
    leaving = workers - m_uHousingCapacity + 3;
    share = CFixed16::FromRaw(static_cast<int32_t>(std::min<uint64_t>(uint64_t{leaving} * 65536 / workers, INT32_MAX)));
  } else {
    share = CFixed16::FromRaw(m_uWealthLevel == 0 && !HasState(kPlague) ? 0x28F : 0x147);
    leaving = static_cast<uint32_t>((int64_t{share.GetRaw()} * workers) >> 16);
  }
  if (leaving == 0) return;
  // The pool is counted in units of four people, and the workers are rebuilt from what the kontors
  // still employ.
  uint32_t pool = leaving / 4;
  workers = m_uSoldiers;
  const CHaendlerHandle player = TownWorld().GetPlayerHandle();
  ForEachKontor([&](ITownOffice& office) {
    // Message 5 goes to the player once for each player kontor that lost workers.
    if (office.ReleaseWorkers(share, pool) && office.GetOwner() == player && !IsUnset(player.GetIndex()))
      TownNews().AddMessage(5, Arg(m_Self), -1, -1);
    workers += kPeoplePerUnit * office.GetWorkerUnits();
  });
}

void CStadt::SettleSettlers(uint32_t& workers) {
  int64_t a = SettlersInStore();
  // Settlers are limited by the free housing in units of four. In a founded town the population
  // cap is 500, or 2000 with a tavern, or 65000 with a tavern and church. Example: population 480
  // and 10 settlers under cap 500 gives (500 - 480)/4 = 5.
  const int64_t room = (int64_t{m_uHousingCapacity} - workers) / 4;
  a = room <= 0 ? 0 : std::min(a, room);
  if (HasState(kFounded)) {
    int64_t limit = 500;
    if (HasState(kTavernOpen)) limit = HasState(kChurchOpen) ? 65000 : 2000;
    if (m_uPopulation + 4 * a >= limit) a = m_uPopulation < limit ? (limit - m_uPopulation) / 4 : 0;
  }
  a = std::min<int64_t>(a, m_uSettlersNeeded);
  if (a <= 0) return;

  workers = m_uSoldiers;
  const uint32_t asked = m_uSettlersNeeded;
  m_uSettlersNeeded = 0;
  // Settlers leave the store before being spread; the unused pool goes back, and the need is
  // rebuilt from free jobs.
  AlterGoods(SIEDLER, static_cast<int32_t>(-a));
  UpdateSettlerFlags();
  uint32_t pool = static_cast<uint32_t>(a);
  ForEachKontor([&](ITownOffice& office) {
    office.DistributeWorkers(pool, static_cast<uint32_t>(a), asked);
    workers += kPeoplePerUnit * office.GetWorkerUnits();
    AddSettlersNeeded(office.GetFreeJobs());
  });
  AlterGoods(SIEDLER, static_cast<int32_t>(pool));
  UpdateSettlerFlags();
}

void CStadt::HarbourDailyOffer() {
  if (m_uNation > 3) return;
  ITownHarbour& harbour = TownHarbour();
  CRandom& random = TownWorld().GetWorldRandom();
  // Nation 2 offers type 6 one day in five; otherwise it picks one of its eight yard types at
  // random.
  const bool dutchSpecial = m_uNation == 2 && random.Next() % 100 < 20;
  harbour.OfferShip(m_Self, dutchSpecial ? 6 : kShipyardTypes[m_uNation][random.Next() & 7]);

  std::vector<CSchiffHandle> oldShips;
  // One random ship of type above 11 with a full hull is taken off sale each day.
  for (const SShipForSale& ship : harbour.GetShipsForSale(m_Self))
    if (ship.type > 11 && ship.fullHull) oldShips.push_back(ship.ship);
  if (!oldShips.empty()) harbour.RemoveShip(oldShips[random.Next() % oldShips.size()]);
}

// ---------------------------------------------------------------------------------------
// A trader in town

void CStadt::OnTraderEnters(CHaendlerHandle trader) {
  ITownWorld& world = TownWorld();
  if (!world.IsTraderPresent(trader)) return;
  ITownNews& news = TownNews();
  news.TriggerTraderEntersTown(trader, m_Self);
  SpawnTavernCaptain(trader);
  // Missions are offered once per trader per day.
  if (!world.HasVisitedToday(trader, m_Self)) {
    news.OfferMissions(trader, m_Self);
    world.MarkVisitedToday(trader, m_Self);
  }
  PostTownMessages();
  // In a founded town the player gets a kontor on arrival.
  if (HasState(kFounded) && trader == world.GetPlayerHandle() && !FindKontor(trader))
    TownOffices().OpenKontor(trader, m_Self);
}

void CStadt::SpawnTavernCaptain(CHaendlerHandle trader) {
  // Only with the tavern open and no captain already there.
  if (!HasState(kTavernOpen) || !IsUnset(FindNpc(kCaptain).GetIndex())) return;
  ITownWorld& world = TownWorld();
  CRandom& random = world.GetSyncRandom();
  const uint32_t rank = world.GetRank(trader);
  const uint32_t day = m_Self.GetValue() + world.GetGameTime() / 256;
  // A trader above rank 5 on every tenth town day gets a skilled captain; e.g. rank 8 gives skill
  // 5 to 8. The captain's nation is the day of year's low bits when below 4, otherwise the town's
  // nation.
  if (rank > 5 && day % 10 == 9) {
    const uint8_t drawn = static_cast<uint8_t>(world.GetDayOfYear() & 7);
    const uint8_t skill = static_cast<uint8_t>(rank / 2 + (random.Next() & 3) + 1);
    world.CreateTavernCaptain(m_Self, skill, drawn < 4 ? drawn : m_uNation);
  } else {
    const uint8_t skill = static_cast<uint8_t>(random.Next() % 3);
    // Otherwise the skill is 0 to 2, and a town of nation above 3 uses its home nation.
    world.CreateTavernCaptain(m_Self, skill, m_uNation > 3 ? m_uHomeNation : m_uNation);
  }
}

void CStadt::PostTownMessages() {
  ITownNews& news = TownNews();
  ITownWorld& world = TownWorld();
  const int32_t town = Arg(m_Self);
  const auto post = [&](int32_t kind, int32_t b = -1) { news.AddMessage(kind, town, b, -1); };

  if (m_Npcs.GetCount()) {
    ITownNpcs& npcs = TownNpcs();
    for (CNPCHandle npc : m_Npcs) {
      if (!npcs.IsImportant(npc)) continue;
      const int32_t arg = static_cast<int32_t>(npc.GetValue());
      switch (npcs.GetType(npc)) {
        case kGovernor: post(52, arg); break;
        case kMarketCharacter: post(53, arg); break;
        case kTavernCharacter: post(54, arg); break;
        case kCaptain: post(69, arg); break;
        default: break;
      }
    }
  }
  if (const ITownOffice* office = FindKontor(world.GetPlayerHandle())) {
    if (office->IsShortOfRawMaterials()) post(56);
    if (office->GetFreeJobs() > 0) post(55);
  }
  // The plague is reported once a day, not twice.
  if (HasState(kPlague)) post(58);
  if (HasState(kGoldRush)) post(60);
  if (HasState(kRats)) post(61);
  if (HasState(kFamine)) post(57);
  if (m_uStormDays != 0) post(59);
  if (HasState(kDisasterHold)) post(62);
  if (HasState(kPlagueHold) && !HasState(kPlague)) post(63);
  if (m_uWealthLevel < 3) {
    post(64);
  } else if (m_uWealthLevel >= 4 && m_uHousingCapacity != 0 &&
             (uint64_t{m_uPopulation} << 32) / m_uHousingCapacity >= 0xF3333334u) {
    post(65);
  }
  // Message 66 when the stored settlers are fewer than the need still left after them.
  if (m_uWealthLevel >= 4 && SettlersInStore() < m_uSettlersNeeded - SettlersInStore()) post(66);
  if (TownConvoys().HasPlayerConvoyOutside(m_Self)) post(67);
  if (TownHarbour().HasPlayerShipInHarbour(m_Self)) post(68);
}

// ---------------------------------------------------------------------------------------
// The interface's running sum

void CStadt::ForgetOldRecentAmount() {
  // Unsigned time difference; after kRecentSpan the sum starts again from 0.
  if (TownWorld().GetGameTime() - m_uRecentTime >= kRecentSpan) m_uRecentAmount = 0;
}

uint32_t CStadt::GetRecentAmount() {
  ForgetOldRecentAmount();
  return m_uRecentAmount;
}

void CStadt::AddRecentAmount(uint32_t amount) {
  // Stale amounts are dropped before adding, and the time moves to now.
  ForgetOldRecentAmount();
  m_uRecentAmount += amount;
  m_uRecentTime = TownWorld().GetGameTime();
}

// ---------------------------------------------------------------------------------------
// Save record

void CStadt::Save(MemStream& stream) const {
  ITownHarbour& harbour = TownHarbour();
  ITownBuildings& buildings = TownBuildings();
  CMapObject::Save(stream);
  stream.WriteU8('a');
  harbour.SaveHarbour(*this, stream);
  stream.WriteU8('b');
  CStadtLager::Save(stream);
  buildings.SaveBuildings(*this, stream);
  stream.WriteU8('c');
  buildings.SaveCounters(*this, stream);
  stream.WriteU8('d');
  m_Owner.MemoryWrite(stream);
  m_Npcs.Save(stream);
  stream.WriteU16(m_uSailors);
  stream.WriteU16(m_uCrowdedDays);
  stream.WriteU32(m_uLastStormTime);
  stream.WriteU32(m_uRecentTime);
  stream.WriteU32(m_uRecentAmount);
}

void CStadt::Load(MemStream& stream, uint32_t version) {
  // A town's slot on the sea chart is its table index; a save with a town beyond the slots
  // is damaged or not ours. So is one whose parts have no reader here (those subsystems are
  // not connected): the save holds more than this program can keep.
  if (m_Self.GetIndex() > kMaxTownSlot) throw CLoadExeption(kSource, kLineNoTownSlot);
  const STownSeams& seams = GetTownSeams();
  if (!seams.harbour || !seams.buildings) throw CLoadExeption(kSource, kLineNoPartReader);
  ITownHarbour& harbour = *seams.harbour;
  ITownBuildings& buildings = *seams.buildings;
  const auto marker = [&](uint8_t expected, int32_t line) {
    if (stream.ReadU8() != expected) throw CLoadExeption(kSource, line);
  };
  CMapObject::Load(stream, version);
  marker('a', kLineMarkerA);
  harbour.LoadHarbour(*this, stream, version);
  marker('b', kLineMarkerB);
  CStadtLager::Load(stream, version);
  buildings.LoadBuildings(*this, stream, version);
  marker('c', kLineMarkerC);
  buildings.LoadCounters(*this, stream, version);
  marker('d', kLineMarkerD);
  m_Owner.MemoryRead(stream);
  m_Npcs.Load(stream);
  m_uSailors = stream.ReadU16();
  m_uCrowdedDays = stream.ReadU16();
  m_uLastStormTime = stream.ReadU32();
  // Saves up to version 1022 lack the running sum, so it starts empty.
  if (version > 1022) {
    m_uRecentTime = stream.ReadU32();
    m_uRecentAmount = stream.ReadU32();
  } else {
    m_uRecentTime = m_uRecentAmount = 0;
  }
  // Back on the chart: the route search keeps a slot for the town, and the town is linked
  // into the chart's sorted list.
  if (CNavData* nav = GetNavData()) nav->ResizeTownRouteCache(m_Self.GetIndex());
  InsertIntoList(&GetMapListAnchor());
  // Towns below index 60 are marked as having their standard buildings.
  if (m_Self.GetIndex() < 60) m_uState |= kStandardBuildings;
}
