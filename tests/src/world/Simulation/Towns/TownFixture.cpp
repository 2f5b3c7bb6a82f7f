/*
 * Implements the fake office's worker, resident and output arithmetic and the fixture that answers
 * every town seam from plain records. SetUp saves the global barrel size, base prices, demand
 * factors and production rows. It then installs the town table, registers the fixture as all seven
 * seams and makes its `time` the event system's world clock. TearDown undoes this in the reverse
 * direction and restores the saved values. Traders, convoys, NPCs and offices live in maps keyed
 * by handle index, and offices are chained per town through their `next` handles.
 */
#include "TownFixture.h"

#include <algorithm>
#include <cmath>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"

namespace townfake {

namespace {
// Set in SetUp and cleared in TearDown; FixtureClock reads it because the event system takes a
// plain function, which cannot capture the fixture, and it gives 0 between tests.
const CTownFixture* s_pClockOwner = nullptr;
uint32_t FixtureClock() { return s_pClockOwner ? s_pClockOwner->time : 0; }
}  // namespace

// Every call is counted, even when the town handle no longer resolves. Output is outputPerUnit ×
// workers, for example 5 × 10 = 50 units added both to stock and to the day's production.
void CFakeOffice::DailyUpdate() {
  ++dailyUpdates;
  CStadt* t = town.Get();
  if (!t) return;
  // The enterprises ask the town for settlers to fill their free jobs.
  t->AddSettlersNeeded(GetFreeJobs());
  if (outputPerUnit == 0) return;
  const int32_t made = outputPerUnit * workers;
  t->GetGoods().AlterAmount(kind, made);
  t->GetGoods().AddDailyProduction(kind, made);
}

// The share is 16.16 fixed point and the product is rounded up. For example, share 0.5 (raw
// 0x8000) with 3 workers gives (0x18000 + 0xFFFF) >> 16 = 2, capped by the pool and by the workers
// present. Released workers return to the town as settlers. The result is true only when this call
// takes the office from at least 90% staffed to below it: capacity 10 with 9 workers, minus 1,
// gives true.
bool CFakeOffice::ReleaseWorkers(CFixed16 share, uint32_t& pool) {
  const bool wasFull = workers * 10 >= capacity * 9;
  const uint32_t wanted = static_cast<uint32_t>((int64_t{share.GetRaw()} * workers + 0xFFFF) >> 16);
  const uint16_t removed = static_cast<uint16_t>(std::min({wanted, pool, uint32_t{workers}}));
  workers = static_cast<uint16_t>(workers - removed);
  pool -= removed;
  if (CStadt* t = town.Get()) t->AlterGoods(NGoods::SIEDLER, removed);
  return wasFull && workers * 10 < capacity * 9;
}

// The ratio arguments are ignored: free jobs are filled from the pool as far as it reaches.
void CFakeOffice::DistributeWorkers(uint32_t& pool, uint32_t, uint32_t) {
  const uint16_t taken = static_cast<uint16_t>(std::min<uint32_t>(pool, GetFreeJobs()));
  workers = static_cast<uint16_t>(workers + taken);
  pool -= taken;
}

// Each house holds 120 residents. The move-in is the ceiling of numerator/denominator of the free
// room, capped by pool and room. For example, 2 houses with 100 residents leave 140 free; ratio
// 1/2 gives 70, a pool of 50 caps it to 50, and 90 is returned as the room left.
uint16_t CFakeOffice::AddResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) {
  const uint32_t free = houses * 120u - residents;
  const uint32_t t = std::min({static_cast<uint32_t>((uint64_t{numerator} * free + denominator - 1) / denominator), pool, free});
  residents = static_cast<uint16_t>(residents + t);
  pool -= t;
  return static_cast<uint16_t>(houses * 120u - residents);
}

// The ceiling share of current residents is taken, capped by the pool and then by the residents
// themselves.
void CFakeOffice::RemoveResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) {
  const uint32_t t = std::min(static_cast<uint32_t>((uint64_t{numerator} * residents + denominator - 1) / denominator), pool);
  const uint16_t removed = static_cast<uint16_t>(std::min<uint32_t>(t, residents));
  residents = static_cast<uint16_t>(residents - removed);
  pool -= removed;
}

// Saving here comes before any test can call UseBarrelSize, UseSimpleEconomy or the production
// setters, so TearDown can put the shared tables back.
void CTownFixture::SetUp() {
  m_iSavedBarrel = NGoods::GetBarrelSize();
  for (uint8_t g = 0; g < 20; ++g) m_auSavedPrices[g] = GetGoodsBasePrice(g);
  for (uint8_t g = 0; g < 19; ++g) m_aSavedDemand[g] = NProduction::GetDemandFactor(g);
  for (uint8_t k = 0; k < 16; ++k)
    m_aSavedRows[k] = {NProduction::GetWorkersPerEnterprise(k), NProduction::GetRawGoods(k),
                       NProduction::GetOutputPerWorker(k), NProduction::GetRawPerOutput(k)};
  CStadtHandle::SetTable(&towns);
  SetTownSeams({this, this, this, this, this, this, this});
  s_pClockOwner = this;
  GetEventSystem().SetWorldClock(&FixtureClock);
  worldRandom.Seed(1234);
  syncRandom.Seed(5678);
}

void CTownFixture::TearDown() {
  GetEventSystem().Clear();
  towns.Clear();
  CStadtHandle::SetTable(nullptr);
  SetTownSeams({});
  s_pClockOwner = nullptr;
  NGoods::SetBarrelSize(m_iSavedBarrel);
  for (uint8_t g = 0; g < 20; ++g) SetGoodsBasePrice(g, m_auSavedPrices[g]);
  for (uint8_t g = 0; g < 19; ++g) NProduction::SetDemandFactor(g, m_aSavedDemand[g]);
  for (uint8_t k = 0; k < 16; ++k) {
    const SRow& r = m_aSavedRows[k];
    NProduction::SetRow(k, r.workers, r.perWorker, r.rawPerOutput, r.raw);
  }
}

// Every one of the 20 goods gets base price 100, whatever the barrel size.
void CTownFixture::UseBarrelSize(int32_t barrel) {
  NGoods::SetBarrelSize(barrel);
  for (uint8_t g = 0; g < 20; ++g) SetGoodsBasePrice(g, 100);
}

void CTownFixture::UseSimpleEconomy() {
  UseBarrelSize(1000);
  for (uint8_t g = 0; g < 19; ++g) NProduction::SetDemandFactor(g, CFixed16::FromInt(1));
}

// A human trader is added on every call; the computer trader is created only when the office is
// not the player's. With no house count, units / 30 + 1 houses are made, for example 100 units
// give 4. RecountHousing runs after the office is linked so the town sees it.
CStadt& CTownFixture::PeopledTown(uint16_t units, bool playerOffice, uint16_t houses) {
  CStadt& town = NewTown();
  SFakeTrader human;
  human.kind = 0;
  human.rank = 2;
  player = AddTrader(human);
  SFakeTrader computer;
  computer.money = 50000;
  CFakeOffice& office = AddOffice(town, playerOffice ? player : AddTrader(computer));
  office.capacity = office.workers = units;
  office.houses = houses ? houses : static_cast<uint16_t>(units / 30 + 1);
  town.RecountHousing();
  return town;
}

CStadt& CTownFixture::NewTown() {
  const CStadtHandle handle = towns.Insert();
  return *handle.Get();
}

// The index is the current map size, so handles run 0, 1, 2… in order of adding, all with
// generation 1.
CHaendlerHandle CTownFixture::AddTrader(const SFakeTrader& trader) {
  const uint16_t index = static_cast<uint16_t>(m_Traders.size());
  m_Traders[index] = trader;
  return CHaendlerHandle::Make(index, 1);
}

CConvoyHandle CTownFixture::AddConvoy(const SFakeConvoy& convoy) {
  const uint16_t index = static_cast<uint16_t>(m_Convoys.size());
  m_Convoys[index] = convoy;
  return CConvoyHandle::Make(index, 1);
}

// NPC handles use generation 2, and the NPC is also appended to the town's own list.
CNPCHandle CTownFixture::AddNpc(CStadt& town, const SFakeNpc& npc) {
  const uint16_t index = static_cast<uint16_t>(m_Npcs.size());
  m_Npcs[index] = npc;
  const CNPCHandle handle = CNPCHandle::Make(index, 2);
  town.GetNpcs().Append(handle);
  return handle;
}

// The reference is taken before the move, since moving the unique_ptr leaves the office where it
// is. The office becomes the town's first when the chain is empty; otherwise the chain is walked
// to its last office.
CFakeOffice& CTownFixture::AddOffice(CStadt& town, CHaendlerHandle owner) {
  const uint16_t index = static_cast<uint16_t>(m_Offices.size());
  auto office = std::make_unique<CFakeOffice>();
  office->town = town.GetHandle();
  office->owner = owner;
  const CKontorHandle handle = CKontorHandle::Make(index, 1);
  CFakeOffice& ref = *office;
  m_Offices[index] = std::move(office);
  // Link at the end of the town's chain.
  if (town.GetFirstKontorHandle().GetIndex() == NHandle::kNoIndex) {
    town.UpdateFirstKontor(handle);
  } else {
    CFakeOffice* last = static_cast<CFakeOffice*>(Resolve(town.GetFirstKontorHandle()));
    while (last->next.GetIndex() != NHandle::kNoIndex) last = static_cast<CFakeOffice*>(Resolve(last->next));
    last->next = handle;
  }
  return ref;
}

size_t CTownFixture::CountMessages(int32_t kind) const {
  return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const SMessage& m) { return m.kind == kind; }));
}

void CTownFixture::RemoveTownFromNation(uint8_t nation, CStadtHandle town) {
  auto& list = nations[nation].towns;
  list.erase(std::remove(list.begin(), list.end(), town), list.end());
}

// Only numbers below 60 have a position: number n sits at (100 + n, 200 + n).
bool CTownFixture::GetTownPosition(uint16_t number, int16_t& x, int16_t& y) const {
  if (number >= 60) return false;
  x = static_cast<int16_t>(100 + number);
  y = static_cast<int16_t>(200 + number);
  return true;
}

CFixed16 CTownFixture::GetPriceSurcharge(CHaendlerHandle trader, uint8_t nation) const {
  return nation < 4 ? Trader(trader)->surcharge[nation] : CFixed16();
}

bool CTownFixture::ReadIncomingConvoy(CConvoyHandle convoy, SIncomingConvoy& out) {
  if (!Convoy(convoy)) return false;
  out = Convoy(convoy)->incoming;
  return true;
}

// The barrels are added to the goods' cargo and taken off free room in equal measure.
void CTownFixture::AddCargo(CConvoyHandle convoy, uint8_t goods, int32_t barrels) {
  SFakeConvoy* c = Convoy(convoy);
  c->cargo[goods] += barrels;
  c->freeRoom -= barrels;
}

// The ship's type is its handle's index; price, hull figure and hull are the same for every ship.
bool CTownFixture::GetShipFigures(CSchiffHandle ship, SShipFigures& out) const {
  if (ship.GetIndex() == NHandle::kNoIndex) return false;
  out.type = static_cast<uint8_t>(ship.GetIndex());
  out.priceThousands = 10;
  out.hullFigure = 50;
  out.hull = shipHull;
  return true;
}

// Returns the first offer of the type with a full hull, else an empty handle.
CSchiffHandle CTownFixture::FindIntactShipOfType(CStadtHandle, uint8_t type) const {
  for (const SShipForSale& offer : shipsForSale)
    if (offer.type == type && offer.fullHull) return offer.ship;
  return CSchiffHandle();
}

ITownOffice* CTownFixture::Resolve(CKontorHandle office) {
  auto it = m_Offices.find(office.GetIndex());
  return it == m_Offices.end() ? nullptr : it->second.get();
}

// Each office of the town owned by the builder gains one house.
void CTownFixture::CreateBuilding(CStadt& town, CHaendlerHandle owner, uint8_t type, bool) {
  buildings.push_back({owner, type});
  // The builder's office gains the house.
  town.ForEachKontor([&](ITownOffice& office) {
    if (office.GetOwner() == owner) ++static_cast<CFakeOffice&>(office).houses;
  });
}

// An unknown index gives null, which the seam methods above turn into defaults where they check
// it.
SFakeTrader* CTownFixture::Trader(CHaendlerHandle h) const {
  auto it = m_Traders.find(h.GetIndex());
  return it == m_Traders.end() ? nullptr : &it->second;
}

SFakeConvoy* CTownFixture::Convoy(CConvoyHandle h) const {
  auto it = m_Convoys.find(h.GetIndex());
  return it == m_Convoys.end() ? nullptr : &it->second;
}

SFakeNpc* CTownFixture::Npc(CNPCHandle h) const {
  auto it = m_Npcs.find(h.GetIndex());
  return it == m_Npcs.end() ? nullptr : &it->second;
}

// The layout varies by version: 1014 and later add two words before the town-state part, and 1012
// and later add a byte after nation 6. The 1200-byte buffer is cut to what was written.
std::vector<uint8_t> LegacyStoreRecord(uint32_t version) {
  std::vector<uint8_t> bytes(1200);
  MemStream out(bytes.data(), bytes.size());
  // The goods store: a spare word first, no total load.
  out.WriteU32(0);
  for (int i = 0; i < 60; ++i) out.WriteU32(0);
  for (int i = 0; i < 6; ++i) out.WriteU16(0);
  // The town-state part.
  if (version >= 1014) {
    out.WriteU32(0);
    out.WriteU32(0);
  }
  for (int i = 0; i < 3; ++i) out.WriteU32(0);  // celebration, state, flags
  out.WriteI16(65 * 256);
  out.WriteI16(65 * 256);
  for (int i = 0; i < 3; ++i) out.WriteU8(0);
  CKontorHandle().MemoryWrite(out);
  out.WriteU16(0x3);
  out.WriteU8(6);
  if (version >= 1012) out.WriteU8(2);
  out.WriteU32(1);
  out.WriteU32(2);
  out.WriteU16(100);
  out.WriteU16(25);  // the second soldier word
  out.WriteU16(900);
  out.WriteU16(0);
  out.WriteU16(4);
  out.WriteU16(0);
  out.WriteU16(960);
  out.WriteU16(60);
  // Each of the 20 goods gets thresholds 1000, 2000, 3000 and 4000.
  for (uint8_t g = 0; g < 20; ++g)
    for (uint32_t i = 1; i <= 4; ++i) out.WriteU32(i * 1000);
  for (int i = 0; i < 20; ++i) out.WriteI16(0);
  for (int i = 0; i < 20; ++i) out.WriteU32(0);
  out.WriteU8(0);
  out.WriteU32(2560);
  out.WriteI32(0);
  for (int i = 0; i < 20; ++i) out.WriteU32(0);
  bytes.resize(out.GetOffset());
  return bytes;
}

}  // namespace townfake
