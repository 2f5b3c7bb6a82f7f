/*
 * Runs the shown town's citizens as the walkers interface of GetTownViewSeams. FillFromTown builds
 * the walk grid and a CBuergerDaten planner for the view's town, SpawnCitizens and RefillCitizens
 * create walkers whose numbers follow the population and detail level, and AdvanceWalker moves
 * each walker along its planner route one walk cell at a time. Every walker made here holds a raw
 * route pointer owned by the planner. The grid and the administration are single function-local
 * instances shared by all callers.
 */
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"

#include <algorithm>

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Walkers/BuergerDaten.h"
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"

namespace {
// At start this object becomes the walkers seam; at shutdown the planner is released and the seam
// is cleared only if it still points here, leaving another owner's registration in place.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetTownViewSeams().walkers = &GetBuergerVerwaltung(); },
    [] {
      GetBuergerVerwaltung().Release();
      if (GetTownViewSeams().walkers == &GetBuergerVerwaltung()) GetTownViewSeams().walkers = nullptr;
    },
    "BuergerVerwaltung:Application");

int Rand() { return InterfaceRandom().Next(); }

// The map point a walker aims at for a walk cell: 10 pixels above the cell's centre, 17 to the
// left (the leg adds them back).
NPlexa::CPoint AimOf(SPathPos cell) {
  int32_t column = 0, row = 0;
  CBuergerVerwaltung::WalkCellToHouseCell(cell.x, cell.y, column, row);
  const NPlexa::CPoint p = CLightningView::CellToMapPos(column, row);
  return {p.x - 17, p.y - 10};
}

bool InLandBattle(const CWalker& walker) {
  // A walker whose list is not a town view counts as not in a land battle.
  const auto* view = dynamic_cast<const CLightningView*>(walker.GetList());
  return view && view->IsLandBattle();
}
}  // namespace

CCitizenGrid& GetCitizenGrid() {
  static CCitizenGrid grid;
  return grid;
}

CBuergerVerwaltung& GetBuergerVerwaltung() {
  static CBuergerVerwaltung citizens;
  return citizens;
}

CBuergerVerwaltung::~CBuergerVerwaltung() = default;

// Destroys the planner together with every route it owns.
void CBuergerVerwaltung::Release() { m_planner.reset(); }

void CBuergerVerwaltung::UsePlanner(std::unique_ptr<CBuergerDaten> planner) { m_planner = std::move(planner); }

// Walker types 6/7, 8/9, 11, 4/5 and 2/3 make the five refill groups; any other type, including
// the extra walkers 12 and 13, gives -1.
int32_t CBuergerVerwaltung::GroupOf(uint8_t type) {
  switch (type) {
    case 6:
    case 7: return kWorkers;
    case 8:
    case 9: return kPeople;
    case 11: return kChildren;
    case 4:
    case 5: return kSailors;
    case 2:
    case 3: return kGuards;
    default: return -1;
  }
}

// With l = detail + 1: population 4000 at detail 1 gives 4, 20, 2 and 1 before the kFirstSpawnCap
// cap; the last entry ignores detail.
std::array<int32_t, 4> CBuergerVerwaltung::FirstCrowd(uint32_t population, uint8_t detail) {
  const uint32_t l = uint32_t(detail) + 1, p = population;
  const auto cap = [](uint32_t v) { return int32_t(std::min<uint32_t>(v, kFirstSpawnCap)); };
  return {cap(p * l / 2000), cap(p * l / 400), cap(p * l / 3000), cap(p / 4000)};
}

// Each of the first four entries is twice FirstCrowd's rate, capped at kCrowdCap; the fifth comes
// from soldiers and is not capped. Population 4000, 1000 soldiers and detail 1 give 8, 40, 5, 2,
// 4.
std::array<int32_t, CBuergerVerwaltung::kGroups> CBuergerVerwaltung::RefillTargets(uint32_t population,
                                                                                  uint32_t soldiers, uint8_t detail) {
  const uint32_t l = uint32_t(detail) + 1, p = population;
  const auto cap = [](uint32_t v) { return int32_t(std::min<uint32_t>(v, kCrowdCap)); };
  return {cap(p * l / 1000), cap(p * l / 200), cap(p * l / 1500), cap(p / 2000), int32_t(soldiers * l / 500)};
}

void CBuergerVerwaltung::WalkCellToHouseCell(int32_t x, int32_t y, int32_t& column, int32_t& row) {
  CHouseMap::FromWalk(x, y, column, row);
}

CStadt* CBuergerVerwaltung::GetTown() const { return m_town.Get(); }

void CBuergerVerwaltung::FillFromTown(CLightningView& view) {
  // The walkers of the view let go of the routes of the planner that goes now.
  if (m_planner) view.ForEachWalker([](CWalker& walker) { walker.route = nullptr; });
  m_planner.reset();
  m_town = view.GetTown();
  CStadt* town = m_town.Get();
  // Without a town no planner exists, so SpawnWalker and AdvanceWalker do nothing.
  if (!town) {
    m_town = CStadtHandle();
    return;
  }
  // The grid is built before the planner, whose search runs on it.
  town->BuildWalkGrid(GetCitizenGrid(), false);
  m_planner = std::make_unique<CBuergerDaten>(GetCitizenGrid(), m_town);
}

CWalker* CBuergerVerwaltung::SpawnWalker(CLightningView& view, uint8_t type, bool scatter, bool estimate) {
  if (!m_planner) return nullptr;
  CWalkerRoute* route = m_planner->CreateRoute(type, Rand(), estimate);
  if (!route) return nullptr;
  // An empty path gives the walker no cell to go to, so the route is handed back.
  if (route->IsEmpty()) {
    m_planner->ReleaseRoute(route);
    return nullptr;
  }
  // Scatter drops a random part of the route, so a fresh crowd starts along its routes rather than
  // at its start places.
  if (scatter) m_planner->SkipSteps(*route, Rand());
  const NPlexa::CPoint aim = AimOf(route->GetCell());
  // Positions are 16.16 fixed point, hence the shift by 16.
  CWalker* walker = view.AddWalker(aim.x << 16, aim.y << 16, 0, type, 32, 0, ::CreateWalker(type));
  // Without a walker the route would stay in the planner unused, so it is released.
  if (!walker) {
    m_planner->ReleaseRoute(route);
    return nullptr;
  }
  walker->route = route;
  if (const CWalkerGraphics* set = walker->GetGraphicsSet()) walker->HeadTowards(*set, aim.x << 16, aim.y << 16);
  return walker;
}

bool CBuergerVerwaltung::AdvanceWalker(CWalker& walker, bool release) {
  CWalkerRoute* route = walker.route;
  if (!route || !m_planner) return false;
  // On a successful step the walker heads for the new cell's aim point.
  if (m_planner->StepRoute(*route)) {
    const NPlexa::CPoint aim = AimOf(route->GetCell());
    if (const CWalkerGraphics* set = walker.GetGraphicsSet()) walker.HeadTowards(*set, aim.x << 16, aim.y << 16);
    return true;
  }
  // At the path's end a route whose destination is not final starts another leg, except in a land
  // battle.
  if (!route->IsFinal() && !InLandBattle(walker) && StartNewLeg(walker)) return true;
  // With release the route is destroyed and detached; without it the walker keeps the finished
  // route.
  if (release) {
    m_planner->ReleaseRoute(route);
    walker.route = nullptr;
  }
  return false;
}

bool CBuergerVerwaltung::StartNewLeg(CWalker& walker) {
  if (!walker.route || !m_planner) return false;
  if (!m_planner->NewLeg(*walker.route, Rand())) return false;
  // The new leg's first step is taken at once, with release false so that a failed step leaves the
  // route in place.
  return AdvanceWalker(walker, false);
}

void CBuergerVerwaltung::ClearCounts() { m_counts.fill(0); }

void CBuergerVerwaltung::ClearCounts(CLightningView&) { ClearCounts(); }

void CBuergerVerwaltung::SpawnExtraWalkers(CLightningView& view, uint8_t) {
  if (!GetTown()) return;
  // Four walkers of type 12 (i = 0, 3, 6, 9) and eight of type 13, not scattered; detail is not
  // used.
  for (int32_t i = 0; i < 12; ++i) SpawnWalker(view, i % 3 == 0 ? 12 : 13, false, false);
}

void CBuergerVerwaltung::SpawnCitizens(CLightningView& view, uint8_t detail) {
  const CStadt* town = GetTown();
  if (!town) return;
  view.ResetCitizenTimer();
  ClearCounts();
  const std::array<int32_t, 4> crowd = FirstCrowd(town->GetPopulation(), detail);
  const auto spawn = [&](int32_t n, uint8_t even, uint8_t odd) {
    // An even draw picks the first type given and an odd draw the second.
    for (int32_t i = 0; i < n; ++i) SpawnWalker(view, (Rand() & 1) == 0 ? even : odd, true, true);
  };
  spawn(crowd[1], 9, 8);
  spawn(crowd[0], 7, 6);
  spawn(crowd[2], 11, 11);
  spawn(crowd[3], 5, 4);
  // The next refill is due now, so the first RefillCitizens call after the clock moves on refills.
  m_nextRefill = WalkerClock();
}

void CBuergerVerwaltung::RefillCitizens(CLightningView& view, uint8_t detail) {
  CStadt* town = GetTown();
  const uint32_t now = WalkerClock();
  // The signed difference keeps the due-time test right across clock wraparound.
  if (!town || int32_t(now - m_nextRefill) <= 0) return;
  // Changed houses make the walk grid stale, so it is rebuilt before any new route is searched.
  if (town->GetHouseMap().GetDirty() & CHouseMap::kDirtyWalkers) town->BuildWalkGrid(GetCitizenGrid(), false);
  // The next refill is scheduled before the land battle check, so during a battle intervals pass
  // without spawning.
  m_nextRefill = now + kRefillInterval;
  if (view.IsLandBattle()) return;
  const std::array<int32_t, kGroups> targets = RefillTargets(town->GetPopulation(), town->GetSoldiers(), detail);
  const auto refill = [&](int32_t group, auto pick) {
    // A group at or above its target spawns none; below it, at most kRefillStep walkers per call.
    const int32_t d = targets[size_t(group)] - m_counts[size_t(group)];
    for (int32_t i = 0; i < std::min(d, kRefillStep); ++i) SpawnWalker(view, pick(), false, true);
  };
  // An even draw gives 9 and an odd draw 8; sailors follow the same pattern with 5 and 4.
  refill(kPeople, [] { return uint8_t(8 + (1 - (Rand() & 1))); });
  refill(kWorkers, [] { return uint8_t(6 + (Rand() & 1)); });
  refill(kChildren, [] { return uint8_t(11); });
  refill(kSailors, [] { return uint8_t(4 + (1 - (Rand() & 1))); });
  refill(kGuards, [] { return uint8_t(2 + (Rand() & 1)); });
}

bool CBuergerVerwaltung::LoadLcrFile(CLightningView& view, const std::string& file) {
  int32_t type = 0;
  if (!ReadLcrType(file, type) || type < 0 || type > 255) return false;
  // A type the factory does not know makes no walker: the file loads nothing.
  CWalker* walker = ::CreateWalker(uint8_t(type));
  if (!walker) return false;
  // owned deletes the walker on every path that does not hand it to the view.
  std::unique_ptr<CWalker> owned(walker);
  if (!walker->LoadGraphics(file)) {
    // The set of a file whose figure image is missing stays with its class, as its template does.
    const CWalkerGraphicsList* list = walker->GraphicsList();
    if (!list || list->Count() <= walker->setIndex || list->Get(walker->setIndex) == nullptr) return false;
    view.AddTemplate(std::move(owned));
    return false;
  }
  view.AddTemplate(std::move(owned));
  return true;
}

// The view is not used; the shared factory makes the walker.
CWalker* CBuergerVerwaltung::CreateWalker(CLightningView&, uint8_t type) { return ::CreateWalker(type); }
