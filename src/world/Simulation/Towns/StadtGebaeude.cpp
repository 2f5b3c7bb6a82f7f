/*
 * Runs the building side of one town: a cell map of plots and footprints (m_HouseMap), the list of
 * houses (m_Houses), districts, streets and an optional expansion plan. SetupHouseMap loads the
 * map first, and districts and the plan are built from it. The daily steps finish due houses,
 * recount the houses, keep the number of market stalls in line with the population and widen the
 * streets. Automatic placing (CreateBuilding) and player placing (PlayerBuild, which books costs)
 * both add a house to the list and mark its footprint on the map. FillBuildMask turns the map into
 * a cursor mask, tearing down frees footprints, and the town state bits record which public
 * buildings are placed or open.
 */
#include "Simulation/Towns/StadtGebaeude.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "Base/Refusals.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/HandleListIterator.h"
#include "Simulation/Towns/Baukosten.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Towns/TownSignals.h"
#include "kestrand/Logging.h"

using namespace NBuildings;
using namespace NTownState;

namespace {
// Every mask handled here is an array of this many bytes, one per map cell; 0 opens a cell for the
// cursor and 1 closes it.
constexpr int32_t kCells = CHouseMap::kCells;

CRandom& Random() { return TownWorld().GetWorldRandom(); }
uint32_t Now() { return TownWorld().GetGameTime(); }
// Clamps before narrowing, so -5 gives 0 and 300 gives 255 rather than wrapping.
uint8_t ToByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
// A handle counts as set only when its index is not the no-index marker.
bool IsSet(CHouseHandle h) { return h.GetIndex() != NHandle::kNoIndex; }

// Opens in the mask the 6 × 6 area of a cursor anchored at cell i: lines whose starts step
// down-left, each stepping up-left.
void OpenArea(uint8_t* mask, int32_t i) {
  int32_t start = i;
  for (int line = 0; line < 6; ++line) {
    int32_t c = start;
    for (int k = 0; k < 6; ++k) {
      // Cells that step off the map are skipped, so an area near the edge opens only partly.
      if (CHouseMap::InMap(c)) mask[c] = 0;
      c = CHouseMap::UpLeft(c);
    }
    start = CHouseMap::DownLeft(start);
  }
}

// Opens `lines` lines from a cell, their starts stepping up-left and each `cells` long stepping
// down-left (the fixed sites of the shipyard and the church).
void OpenSite(uint8_t* mask, SMapPos pos, int lines, int cells) {
  // An unset site opens nothing, and the mask keeps whatever the caller filled in.
  if (!pos.IsSet()) return;
  int32_t start = pos.Index();
  for (int line = 0; line < lines; ++line) {
    int32_t c = start;
    for (int k = 0; k < cells; ++k) {
      if (CHouseMap::InMap(c)) mask[c] = 0;
      c = CHouseMap::DownLeft(c);
    }
    start = CHouseMap::UpLeft(start);
  }
}

// The cursor mask from a work mask (0 where a building may start).
void OpenFromWork(uint8_t* mask, const uint8_t* work) {
  // Starts fully closed; only cells reached below are opened.
  std::fill(mask, mask + kCells, uint8_t{1});
  // Cells below 1130 are never opened, and the start keeps i - 1 and i - 2 inside the array.
  for (int32_t i = 1130; i < kCells; ++i) {
    // A nonzero work cell cannot start a building, so it opens nothing.
    if (work[i]) continue;
    // When both cells to the left are closed in the work mask, the whole 6 × 6 cursor area
    // anchored here is opened instead of a single line.
    if (work[i - 1] && work[i - 2]) {
      OpenArea(mask, i);
      continue;
    }
    // Otherwise the cell opens together with up to five cells in each diagonal direction, a line
    // of at most 11 cells.
    mask[i] = 0;
    int32_t a = i, b = i;
    for (int k = 0; k < 5; ++k) {
      a = CHouseMap::UpLeft(a);
      b = CHouseMap::DownLeft(b);
      if (CHouseMap::InMap(a)) mask[a] = 0;
      if (CHouseMap::InMap(b)) mask[b] = 0;
    }
  }
}

// The cells a tower takes at a slot: its own, the two to its left and the one up-left.
template <class F>
void ForTowerCells(int32_t p, bool withUpper, F&& f) {
  // The up-left neighbour depends on whether p is odd: p = 301 gives 526 and p = 300 gives 73.
  // With withUpper false, the cell p - 2 is left out.
  f(p);
  f(p - 1);
  if (withUpper) f(p - 2);
  f((p & 1) ? p + 225 : p - 227);
}
}  // namespace

CStadtGebaeude::CStadtGebaeude() = default;
CStadtGebaeude::~CStadtGebaeude() = default;

// A town counts as shown while some view is showing it.
bool CStadtGebaeude::IsShown() const { return GetViewShowing(GetTownHandle()) != nullptr; }

// ---------------------------------------------------------------------------------------
// Set-up

void CStadtGebaeude::SetupHouseMap(uint8_t number, bool withPlan) {
  // The number must be stored before the plot file is loaded. Districts and the plan read the
  // freshly loaded map, so they are built after it.
  m_uTownNumber = number;
  m_HouseMap.LoadPlotFile(number);
  m_Districts.Build(m_HouseMap);
  if (withPlan) {
    m_pPlan = std::make_unique<CExpansionPlan>();
    m_pPlan->Build(m_HouseMap);
  } else {
    m_pPlan.reset();
  }
}

void CStadtGebaeude::CompleteAllHouses() {
  // Each unbuilt house is completed and reported to the list. Offices are refreshed only after the
  // whole walk, so they see every house finished.
  m_Houses.ForEach([this](CHouse& house) {
    if (house.IsBuilt()) return;
    house.Complete();
    m_Houses.OnFinished(house);
  });
  ForEachKontor([](ITownOffice& office) { office.Refresh(); });
}

void CStadtGebaeude::AdvancePlanStage() {
  // Without a plan there is nothing to advance.
  if (!m_pPlan) return;
  m_pPlan->AdvanceStage();
  // Marking the plots dirty makes the next unforced FillBuildMask rebuild the plot cursor, which
  // includes the plan's blocked cells.
  m_HouseMap.SetDirty(CHouseMap::kDirtyPlots);
}

// ---------------------------------------------------------------------------------------
// Daily steps

void CStadtGebaeude::FinishPublicBuilding(uint8_t type) {
  // Only school, hospital, tavern, shipyard and church change the town state. This is called for
  // each finished house and again for every built house after loading, which rebuilds the open
  // flags from the houses.
  switch (type) {
    case kSchool: MarkSchool(true); break;
    case kHospital: MarkHospital(true); break;
    case kTavern: SetStateBits(kTavernPlaced | kTavernOpen); break;
    case kShipyard: SetStateBits(kShipyardPlaced | kShipyardOpen); break;
    case kChurch: SetStateBits(kChurchPlaced | kChurchOpen); break;
    default: break;
  }
}

void CStadtGebaeude::OnHouseFinished(CHouse& house) {
  m_Houses.OnFinished(house);
  FinishPublicBuilding(house.GetType());
}

void CStadtGebaeude::CompleteDueHouses() {
  // Visibility and time are read once for the whole walk.
  const bool shown = IsShown();
  const uint32_t now = Now();
  const CStadtHandle self = GetTownHandle();
  // Iterates over handles rather than records, so each house is looked up afresh after
  // CheckFinished.
  for (CHouseHandle handle : m_Houses.GetHandles()) {
    CHouse* house = m_Houses.Get(handle);
    // A house is skipped when it is missing, already built, or due later than now; with now = 99,
    // a house due at 100 waits.
    if (!house || house->IsBuilt() || house->GetDue() > now) continue;
    house->CheckFinished(shown, self);
    // The office's recount may have moved nothing in the table, but look the house up again.
    if ((house = m_Houses.Get(handle)) && house->IsBuilt()) OnHouseFinished(*house);
  }
}

void CStadtGebaeude::Recount(uint8_t wealthClass, bool shown) {
  // The market timer ticks once per recount; CreateBuilding refuses a new stall while it is
  // nonzero.
  m_Houses.TickMarketTimer();
  const CHouseList::Levels levels = m_Houses.GetResidentialLevels(wealthClass);
  // Left is counted down as houses take places in each level, while levels keeps the original
  // quotas.
  CHouseList::Levels left = levels;
  CHouseList::SCounts counts;
  size_t level = 0;
  const CStadtHandle self = GetTownHandle();
  // Types from kTavern upward are not counted at all.
  m_Houses.ForEach([&](CHouse& house) {
    const uint8_t type = house.GetType();
    if (type >= kTavern) return;
    if (IsResidential(type)) {
      while (level < 5 && left[level] == 0) ++level;
      // Each residential house takes the first level that still has room: with quotas 2, 1, the
      // first two houses get level 0 and the third level 1. An unbuilt house uses up its place
      // too, but only a built one is stepped.
      if (house.IsBuilt()) house.StepLevel(static_cast<uint8_t>(level), shown, self);
      if (left[level] > 0) --left[level];
      ++counts.residential;
    } else if (type == kWarehouse) {
      ++counts.warehouses;
    } else if (type == kMarketStall) {
      ++counts.stalls;
    } else if (type == kCannonTower) {
      ++counts.towers;
      if (house.IsBuilt()) ++counts.builtTowers;
    } else if (type < 16) {
      ++counts.enterprises;
    }
  });
  // The tallies are handed to the list, where GetStalls and GetTowers read them.
  m_Houses.SetCounts(counts);
}

void CStadtGebaeude::DailyBuildings() {
  const uint32_t population = GetPopulation();
  // An empty town is recounted with wealth class 255 instead of its wealth level.
  Recount(population == 0 ? 255 : GetWealthLevel(), IsShown());
  const uint32_t stalls = m_Houses.GetStalls();
  if (stalls == 0) {
    // The first stall comes only once the population reaches 1001.
    if (population >= 1001) CreateBuilding(CHaendlerHandle(), kMarketStall, true);
  } else {
    // One stall per 1024 people plus one: a population of 3000 gives a target of 3. With 4 stalls
    // one is torn down, and with 2 one is added.
    const uint32_t target = population / 1024 + 1;
    if (target < stalls) {
      // n is drawn from 0 to stalls - 1, and the walk below picks the nth stall in list order.
      uint32_t n = Random().Next() % stalls;
      CHouseHandle chosen;
      m_Houses.ForEach([&](const CHouse& house) {
        if (house.GetType() != kMarketStall || IsSet(chosen)) return;
        if (n-- == 0) chosen = house.GetHandle();
      });
      if (IsSet(chosen)) TearDownHouse(chosen);
    } else if (target > stalls) {
      CreateBuilding(CHaendlerHandle(), kMarketStall, true);
    }
  }
  // Only a district reported as full triggers a street expansion.
  if (m_Districts.IsFullPending()) ExpandStreets();
}

bool CStadtGebaeude::ExpandStreets() {
  uint8_t row = 0, column = 0;
  // Fails when no full district is waiting or the town already had kMaxStreetExpansions
  // expansions. The district is taken before the cap is tested.
  if (!m_Districts.TakeFullDistrict(row, column) || m_uStreetExpansions >= kMaxStreetExpansions) return false;
  if (!m_Streets.ExtendTo(m_HouseMap, row, column)) return false;
  // The counter rises only when the streets really extended.
  ++m_uStreetExpansions;
  return true;
}

void CStadtGebaeude::ExtendStreetsTo(uint8_t row, uint8_t column) {
  // The same cap as ExpandStreets applies, but no district is taken.
  if (m_uStreetExpansions < kMaxStreetExpansions && m_Streets.ExtendTo(m_HouseMap, row, column)) ++m_uStreetExpansions;
}

// ---------------------------------------------------------------------------------------
// Placing

void CStadtGebaeude::NoPlot() {
  // Nothing is sent when there is no player.
  if (CHaendler* player = GetPlayerHandle().Get()) player->SendTownFullLetter(GetTownHandle());
}

SMapPos CStadtGebaeude::GetTavernPos() const {
  // The row comes from site record 1 and the column from record 2, both from their high variant.
  return {m_HouseMap.GetSiteRecord(1).variantHigh, m_HouseMap.GetSiteRecord(2).variantHigh};
}

uint8_t CStadtGebaeude::GetTowerStyle() const {
  // Keeps the style in 0..3 and treats a larger stored value as 0.
  const uint8_t style = m_HouseMap.GetMoreSite(0).variantHigh;
  return style > 3 ? 0 : style;
}

uint8_t CStadtGebaeude::ResidentialVariant(uint8_t row, uint8_t column) {
  // Row 10, column 5: d = (10 + 3) / 8 = 1 and v = bit + 10 + 1 - 2, which is 9 or 10. That makes
  // v / 8 = 1, and the result is (1 + 1) & 7 = 2, always within 0..7.
  const uint32_t d = (row + (column + 1u) / 2) / 8;
  const uint32_t v = (Random().Next() & 1u) + row + d - column / 2u;
  return static_cast<uint8_t>((d + v / 8) & 7);
}

CHouseHandle CStadtGebaeude::PlaceTower(uint8_t startSlot, bool withStyle) {
  // Runs up to 20 steps over 10 slots. Starting at slot 7 it tries 7, 8, 9 and then 0 to 9, so
  // every slot is reached whatever the start.
  for (uint32_t i = startSlot; i < 20; ++i) {
    const uint8_t slot = static_cast<uint8_t>(i % 10);
    const SMapPos pos = m_HouseMap.GetTowerSite(slot);
    // A set bit in the slot mask means the slot is taken; a slot without a site on this map is
    // skipped as well.
    if ((m_Houses.GetTowerSlots() >> slot) & 1 || !pos.IsSet()) continue;
    // The style adds 16 per step: slot 3 with style 2 gives number 35.
    const uint8_t number = static_cast<uint8_t>(withStyle ? slot + 16 * GetTowerStyle() : slot);
    return m_Houses.Add(CKontorHandle(), kCannonTower, pos.row, pos.column, number, GetTownHandle());
  }
  return CHouseHandle();
}

uint8_t CStadtGebaeude::CreateBuilding(CHaendlerHandle owner, uint8_t type, bool takeMaterials) {
  // Types above kChurch are refused. The result is 1 when a house was added and 0 otherwise.
  if (type > kChurch) return 0;
  const CStadtHandle self = GetTownHandle();
  uint8_t row = 255, column = 255;

  if (type < 16 || IsResidential(type)) {
    // Enterprises and residential houses belong to the owner's office in this town, so without
    // that office nothing is built.
    CKontor* office = ::FindKontor(owner, self);
    if (!office) return 0;
    const CKontorHandle officeHandle = office->GetHandle();
    CHouseHandle farm;
    // A farm first tries to grow an existing farm of this office; only if that fails does it look
    // for a fresh district plot.
    if (IsFarmType(type)) farm = m_Houses.FindFarmSpot(m_HouseMap, officeHandle, type, row, column);
    if (!IsSet(farm) && !m_Districts.FindPlot(row, column, m_HouseMap, type)) {
      NoPlot();
      return 0;
    }
    // Residential houses get a map-derived variant, farms the number 1, and other enterprises 0.
    const uint8_t number = IsResidential(type) ? ResidentialVariant(row, column) : IsFarmType(type) ? 1 : 0;
    const CHouseHandle house = m_Houses.Add(officeHandle, type, row, column, number, self);
    CHouse* record = m_Houses.Get(house);
    if (!record) return 0;
    // The house becomes a field only when joining the found farm succeeds; otherwise it stands as
    // a building of its own.
    const bool field = IsSet(farm) && record->JoinFarm(m_Houses, farm);
    // Farm fields lie on the ground as small footprints; every building is a large one.
    m_HouseMap.PlaceFootprint(row, column, 6, 6, !field);
    // A field changes the farm's look, so both the new field and the farm's main house are redrawn
    // when the town is shown.
    if (field)
      if (ITownView* view = GetViewShowing(self)) {
        record->Draw(*view);
        if (const CHouse* main = m_Houses.Get(farm)) main->Draw(*view);
      }
    office->Refresh();
    if (takeMaterials) TakeBuildMaterials(officeHandle, type);
    return 1;
  }

  switch (type) {
    case kWarehouse: {
      // A warehouse needs an existing owner and creates the owner's office here when there is
      // none.
      if (!owner.Get()) return 0;
      CKontor* office = ::FindKontor(owner, self);
      if (!office) {
        CreateKontor(owner, self);
        office = ::FindKontor(owner, self);
      }
      if (!office) return 0;
      // The player's warehouse searches for a plot of the tavern's kind, and every other owner's
      // for a warehouse plot.
      const uint8_t kind = owner == GetPlayerHandle() ? kTavern : kWarehouse;
      if (!m_Districts.FindPlot(row, column, m_HouseMap, kind)) {
        NoPlot();
        return 0;
      }
      // The variant ranges over 0..63.
      const uint8_t number = static_cast<uint8_t>(Random().Next() & 0x3F);
      if (!IsSet(m_Houses.Add(office->GetHandle(), kWarehouse, row, column, number, self))) return 0;
      m_HouseMap.PlaceFootprint(row, column, 6, 6, true);
      office->Refresh();
      return 1;
    }
    case kSchool:
    case kHospital: {
      const SMapPos centre = m_HouseMap.GetCentre();
      CRandom& random = Random();
      // The search starts up to 16 cells off the centre in each direction (-16 to +15) and is
      // clamped to 0..255. A centre row of 40 with random 3 starts at row 27.
      const uint8_t startRow = ToByte(centre.row + static_cast<int32_t>(random.Next() & 31) - 16);
      const uint8_t startColumn = ToByte(centre.column + static_cast<int32_t>(random.Next() & 31) - 16);
      row = startRow;
      column = startColumn;
      // FindHouseSite moves row and column, so the start is restored before the second search with
      // the other mode.
      if (!m_HouseMap.FindHouseSite(row, column, true)) {
        row = startRow;
        column = startColumn;
        if (!m_HouseMap.FindHouseSite(row, column, false)) return 0;
      }
      if (!IsSet(m_Houses.Add(CKontorHandle(), type, row, column, 0, self))) return 0;
      m_HouseMap.PlaceFootprint(row, column, 6, 6, true);
      // At placing the flag is set with false; FinishPublicBuilding sets it with true once the
      // house is finished.
      if (type == kSchool)
        MarkSchool(false);
      else
        MarkHospital(false);
      return 1;
    }
    case kMarketStall: {
      // No stall while the market timer runs or the list already has kMaxStalls.
      if (m_Houses.GetMarketTimer() != 0 || m_Houses.GetStalls() >= CHouseList::kMaxStalls) return 0;
      const uint32_t start = Random().Next() & 7;
      // Sixteen tries over eight slots from a random start, so every free slot is reached.
      for (uint32_t k = 0; k < 16; ++k) {
        const uint8_t slot = static_cast<uint8_t>((start + k) & 7);
        const SSiteRecord site = m_HouseMap.GetMoreSite(slot);
        if ((m_Houses.GetMarketSlots() >> slot) & 1 || !site.GetPos().IsSet()) continue;
        if (!IsSet(m_Houses.Add(CKontorHandle(), kMarketStall, site.row, site.column, site.variantLow, self))) return 0;
        // A stall takes a small 3 × 3 footprint instead of the 6 × 6 of buildings.
        m_HouseMap.PlaceFootprint(site.row, site.column, 3, 3, false);
        // The slot bit is cleared again when the stall is torn down.
        m_Houses.SetMarketSlot(slot, true);
        return 1;
      }
      return 0;
    }
    case kCannonTower: {
      if (m_Houses.GetTowers() >= CHouseList::kMaxTowers) return 0;
      const CHouseHandle tower = PlaceTower(static_cast<uint8_t>(Random().Next() % 10), false);
      if (!IsSet(tower)) return 0;
      // The tower event is created only once the list counts two or more towers.
      if (m_Houses.GetTowers() >= 2)
        if (IBuildingEvents* events = GetBuildingSeams().events) events->CreateCannonTowerEvent(self, tower);
      return 1;
    }
    case kTavern: {
      const SMapPos pos = GetTavernPos();
      // Only one tavern is ever placed, and only on a map that names a tavern site.
      if (HasState(kTavernPlaced) || !pos.IsSet()) return 0;
      if (!IsSet(m_Houses.Add(CKontorHandle(), kTavern, pos.row, pos.column, 0, self))) return 0;
      m_HouseMap.PlaceFootprint(pos.row, pos.column, 6, 6, true);
      SetStateBits(kTavernPlaced);
      return 1;
    }
    default: {
      // Shipyard and church stand on their fixed sites, once.
      const bool shipyard = type == kShipyard;
      // The shipyard uses site record 2 and the church record 1. No footprint is placed for either
      // here.
      const SSiteRecord site = m_HouseMap.GetSiteRecord(shipyard ? 2 : 1);
      const uint32_t placed = shipyard ? kShipyardPlaced : kChurchPlaced;
      if (HasState(placed) || !site.GetPos().IsSet()) return 0;
      if (!IsSet(m_Houses.Add(CKontorHandle(), type, site.row, site.column, site.variantLow & 0x3F, self))) return 0;
      SetStateBits(placed);
      return 1;
    }
  }
}

void CStadtGebaeude::TakeBuildMaterials(CKontorHandle officeHandle, uint8_t type) {
  CKontor* office = officeHandle.Get();
  for (uint8_t goods : {NGoods::HOLZ, NGoods::LEHMZIEGEL}) {
    // Wood and bricks are handled alike; a goods the type does not need is skipped.
    const int32_t needed = goods == NGoods::HOLZ ? GetWood(type) : GetBricks(type);
    if (needed <= 0) continue;
    // Negative office stock counts as 0, and without an office everything comes from the town.
    const int32_t held = office ? std::max<int16_t>(office->GetUnits(goods), 0) : 0;
    // Needing 10 wood with 4 in the office takes 4 from the office and 6 from the town's goods.
    const int32_t fromOffice = std::min(held, needed);
    // fromOffice can be positive only when held was, which needs an office, so the office is not
    // null here.
    if (fromOffice > 0) office->RemoveGoodsUnits(goods, fromOffice);
    if (needed > fromOffice) AlterGoods(goods, -(needed - fromOffice));
  }
}

bool CStadtGebaeude::TakeFromConvoys(uint8_t goods, int32_t barrels) {
  // Only the player's convoys lying here, in state 2 and without an active auto trade route, give
  // goods.
  const CHaendlerHandle player = GetPlayerHandle();
  CKonvoiListIterator it;
  it.Begin(GetLyingConvoys());
  while (barrels > 0)
    if (CConvoyGoods* convoy = it.Next()) {
      if (!(convoy->GetOwner() == player) || convoy->HasActiveAutoTradeRoute() || convoy->GetState() != 2) continue;
      // Each convoy gives at most what is still missing and what it holds (negative stock as 0).
      // The amount RemoveGoods reports is subtracted.
      barrels -= convoy->RemoveGoods(goods, std::min<int32_t>(barrels, std::max<int16_t>(convoy->GetGoods(goods), 0)));
    } else {
      break;
    }
  // True once everything was taken; a request of 0 or less succeeds without touching any convoy.
  return barrels <= 0;
}

bool CStadtGebaeude::CanBuildAt(uint8_t type, uint8_t row, uint8_t column) {
  // Cells outside the map are refused before any index is formed.
  if (row >= CHouseMap::kRows || column >= CHouseMap::kColumns) return false;
  const int32_t cell = CHouseMap::IndexOf(row, column);
  if (m_pPlan && m_pPlan->IsBlocked(cell)) return false;
  const uint8_t code = m_HouseMap.GetCode(cell);
  // A farm may go on a free plot, or onto an enterprise site where the player's office can extend
  // one of its farms. The copies r and c keep CanExtendFarm from moving the caller's cell.
  if (IsFarmType(type)) {
    if (code == CHouseMap::kPlot) return true;
    if (!m_HouseMap.CheckEnterpriseSite(row, column)) return false;
    const CKontor* office = ::FindKontor(GetPlayerHandle(), GetTownHandle());
    uint8_t r = row, c = column;
    if (!office || !m_Houses.CanExtendFarm(office->GetHandle(), type, r, c)) return false;
    // A successful farm test also shows the farm spot in the view.
    if (ITownView* view = GetViewShowing(GetTownHandle())) view->ShowFarmSpot(row, column);
    return true;
  }
  switch (type) {
    // School and hospital go on either plot code, and only while none is placed.
    case kSchool: return !HasState(kSchoolPlaced) && (code == CHouseMap::kPlot || code == CHouseMap::kSecondPlot);
    case kHospital: return !HasState(kHospitalPlaced) && (code == CHouseMap::kPlot || code == CHouseMap::kSecondPlot);
    // The player never places market stalls.
    case kMarketStall: return false;
    case kCannonTower:
      for (uint8_t slot = 0; slot < 10; ++slot)
        if (!((m_Houses.GetTowerSlots() >> slot) & 1) && m_HouseMap.GetTowerSite(slot) == SMapPos{row, column}) return true;
      return false;
    // A tavern needs a founded town, no tavern yet, and the exact tavern cell.
    case kTavern: return HasState(kFounded) && !HasState(kTavernPlaced) && GetTavernPos() == SMapPos{row, column};
    // Shipyard and church are tested only by their cell here; the placed flags are checked later
    // in PlayerBuild and FillBuildMask.
    case kShipyard: return GetShipyardPos() == SMapPos{row, column};
    case kChurch: return GetChurchPos() == SMapPos{row, column};
    case kPlaza:
      // Plazas need a code below 8, no street and no blocked cell, and do not need a plot.
      return code < 8 && !m_HouseMap.HasStreet(cell) && !m_HouseMap.IsBlockedCell(cell);
    case kTree: return m_HouseMap.CanPlantTree(cell);
    default: return type < kTypeCount && code == CHouseMap::kPlot;
  }
}

uint32_t CStadtGebaeude::GetBuildState(uint8_t row, uint8_t column, uint8_t code) {
  // Unknown types and market stalls give 0, so nothing is reported for them.
  const uint8_t type = GetBuildingTypeOfObject(code);
  if (type >= kTypeCount || type == kMarketStall) return 0;
  CBaukosten costs;
  costs.Compute(GetTownHandle(), type);
  // The cost reason bits come first; kCellRefused is added on top when the cell cannot take the
  // type.
  uint32_t state = costs.reason;
  bool refused = row >= CHouseMap::kRows || column >= CHouseMap::kColumns;
  if (!refused) {
    const SMapPos cell{row, column};
    // Tower, tavern, shipyard and church are judged only by their site cell, without CanBuildAt's
    // plan, founded or placed tests.
    if (type == kCannonTower) {
      refused = true;
      for (uint8_t slot = 0; slot < 10; ++slot)
        if (!((m_Houses.GetTowerSlots() >> slot) & 1) && m_HouseMap.GetTowerSite(slot) == cell) refused = false;
    } else if (type == kTavern) {
      refused = !(GetTavernPos() == cell);
    } else if (type == kShipyard) {
      refused = !(GetShipyardPos() == cell);
    } else if (type == kChurch) {
      refused = !(GetChurchPos() == cell);
    } else {
      refused = !CanBuildAt(type, row, column);
    }
  }
  return refused ? state | kCellRefused : state;
}

void CStadtGebaeude::PlayerBuild(uint8_t code, uint8_t row, uint8_t column) {
  const uint8_t type = GetBuildingTypeOfObject(code);
  if (type >= kTypeCount) return;
  const CStadtHandle self = GetTownHandle();
  CBaukosten costs;
  costs.Clear();
  costs.Compute(self, type);
  CHaendler* player = GetPlayerHandle().Get();
  // Nothing is booked or built when there is no player, the cell is refused, or the costs give a
  // reason.
  if (!player || !CanBuildAt(type, row, column) || costs.reason != 0) return;
  const CHaendlerHandle playerHandle = player->GetHandle();
  CKontor* office = ::FindKontor(playerHandle, self);
  // Only a warehouse may create a missing office; every other type needs one already.
  if (!office) {
    if (type != kWarehouse) return;
    CreateKontor(playerHandle, self);
    office = ::FindKontor(playerHandle, self);
    if (!office) {
      // A click must not end the game: the office table is full or gone.
      NKestrand::Log().Printf(1, "CStadtGebaeude: cannot create office - the warehouse is not built\n");
      static CRefusal s_Refusal("CStadtGebaeude", "no office could be made for the warehouse");
      s_Refusal.Note([&] { return std::string("town " + std::to_string(self.GetValue())); });
      return;
    }
  }
  const CKontorHandle officeHandle = office->GetHandle();

  // The total is clamped to 0..INT32_MAX before it is booked as a negative amount.
  player->GetAccount().Book(static_cast<int32_t>(-std::clamp<int64_t>(costs.GetTotal(), 0, INT32_MAX)),
                            CAccount::kShipsAndBuildings);
  // Materials bought are taken out of the town's goods.
  if (costs.woodToBuy) AlterGoods(NGoods::HOLZ, -costs.woodToBuy);
  if (costs.bricksToBuy) AlterGoods(NGoods::LEHMZIEGEL, -costs.bricksToBuy);
  // What is left after buying comes from the office or from convoys: needing 20 and buying 8
  // leaves 12, and with 10 at hand 10 are taken.
  const int32_t woodRest = std::max(0, costs.woodNeeded - costs.woodToBuy);
  const int32_t bricksRest = std::max(0, costs.bricksNeeded - costs.bricksToBuy);
  if (costs.source == CBaukosten::kInOffice) {
    if (woodRest) office->RemoveGoodsUnits(NGoods::HOLZ, std::min<int32_t>(woodRest, costs.woodAtHand));
    if (bricksRest) office->RemoveGoodsUnits(NGoods::LEHMZIEGEL, std::min<int32_t>(bricksRest, costs.bricksAtHand));
  } else {
    TakeFromConvoys(NGoods::HOLZ, std::min<int32_t>(woodRest, costs.woodAtHand));
    TakeFromConvoys(NGoods::LEHMZIEGEL, std::min<int32_t>(bricksRest, costs.bricksAtHand));
  }

  // placed triggers the build event; emit fires m_Changed, and some branches clear it.
  bool placed = false;
  bool emit = true;
  const bool founded = HasState(kFounded);
  const auto footprint = [&](bool large) { m_HouseMap.PlaceFootprint(row, column, 6, 6, large); };
  if (IsFarmType(type)) {
    const CHouseHandle farm = m_Houses.FindFarmAt(row, column);
    // Farm houses always get number 1 here and become fields only when joining the farm at this
    // cell succeeds.
    const CHouseHandle house = m_Houses.Add(officeHandle, type, row, column, 1, self);
    if (CHouse* record = m_Houses.Get(house)) {
      const bool field = IsSet(farm) && record->JoinFarm(m_Houses, farm);
      footprint(!field);
      if (field)
        if (ITownView* view = GetViewShowing(self)) {
          record->Draw(*view);
          if (const CHouse* main = m_Houses.Get(farm)) main->Draw(*view);
        }
      office->Refresh();
      placed = true;
    }
  } else if (type < 16 || type == kWarehouse) {
    if (IsSet(m_Houses.Add(officeHandle, type, row, column, 0, self))) {
      footprint(true);
      office->Refresh();
      placed = true;
    }
  } else if (IsResidential(type)) {
    const uint8_t number = static_cast<uint8_t>(Random().Next() & 0x3F);
    // Whatever residential type was chosen, the house is added as kFirstResidential with a variant
    // of 0..63.
    if (IsSet(m_Houses.Add(officeHandle, kFirstResidential, row, column, number, self))) {
      footprint(true);
      office->Refresh();
      placed = true;
      // pace lies in 8..15. Town number 3 with handle low byte 10 gives (13 & 7) + 8 = 13, so in a
      // founded town the streets extend whenever the residential count mod 16 is 13.
      const uint32_t pace = ((m_uTownNumber + (self.GetValue() & 0xFF)) & 7) + 8;
      if (founded && pace == (m_Houses.GetResidential() & 15u)) ExtendStreetsTo(row, column);
    }
  } else if (type == kSchool || type == kHospital) {
    const bool already = HasState(type == kSchool ? kSchoolPlaced : kHospitalPlaced);
    if (!already && IsSet(m_Houses.Add(CKontorHandle(), type, row, column, 0, self))) {
      footprint(true);
      if (type == kSchool)
        MarkSchool(false);
      else
        MarkHospital(false);
      placed = true;
      if (founded) ExtendStreetsTo(row, column);
    }
  } else if (type == kCannonTower) {
    // The exact free tower site is preferred; failing that, the first free slot from 0 takes the
    // tower with the town's style.
    CHouseHandle tower;
    for (uint8_t slot = 0; slot < 10 && !IsSet(tower); ++slot)
      if (!((m_Houses.GetTowerSlots() >> slot) & 1) && m_HouseMap.GetTowerSite(slot) == SMapPos{row, column})
        tower = m_Houses.Add(CKontorHandle(), kCannonTower, row, column,
                             static_cast<uint8_t>(slot + 16 * GetTowerStyle()), self);
    if (!IsSet(tower)) tower = PlaceTower(0, true);
    placed = IsSet(tower);
  } else if (type == kTavern) {
    if (!HasState(kTavernPlaced) && IsSet(m_Houses.Add(CKontorHandle(), kTavern, row, column, 0, self))) {
      footprint(true);
      SetStateBits(kTavernPlaced);
      placed = true;
    }
  } else if (type == kShipyard || type == kChurch) {
    const bool shipyard = type == kShipyard;
    const uint32_t bit = shipyard ? kShipyardPlaced : kChurchPlaced;
    const SSiteRecord site = m_HouseMap.GetSiteRecord(shipyard ? 2 : 1);
    // When already placed, nothing is added; the shipyard still signals a change, but the church
    // does not.
    if (HasState(bit)) {
      emit = shipyard;
    } else if (IsSet(m_Houses.Add(CKontorHandle(), type, site.row, site.column, site.variantLow & 0x3F, self))) {
      SetStateBits(bit);
      placed = true;
    }
  } else if (type == kPlaza) {
    // Plazas live only on the map and in the view and are not added to the house list. Row 5,
    // column 7 gives view variant 0 + 4 = 4.
    m_HouseMap.SetPlazaCell(row, column);
    if (ITownView* view = GetViewShowing(self))
      view->AddTownObject(row, column, GetObjectOfType(kPlaza), static_cast<uint16_t>(((row + column) & 3) + 4 * (column & 1)), 0);
    emit = false;
  } else if (type == kTree) {
    // The tree variant follows the view's cursor, or 0 when the town is not shown. placed stays
    // false, so no build event is triggered.
    const ITownView* view = GetViewShowing(self);
    const uint8_t number = static_cast<uint8_t>(view ? view->GetCursorVariant() & 0x3F : 0);
    if (IsSet(m_Houses.Add(CKontorHandle(), kTree, row, column, number, self))) m_HouseMap.SetTreePair(row, column);
  }

  if (placed)
    if (IBuildingEvents* events = GetBuildingSeams().events) events->TriggerBuildEvent(self, type);
  if (emit) m_Changed.emit();
}

uint32_t CStadtGebaeude::FillBuildMask(uint8_t* mask, uint8_t code, uint8_t force) {
  const uint8_t type = GetBuildingTypeOfObject(code);
  // A refused mask is fully closed and returns kMaskRefused.
  const auto refuse = [mask] {
    std::fill(mask, mask + kCells, uint8_t{1});
    return kMaskRefused;
  };
  if (type >= kTypeCount || type == kMarketStall) return refuse();
  // Each cursor kind has its own dirty flag.
  const uint8_t flag = type == kPlaza ? CHouseMap::kDirtyBlocked : type == kTree ? CHouseMap::kDirtyTrees
                                                                                  : CHouseMap::kDirtyPlots;
  // Unforced and clean, the mask is left untouched and 0 is returned.
  if (!force && !(m_HouseMap.GetDirty() & flag)) return force;

  // Builds a work mask from the plots, adds farm extensions and plan blocks, then converts it. If
  // the work buffer cannot be allocated, 0 is returned and the mask is unchanged.
  const auto plotCursor = [&](bool farm) -> uint32_t {
    std::vector<uint8_t> work;
    try {
      work.resize(kCells);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    m_HouseMap.PlotMask(work.data(), false);
    if (farm) m_Houses.MarkFarmExtensions(work.data(), m_HouseMap, type);
    if (m_pPlan) m_pPlan->BlockedMask(work.data());
    OpenFromWork(mask, work.data());
    return 1;
  };
  if (type < 16) return plotCursor(IsFarmType(type));
  switch (type) {
    case kSchool:
      return HasState(kSchoolPlaced) ? refuse() : plotCursor(false);
    case kHospital:
      return HasState(kHospitalPlaced) ? refuse() : plotCursor(false);
    case kCannonTower: {
      // Every tower site is opened with its upper cell, then cells of standing towers are closed
      // again without it.
      std::fill(mask, mask + kCells, uint8_t{1});
      const auto set = [mask](uint8_t value) {
        return [mask, value](int32_t c) {
          if (CHouseMap::InMap(c)) mask[c] = value;
        };
      };
      for (uint8_t slot = 0; slot < 10; ++slot)
        if (const SMapPos pos = m_HouseMap.GetTowerSite(slot); pos.IsSet()) ForTowerCells(pos.Index(), true, set(0));
      m_Houses.ForEach([&](const CHouse& house) {
        if (house.GetType() == kCannonTower && house.GetRow() < CHouseMap::kRows && house.GetColumn() < CHouseMap::kColumns)
          ForTowerCells(CHouseMap::IndexOf(house.GetRow(), house.GetColumn()), false, set(1));
      });
      return 1;
    }
    case kTavern: {
      std::fill(mask, mask + kCells, uint8_t{1});
      const SMapPos pos = GetTavernPos();
      // A placed tavern leaves the mask fully closed.
      if (HasState(kTavernPlaced)) return kMaskRefused;
      if (pos.IsSet()) OpenArea(mask, pos.Index());
      return 1;
    }
    case kShipyard:
      std::fill(mask, mask + kCells, uint8_t{1});
      if (HasState(kShipyardPlaced)) return GetState() >> 14;
      // The shipyard opens 8 lines of 8 cells from its site, the church below 9 lines of 10.
      OpenSite(mask, GetShipyardPos(), 8, 8);
      return 1;
    case kChurch:
      std::fill(mask, mask + kCells, uint8_t{1});
      if (HasState(kChurchPlaced)) return kMaskRefused;
      OpenSite(mask, GetChurchPos(), 9, 10);
      return 1;
    case kPlaza:
      // Plazas start fully open, and the plan and the map then write their blocked cells over it.
      std::fill(mask, mask + kCells, uint8_t{0});
      if (m_pPlan) m_pPlan->BlockedMask(mask);
      m_HouseMap.BlockedMask(mask);
      return 1;
    case kTree:
      std::fill(mask, mask + kCells, uint8_t{1});
      // Trees start closed; the map's candidate mask and then the plan's blocks are written over
      // it.
      m_HouseMap.TreeCandidateMask(mask);
      if (m_pPlan) m_pPlan->BlockedMask(mask);
      return 1;
    default:
      return plotCursor(false);
  }
}

// ---------------------------------------------------------------------------------------
// Tearing down

void CStadtGebaeude::RemarkSurroundings(uint8_t row, uint8_t column) {
  // Houses within 9 rows and 18 columns of the freed cell get their margins marked again, then the
  // plot runs at the cell are redone.
  m_Houses.ForEach([&](const CHouse& house) {
    if (std::abs(house.GetRow() - row) <= 9 && std::abs(house.GetColumn() - column) <= 18)
      m_HouseMap.MarkSiteMargin(house.GetRow(), house.GetColumn());
  });
  m_HouseMap.MarkPlotRuns(row, column);
}

void CStadtGebaeude::FreeAndRemove(CHouseHandle handle) {
  CHouse* house = m_Houses.Get(handle);
  if (!house) return;
  const uint8_t row = house->GetRow(), column = house->GetColumn();
  // Fields free a small footprint and every other house a large one, matching how they were
  // placed.
  m_HouseMap.FreeFootprint(row, column, !house->IsFarmField());
  house->LeaveFarm(m_Houses, GetTownHandle());
  RemarkSurroundings(row, column);
}

void CStadtGebaeude::TearDownHouse(CHouseHandle handle) {
  CHouse* house = m_Houses.Get(handle);
  if (!house) return;
  const uint8_t type = house->GetType();
  const CKontorHandle officeHandle = house->GetOffice();
  const CStadtHandle self = GetTownHandle();
  if (IsFarmType(type)) {
    if (house->GetOwnerClass() == CHouse::kPlayerOffice) {
      std::vector<CHouseHandle> others;
      // For a player-office farm the whole ring of linked members is collected first. The walk
      // stops on returning to the torn-down house, on a missing link, or after as many steps as
      // the list holds.
      for (CHouseHandle next = house->GetLink(); others.size() < m_Houses.Count() && !(next == handle);) {
        const CHouse* member = m_Houses.Get(next);
        if (!member) break;
        others.push_back(next);
        next = member->GetLink();
      }
      for (CHouseHandle other : others) FreeAndRemove(other);
    } else {
      // Other owners lose a single field chosen by the farm instead of the whole farm.
      handle = house->ChooseFieldToRemove(m_Houses);
    }
    FreeAndRemove(handle);
    if (CKontor* office = officeHandle.Get()) office->Refresh();
    return;
  }
  if (type < 16 || type == kWarehouse) {
    FreeAndRemove(handle);
    if (CKontor* office = officeHandle.Get()) office->Refresh();
    return;
  }
  if (IsResidential(type)) {
    FreeAndRemove(handle);
    CKontor* office = officeHandle.Get();
    int64_t capacity = GetHousingCapacity();
    if (office) {
      // The office's share of the capacity is replaced by its recount: with 500 places and the
      // office going from 5 to 4 houses, the result is 500 - 5k + 4k, k being kResidentsPerHouse.
      capacity -= int64_t{CKontorGewerbe::kResidentsPerHouse} * office->GetResidentialHouses();
      office->Refresh();
      capacity += int64_t{CKontorGewerbe::kResidentsPerHouse} * office->GetResidentialHouses();
    }
    // The capacity is clamped to 0..65535 to fit the 16-bit field.
    m_uHousingCapacity = static_cast<uint16_t>(std::clamp<int64_t>(capacity, 0, 0xFFFF));
    // Inhabitants above the new capacity are removed and no housing stays free: a capacity of 480
    // with 500 people removes 20.
    if (m_uHousingCapacity < GetPopulation()) {
      m_uFreeHousing = 0;
      RemoveInhabitants(GetPopulation() - m_uHousingCapacity);
    }
    return;
  }
  switch (type) {
    case kMarketStall:
      // The stall's market slot is found by its site cell and cleared, so CreateBuilding can use
      // it again.
      for (uint8_t slot = 0; slot < CHouseList::kMaxStalls; ++slot)
        if (m_HouseMap.GetMoreSite(slot).GetPos() == SMapPos{house->GetRow(), house->GetColumn()})
          m_Houses.SetMarketSlot(slot, false);
      m_HouseMap.MarkStallCells(house->GetRow(), house->GetColumn());
      house->LeaveFarm(m_Houses, self);
      break;
    case kTree:
      m_HouseMap.ClearTreePair(house->GetRow(), house->GetColumn());
      house->LeaveFarm(m_Houses, self);
      break;
    case kCannonTower:
      house->LeaveFarm(m_Houses, self);
      break;
    default:
      break;
  }
}

void CStadtGebaeude::DestroyRandomTower() {
  const uint32_t towers = m_Houses.GetTowers();
  if (towers == 0) return;
  // n is drawn from 0 to towers - 1, and the walk below picks the nth tower in list order.
  uint32_t n = Random().Next() % towers;
  CHouseHandle chosen;
  m_Houses.ForEach([&](const CHouse& house) {
    if (house.GetType() != kCannonTower || IsSet(chosen)) return;
    if (n-- == 0) chosen = house.GetHandle();
  });
  if (CHouse* tower = m_Houses.Get(chosen)) tower->LeaveFarm(m_Houses, GetTownHandle());
}

// ---------------------------------------------------------------------------------------
// Licences and building trade

void CStadtGebaeude::GrantLicence(int32_t price) {
  // Whether a licence was held is read before the purchase, so the announcement below can tell a
  // new grant apart.
  const bool held = m_TradeCounter.HoldsLicence();
  m_TradeCounter.BuyLicence(price, GetNation());
  // Only a licence that was granted now is announced.
  if (held || !m_TradeCounter.HoldsLicence() || HasState(kFounded)) return;
  ITownNews& news = TownNews();
  news.AddChronicle(51, GetTownHandle(), -1);
  news.AddMessage(46, static_cast<int32_t>(GetTownHandle().GetValue()), -1, -1);
}

int32_t CStadtGebaeude::GetBuildingValue(uint8_t type) const {
  const CHaendler* player = GetPlayerHandle().Get();
  // No value without a player or in a founded town.
  if (!player || HasState(kFounded)) return 0;
  const int64_t r = player->GetRepLevel(GetNation());
  if (type < 16) {
    const int64_t base = GetGoodsBasePrice(type);
    if (base == 0) return 0;
    const int64_t price = GetBuyPrice(type, GetTownHandle(), 1, CHaendlerHandle(), CConvoyHandle());
    // Price 60, base 50 and level 2 give 60 × 3 × 2000 / 50 = 7200.
    return static_cast<int32_t>(std::clamp<int64_t>(price * (r + 1) * 2000 / base, 0, INT32_MAX));
  }
  // When the population exactly fills the residential houses, the value comes to (r + 1) × 1000.
  if (IsResidential(type) && m_Houses.GetResidential() > 0)
    return static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{GetPopulation()} * (r + 1) * 1000 / (int64_t{m_Houses.GetResidential()} * CKontorGewerbe::kResidentsPerHouse), 0,
        INT32_MAX));
  return 0;
}

int32_t CStadtGebaeude::GetBuildingPrice(uint8_t type) const {
  const CHaendler* player = GetPlayerHandle().Get();
  // A price needs a player who has an office in this town.
  if (!player) return 0;
  const CHaendlerHandle playerHandle = player->GetHandle();
  const CKontor* office = ::FindKontor(playerHandle, GetTownHandle());
  if (!office) return 0;
  const int64_t r = player->GetRepLevel(GetNation());
  if (type < 16) {
    const int64_t base = GetGoodsBasePrice(type);
    if (base == 0) return 0;
    const int64_t price = GetBuyPrice(type, GetTownHandle(), 1, CHaendlerHandle(), CConvoyHandle());
    // f = price × (4 - r) / base in 32.32 fixed point; a level of 4 or more makes the price clamp
    // to 0.
    const __int128 f = (static_cast<__int128>(price) * (4 - r) << 32) / base;  // 32.32
    const uint32_t workers = NProduction::GetWorkersPerEnterprise(type);
    const auto count = [&](const CKontor& kontor) -> int64_t {
      for (const CEnterprise* e = kontor.GetFirstEnterprise(); e; e = e->GetNext())
        if (e->GetKind() == type) return (workers ? e->GetCapacity() / workers : 0) + e->GetPending();
      return 0;
    };
    int64_t all = 0;
    CKontor::ForEachOfTrader(player->GetFirstKontor(), [&](const CKontor& kontor) { all += count(kontor); });
    const int64_t here = count(*office);
    // 200,000 + 250,000 × (all / 200 + here / 50), in 32.32.
    const __int128 factor = (static_cast<__int128>(200000) << 32) +
                            static_cast<__int128>(250000) * (((static_cast<__int128>(all) << 32) / 200) +
                                                             ((static_cast<__int128>(here) << 32) / 50));
    // With price equal to base and r = 2, f = 2. With all = 40 and here = 10 the factor is 200,000
    // + 250,000 × 0.4 = 300,000, giving 600,000.
    const __int128 product = (f * factor) >> 32;  // 32.32
    // Adds a half before dropping the fraction, so the result rounds half up.
    const __int128 rounded = (product + (static_cast<__int128>(1) << 31)) >> 32;
    return static_cast<int32_t>(std::clamp<__int128>(rounded, 0, INT32_MAX));
  }
  if (IsResidential(type)) {
    const int64_t g = office->GetBuilding().GetResidential();
    int64_t all = 0;
    ForEachKontor([&](const ITownOffice& kontor) { all += kontor.GetResidentialHouses(); });
    // No house in the town yet: priced as if there were one.
    const int64_t houses = std::max<int64_t>(all, 1);
    // With g = 2 of 10 houses in town, the bracket is 7 + 300 / 10 = 37. Level 1 then gives 3 ×
    // 1500 × 37 = 166,500.
    const int64_t bracket = ((g + 5) << 16) + (int64_t{100} * (g + 1) << 16) / houses;  // 16.16
    return static_cast<int32_t>(std::clamp<int64_t>(((4 - r) * 1500 * bracket) >> 16, 0, INT32_MAX));
  }
  return 0;
}

int32_t CStadtGebaeude::GetHouseValue(CHouseHandle handle) const {
  const CHouse* house = m_Houses.Get(handle);
  if (!house) return 0;
  int64_t value = GetBuildingValue(house->GetType());
  // For a farm-type house whose number is not 1, the value is multiplied by the number of its
  // farm's main house.
  if (IsFarmType(house->GetType()) && house->GetNumber() != 1)
    if (const CHouse* main = m_Houses.Get(house->GetFarmMain(m_Houses))) value *= main->GetNumber();
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

int32_t CStadtGebaeude::GetHousePrice(CHouseHandle handle) const {
  const CHouse* house = m_Houses.Get(handle);
  if (!house) return 0;
  int64_t price = GetBuildingPrice(house->GetType());
  if (IsFarmType(house->GetType()) && house->GetNumber() != 1)
    if (const CHouse* main = m_Houses.Get(house->GetFarmMain(m_Houses))) price *= main->GetNumber();
  return static_cast<int32_t>(std::clamp<int64_t>(price, 0, INT32_MAX));
}

bool CStadtGebaeude::BuyHouse(CHouseHandle handle, int32_t price) {
  CHaendler* player = GetPlayerHandle().Get();
  CHouse* house = m_Houses.Get(handle);
  // Refused without enough money, and for types from kWarehouse upward.
  if (!player || !house || player->GetMoney() < price || house->GetType() >= kWarehouse) return false;
  const CKontorHandle previous = house->GetOffice();
  const CHaendlerHandle playerHandle = player->GetHandle();
  const CKontor* office = ::FindKontor(playerHandle, GetTownHandle());
  if (!office || !house->TransferTo(m_Houses, *this, office->GetHandle(), true)) return false;
  // A farm changing owner changes where farms may extend, so the plot cursor is rebuilt.
  if (IsFarmType(house->GetType())) m_HouseMap.SetDirty(CHouseMap::kDirtyPlots);
  if (CHaendler* buyer = playerHandle.Get()) buyer->GetAccount().Book(-price, CAccount::kShipsAndBuildings);
  // The former office's owner is credited under office costs.
  if (const CKontor* seller = previous.Get())
    if (CHaendler* owner = seller->GetOwnerRecord()) owner->GetAccount().Book(price, CAccount::kOfficeCosts);
  return true;
}

bool CStadtGebaeude::SellHouse(CHouseHandle handle, int32_t price) {
  CHaendler* player = GetPlayerHandle().Get();
  CHouse* house = m_Houses.Get(handle);
  if (!player || !house) return false;
  const CHaendlerHandle playerHandle = player->GetHandle();
  const CKontor* office = ::FindKontor(playerHandle, GetTownHandle());
  if (!office || !(house->GetOffice() == office->GetHandle())) return false;
  CKontorHandle buyer;
  // The first other office in the town takes the house.
  CKontor::ForEachInTown(*this, [&](const CKontor& other) {
    if (buyer.GetIndex() == NHandle::kNoIndex && &other != office) buyer = other.GetHandle();
  });
  // With no other office in the town there is nobody to sell to.
  if (buyer.GetIndex() == NHandle::kNoIndex || !house->TransferTo(m_Houses, *this, buyer, true)) return false;
  // Only the seller is booked here; the buying office pays nothing in this method.
  if (CHaendler* seller = playerHandle.Get()) seller->GetAccount().Book(price, CAccount::kShipsAndBuildings);
  return true;
}

// ---------------------------------------------------------------------------------------
// Town view

uint8_t CStadtGebaeude::GetDecorationMarkers() const {
  // Markers appear only during the plague.
  if (!HasState(kPlague)) return 0;
  uint32_t n = 1;
  // One marker, plus one for each bound of 1000, 3000 and 9000 reached, up to 4; 5000 people give
  // 3.
  for (uint32_t bound = 1000; n < 4 && GetPopulation() >= bound; bound *= 3) ++n;
  uint8_t members[4] = {1, 2, 4, 8};
  uint32_t d = GetTownHandle().GetIndex() + Now() / 1024;
  uint8_t mask = 0;
  // Draws n distinct bits out of four, seeded by the town index and changing every 1024 time
  // units. With d = 5 and n = 2 it picks 2, then 8, giving 10.
  for (uint32_t e = 4; n > 0; --n, --e) {
    const uint32_t pick = d % e;
    mask = static_cast<uint8_t>(mask | members[pick]);
    members[pick] = members[e - 1];
    d /= e;
  }
  return mask;
}

void CStadtGebaeude::SetupTownView() {
  const CStadtHandle self = GetTownHandle();
  ITownView* view = GetViewShowing(self);
  if (!view) return;
  m_HouseMap.DrawPlazas(*view);
  // Streets are validated against the map before they are shown.
  m_Streets.Validate(m_HouseMap);
  m_Streets.ShowAll(*view);
  // Trees whose pair is gone from the map are removed. The check stays armed while any tree
  // remains.
  if (m_Houses.GetTreeCheck()) {
    m_Houses.SetTreeCheck(0);
    bool remaining = false;
    for (CHouseHandle handle : m_Houses.GetHandles()) {
      CHouse* house = m_Houses.Get(handle);
      if (!house || house->GetType() != kTree) continue;
      if (m_HouseMap.IsTreePair(house->GetRow(), house->GetColumn())) {
        remaining = true;
        continue;
      }
      m_HouseMap.ClearTreePair(house->GetRow(), house->GetColumn());
      m_Houses.RemoveHouse(handle);
    }
    if (remaining) m_Houses.SetTreeCheck(1);
  }
  // Houses are drawn after plazas and streets, and special objects last.
  m_Houses.ForEach([view](const CHouse& house) { house.Draw(*view); });
  m_HouseMap.DrawSpecialObjects(*view, GetWealthLevel(), HasState(kFounded), GetDecorationMarkers());
  if (IBuildingEvents* events = GetBuildingSeams().events) events->CreateHouseUpdateEvent(self);
}

void CStadtGebaeude::DrawTownViewMarkers(bool first, bool second, bool third) const {
  ITownView* view = GetViewShowing(GetTownHandle());
  if (!view) return;
  if (const SMapPos pos = m_HouseMap.GetMarkerPos(); first && pos.IsSet()) view->DrawMarker(pos.row, pos.column, 0);
  if (const SMapPos pos = m_Houses.GetTavernPos(); second && pos.IsSet()) view->DrawMarker(pos.row, pos.column, 1);
  if (third)
    if (const CHouse* stall = m_Houses.Get(m_Houses.FindFirst(kMarketStall))) stall->Highlight(GetTownHandle());
}

bool CStadtGebaeude::OnTownViewClick(uint8_t row, uint8_t column, uint8_t code) {
  // Field codes 90..99 map to these field kinds in order.
  static constexpr uint8_t kFieldKinds[10] = {0, 1, 4, 5, 6, 7, 12, 13, 14, 15};
  ITownView* view = GetViewShowing(GetTownHandle());
  CHouseHandle house;
  bool lookedUp = true;
  if (code == 30 || code == 33 || code == 34 || code == 39 || code == 40 || code == 41 || (code >= 59 && code <= 61) ||
      (code >= 71 && code <= 86)) {
    // Code 40 is looked up as a cannon tower, and every other code in this group by its own type.
    const uint8_t type = code == 40 ? kCannonTower : GetBuildingTypeOfObject(code);
    house = m_Houses.Find(type, row, column);
  } else if (code >= 63 && code <= 70) {
    house = m_Houses.FindBuiltResidentialAt(row, column);
  } else if (code >= 90 && code <= 99) {
    house = m_Houses.FindFieldAt(kFieldKinds[code - 90], row, column);
  } else {
    lookedUp = false;
  }
  if (lookedUp) {
    const CHouse* record = m_Houses.Get(house);
    // A building code at a cell without a matching house is not handled.
    if (!record) return false;
    if (view) {
      view->ClearHighlights();
      view->HighlightObjectAt(record->GetRow(), record->GetColumn());
    }
    GetBuildingClickedSignal().emit(record->GetType(), static_cast<int>(house.GetValue()));
    return true;
  }
  // Other codes stand for fixed places and send their place number with an unset handle.
  int place;
  bool highlight = true;
  switch (code) {
    case 31:
    case 46: place = HasState(kFounded) ? 35 : 32; break;
    case 36: place = 34; break;
    case 47: place = 37; break;
    case 62: place = 36; break;
    case 37:
    case 42:
    case 45:
      place = 33;
      highlight = false;
      // These codes send place 33 without highlighting the cell.
      break;
    default: return false;
  }
  if (view && highlight) {
    view->ClearHighlights();
    view->HighlightObjectAt(row, column);
  }
  GetBuildingClickedSignal().emit(place, static_cast<int>(CHouseHandle().GetValue()));
  return true;
}

bool CStadtGebaeude::FindFarmOfField(uint8_t& row, uint8_t& column) const {
  // Follows links from the field at the cell until a house that is not a farm type or has a
  // nonzero number, a missing link, or as many steps as the list holds. row and column change only
  // on success.
  const CHouse* field = m_Houses.Get(m_Houses.FindFieldAt(255, row, column));
  if (!field) return false;
  const CHouse* house = field;
  for (size_t guard = m_Houses.Count(); guard > 0; --guard) {
    const CHouse* next = m_Houses.Get(house->GetLink());
    if (!next) break;
    house = next;
    if (!IsFarmType(house->GetType()) || house->GetNumber() != 0) break;
  }
  row = house->GetRow();
  column = house->GetColumn();
  return true;
}

CHouseHandle CStadtGebaeude::GetPlayerWarehouse() const { return m_Houses.FindFirst(kWarehouse, CHouse::kPlayerOffice); }

// ---------------------------------------------------------------------------------------
// Save form

void CStadtGebaeude::SaveBuildings(MemStream& stream) const {
  // The order of parts here must match LoadBuildings exactly.
  m_HouseMap.Save(stream);
  m_Houses.Save(stream);
  m_Districts.Save(stream);
  m_TradeCounter.Save(stream);
  m_Streets.Save(stream);
  stream.WriteU8(m_uTownNumber);
  stream.WriteU8(m_uStreetExpansions);
  stream.WriteU8(m_pPlan ? 1 : 0);
  if (m_pPlan) m_pPlan->Save(stream);
}

void CStadtGebaeude::LoadBuildings(MemStream& stream, uint32_t version) {
  m_HouseMap.Load(stream);
  m_Houses.Load(stream, version);
  m_Districts.Load(stream);
  m_TradeCounter.Load(stream);
  m_Streets.Load(stream);
  m_uTownNumber = stream.ReadU8();
  m_uStreetExpansions = stream.ReadU8();
  const uint8_t plan = stream.ReadU8();
  // The plan byte must be 0 or 1; any other value stops the load.
  if (plan > 1) throw CLoadExeption(kSource, kLineBadPlanByte);
  if (plan) {
    try {
      m_pPlan = std::make_unique<CExpansionPlan>();
    } catch (const std::bad_alloc&) {
      throw CLoadExeption(kSource, kLineNoPlan);
    }
    m_pPlan->Load(stream);
  } else {
    m_pPlan.reset();
  }
  // The open flags come from the loaded houses rather than from the stream.
  m_Houses.ForEach([this](const CHouse& house) {
    if (house.IsBuilt()) FinishPublicBuilding(house.GetType());
  });
}
