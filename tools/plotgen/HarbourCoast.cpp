#include "HarbourCoast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "SeaBattle/CannonDeck.h"
#include "SeaBattle/Coast/CoastLine.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipGeometry.h"
#include "Simulation/Battles/BattleConst.h"
#include "plexa/IniFile.h"

namespace plotgen {

std::pair<uint8_t, bool> PlotAt(const CHouseMap& map, int x, int y) {
  const int viewColumn = std::clamp(x / 34, 0, 127), viewRow = std::clamp(2 * (y / 21), 0, 225);
  const int32_t index = CHouseMap::IndexOf(viewColumn, viewRow);
  return {map.GetCode(index), map.HasStreet(index)};
}

int TexelX(int u) { return u * 17 + 8; }
int TexelY(int v) { return int(v * 2373 / 256) + 4; }

namespace {
struct SPoint {
  double x, y;
};

// The outline of the plot's land as the harbour battle's ground draws it: on the grid of that
// ground's texels (the plot moved by (sx, sy)), carried on past the map's edges until the whole
// plot is in it, the middles of the sides between land and water texels, walked with the land
// on the left (the town map's y runs down), moved back onto the plot, in town-map pixels. Land
// touching only at a corner is one land. The longest outline; empty without land or water.
std::vector<SPoint> LandOutline(const CHouseMap& map, int sx, int sy) {
  // The texel rows of the pictures, continued evenly above the map.
  const auto rowY = [](int v) { return int(std::floor(double(v) * 2373.0 / 256.0)) + 4; };
  const int u0 = int(std::floor(sx / 17.0)) - 2, u1 = int(std::ceil((4352.0 + sx) / 17.0)) + 2;
  const int v0 = int(std::floor(sy * 256.0 / 2373.0)) - 2, v1 = int(std::ceil((2373.0 + sy) * 256.0 / 2373.0)) + 2;
  auto land = [&](int u, int v) {
    if (u < u0 || v < v0 || u >= u1 || v >= v1) return false;
    const int x = TexelX(u) - sx, y = rowY(v) - sy;
    return x >= 0 && y >= 0 && x < 4352 && y < 2373 && PlotAt(map, x, y).first < CHouseMap::kWater;
  };
  // The sides between land and water as steps between texel corners, keyed by their start.
  struct SStep {
    int x0, y0, x1, y1;
    bool used = false;
  };
  std::vector<SStep> steps;
  std::multimap<long, size_t> from;
  const long width = long(u1 - u0) + 3;
  auto key = [&](int x, int y) { return long(y - v0 + 1) * width + long(x - u0 + 1); };
  auto add = [&](int x0, int y0, int x1, int y1) {
    from.emplace(key(x0, y0), steps.size());
    steps.push_back({x0, y0, x1, y1});
  };
  for (int v = v0; v < v1; ++v)
    for (int u = u0; u < u1; ++u) {
      if (!land(u, v)) continue;
      if (!land(u, v - 1)) add(u + 1, v, u, v);
      if (!land(u, v + 1)) add(u, v + 1, u + 1, v + 1);
      if (!land(u - 1, v)) add(u, v, u, v + 1);
      if (!land(u + 1, v)) add(u + 1, v + 1, u + 1, v);
    }
  std::vector<SPoint> best;
  for (size_t first = 0; first < steps.size(); ++first) {
    if (steps[first].used) continue;
    std::vector<SPoint> loop;
    for (size_t i = first; !steps[i].used;) {
      SStep& s = steps[i];
      s.used = true;
      loop.push_back({(s.x0 + s.x1) * 0.5 * 17.0 - sx, (s.y0 + s.y1) * 0.5 * 2373.0 / 256.0 - sy});
      // At a corner where land touches land only diagonally, the right turn keeps them one.
      size_t next = i;
      int bestTurn = 3;
      const auto [lo, hi] = from.equal_range(key(s.x1, s.y1));
      for (auto it = lo; it != hi; ++it) {
        const SStep& n = steps[it->second];
        if (n.used) continue;
        const int dx = s.x1 - s.x0, dy = s.y1 - s.y0, ex = n.x1 - n.x0, ey = n.y1 - n.y0;
        // Right of (dx, dy) on a map whose y runs down is (-dy, dx).
        const int turn = ex == dx && ey == dy ? 1 : ex == -dy && ey == dx ? 0 : 2;
        if (turn < bestTurn) bestTurn = turn, next = it->second;
      }
      if (next == i) break;
      i = next;
    }
    if (loop.size() > best.size()) best = std::move(loop);
  }
  return best;
}

}  // namespace

// The coast before the town for the harbour scene and a harbour battle's coast line: the whole
// outline of the plot's land where the harbour battle's ground draws land against water
// (the shift moves the plot there), so that it is the drawn town's coast wherever the battle
// moves the town; in the town's own view, whose ground is drawn unmoved, it lies within a texel
// of the drawn beach. Surf quads of six vertices (x, height, y, u, v), one for each side of a
// ground texel on the outline (some 15 arena units), whose vertices 4 and 5 lie on the outline
// evened out (which cuts a sharp corner of the drawn land by a dozen units), the foam reaching
// 40 units out to the water. The outline closes where it lies furthest from the open sea the
// harbour battle leaves (`direction`, as the arena's corners: 0 top, 2 right, 4 bottom, 6 left),
// so that the coast line's lead pieces lie behind the land. Arena y runs up the map:
// (2373 - map y) * 34 / 21.
NVlkExt::SCoastFile HarbourCoast(const CHouseMap& map, int32_t shiftX, int32_t shiftY, uint8_t direction) {
  const std::vector<SPoint> outline = LandOutline(map, shiftX, shiftY);
  if (outline.size() < 3) return {};
  // The outline's texel steps evened out over seven points (some 100 units): the coast line
  // holds a ship off a bend of a few tens of degrees, but a ship's middle slips in past a
  // sharper corner between short pieces.
  const size_t n = outline.size();
  std::vector<SPoint> arena;
  for (size_t i = 0; i < n; ++i) {
    SPoint m{0, 0};
    for (size_t k = 0; k < 7; ++k) {
      const SPoint& p = outline[(i + n + k - 3) % n];
      m.x += p.x / 7.0;
      m.y += p.y / 7.0;
    }
    arena.push_back({m.x, (2373.0 - m.y) * 34.0 / 21.0});
  }
  static constexpr int kSea[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  const int sx = direction < 8 ? kSea[direction][0] : 0, sy = direction < 8 ? kSea[direction][1] : 1;
  size_t cut = 0;
  for (size_t i = 1; i < arena.size(); ++i)
    if (arena[i].x * sx + arena[i].y * sy < arena[cut].x * sx + arena[cut].y * sy) cut = i;
  std::rotate(arena.begin(), arena.begin() + std::ptrdiff_t(cut), arena.end());
  arena.push_back(arena.front());
  // Every point: the surf breaks along the coast without gaps.
  const std::vector<SPoint>& line = arena;
  NVlkExt::SCoastFile coast;
  const auto push = [&](const SPoint& p, double u, double v) {
    for (double f : {p.x, 0.0, p.y, u, v}) coast.vertices.push_back(float(f));
  };
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const SPoint a = line[i], b = line[i + 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < 1e-6) continue;
    // The land lies left of the walk on the map, so right of it in the arena (y up): the water
    // is to the walk's left there.
    const SPoint s{-(b.y - a.y) / length, (b.x - a.x) / length};
    const SPoint as{a.x + 40.0 * s.x, a.y + 40.0 * s.y}, bs{b.x + 40.0 * s.x, b.y + 40.0 * s.y};
    const double u0 = double(i) * 0.5, u1 = double(i + 1) * 0.5;
    push(as, u0, 1);
    push(bs, u1, 1);
    push(b, u1, 0);
    push(as, u0, 1);
    push(a, u0, 0);
    push(b, u1, 0);
  }
  return coast;
}

namespace {
// The half lengths of the ships' hulls, smallest and largest.
std::pair<float, float> HalfLengths() {
  float smallest = std::numeric_limits<float>::max(), largest = 0;
  for (uint8_t type = 0; type < NShipGeometry::kTypes; ++type)
    if (type != NShipGeometry::kTowerType) {
      smallest = std::min(smallest, NShipGeometry::Of(type).length / 2);
      largest = std::max(largest, NShipGeometry::Of(type).length / 2);
    }
  return {smallest, largest};
}
}  // namespace

float LargestHalfLength() { return HalfLengths().second; }

float SmallestHalfLength() { return HalfLengths().first; }

float GunRange(const std::string& battleConstantsFile) {
  NPlexa::CIniFile constants;
  if (!constants.LoadFile(battleConstantsFile)) throw std::runtime_error("cannot read " + battleConstantsFile);
  GetBattleConstants().Load(constants);
  CBulletArray::ComputeRangeTables();
  const SAmmunitionTables& tables = CBulletArray::GetAmmunitionTables();
  return std::max({tables.range[NAmmunition::kRoundShot], tables.range[NAmmunition::kGrapeShot],
                   tables.range[NAmmunition::kChainShot]});
}

bool DrawnLand(const CHouseMap& map, int32_t shiftX, int32_t shiftY, float x, float y) {
  const int u = int(x * 256.0f / 4352.0f), v = int((2373.0f - y * 21.0f / 34.0f) * 256.0f / 2373.0f);
  if (u < 0 || v < 0 || u >= 256 || v >= 256) return false;
  const int mapX = TexelX(u) - shiftX, mapY = TexelY(v) - shiftY;
  return mapX >= 0 && mapY >= 0 && mapX < 4352 && mapY < 2373 && PlotAt(map, mapX, mapY).first < CHouseMap::kWater;
}

void TowerPoint(SMapPos site, int32_t shiftX, int32_t shiftY, float& x, float& y) {
  // The battle's tower column is the house map's row, as the town view's cell is.
  CSeaBattle::TowerPoint(site.row, site.column, x, y);
  x += float(shiftX);
  y -= float(shiftY) * 34.0f / 21.0f;
}

// ---------------------------------------------------------------------------------------
// The water a ship reaches

CReachedWater::CReachedWater(const CCoastLine& line, float halfLength, int32_t shiftX, int32_t shiftY)
    : m_reached(size_t(kColumns) * kRows), m_blockReached(size_t(kBlockColumns) * kBlockRows) {
  const float edge = 2 * halfLength, across = 1.5f * halfLength;
  std::vector<uint8_t> closed(m_reached.size());
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i)
      closed[Index(i, j)] = X(i) < edge || Y(j) < edge || X(i) > 4352 - edge || Y(j) > 3842 - edge;
  // Every piece of the coast, lead pieces too, as the x order holds them.
  std::vector<const CCoastSegment*> pieces;
  uint16_t first = line.GetXCursor();
  for (uint32_t n = 0; n <= line.GetCapacity(); ++n) {
    const CCoastSegment* s = line.GetSegment(first);
    const CCoastSegment* before = s ? line.GetSegment(s->prevX) : nullptr;
    if (!before) break;
    first = s->prevX;
  }
  for (const CCoastSegment* s = line.GetSegment(first); s && pieces.size() <= line.GetCapacity();
       s = line.GetSegment(s->nextX))
    pieces.push_back(s);
  // The battle brakes a ship whose middle lies less than `across` off a piece's line, within
  // the piece's half length and half the distance off along it.
  for (const CCoastSegment* s : pieces) {
    const float reach = s->halfLength + 1.5f * across;
    const int i0 = std::max(0, int(std::floor((s->midX - reach - 8.5f) / kStep)));
    const int i1 = std::min(kColumns - 1, int(std::ceil((s->midX + reach - 8.5f) / kStep)));
    const int j0 = std::max(0, int(std::floor((s->midY - reach - 8.5f) / kStep)));
    const int j1 = std::min(kRows - 1, int(std::ceil((s->midY + reach - 8.5f) / kStep)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const float dx = X(i) - s->midX, dy = Y(j) - s->midY;
        const float h = std::fabs(dx * s->dirCos - dy * s->dirSin), a = std::fabs(dy * s->dirCos + dx * s->dirSin);
        if (h < across && a < s->halfLength + h / 2) closed[Index(i, j)] = 1;
      }
  }
  // From the open sea beyond the moved town, in eight directions.
  std::vector<std::pair<int, int>> todo;
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const float mapX = X(i) - float(shiftX), mapY = 2373.0f - Y(j) * 21.0f / 34.0f - float(shiftY);
      if ((mapX < 0 || mapY < 0 || mapX >= 4352 || mapY >= 2373) && !closed[Index(i, j)]) {
        m_reached[Index(i, j)] = 1;
        todo.push_back({i, j});
      }
    }
  while (!todo.empty()) {
    const auto [i, j] = todo.back();
    todo.pop_back();
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        const int a = i + di, b = j + dj;
        if (a < 0 || b < 0 || a >= kColumns || b >= kRows || m_reached[Index(a, b)] || closed[Index(a, b)]) continue;
        m_reached[Index(a, b)] = 1;
        todo.push_back({a, b});
      }
  }
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i)
      if (m_reached[Index(i, j)]) m_blockReached[size_t(j / kBlock) * kBlockColumns + size_t(i / kBlock)] = 1;
}

bool CReachedWater::Reached(float x, float y) const {
  const int i = int(std::lround((x - 8.5f) / kStep)), j = int(std::lround((y - 8.5f) / kStep));
  return i >= 0 && j >= 0 && i < kColumns && j < kRows && m_reached[Index(i, j)];
}

float CReachedWater::DistanceTo(float x, float y) const {
  float best = 1e9f;
  for (int bj = 0; bj < kBlockRows; ++bj)
    for (int bi = 0; bi < kBlockColumns; ++bi) {
      if (!m_blockReached[size_t(bj) * kBlockColumns + size_t(bi)]) continue;
      const float left = X(bi * kBlock), right = X(std::min(kColumns, bi * kBlock + kBlock) - 1);
      const float top = Y(bj * kBlock), bottom = Y(std::min(kRows, bj * kBlock + kBlock) - 1);
      const float ox = std::max({left - x, 0.0f, x - right}), oy = std::max({top - y, 0.0f, y - bottom});
      if (std::hypot(ox, oy) >= best) continue;
      for (int j = bj * kBlock; j < std::min(kRows, bj * kBlock + kBlock); ++j)
        for (int i = bi * kBlock; i < std::min(kColumns, bi * kBlock + kBlock); ++i)
          if (m_reached[Index(i, j)]) best = std::min(best, std::hypot(X(i) - x, Y(j) - y));
    }
  return best;
}

}  // namespace plotgen
