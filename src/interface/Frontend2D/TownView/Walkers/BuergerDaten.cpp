/*
 * Plans citizen walks over the shown town's walk grid. The constructor collects walk cells for
 * each place kind from the town's houses and house map. CreateRoute picks a start and a
 * destination kind for a walker type, picks a passable cell for each and searches the path between
 * them with A*. StepRoute then moves a route one cell per call while keeping the grid's occupied
 * marks, and NewLeg sends a route whose destination is not final on to another destination. Routes
 * are handed out as raw pointers that stay valid until ReleaseRoute or the planner's destruction.
 */
#include "Frontend2D/TownView/Walkers/BuergerDaten.h"

#include <algorithm>

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/Stadt.h"

namespace {
// Per place kind: final is copied into a route that ends there, and d1 and d2 are the offsets
// PickTarget subtracts from a place's cell for its candidate cells.
struct SKindInfo {
  uint8_t final, d1, d2;
};
constexpr SKindInfo kPlaceKinds[CBuergerDaten::kKinds] = {
    {0, 0, 0}, {0, 4, 4}, {1, 9, 10}, {0, 3, 3}, {0, 3, 3}, {1, 9, 10}, {0, 4, 4}, {1, 8, 8},
    {1, 8, 8}, {1, 6, 6}, {1, 6, 6}, {1, 6, 6}, {1, 6, 6}, {1, 6, 6}, {1, 6, 6}, {0, 0, 0}};

// Side steps look at the neighbours in this order, clockwise from up.
constexpr SPathPos kAround[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

int Rand() { return InterfaceRandom().Next(); }

// Converts a house-map cell (row first) to the walk-grid cell that the planner stores and searches
// on.
SPathPos WalkCell(SMapPos p) {
  return {int16_t(CHouseMap::WalkX(p.row, p.column)), int16_t(CHouseMap::WalkY(p.row, p.column))};
}

// Types 0, 1, 14, 15 and any type from 16 up get an empty list, so CreateRoute and NewLeg make
// nothing for them.
const std::vector<uint8_t>& Kinds(uint8_t type, bool destinations) {
  static const std::vector<uint8_t> none;
  static const std::vector<uint8_t> guards = {12, 14, 9, 5, 8, 6};
  static const std::vector<uint8_t> starts[16] = {
      {}, {}, guards, guards, {8}, {9}, {12, 8, 7, 14, 13}, {8, 7, 14, 13}, {12, 8, 9, 5, 10}, {12, 8, 2, 5, 10},
      {12}, {12, 8, 2, 11}, {4}, {15}, {}, {}};
  static const std::vector<uint8_t> goals[16] = {
      {}, {}, guards, guards, {9}, {8}, {12, 8, 7, 14, 13}, {8, 7, 14, 13}, {12, 8, 9, 5, 10, 3}, {12, 8, 2, 5, 10, 3},
      {8}, {12, 8, 2, 11}, {4, 15}, {15}, {}, {}};
  if (type >= 16) return none;
  return destinations ? goals[type] : starts[type];
}
}  // namespace

uint8_t CBuergerDaten::FinalOf(int32_t kind) { return kPlaceKinds[kind & 15].final; }
const std::vector<uint8_t>& CBuergerDaten::StartKinds(uint8_t type) { return Kinds(type, false); }
const std::vector<uint8_t>& CBuergerDaten::DestinationKinds(uint8_t type) { return Kinds(type, true); }

CBuergerDaten::CBuergerDaten(CCitizenGrid& grid, CStadtHandle town)
    : m_grid(grid), m_town(town), m_search(grid, &CTownGrid::StepCost, &CTownGrid::Heuristic) {
  const CStadt* t = town.Get();
  // Without a town every place list stays empty, so PickTarget always falls back to random cells.
  if (!t) return;
  t->GetHouseList().ForEach([this](const CHouse& house) {
    if (!house.IsPresent()) return;
    const uint8_t type = house.GetType();
    int32_t kind = -1;
    // Houses of type below 16 count as kind 14, 16 to 21 as 12, 22 as 13, 23 as 11, 24 as 10 and
    // 25 as 3; higher types, absent houses and unset cells add nothing.
    if (type < 16) kind = 14;
    else if (type <= 21) kind = 12;
    else if (type == 22) kind = 13;
    else if (type == 23) kind = 11;
    else if (type == 24) kind = 10;
    else if (type == 25) kind = 3;
    const SMapPos at{house.GetRow(), house.GetColumn()};
    if (kind >= 0 && at.IsSet()) m_places[size_t(kind)].push_back(WalkCell(at));
  });
  const CHouseMap& map = t->GetHouseMap();
  const auto add = [this](int32_t kind, SMapPos p) {
    if (p.IsSet()) m_places[size_t(kind)].push_back(WalkCell(p));
  };
  // Our house map names its places (docs/walkers.md): the palace, the church, the harbour, the
  // shipyard, the trading house, the two gates and the eight market-stall slots.
  add(5, map.GetSiteRecord(0).GetPos());
  add(2, map.GetSiteRecord(1).GetPos());
  add(9, map.GetHarbourPos());
  add(7, map.GetSiteRecord(2).GetPos());
  add(8, map.GetSiteRecord(3).GetPos());
  add(6, map.GetGate(0));
  add(6, map.GetGate(1));
  // Each market-stall slot that is set adds one kind 4 place.
  for (uint32_t k = 0; k < uint32_t(CHouseMap::kMoreSites); ++k) add(4, map.GetMoreSite(k).GetPos());
}

// No town handle is kept, so nothing is read from a town.
CBuergerDaten::CBuergerDaten(CCitizenGrid& grid, const std::array<std::vector<SPathPos>, kKinds>& places)
    : m_grid(grid), m_places(places), m_search(grid, &CTownGrid::StepCost, &CTownGrid::Heuristic) {}

CBuergerDaten::~CBuergerDaten() = default;

// The A* search reads the grid's average cost, so this must run before each FindPath; estimated
// routes use cost entry 4, the others entry 6.
void CBuergerDaten::SetEstimate(bool estimate) { m_grid.SetAverageCost(m_grid.GetCost(estimate ? 4 : 6)); }

bool CBuergerDaten::PickTarget(int32_t random, int32_t kind, SPathPos& out, const SPathPos* near) {
  const std::vector<SPathPos>& table = m_places[size_t(kind & 15)];
  // Kind 15, and any kind without places, goes straight to random cells.
  if (kind < kRandomKind && !table.empty()) {
    // Only the low 16 bits of random choose the place.
    const SPathPos c = table[uint16_t(random) % table.size()];
    const int32_t d1 = kPlaceKinds[kind].d1, d2 = kPlaceKinds[kind].d2;
    // For c = (50, 80) and kind 2 (d1 9, d2 10) the tries are (41,71), (42,70), (41,80), (50,70),
    // (51,80), (50,81); the first passable one wins.
    const SPathPos tries[6] = {{int16_t(c.x - d1), int16_t(c.y + 1 - d2)}, {int16_t(c.x + 1 - d1), int16_t(c.y - d2)},
                               {int16_t(c.x - d1), c.y},                   {c.x, int16_t(c.y - d2)},
                               {int16_t(c.x + 1), c.y},                    {c.x, int16_t(c.y + 1)}};
    for (const SPathPos& cell : tries)
      if (m_grid.IsPassable(cell)) {
        out = cell;
        return true;
      }
  }
  // Fallback: up to 260 random cells, within 25 cells of near on each axis when it is given,
  // otherwise x 1 to 239 and y 1 to 238; false when none is passable.
  for (int32_t i = 0; i < kRandomTries; ++i) {
    SPathPos cell;
    if (near) {
      cell.x = int16_t(Rand() % (2 * kNearRange + 1) + near->x - kNearRange);
      cell.y = int16_t(Rand() % (2 * kNearRange + 1) + near->y - kNearRange);
    } else {
      cell.x = int16_t(Rand() % 239 + 1);
      cell.y = int16_t(Rand() % 238 + 1);
    }
    if (m_grid.IsPassable(cell)) {
      out = cell;
      return true;
    }
  }
  return false;
}

// Clearing first means a failed search leaves the path empty.
bool CBuergerDaten::FindPath(SPathPos start, SPathPos goal, std::vector<SPathPos>& path) {
  path.clear();
  return m_search.FindPath(start, goal, path) != 0;
}

CWalkerRoute* CBuergerDaten::CreateRoute(uint8_t type, int32_t random, bool estimate) {
  const std::vector<uint8_t>& starts = StartKinds(type);
  const std::vector<uint8_t>& goals = DestinationKinds(type);
  if (starts.empty() || goals.empty()) return nullptr;
  // Low 16 bits pick the start kind, bits 8 to 15 the destination: random 0x1234 for type 6 gives
  // 4660 % 5 = 0 (kind 12) and 18 % 5 = 3 (kind 14).
  const uint8_t s = starts[uint16_t(random) % starts.size()];
  const uint8_t d = goals[(uint16_t(random) >> 8) % goals.size()];
  SPathPos start, goal;
  // The shifted random values let the two picks use other bits; the goal's random fallback stays
  // within kNearRange of the chosen start.
  if (!PickTarget(random >> 1, s, start, nullptr) || !PickTarget(random >> 2, d, goal, &start)) return nullptr;
  auto route = std::make_unique<CWalkerRoute>();
  route->kind = type;
  route->estimate = estimate ? 1 : 0;
  // Set before the search; if the search fails, the unique_ptr destroys the route and null is
  // returned.
  SetEstimate(estimate);
  if (!FindPath(start, goal, route->path)) return nullptr;
  route->current = start;
  route->final = FinalOf(d);
  // The list owns the route; the returned pointer stays valid until ReleaseRoute.
  m_routes.push_back(std::move(route));
  return m_routes.back().get();
}

bool CBuergerDaten::StepRoute(CWalkerRoute& route) {
  // The old cell is freed first, so at the path's end the route holds no occupied mark.
  m_grid.SetOccupied(route.current.x, route.current.y, false);
  const SPathPos previous = route.current;
  if (!route.PopNext()) return false;
  const auto blocked = [this](SPathPos c) { return !m_grid.IsPassable(c) || m_grid.IsOccupied(c.x, c.y); };
  // A blocked next cell is replaced by a side cell of the previous one: stepping (10,10) to
  // (11,10) matches kAround[2], so (11,11) is tried and then (11,9); if both are blocked, the
  // walker still takes the blocked cell.
  if (blocked(route.current)) {
    const SPathPos step{int16_t(route.current.x - previous.x), int16_t(route.current.y - previous.y)};
    // A step that matches no neighbour offset gets no side step.
    for (int32_t i = 0; i < 8; ++i) {
      if (kAround[i] != step) continue;
      for (int32_t turn : {1, 7}) {
        const SPathPos o = kAround[(i + turn) & 7];
        const SPathPos side{int16_t(previous.x + o.x), int16_t(previous.y + o.y)};
        if (!blocked(side)) {
          route.current = side;
          break;
        }
      }
      break;
    }
  }
  m_grid.SetOccupied(route.current.x, route.current.y, true);
  return true;
}

void CBuergerDaten::SkipSteps(CWalkerRoute& route, int32_t random) {
  const uint32_t n = route.Count();
  if (n < 2) return;
  // At least one cell always remains: with 10 cells and random 25, 25 % 9 = 7 cells are skipped
  // and current becomes the last one skipped; occupancy is not touched.
  const uint32_t skip = uint16_t(random) % (n - 1);
  for (uint32_t i = 0; i < skip; ++i) route.PopNext();
}

bool CBuergerDaten::NewLeg(CWalkerRoute& route, int32_t random) {
  const std::vector<uint8_t>& goals = DestinationKinds(route.kind);
  if (goals.empty()) return false;
  const uint8_t d = goals[uint16_t(random) % goals.size()];
  SPathPos goal;
  const SPathPos near = route.current;
  // The random fallback searches around the cell the route stands on.
  if (!PickTarget(random, d, goal, &near)) return false;
  // final changes even when the search below fails and leaves the path empty.
  route.final = FinalOf(d);
  SetEstimate(route.estimate != 0);
  return FindPath(route.current, goal, route.path);
}

void CBuergerDaten::ReleaseRoute(CWalkerRoute* route) {
  // A pointer this planner does not own is ignored; any copy of a released pointer dangles.
  m_routes.remove_if([route](const std::unique_ptr<CWalkerRoute>& r) { return r.get() == route; });
}

bool CBuergerDaten::OwnsRoute(const CWalkerRoute* route) const {
  return std::any_of(m_routes.begin(), m_routes.end(), [route](const auto& r) { return r.get() == route; });
}
