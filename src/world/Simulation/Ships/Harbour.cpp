/*
 * Keeps a harbour's three handle lists (convoys lying there, ships lying there, ships for sale),
 * the handle of its guard convoy and an optional scene list that mirrors the lists on screen.
 * Lists are walked with the handle-list iterators, which skip handles whose object is gone. The
 * guard election keeps at most one convoy in guard state. The for-sale upkeep repairs damaged
 * ships and deletes surplus ones. Repair quotes turn hull damage into 16.16 percentages, then into
 * ticks, days and a price. Load drops the view, so BuildView must run again before entries are
 * added or updated.
 */
#include "Simulation/Ships/Harbour.h"

#include <algorithm>
#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/HandleListIterator.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"

namespace {
// The flag style of a convoy's nation byte: a nation's, the player's, or none.
uint8_t FlagStyle(uint8_t nation) {
  if (nation <= SPANIEN) return 9;
  return nation == SPIELER_NATION ? 0 : 8;
}
}  // namespace

CHarbour::CHarbour() = default;
CHarbour::~CHarbour() = default;

// ---------------------------------------------------------------------------------------
// The guard post and the ships for sale

void CHarbour::ElectGuard() {
  // Collects the convoys in guard state. If none is found, the guard handle is cleared.
  std::vector<CConvoyGoods*> candidates;
  CKonvoiListIterator it;
  it.Begin(m_lstConvoys);
  while (CConvoyGoods* convoy = it.Next())
    if (convoy->GetState() == SHIPSTATE_GUARD) candidates.push_back(convoy);
  if (candidates.empty()) {
    m_hGuard = CConvoyHandle();
    return;
  }
  // The current guard keeps its post while it is still a candidate; otherwise the first candidate
  // in list order takes it, and every other candidate is told SetGuard(false).
  const bool guardStays = std::any_of(candidates.begin(), candidates.end(),
                                      [this](CConvoyGoods* c) { return c->GetConvoyHandle() == m_hGuard; });
  if (!guardStays) m_hGuard = candidates.front()->GetConvoyHandle();
  for (CConvoyGoods* convoy : candidates)
    if (!(convoy->GetConvoyHandle() == m_hGuard)) convoy->SetGuard(false);
}

CSchiffHandle CHarbour::FindIntactShipOfType(uint8_t type) {
  CSchiffListIterator it;
  it.Begin(m_lstForSale);
  // Dead handles are skipped but left on the list. A ship counts only with its hull at exactly its
  // maximum.
  while (const CSchiff* ship = it.Next())
    if (ship->GetType() == type && ship->GetHull() == ship->GetMaxHull()) return ship->GetHandle();
  return CSchiffHandle();
}

void CHarbour::ForSaleUpkeep() {
  // Deleting a ship takes it off the list, so the walk goes over a copy of the handles.
  const std::vector<CSchiffHandle> ships(m_lstForSale.begin(), m_lstForSale.end());
  // A type is marked once an intact ship of it is met. Any later ship of that type is deleted,
  // whether damaged or not, as is any type above TYP_BONUSSCHIFF. For example, with [damaged A,
  // intact B, damaged C] of one type, A is repaired, B marks the type and C is deleted.
  bool seen[CARDKLASSEN] = {};
  for (CSchiffHandle handle : ships) {
    CSchiff* ship = handle.Get();
    if (!ship) continue;
    const uint8_t type = ship->GetType();
    if (type > TYP_BONUSSCHIFF || seen[type]) {
      DeleteSchiff(handle);
      continue;
    }
    // Each call adds a fiftieth of the maximum, capped there: hull 4950 of 5000 becomes
    // min(4950+100, 5000) = 5000. A ship repaired to full here marks its type only on the next
    // call.
    if (ship->GetHull() < ship->GetMaxHull())
      ship->SetHull(static_cast<int32_t>(
          std::min<int64_t>(int64_t{ship->GetHull()} + ship->GetMaxHull() / 50, ship->GetMaxHull())));
    else
      seen[type] = true;
  }
}

void CHarbour::EnsureShipForSale(uint8_t type) {
  const CStadtHandle town(GetPlaceHandle());
  // A ship is made only when the place resolves to a town and no intact ship of the type is
  // already for sale.
  if (!town.Get() || !(FindIntactShipOfType(type) == CSchiffHandle())) return;
  const CSchiffHandle ship = CreateSchiff(town, CHaendlerHandle(), type);
  if (CSchiff* record = ship.Get()) record->PutUpForSale(town);
}

bool CHarbour::HasPlayerShipLying() const {
  const CHaendlerHandle player = ShipPlayerHandle();
  if (player == CHaendlerHandle()) return false;
  // Ships in SHIPSTATE_TOWNREP do not count as lying there.
  for (CSchiffHandle handle : m_lstShips)
    if (const CSchiff* ship = handle.Get(); ship && ship->GetOwner() == player && ship->GetState() != SHIPSTATE_TOWNREP)
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// The harbour view

uint8_t CHarbour::ConditionClass(int64_t value, int64_t maximum) {
  // Gives 0 for a full or unbounded value, otherwise 4 minus five times the fraction, never above
  // 4. Value 50 of 100 gives 4-2 = 2, 99 gives 0, and 0 or a negative value gives 4.
  if (value >= maximum || maximum <= 0) return 0;
  return static_cast<uint8_t>(4 - std::max<int64_t>(0, 5 * value / maximum));
}

// The scene's Add takes the type as the entry's group only, and a re-added entry starts again
// from the smallest model: each entry is given the model of its own ship type after adding.
void CHarbour::ShowConvoy(const CConvoyGoods& convoy, uint8_t nation, bool inBattle, bool reshow) {
  const uint32_t id = convoy.GetConvoyHandle().GetValue();
  m_pView->Add(convoy.GetLargestType(), id, nation, true, inBattle, reshow);
  if (ISceneShip* entry = m_pView->Find(id)) {
    entry->SetShipType(convoy.GetLargestType());
    entry->SetCondition(ConditionClass(convoy.GetCondition(), 100));
  }
}

void CHarbour::ShowShip(const CSchiff& ship) {
  const uint32_t id = ship.GetHandle().GetValue();
  m_pView->Add(ship.GetType(), id, SPIELER_NATION, false, false, false);
  if (ISceneShip* entry = m_pView->Find(id)) {
    entry->SetShipType(ship.GetType());
    entry->SetCondition(ConditionClass(ship.GetHull(), ship.GetMaxHull()));
  }
}

void CHarbour::BuildView(const SBerthLayout& layout) {
  // The view is made on first need through the scene seam. Without scenes nothing is shown.
  if (!m_pView) {
    IHarbourScenes* scenes = GetShipSeams().scenes;
    if (scenes) m_pView = scenes->CreateShipList();
    if (!m_pView) return;
  }
  m_pView->SetBerthLayout(layout);
  CKonvoiListIterator convoys;
  convoys.Begin(m_lstConvoys);
  // Player convoys come first, then the player's own lying ships, then the other convoys under
  // their own nation byte. Rewind lets the one iterator walk the convoy list twice.
  while (const CConvoyGoods* convoy = convoys.Next())
    if (convoy->GetType() == CONVOY_PLAYER) ShowConvoy(*convoy, SPIELER_NATION, false, false);
  const CHaendlerHandle player = ShipPlayerHandle();
  CSchiffListIterator ships;
  ships.Begin(m_lstShips);
  while (const CSchiff* ship = ships.Next())
    if (player != CHaendlerHandle() && ship->GetOwner() == player) ShowShip(*ship);
  convoys.Rewind();
  while (const CConvoyGoods* convoy = convoys.Next())
    if (convoy->GetType() != CONVOY_PLAYER) ShowConvoy(*convoy, convoy->GetNationByte(), false, false);
}

void CHarbour::AddConvoyEntry(CConvoyHandle handle) {
  const CConvoyGoods* convoy = FindConvoy(handle);
  if (!m_pView || !convoy) return;
  // A convoy in battle is shown under the player's nation with the battle mark. Others are
  // re-shown only while their kFlagHarbourView bit is set.
  if (convoy->GetState() == SHIPSTATE_BATTLE)
    ShowConvoy(*convoy, SPIELER_NATION, true, false);
  else
    ShowConvoy(*convoy, convoy->GetNationByte(), false, (convoy->GetConvoyFlags() & CConvoyShips::kFlagHarbourView) != 0);
}

void CHarbour::AddShipEntry(CSchiffHandle handle) {
  const CSchiff* ship = handle.Get();
  const CHaendlerHandle player = ShipPlayerHandle();
  if (!m_pView || !ship || player == CHaendlerHandle() || !(ship->GetOwner() == player)) return;
  ShowShip(*ship);
}

void CHarbour::UpdateConvoyEntry(CConvoyHandle handle) {
  const CConvoyGoods* convoy = FindConvoy(handle);
  if (!m_pView || !convoy) return;
  ISceneShip* entry = m_pView->Find(handle.GetValue());
  if (!entry) return;
  entry->SetShipType(convoy->GetLargestType());
  entry->SetCondition(ConditionClass(convoy->GetCondition(), 100));
  entry->SetFlag(convoy->GetNationByte(), FlagStyle(convoy->GetNationByte()));
}

void CHarbour::UpdateShipEntry(CSchiffHandle handle) {
  const CSchiff* ship = handle.Get();
  if (!m_pView || !ship) return;
  if (ISceneShip* entry = m_pView->Find(handle.GetValue()))
    entry->SetCondition(ConditionClass(ship->GetHull(), ship->GetMaxHull()));
}

void CHarbour::RemoveConvoyEntry(CConvoyHandle handle) {
  if (!m_pView) return;
  // A convoy leaving for the sea sails out; anything else goes at once.
  const CConvoyGoods* convoy = FindConvoy(handle);
  // The second argument asks for removal at once. That holds when the convoy is gone or is in any
  // state but SHIPSTATE_ONSEA.
  m_pView->Remove(handle.GetValue(), !convoy || convoy->GetState() != SHIPSTATE_ONSEA);
}

void CHarbour::RemoveShipEntry(CSchiffHandle handle) {
  if (m_pView) m_pView->Remove(handle.GetValue(), true);
}

void CHarbour::ClearView() {
  if (!m_pView) return;
  // After the reset, the next BuildView makes a fresh view.
  m_pView->Clear();
  m_pView.reset();
}

// ---------------------------------------------------------------------------------------
// Repair quotes

namespace {
// The square root of a 16.16 value, itself in 16.16 (truncated): the 32.32 root of the value.
int64_t Root16(int64_t raw) { return CFixed64::FromRaw(std::max<int64_t>(0, raw) << 16).Sqrt().GetRaw() >> 16; }

// A repair at a town's shipyard of `damage` hull points, the worst ship `percent` (16.16)
// damaged, for an owner trader who is present (or the unset handle).
SRepairQuote QuoteAtShipyard(const CStadt& town, CHaendlerHandle owner, int64_t damage, int64_t percent) {
  SRepairQuote quote;
  // Time is filled in before the free case returns, so free repairs still carry their ticks and
  // days.
  CHarbour::RepairTime(static_cast<int32_t>(std::min<int64_t>(percent, INT32_MAX)), town.GetWealthLevel(), quote.ticks,
                       quote.days);
  const IShipTraders* traders = ShipTraders();
  // Ships without an owner, and the player's in a town of the player's own founding, go free.
  if (owner == CHaendlerHandle() || (town.HasState(NTownState::kFounded) && owner == traders->GetPlayerHandle())) {
    quote.possible = true;
    return quote;
  }
  quote.price = CHarbour::RepairPrice(damage, traders->GetRepLevel(owner, town.GetNation()));
  // Possible only when the owner can pay the price and the repair takes at least one day.
  quote.possible = traders->GetMoney(owner) >= quote.price && quote.days > 0;
  return quote;
}
}  // namespace

void CHarbour::RepairTime(int32_t percent, uint8_t sizeClass, uint32_t& ticks, uint32_t& days) {
  // Percent 25.0 (1638400 raw) has root 5.0 (327680). With a class of 0 this gives 20*327680/5 =
  // 1310720, so 5120 ticks. Days round up by 256 ticks: (5120+255)/256 = 20. A higher class makes
  // the repair shorter.
  const int64_t t = 20 * Root16(percent) / (int64_t{sizeClass} + 5);
  ticks = static_cast<uint32_t>(t / 256);
  days = (ticks + 255) / 256;
}

int32_t CHarbour::RepairPrice(int64_t damage, uint8_t repLevel) {
  // No damage at rep level 0 costs 1310720*500/327680 = 2000; damage 65536 costs 2100. Each rep
  // level enlarges the divisor, and the result is clamped to 0..INT32_MAX.
  const int64_t price = (damage + 1310720) * 500 / ((int64_t{repLevel} + 5) * 65536);
  return static_cast<int32_t>(std::clamp<int64_t>(price, 0, INT32_MAX));
}

SRepairQuote CHarbour::QuoteConvoyRepair(CConvoyHandle handle) const {
  const CConvoyGoods* convoy = FindConvoy(handle);
  const CStadt* town = CStadtHandle(GetPlaceHandle()).Get();
  if (!convoy || !town) return {};
  // Quotes only for a convoy lying in town or on guard, of condition 98 or less, while the
  // shipyard is open.
  if ((convoy->GetState() != SHIPSTATE_TOWN && convoy->GetState() != SHIPSTATE_GUARD) || convoy->GetCondition() > 98 ||
      !town->HasState(NTownState::kShipyardOpen))
    return {};
  int64_t damage = 0, worst = 0, worstMax = 0;
  // Damage is summed up to the first empty place. The ship missing the most hull sets the percent.
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    const CSchiff* ship = convoy->GetShip(i);
    if (!ship) break;
    const int64_t w = int64_t{ship->GetMaxHull()} - ship->GetHull();
    damage += w;
    if (w > worst) {
      worst = w;
      worstMax = ship->GetMaxHull();
    }
  }
  if (damage <= 0 || worstMax <= 0) return {};
  // For a worst ship missing 500 of 2000, the percent is 100*500*65536/2000 = 1638400, which is
  // 25.0 in 16.16.
  return QuoteAtShipyard(*town, convoy->GetPresentOwner(), damage, 100 * worst * 65536 / worstMax);
}

SRepairQuote CHarbour::QuoteShipRepair(CSchiffHandle handle) const {
  const CSchiff* ship = handle.Get();
  if (!ship || ship->GetMaxHull() <= 0) return {};
  const int64_t damage = int64_t{ship->GetMaxHull()} - ship->GetHull();
  const CStadt* town = CStadtHandle(GetPlaceHandle()).Get();
  if (ship->GetState() == SHIPSTATE_TOWN && town && town->HasState(NTownState::kShipyardOpen)) {
    const int64_t percent = 100 * damage * 65536 / ship->GetMaxHull();
    // Below two percent no repair is offered.
    if (percent < 2 * 65536) return {};
    const bool owned = IsPresentTrader(ship->GetOwner());
    // An owner who is not present is passed as the unset handle, which makes the repair free.
    return QuoteAtShipyard(*town, owned ? ship->GetOwner() : CHaendlerHandle(), damage, percent);
  }
  SRepairQuote quote;
  // A damaged ship at an island and outside any convoy gets time only, with no price. The root is
  // of four times the percent: half lost gives root 200 ≈ 14.14, so 3620 ticks and (3620+255)/256
  // = 15 days.
  if (ship->GetState() == SHIPSTATE_ISLAND && ship->GetConvoy() == CConvoyHandle() && damage > 0) {
    quote.ticks = static_cast<uint32_t>(Root16(400 * damage * 65536 / ship->GetMaxHull()) / 256);
    quote.days = (quote.ticks + 255) / 256;
    quote.possible = true;
  }
  return quote;
}

// ---------------------------------------------------------------------------------------
// Save record

void CHarbour::Save(MemStream& stream) const {
  // Load reads the same four records in this order.
  m_lstConvoys.Save(stream);
  m_lstShips.Save(stream);
  m_lstForSale.Save(stream);
  m_hGuard.MemoryWrite(stream);
}

void CHarbour::Load(MemStream& stream, uint32_t) {
  // The old view shows the lists being replaced, so it is dropped.
  m_pView.reset();
  m_lstConvoys.Load(stream);
  m_lstShips.Load(stream);
  m_lstForSale.Load(stream);
  m_hGuard.MemoryRead(stream);
}

void ElectGuardsAfterLoad() {
  GetWelt().Towns().WalkTakingNextAfter([](CStadtHandle handle) {
    CStadt* town = handle.Get();
    // Only towns whose guard handle is set run the election again, which clears or settles a guard
    // that loading left stale.
    if (town && !(town->GetGuard() == CConvoyHandle())) town->ElectGuard();
  });
}
