#include "PlotGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <sstream>
#include <stdexcept>

#include "HarbourCoast.h"
#include "SeaBattle/Coast/CoastLine.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/TownNames.h"

namespace plotgen {
namespace {
constexpr int kRows = CHouseMap::kRows;
constexpr int kCols = CHouseMap::kColumns;
constexpr int kCells = CHouseMap::kCells;
constexpr int kWalk = 241;

// Ground coordinates of a cell: x east, y south, in half cell widths (a cell is 2 × 1 on the
// screen; the ground is square, so its height counts twice). The map's middle is (0, 0).
struct SVec {
  double x = 0, y = 0;
};
SVec operator+(SVec a, SVec b) { return {a.x + b.x, a.y + b.y}; }
SVec operator-(SVec a, SVec b) { return {a.x - b.x, a.y - b.y}; }
SVec operator*(SVec a, double k) { return {a.x * k, a.y * k}; }
double Dot(SVec a, SVec b) { return a.x * b.x + a.y * b.y; }
double Dist2(SVec a, SVec b) { return Dot(a - b, a - b); }

int RowOf(int i) { return i / kCols; }
int ColOf(int i) { return i % kCols; }
SVec Ground(int i) { return {double(ColOf(i) - 113), double(2 * RowOf(i) + (ColOf(i) & 1) - 128)}; }
int WalkX(int i) { return CHouseMap::WalkX(RowOf(i), ColOf(i)); }
int WalkY(int i) { return CHouseMap::WalkY(RowOf(i), ColOf(i)); }
// The cell at walk coordinates, -1 outside the grid.
int CellOfWalk(int x, int y) {
  const int c = x + y - 127;
  const int r = x - (c + 1) / 2;
  return c < 0 || c >= kCols || r < 0 || r >= kRows ? -1 : r * kCols + c;
}
// The four walk neighbours (the diagonal steps of the grid).
std::array<int, 4> Neighbours(int i) {
  const int x = WalkX(i), y = WalkY(i);
  return {CellOfWalk(x + 1, y), CellOfWalk(x - 1, y), CellOfWalk(x, y + 1), CellOfWalk(x, y - 1)};
}
bool InEdge(int i) {
  const int r = RowOf(i), c = ColOf(i);
  return r == 0 || r == kRows - 1 || c < 2 || c > 223;
}

// Where a harbour battle shows the plot: the town map moved by the town's harbour-battle shift
// into an arena of the town map's size, with open sea wherever the moved plot leaves it on the
// side of its harbour direction; and what the battle's ships bring there: the largest hull's
// half length and the farthest range of their guns.
struct SBattleFrame {
  int dx = 0, dy = 0;
  uint8_t direction = 255;
  float halfLength = 0, range = 0;
  // A cell's point on the town map, unmoved.
  static int MapX(int i) { return 34 * RowOf(i) + 17 + 17 * (ColOf(i) & 1); }
  static int MapY(int i) { return 21 * (ColOf(i) / 2) + 11 + 11 * (ColOf(i) & 1); }
  // The cell lies in the arena, at least `margin` town-map pixels inside its edges.
  bool Shows(int i, int margin = 0) const {
    const int x = MapX(i) + dx, y = MapY(i) + dy;
    return x >= margin && y >= margin && x < 4352 - margin && y < 2373 - margin;
  }
  // An edge cell of the plot beyond which the arena's open sea lies.
  bool FacesOpenSea(int i) const {
    const int r = RowOf(i), c = ColOf(i);
    return Shows(i) && ((dx < 0 && r == kRows - 1) || (dx > 0 && r == 0) || (dy < 0 && c > 223) || (dy > 0 && c < 2));
  }
};

SBattleFrame BattleFrameOf(int number, float range) {
  int32_t dx = 0, dy = 0;
  if (!NTownNames::GetHarbourBattleShift(static_cast<uint32_t>(number), dx, dy)) return {};
  return {dx, dy, NTownNames::GetHarbourDirection(static_cast<uint32_t>(number)), LargestHalfLength(), range};
}

// The eight directions of the house map (0 south, 2 east, 4 north, 6 west) on the ground.
SVec Direction(int k) {
  static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  const double n = (kDx[k & 7] != 0 && kDy[k & 7] != 0) ? std::sqrt(0.5) : 1.0;
  return {kDx[k & 7] * n, kDy[k & 7] * n};
}
int NearestDirection(SVec v) {
  int best = 0;
  double value = -std::numeric_limits<double>::infinity();
  for (int k = 0; k < 8; ++k)
    if (const double d = Dot(v, Direction(k)); d > value) {
      value = d;
      best = k;
    }
  return best;
}

// A deterministic hash of a cell and a seed, for trees and wobbles.
uint32_t Hash(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Walk-step distances from a set of source cells over the cells `through` allows.
std::vector<int> Distances(const std::function<bool(int)>& source, const std::function<bool(int)>& through) {
  std::vector<int> dist(kCells, std::numeric_limits<int>::max());
  std::queue<int> queue;
  for (int i = 0; i < kCells; ++i)
    if (source(i)) {
      dist[i] = 0;
      queue.push(i);
    }
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop();
    for (int n : Neighbours(i))
      if (n >= 0 && dist[n] == std::numeric_limits<int>::max() && through(n)) {
        dist[n] = dist[i] + 1;
        queue.push(n);
      }
  }
  return dist;
}

// Keeps the water that reaches the map's edge and the largest piece of land.
void Clean(std::vector<uint8_t>& water) {
  const std::vector<int> open =
      Distances([&](int i) { return water[i] && InEdge(i); }, [&](int i) { return water[i] != 0; });
  for (int i = 0; i < kCells; ++i)
    if (water[i] && open[i] == std::numeric_limits<int>::max()) water[i] = 0;
  std::vector<int> piece(kCells, -1);
  std::vector<int> sizes;
  for (int i = 0; i < kCells; ++i) {
    if (water[i] || piece[i] >= 0) continue;
    const int id = static_cast<int>(sizes.size());
    int size = 0;
    std::queue<int> queue;
    queue.push(i);
    piece[i] = id;
    while (!queue.empty()) {
      const int c = queue.front();
      queue.pop();
      ++size;
      for (int n : Neighbours(c))
        if (n >= 0 && !water[n] && piece[n] < 0) {
          piece[n] = id;
          queue.push(n);
        }
    }
    sizes.push_back(size);
  }
  if (sizes.empty()) return;
  const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
  for (int i = 0; i < kCells; ++i)
    if (!water[i] && piece[i] != largest) water[i] = 1;
}

double WaterShare(const std::vector<uint8_t>& water) {
  int n = 0, w = 0;
  for (int i = 0; i < kCells; ++i) {
    if (InEdge(i)) continue;
    ++n;
    w += water[i];
  }
  return double(w) / n;
}

// ---------------------------------------------------------------------------------------
// The layout of one plot

enum EUse : uint8_t { kOpenLand, kQuay, kFixed, kMargin, kMarket, kKeepFree };

class CLayout {
 public:
  CLayout(std::vector<uint8_t> water, uint8_t seaSide, uint8_t shipSide, uint8_t towerStyle, uint32_t seed, bool island,
          SBattleFrame battle)
      : m_Water(std::move(water)), m_SeaSide(seaSide), m_ShipSide(shipSide), m_Style(towerStyle), m_Seed(seed),
        m_Island(island), m_Battle(battle), m_Use(kCells, kOpenLand) {}

  CHouseMap Build();

 private:
  bool Land(int i) const { return i >= 0 && !m_Water[i] && !InEdge(i); }
  // The cells of a square of walk coordinates from (x0 - size + 1, y0 - size + 1) to (x0, y0),
  // widened by a margin on every side; f(cell, inMargin), -1 for cells outside the grid.
  template <class F>
  static void ForSquare(int anchor, int size, int margin, F&& f) {
    const int x0 = WalkX(anchor), y0 = WalkY(anchor);
    for (int x = x0 - size + 1 - margin; x <= x0 + margin; ++x)
      for (int y = y0 - size + 1 - margin; y <= y0 + margin; ++y) {
        const bool inMargin = x < x0 - size + 1 || x > x0 || y < y0 - size + 1 || y > y0;
        f(CellOfWalk(x, y), inMargin);
      }
  }
  // Whether a square (with its margin) lies on free building land at least `shore` steps off the water.
  bool Fits(int anchor, int size, int margin, int shore) const {
    bool ok = true;
    ForSquare(anchor, size, margin, [&](int c, bool) {
      ok = ok && c >= 0 && Land(c) && m_Shore[c] >= shore && m_Use[c] == kOpenLand;
    });
    return ok;
  }
  void Reserve(int anchor, int size, int margin, EUse body) {
    ForSquare(anchor, size, margin, [&](int c, bool inMargin) {
      if (c < 0 || !Land(c)) return;
      if (!inMargin)
        m_Use[c] = body;
      else if (m_Use[c] == kOpenLand || m_Use[c] == kQuay)
        m_Use[c] = kMargin;
    });
  }
  // The valid cell nearest a ground point (the first of the cells in order of distance);
  // throws when there is none.
  int Nearest(SVec target, const std::function<bool(int)>& valid, const char* what) const {
    // Cells by whole distance first (a bucket each), the exact order inside a bucket.
    std::vector<std::vector<std::pair<double, int>>> buckets(512);
    for (int i = 0; i < kCells; ++i) {
      const double d = Dist2(Ground(i), target);
      buckets[std::min<size_t>(static_cast<size_t>(std::sqrt(d)), buckets.size() - 1)].push_back({d, i});
    }
    for (auto& bucket : buckets) {
      std::sort(bucket.begin(), bucket.end());
      for (const auto& [distance, i] : bucket)
        if (valid(i)) return i;
    }
    throw std::runtime_error(std::string("plotgen: no place for ") + what);
  }
  int PlaceBuilding(SVec target, int size, int shore, EUse use, const char* what) {
    const int anchor = Nearest(target, [&](int i) { return Fits(i, size, 2, shore); }, what);
    Reserve(anchor, size, 2, use);
    return anchor;
  }
  SVec At(double u, double v) const { return m_CentreGround + m_Along * u + m_Inland * v; }
  static SMapPos Pos(int i) { return {static_cast<uint8_t>(RowOf(i)), static_cast<uint8_t>(ColOf(i))}; }
  // Picks up to n of the candidates spread as far apart as they can be, starting nearest a point.
  std::vector<int> Spread(const std::vector<int>& candidates, SVec start, int n, double minGap) const;
  std::vector<int> TowerSites(SVec harbourGround) const;

  std::vector<uint8_t> m_Water;
  uint8_t m_SeaSide, m_ShipSide, m_Style;
  uint32_t m_Seed;
  bool m_Island;
  SBattleFrame m_Battle;
  std::vector<uint8_t> m_Use;
  std::vector<int> m_Shore;
  SVec m_Along, m_Inland, m_CentreGround;
};

std::vector<int> CLayout::Spread(const std::vector<int>& candidates, SVec start, int n, double minGap) const {
  std::vector<int> chosen;
  if (candidates.empty()) return chosen;
  int first = candidates[0];
  for (int c : candidates)
    if (Dist2(Ground(c), start) < Dist2(Ground(first), start)) first = c;
  chosen.push_back(first);
  while (static_cast<int>(chosen.size()) < n) {
    int best = -1;
    double bestGap = 0;
    for (int c : candidates) {
      double gap = std::numeric_limits<double>::infinity();
      for (int k : chosen) gap = std::min(gap, Dist2(Ground(c), Ground(k)));
      if (gap > bestGap) {
        best = c;
        bestGap = gap;
      }
    }
    if (best < 0 || bestGap < minGap * minGap) break;
    chosen.push_back(best);
  }
  return chosen;
}

// Ten tower sites behind the quay, spread along the shore (closer together on a short one),
// where the ships of a harbour battle reach them: on the part of the plot the battle shows, by
// water that its open sea leads to. Where that shore is too short for ten, the plot's edges on
// the open sea count as shore too (six rows in from a side edge is some twelve steps). Every
// site's tower stands on land as the battle's ground shows it and as its coast tells it, within
// the guns' range, less a margin for the aim, of water that a ship of the largest hull sails to.
std::vector<int> CLayout::TowerSites(SVec harbourGround) const {
  const std::vector<int> led = Distances([&](int i) { return m_Water[i] && m_Battle.FacesOpenSea(i); },
                                         [&](int i) { return m_Water[i] && m_Battle.Shows(i); });
  const auto reached = [&](int i) { return led[i] != std::numeric_limits<int>::max(); };
  // The battle's coast is drawn from the plot's land and water alone, which the sites leave.
  CHouseMap ground;
  for (int i = 0; i < kCells; ++i) ground.SetCell(i, m_Water[i] || InEdge(i) ? CHouseMap::kWater : CHouseMap::kFree);
  const NVlkExt::SCoastFile coast = HarbourCoast(ground, m_Battle.dx, m_Battle.dy, m_Battle.direction);
  CCoastLine line;
  line.Build(coast.vertices.data(), NVlkExt::SCoastFile::kStride, coast.VertexCount(), float(m_Battle.dx),
             float(m_Battle.dy), m_Battle.direction);
  const CReachedWater sea(line, m_Battle.halfLength, m_Battle.dx, m_Battle.dy);
  // A tower far out in the guns' range is seldom hit from the nearest water a big ship keeps,
  // while its own guns hit back: the sites keep within seven tenths of the range.
  constexpr float kAimShare = 0.7f;
  std::vector<int8_t> underFire(kCells, -1);
  const auto inReach = [&](int i) {
    if (underFire[i] < 0) {
      float x = 0, y = 0;
      TowerPoint(Pos(i), m_Battle.dx, m_Battle.dy, x, y);
      underFire[i] = line.IsOnLand(x, y) && DrawnLand(ground, m_Battle.dx, m_Battle.dy, x, y) &&
                     sea.DistanceTo(x, y) <= kAimShare * m_Battle.range;
    }
    return underFire[i] == 1;
  };
  std::vector<int> towers;
  for (const bool edges : {false, true}) {
    const std::vector<int> shore = Distances([&](int i) { return reached(i) || (edges && m_Battle.FacesOpenSea(i)); },
                                             [&](int i) { return !m_Water[i]; });
    for (int reach = 5; reach <= (edges ? 17 : 9) && towers.size() < 10; reach += 2) {
      std::vector<int> towerCells;
      for (int i = 0; i < kCells; ++i) {
        if (!Land(i) || m_Shore[i] < 3 || shore[i] < 3 || shore[i] > reach || !m_Battle.Shows(i, 68) || RowOf(i) < 6 ||
            RowOf(i) > 121 || ColOf(i) < 8 || ColOf(i) > 217)
          continue;
        bool ok = true;
        ForSquare(i, 3, 1, [&](int c, bool) { ok = ok && c >= 0 && Land(c) && m_Use[c] == kOpenLand; });
        if (ok && inReach(i)) towerCells.push_back(i);
      }
      for (double gap = 10.0; gap >= 4.0 && towers.size() < 10; gap -= 2.0) towers = Spread(towerCells, harbourGround, 10, gap);
    }
    if (towers.size() == 10) return towers;
  }
  throw std::runtime_error("plotgen: too few tower sites");
}

CHouseMap CLayout::Build() {
  m_Shore = Distances([&](int i) { return m_Water[i] != 0; }, [&](int i) { return !m_Water[i]; });
  const std::vector<int> offshore = Distances([&](int i) { return !m_Water[i]; }, [&](int i) { return m_Water[i] != 0; });
  for (int i = 0; i < kCells; ++i)
    if (Land(i) && m_Shore[i] <= 2) m_Use[i] = kQuay;

  const SVec sea = Direction(m_SeaSide);
  m_Inland = sea * -1.0;
  m_Along = {-sea.y, sea.x};

  // The harbour: on a coast the shore nearest the middle of the map, on an island the shore
  // furthest out on the harbour side.
  const auto shore = [&](int i) { return Land(i) && m_Shore[i] == 1; };
  int harbour = -1;
  double best = 0;
  for (int i = 0; i < kCells; ++i) {
    if (!shore(i)) continue;
    const SVec g = Ground(i);
    const double value = m_Island ? -(Dot(g, sea) - 0.5 * std::abs(Dot(g, m_Along))) : Dot(g, g);
    if (harbour < 0 || value < best) {
      harbour = i;
      best = value;
    }
  }
  if (harbour < 0) throw std::runtime_error("plotgen: no shore");
  const SVec harbourGround = Ground(harbour);

  // The town centre (the town hall) inland from the harbour, the other fixed buildings round it.
  m_CentreGround = harbourGround + m_Inland * (m_Island ? 44.0 : 46.0);
  const int centre = PlaceBuilding(m_CentreGround, 6, 18, kFixed, "the town hall");
  m_CentreGround = Ground(centre);
  const int trade = PlaceBuilding(At(0, -26), 6, 6, kFixed, "the trading house");
  const int palace = PlaceBuilding(At(-30, -6), 6, 8, kFixed, "the palace");
  const int church = PlaceBuilding(At(0, 32), 10, 8, kFixed, "the church");
  const int tavern = PlaceBuilding(At(32, 26), 6, 8, kKeepFree, "the tavern");
  const int marker = PlaceBuilding(At(-30, 28), 6, 8, kFixed, "the building master's yard");

  // The market: open ground with eight stall slots in two rows of four.
  const int market = Nearest(At(32, -8), [&](int i) { return Fits(i, 13, 2, 6); }, "the market");
  Reserve(market, 13, 2, kMarket);
  std::array<SSiteRecord, 8> stalls;
  for (int k = 0; k < 8; ++k) {
    const int i = k % 4, j = k / 4;
    const int cell = CellOfWalk(WalkX(market) - 1 - 3 * i, WalkY(market) - 2 - 6 * j);
    stalls[k] = {static_cast<uint8_t>(RowOf(cell)), static_cast<uint8_t>(ColOf(cell)),
                 static_cast<uint8_t>(j == 0 ? 1 : 5), 0};
  }
  stalls[0].variantHigh = m_Style;

  // The plaza before the town hall.
  std::vector<int> plaza;
  const SVec plazaMiddle = (m_CentreGround + Ground(trade)) * 0.5;
  for (int i = 0; i < kCells; ++i)
    if (Land(i) && (m_Use[i] == kOpenLand || m_Use[i] == kMargin) && Dist2(Ground(i), plazaMiddle) <= 7.5 * 7.5) {
      m_Use[i] = kKeepFree;
      plaza.push_back(i);
    }

  // The shipyard at the water along the coast from the harbour.
  const SVec yardTarget = harbourGround + m_Along * -48.0;
  const int shipyard = Nearest(
      yardTarget,
      [&](int i) {
        if (!Land(i) || m_Shore[i] > 2) return false;
        bool ok = true;
        ForSquare(i, 8, 0, [&](int c, bool) { ok = ok && c >= 0 && !InEdge(c) && (m_Water[c] || m_Use[c] == kQuay || m_Use[c] == kOpenLand); });
        return ok;
      },
      "the shipyard");
  ForSquare(shipyard, 8, 0, [&](int c, bool) {
    if (c >= 0 && Land(c)) m_Use[c] = kFixed;
  });

  const std::vector<int> towers = TowerSites(harbourGround);
  // Sites may stand close on a short shore: a margin leaves another tower's ground fixed.
  for (int t : towers) ForSquare(t, 2, 1, [&](int c, bool inMargin) {
      if (c >= 0 && Land(c)) m_Use[c] = inMargin && m_Use[c] != kFixed ? kMargin : kFixed;
    });

  // Berths in the water before the harbour.
  std::vector<int> berthCells;
  for (int i = 0; i < kCells; ++i)
    if (m_Water[i] && !InEdge(i) && offshore[i] >= 4 && offshore[i] <= 6 && Dist2(Ground(i), harbourGround) <= 80.0 * 80.0)
      berthCells.push_back(i);
  const std::vector<int> berths = Spread(berthCells, harbourGround, 12, 9.0);

  // Two gates and the land reference, inland as far as the map goes. The old town's core is
  // closed ground in a land battle (only its streets lead through), so the attackers land and
  // the gates stand outside it.
  const auto core = [&](int i) { return Dist2(Ground(i), m_CentreGround) <= 48.0 * 48.0; };
  const auto interior = [&](int i) {
    const int r = RowOf(i), c = ColOf(i);
    return Land(i) && r >= 8 && r <= 119 && c >= 20 && c <= 215 && m_Shore[i] >= 8;
  };
  double deepest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < kCells; ++i)
    if (interior(i)) deepest = std::max(deepest, Dot(Ground(i) - m_CentreGround, m_Inland));
  const auto gateFits = [&](int i) {
    if (!interior(i) || m_Use[i] != kOpenLand || core(i)) return false;
    bool ok = true;
    ForSquare(i, 5, 2, [&](int c, bool) { ok = ok && c >= 0 && Land(c) && m_Use[c] == kOpenLand; });
    return ok;
  };
  const double gateDepth = std::max(deepest - 8.0, 40.0);
  int gates[2];
  for (int g = 0; g < 2; ++g) {
    gates[g] = Nearest(At(g == 0 ? -26.0 : 26.0, gateDepth), [&](int i) { return gateFits(i) && (g == 0 || i != gates[0]); },
                       "a gate");
    ForSquare(gates[g], 5, 2, [&](int c, bool) {
      if (c >= 0 && Land(c)) m_Use[c] = kKeepFree;
    });
  }
  const int land = Nearest(At(0, deepest), [&](int i) { return Land(i) && m_Shore[i] >= 4 && m_Use[i] == kOpenLand && !core(i); },
                           "the land side");

  // Four sites for the town view's decorations, in the outskirts.
  std::array<int, 4> extra{};
  const double extraDepth = std::max(std::min(deepest - 20.0, 60.0), 20.0);
  const SVec extraTargets[4] = {At(-58, extraDepth), At(58, extraDepth), At(-62, 6), At(62, 6)};
  for (int k = 0; k < 4; ++k) {
    extra[k] = Nearest(extraTargets[k], [&](int i) { return Fits(i, 3, 1, 4); }, "a decoration site");
    Reserve(extra[k], 3, 1, kFixed);
  }

  // The cells: water, the edge, the margin band, the quay, fixed ground, the market, and the
  // building plots where a whole footprint fits on open land.
  CHouseMap map;
  for (int i = 0; i < kCells; ++i) {
    const int r = RowOf(i), c = ColOf(i);
    uint8_t code = CHouseMap::kFree;
    if (InEdge(i))
      code = m_Water[i] ? CHouseMap::kWater : CHouseMap::kOutside;
    else if (m_Water[i])
      code = CHouseMap::kWater;
    else if (m_Use[i] == kFixed)
      code = CHouseMap::kFixed;
    else if (m_Use[i] == kMarket)
      code = CHouseMap::kOpen;
    else if (m_Use[i] == kMargin || r <= 2 || r >= 125 || c <= 5 || c >= 220)
      code = CHouseMap::kMargin;
    if (code <= CHouseMap::kMargin && !m_Water[i] && core(i)) code |= CHouseMap::kCoreBit;
    map.SetCell(i, code);
  }
  for (int i = 0; i < kCells; ++i) {
    const int r = RowOf(i), c = ColOf(i);
    if (r < 5 || r > 122 || c < 16 || c > 219 || map.GetCode(i) > CHouseMap::kCoreBit) continue;
    bool ok = true;
    ForSquare(i, 6, 2, [&](int cell, bool) {
      ok = ok && cell >= 0 && Land(cell) && m_Shore[cell] >= 3 && m_Use[cell] == kOpenLand && RowOf(cell) >= 3 &&
           RowOf(cell) <= 124 && ColOf(cell) >= 6 && ColOf(cell) <= 219;
    });
    if (ok) map.SetCell(i, static_cast<uint8_t>(map.GetCell(i) | CHouseMap::kPlot));
  }

  for (int i : plaza) map.SetPlazaCell(static_cast<uint8_t>(RowOf(i)), static_cast<uint8_t>(ColOf(i)));
  // Palms on the quay and on the open outskirts no building takes.
  for (int i = 0; i < kCells; ++i) {
    const int below = CHouseMap::DownLeft(i);
    if (!CHouseMap::InMap(below) || !Land(i) || !Land(below)) continue;
    const bool quay = m_Use[i] == kQuay && m_Use[below] == kQuay;
    const bool outskirts = map.GetCode(i) == CHouseMap::kFree && map.GetCode(below) == CHouseMap::kFree &&
                           m_Use[i] == kOpenLand && m_Use[below] == kOpenLand && !core(i);
    if ((quay && Hash(i, m_Seed) % 29 == 0) || (outskirts && Hash(i, m_Seed + 1) % 11 == 0))
      if (map.CanPlantTree(i)) map.SetTreePair(static_cast<uint8_t>(RowOf(i)), static_cast<uint8_t>(ColOf(i)));
  }

  map.SetCentre(static_cast<uint8_t>(RowOf(centre)), static_cast<uint8_t>(ColOf(centre)));
  map.SetHarbourPos(Pos(harbour));
  map.SetLandPos(Pos(land));
  map.SetMarkerPos(Pos(marker));
  map.SetEntryPos(Pos(centre));
  map.SetGate(0, Pos(gates[0]));
  map.SetGate(1, Pos(gates[1]));
  std::vector<SMapPos> berthPos;
  for (int b : berths) berthPos.push_back(Pos(b));
  map.SetBerths(berthPos.data(), static_cast<uint32_t>(berthPos.size()));
  for (int k = 0; k < 10; ++k) map.SetTowerSite(k, Pos(towers[k]));
  for (int k = 0; k < 4; ++k) map.SetExtraSite(k, Pos(extra[k]));
  const SMapPos tavernPos = Pos(tavern);
  // The harbour buildings' pictures face one of the four diagonals of the town view (north-east,
  // north-west, south-east, south-west: the shipyard's and the dock's variants 0 to 3); the sea
  // side's eight directions lie on screen as east, south-east, south, south-west, west,
  // north-west, north and north-east, and a side between two diagonals takes the next one round.
  static constexpr uint8_t kFacing[8] = {2, 2, 3, 3, 1, 1, 0, 0};
  const uint8_t facing = kFacing[m_SeaSide & 7];
  const auto site = [&](int cell, uint8_t high) {
    return SSiteRecord{static_cast<uint8_t>(RowOf(cell)), static_cast<uint8_t>(ColOf(cell)), facing, high};
  };
  map.SetSiteRecord(0, site(palace, 0));
  map.SetSiteRecord(1, site(church, tavernPos.row));
  map.SetSiteRecord(2, site(shipyard, tavernPos.column));
  map.SetSiteRecord(3, site(trade, 0));
  for (int k = 0; k < 8; ++k) map.SetMoreSite(k, stalls[k]);
  map.SetSides(m_SeaSide, m_ShipSide);
  map.MarkGates();
  return map;
}

// The water of a town's plot from the mask around its place: the coast of some ten mask cells
// round the town (smoothed), moved along the sea direction until about a third is water.
std::vector<uint8_t> CoastWater(const SNavMask& mask, int x, int y, uint8_t seaSide) {
  const int cx = x / 4, cy = y / 4;
  constexpr int kHalf = 24;
  constexpr int kSize = 2 * kHalf + 1;
  // Land share smoothed twice by a 3 × 3 box.
  std::vector<double> field(kSize * kSize);
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) field[j * kSize + i] = mask.IsLand(cx - kHalf + i, cy - kHalf + j) ? 1.0 : 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> next(field.size());
    for (int j = 0; j < kSize; ++j)
      for (int i = 0; i < kSize; ++i) {
        double sum = 0;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            const int ii = std::clamp(i + di, 0, kSize - 1), jj = std::clamp(j + dj, 0, kSize - 1);
            sum += field[jj * kSize + ii];
          }
        next[j * kSize + i] = sum / 9.0;
      }
    field = std::move(next);
  }
  const auto sample = [&](double fx, double fy) {
    fx = std::clamp(fx + kHalf - 0.5, 0.0, kSize - 1.001);
    fy = std::clamp(fy + kHalf - 0.5, 0.0, kSize - 1.001);
    const int i = static_cast<int>(fx), j = static_cast<int>(fy);
    const double ax = fx - i, ay = fy - j;
    const double top = field[j * kSize + i] * (1 - ax) + field[j * kSize + i + 1] * ax;
    const double bottom = field[(j + 1) * kSize + i] * (1 - ax) + field[(j + 1) * kSize + i + 1] * ax;
    return top * (1 - ay) + bottom * ay;
  };
  constexpr double kScale = 10.0 / 256.0;  // mask cells per ground unit
  const SVec sea = Direction(seaSide);
  const auto water = [&](double offset) {
    std::vector<uint8_t> w(kCells);
    for (int i = 0; i < kCells; ++i) {
      const SVec g = Ground(i);
      w[i] = sample(0.5 + g.x * kScale + sea.x * offset, 0.5 + g.y * kScale + sea.y * offset) < 0.5 ? 1 : 0;
    }
    return w;
  };
  // The share of water barely depends on the small pieces the cleaning takes away: the offset
  // is chosen on the raw coast, and only that one is cleaned.
  const auto share = [&](int step) {
    // Every fourth cell is enough to measure the share.
    int n = 0, w = 0;
    for (int i = 0; i < kCells; i += 4) {
      if (InEdge(i)) continue;
      const SVec g = Ground(i);
      const double offset = step * 0.25;
      ++n;
      w += sample(0.5 + g.x * kScale + sea.x * offset, 0.5 + g.y * kScale + sea.y * offset) < 0.5;
    }
    return double(w) / n;
  };
  const auto miss = [&](int step) { return std::abs(share(step) - 0.32) + std::abs(step) * 1e-4; };
  // Whole cells of offset first, then quarters round the best.
  int bestStep = 0;
  double bestMiss = 1e9;
  for (int step = -32; step <= 32; step += 4)
    if (const double m = miss(step); m < bestMiss) {
      bestMiss = m;
      bestStep = step;
    }
  const int coarse = bestStep;
  for (int step = coarse - 3; step <= coarse + 3; ++step)
    if (const double m = miss(step); step != coarse && m < bestMiss) {
      bestMiss = m;
      bestStep = step;
    }
  std::vector<uint8_t> bestWater = water(bestStep * 0.25);
  Clean(bestWater);
  bestMiss = std::abs(WaterShare(bestWater) - 0.32);
  if (bestMiss < 0.1) return bestWater;
  return {};
}

// A shore across the map, bent a little, with the sea on the town's side: for a town whose
// surroundings show too little coast (a tiny island) or leave no room for its buildings.
std::vector<uint8_t> PlainCoast(uint8_t seaSide) {
  const SVec sea = Direction(seaSide);
  std::vector<uint8_t> w(kCells);
  const SVec along{-sea.y, sea.x};
  for (int i = 0; i < kCells; ++i) {
    const SVec g = Ground(i);
    const double a = Dot(g, along) / 120.0;
    w[i] = Dot(g, sea) > 46.0 - 22.0 * a * a ? 1 : 0;
  }
  Clean(w);
  return w;
}
}  // namespace

SNavMask ReadNavMask(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) throw std::runtime_error("plotgen: the navigation mask is too short");
  SNavMask mask;
  mask.width = bytes[0] | (bytes[1] << 8);
  mask.height = bytes[2] | (bytes[3] << 8);
  const size_t cells = size_t(mask.width) * mask.height;
  if (mask.width == 0 || mask.height == 0 || bytes.size() != 4 + (cells + 7) / 8)
    throw std::runtime_error("plotgen: the navigation mask has the wrong size");
  mask.land.resize(cells);
  for (size_t i = 0; i < cells; ++i) mask.land[i] = (bytes[4 + i / 8] >> (7 - i % 8)) & 1;
  return mask;
}

std::vector<std::pair<int, int>> ReadTownPositions(const std::string& ini) {
  std::vector<std::pair<int, int>> towns;
  std::istringstream in(ini);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[AnfahrPos]";
      continue;
    }
    int number = 0, x = 0, y = 0, kind = 0;
    if (!inSection || std::sscanf(line.c_str(), "Pos%d=%d,%d,%d", &number, &x, &y, &kind) != 4) continue;
    if (number < 0 || number >= 255) throw std::runtime_error("plotgen: a town number out of range");
    if (static_cast<int>(towns.size()) <= number) towns.resize(number + 1, {-1, -1});
    towns[number] = {x, y};
  }
  return towns;
}

void FindSides(const SNavMask& mask, int x, int y, uint8_t& seaSide, uint8_t& shipSide) {
  const int cx = x / 4, cy = y / 4;
  const auto sum = [&](int radius) {
    SVec v;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius && !mask.IsLand(cx + dx, cy + dy)) v = v + SVec{double(dx), double(dy)};
    return v;
  };
  const SVec wide = sum(16);
  seaSide = static_cast<uint8_t>(wide.x == 0 && wide.y == 0 ? 0 : NearestDirection(wide));
  const SVec near = sum(4);
  shipSide = seaSide;
  double best = Dot(near, Direction(seaSide));
  for (int k : {seaSide + 7, seaSide + 1})
    if (const double d = Dot(near, Direction(k & 7)); d > best + 1e-9) {
      best = d;
      shipSide = static_cast<uint8_t>(k & 7);
    }
}

namespace {
// The cell under a ground point, -1 off the grid.
int CellOfGround(SVec g) {
  const int c = static_cast<int>(std::lround(g.x + 113));
  if (c < 0 || c >= kCols) return -1;
  const int r = static_cast<int>(std::lround((g.y + 128 - (c & 1)) / 2));
  return r < 0 || r >= kRows ? -1 : r * kCols + c;
}

// The land a ship crosses on its way in to the map's berths from the ship side: the town view
// sails it in a straight line from 2,000 world units out (118 ground units of 17), to the point
// 24 map pixels (2.3 ground units) above its berth's cell.
int LandOnTheWayIn(const std::vector<uint8_t>& water, const CHouseMap& map, uint8_t side) {
  const SVec along = Direction(side);
  int land = 0;
  for (uint32_t b = 0; b < map.GetBerthCount(); ++b) {
    const SMapPos berth = map.GetBerth(b);
    const SVec start = Ground(berth.row * kCols + berth.column) + SVec{-24.0 / 10.5, 0.0};
    for (int t = 1; t <= 118; ++t) {
      const int c = CellOfGround(start + along * double(t));
      land += c >= 0 && !InEdge(c) && !water[c] ? 1 : 0;
    }
  }
  return land;
}

CHouseMap LayOut(const std::vector<uint8_t>& water, uint8_t seaSide, uint8_t shipSide, int number, float range) {
  return CLayout(water, seaSide, shipSide, static_cast<uint8_t>(number % 4), static_cast<uint32_t>(number), false,
                 BattleFrameOf(number, range))
      .Build();
}

// A plot whose ships would cross its land on their way in (its water lies elsewhere than the
// open sea round the place, as beside a narrow island or in a lagoon) takes its sides from its
// own water: the sea side nearest the direction of the water from the berths and the ship side
// that side or a neighbour, whichever first lets the ships in over no land (else over the least).
CHouseMap SidedByItsWater(const std::vector<uint8_t>& water, CHouseMap map, int number, float range) {
  const int before = LandOnTheWayIn(water, map, map.GetShipSide());
  if (before == 0) return map;
  SVec berths;
  for (uint32_t b = 0; b < map.GetBerthCount(); ++b)
    berths = berths + Ground(map.GetBerth(b).row * kCols + map.GetBerth(b).column) * (1.0 / map.GetBerthCount());
  SVec towards;
  for (int i = 0; i < kCells; ++i)
    if (water[i] && !InEdge(i)) towards = towards + (Ground(i) - berths);
  const int open = NearestDirection(towards);
  CHouseMap best = map;
  int least = before;
  // The sea sides from the water's direction round to its opposite, each with its ship sides.
  for (int turn : {0, 1, -1, 2, -2, 3, -3, 4})
    for (int beside : {0, -1, 1}) {
      const auto sea = static_cast<uint8_t>((open + turn + 8) & 7);
      try {
        CHouseMap again = LayOut(water, sea, static_cast<uint8_t>((sea + beside + 8) & 7), number, range);
        if (const int land = LandOnTheWayIn(water, again, again.GetShipSide()); land < least) {
          least = land;
          best = again;
        }
      } catch (const std::runtime_error&) {
        // These sides leave no room for the town: not taken.
      }
      if (least == 0) return best;
    }
  return best;
}
}  // namespace

CHouseMap MakeTownPlot(const SNavMask& mask, int number, int x, int y, float range) {
  uint8_t seaSide = 0, shipSide = 0;
  FindSides(mask, x, y, seaSide, shipSide);
  const std::vector<uint8_t> water = CoastWater(mask, x, y, seaSide);
  if (!water.empty()) {
    std::optional<CHouseMap> plot;
    try {
      plot = LayOut(water, seaSide, shipSide, number, range);
    } catch (const std::runtime_error&) {
    }
    if (plot) return SidedByItsWater(water, *plot, number, range);
  }
  const std::vector<uint8_t> plain = PlainCoast(seaSide);
  return SidedByItsWater(plain, LayOut(plain, seaSide, shipSide, number, range), number, range);
}

CHouseMap MakeHideoutPlot(int kind, float range) {
  // N, O, S, W: the harbour to the north, east, south and west.
  static constexpr uint8_t kSides[4] = {4, 2, 0, 6};
  const uint8_t side = kSides[kind & 3];
  std::vector<uint8_t> water(kCells);
  const uint32_t seed = 1000 + static_cast<uint32_t>(kind);
  for (int i = 0; i < kCells; ++i) {
    const SVec g = Ground(i);
    // An island with a ragged shore: an ellipse whose radius wobbles with the hash of its sector
    // (24 sectors of a diamond angle, which needs no trigonometry).
    const double sum = std::abs(g.x) + std::abs(g.y);
    const double t = sum > 0 ? g.y / sum : 0;
    const double diamond = g.x >= 0 ? (g.y >= 0 ? t : 4 + t) : 2 - t;
    const int sector = static_cast<int>(diamond * 6) % 24;
    const double wobble = 1.0 + ((Hash(sector, seed) % 100) / 100.0 - 0.5) * 0.12;
    const double e = (g.x * g.x) / (92.0 * 92.0) + (g.y * g.y) / (100.0 * 100.0);
    water[i] = e * wobble * wobble > 1.0 ? 1 : 0;
  }
  Clean(water);
  CLayout layout(std::move(water), side, side, static_cast<uint8_t>(kind & 3), seed, true,
                 BattleFrameOf(NTownNames::kTownCount + 4 * kind, range));
  return layout.Build();
}

std::map<std::string, std::vector<uint8_t>> MakeAllPlots(const SNavMask& mask,
                                                         const std::vector<std::pair<int, int>>& towns, float range) {
  std::map<std::string, std::vector<uint8_t>> files;
  const auto record = [](const CHouseMap& map) {
    return MemStream::SaveTwoPass([&](MemStream& stream) { map.Save(stream); });
  };
  const int count = NTownNames::CountTowns();
  if (static_cast<int>(towns.size()) < count) throw std::runtime_error("plotgen: too few town positions");
  for (int n = 0; n < count; ++n) {
    const auto [x, y] = towns[n];
    if (x < 0 || y < 0) throw std::runtime_error("plotgen: a town without position");
    try {
      files[std::string("towns/") + NTownNames::GetName(n) + "_Stadtplatz.tow"] = record(MakeTownPlot(mask, n, x, y, range));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string(NTownNames::GetName(n)) + ": " + e.what());
    }
  }
  for (int kind = 0; kind < NTownNames::kHideoutKinds; ++kind) {
    const char* name = NTownNames::GetName(NTownNames::kTownCount + 4 * kind);
    try {
      files[std::string("towns/") + name + "_Stadtplatz.tow"] = record(MakeHideoutPlot(kind, range));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string(name) + ": " + e.what());
    }
  }
  return files;
}

}  // namespace plotgen
