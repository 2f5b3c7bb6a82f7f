/*
 * Chooses where a ship entering a sea battle appears. StartPosition derives a start from the
 * ship's home direction and from the number of ships of its side, either before a town coast or in
 * the open sea. After the first tick, PlaceEnteringShip moves the ship to the centre of the free
 * grid cell nearest a target point. CPlacementGrid marks cells free or blocked: Build frees them
 * all, the coast and sea builders block shores and edges, and BlockAroundShips blocks squares
 * around live ships. The target comes from SeaTargetPoint, a weighted mean of points ahead of or
 * behind other ships, or from CoastTargetPoint, a start place chosen by the harbour direction.
 */
#include "SeaBattle/ArenaEntry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/ShipLocal.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// The start places before a town by home direction: the middle of the bottom edge, the corners
// and the middles of the sides, 360 units inside.
constexpr float kCoastStarts[8][2] = {{2176, 3482}, {3992, 3482}, {3992, 1921}, {3992, 360},
                                      {2176, 360},  {360, 360},   {360, 1921},  {360, 3482}};
constexpr uint8_t kNoCoast = 7;  // an arena without a coast line counts as direction 255

// x takes the sine and y the cosine, so heading 0 points along +y.
void Forward(const CShipLocal& ship, float& fx, float& fy) {
  fx = ship.Body().heading.sinA;
  fy = ship.Body().heading.cosA;
}

uint16_t CellIndex(float v, float cell, uint16_t count) {
  // Zero, negative or NaN values and a non-positive cell size give 0; with 200-unit cells, 7850
  // gives 39, and values past the last edge clamp to the last cell.
  if (!(v > 0) || !(cell > 0)) return 0;
  const float i = std::floor(v / cell);
  return static_cast<uint16_t>(std::min(i, static_cast<float>(count - 1)));
}
}  // namespace

// ---------------------------------------------------------------------------------------
// The grid

void CPlacementGrid::Build(uint16_t columns, uint16_t rows, uint16_t width, uint16_t height) {
  m_uColumns = columns;
  m_uRows = rows;
  m_uArenaWidth = width;
  m_uArenaHeight = height;
  m_fCellWidth = static_cast<float>(width) / columns;
  m_fCellHeight = static_cast<float>(height) / rows;
  // 1 marks a free cell and 0 a blocked one, stored row by row.
  m_aCells.assign(size_t{columns} * rows, 1);
}

void CPlacementGrid::BuildCoastGrid() {
  Build(16, 15, CSeaBattle::kCoastWidth, CSeaBattle::kCoastHeight);
  ISeaBattleTownView* view = GetSeaBattleSeams().townView;
  if (!view) return;
  float rects[2][4];
  // At most two rectangles are used, whatever count the town view returns.
  const int n = std::clamp(view->GetCoastBlocks(rects), 0, 2);
  for (int i = 0; i < n; ++i) BlockRect(rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
}

void CPlacementGrid::BuildSeaGrid() {
  Build(40, 40, CSeaBattle::kSeaSize, CSeaBattle::kSeaSize);
  for (uint16_t row : {0, 1, 38, 39}) std::fill_n(m_aCells.begin() + row * 40, 40, uint8_t{0});
  BlockRect(0, 0, 300, 8000);
  BlockRect(7700, 0, 8000, 8000);
}

void CPlacementGrid::BlockRect(float x0, float y0, float x1, float y1) {
  if (m_aCells.empty()) return;
  uint16_t c0 = CellIndex(x0, m_fCellWidth, m_uColumns), c1 = CellIndex(x1, m_fCellWidth, m_uColumns);
  uint16_t r0 = CellIndex(y0, m_fCellHeight, m_uRows), r1 = CellIndex(y1, m_fCellHeight, m_uRows);
  // Corners may come in any order; every cell the rectangle touches, even partly, is blocked.
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  for (uint32_t r = r0; r <= r1; ++r)
    for (uint32_t c = c0; c <= c1; ++c) m_aCells[r * m_uColumns + c] = 0;
}

void CPlacementGrid::BlockAroundShips(const CSeaBattle& battle, float factor) {
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* ship = battle.GetShip(i);
    // The first empty slot ends the scan.
    if (!ship) return;
    const int32_t state = ship->GetState();
    if (state <= SEASHIP_ESCAPED) continue;
    // The half-size is 10, 15 for the closing to broadside states, and 12.5 otherwise, times
    // factor; at sea a player's ship blocks 1000 units each way.
    const float r = factor * (ship->IsPlayers() ? 10.0f : state >= SEASHIP_CLOSING && state <= SEASHIP_BROADSIDE_STARBOARD ? 15.0f : 12.5f);
    BlockRect(ship->GetX() - r, ship->GetY() - r, ship->GetX() + r, ship->GetY() + r);
  }
}

bool CPlacementGrid::NearestFreeCell(float tx, float ty, float& x, float& y) const {
  // Cells at a squared distance of 2^27 or more (about 11585 units) are never chosen; ties keep
  // the first cell in row order.
  float best = 134217728.0f;  // 2^27
  bool found = false;
  for (uint16_t j = 0; j < m_uRows; ++j)
    for (uint16_t i = 0; i < m_uColumns; ++i) {
      if (!m_aCells[size_t{j} * m_uColumns + i]) continue;
      const float cx = (i + 0.5f) * m_fCellWidth, cy = (j + 0.5f) * m_fCellHeight;
      const float d2 = (cx - tx) * (cx - tx) + (cy - ty) * (cy - ty);
      if (d2 < best) {
        best = d2;
        x = cx;
        y = cy;
        found = true;
      }
    }
  return found;
}

uint32_t CPlacementGrid::CountFree() const { return static_cast<uint32_t>(std::count(m_aCells.begin(), m_aCells.end(), 1)); }

// ---------------------------------------------------------------------------------------
// Entering

void NArenaEntry::StartPosition(const CShipLocal& ship, float& x, float& y, float& heading) {
  const uint8_t d = ship.GetHomeDirection();
  const bool coast = ship.IsInCoastArena();
  float s = 1, c = 1, facingX = 0, facingY = 0;
  if (coast) {
    x = kCoastStarts[d & 7][0];
    y = kCoastStarts[d & 7][1];
    // The heading is ((d & 15) - 4) * pi / 4, so direction 4 faces 0; only d & 7 picks the place.
    heading = static_cast<float>((d & 15) - 4) * kPi / 4;
  } else {
    const float a = static_cast<float>(d & 15) * kPi / 8;
    heading = a;
    s = std::sin(a);
    c = std::cos(a);
    // One of sixteen headings: the start lies 700 behind the centre (4000, 4000), and the aim
    // point 1000 ahead of it.
    x = 4000 - 700 * s;
    y = 4000 - 700 * c;
    facingX = 4000 + 1000 * s;
    facingY = 4000 + 1000 * c;
  }
  // The ships of its side in the slots, itself included (it may not stand in its slot yet).
  int32_t i = 1;
  for (uint8_t slot = 0; slot < CShipLocal::kSlots; ++slot) {
    const CShipLocal* other = ship.GetSlotShip(slot);
    if (!other) break;
    if (other != &ship && other->GetSide() == ship.GetSide()) ++i;
  }
  if (ship.IsPlayers()) {
    // Negated and given no offset; CoastTargetPoint reads a negative position back with fabs.
    x = -x;
    y = -y;
    return;
  }
  // Later ships alternate sides of the line, 800 units per pair, then move ahead 200 (i = 2 or 3)
  // or 480; on the coast s = c = 1, so i = 2 lands at (x - 600, y + 1000).
  if (i < 2) return;
  const float h = 800.0f * static_cast<float>(i / 2);
  if (i & 1) {
    x += c * h;
    y -= s * h;
  } else {
    x -= c * h;
    y += s * h;
  }
  const float m = i >= 4 ? 480.00003f : 200.0f;
  x += s * m;
  y += c * m;
  // Later ships before a town keep the table heading.
  if (!coast) heading = std::atan2(facingX - x, facingY - y);
}

void NArenaEntry::PlaceEnteringShip(CSeaBattle& battle, CShipLocal& ship, bool beforeFirstTick, float& x, float& y) {
  if (beforeFirstTick) return;
  CPlacementGrid grid;
  float tx, ty, factor;
  if (ship.IsInCoastArena()) {
    grid.BuildCoastGrid();
    CoastTargetPoint(ship, tx, ty);
    factor = 50;
  } else {
    grid.BuildSeaGrid();
    SeaTargetPoint(ship, tx, ty);
    factor = 100;
  }
  grid.BlockAroundShips(battle, factor);
  float cx, cy;
  // With no free cell the ship keeps the position passed in.
  if (grid.NearestFreeCell(tx, ty, cx, cy)) {
    x = cx;
    y = cy;
  }
}

void NArenaEntry::SeaTargetPoint(const CShipLocal& ship, float& x, float& y) {
  float sx = 0, sy = 0, weight = 0, qx = 0, qy = 0;
  bool commanded = false;
  int escorts = 0;
  for (uint8_t slot = 0; slot < CShipLocal::kSlots; ++slot) {
    const CShipLocal* other = ship.GetSlotShip(slot);
    if (!other) break;
    const int32_t state = other->GetState();
    float fx, fy;
    Forward(*other, fx, fy);
    const float px = other->GetX(), py = other->GetY();
    const auto add = [&](float k, float ahead) {
      sx += k * (px + ahead * fx);
      sy += k * (py + ahead * fy);
      weight += k;
    };
    // Enemies count with weight 1, fighting ones at a point 600 ahead and retreating or
    // boarding-to-leaving ones 600 behind. Its own side counts the player's ship 800 behind
    // (weight 2), a boarder 600 behind (weight 3) and escorts 600 ahead (weight 2).
    if (other->GetSide() != ship.GetSide()) {
      if (NSeaShipStates::In(state, NSeaShipStates::kCombat))
        add(1, 600);
      else if (state == SEASHIP_RETREATING || (state >= SEASHIP_BOARDING && state <= SEASHIP_LEAVING))
        add(1, -600);
    } else if (state == SEASHIP_PLAYER) {
      add(2, -800);
      commanded = true;
    } else if (state == SEASHIP_BOARDING || state == SEASHIP_BOARDING_ALT) {
      add(3, -600);
      commanded = true;
    } else if (state == SEASHIP_ESCORTING) {
      add(2, 600);
      // The first escort also leaves a point 800 ahead; a second escort counts as commanding.
      if (++escorts == 1) {
        qx = px + 800 * fx;
        qy = py + 800 * fy;
      } else {
        commanded = true;
      }
    }
  }
  // A lone escort with no commanding ship pulls the target toward its point with weight 5.
  if (!commanded && escorts > 0) {
    sx += 5 * qx;
    sy += 5 * qy;
    weight += 5;
  }
  const CSeaBattle* battle = ship.GetSeaBattle();
  // Example: one fighting enemy at (1000, 2000), heading 0, gives weight 1 and the point (1000,
  // 2600); with no contributors the result is the battle's centre, or (0, 0) without a battle.
  if (weight > 1.1f) {
    x = sx / weight;
    y = sy / weight;
  } else if (weight < 0.9f) {
    x = battle ? battle->GetWidth() / 2.0f : 0.0f;
    y = battle ? battle->GetHeight() / 2.0f : 0.0f;
  } else {
    x = sx;
    y = sy;
  }
}

void NArenaEntry::CoastTargetPoint(const CShipLocal& ship, float& x, float& y) {
  if (ship.GetX() < 0 || ship.GetY() < 0) {
    x = std::fabs(ship.GetX());
    y = std::fabs(ship.GetY());
    return;
  }
  const CSeaBattle* battle = ship.GetSeaBattle();
  if (!battle) {
    x = 2176;
    y = 1186;
    return;
  }
  const CCoastLine* coast = battle->GetCoast().GetLine();
  // Without a coast line, place 7, (360, 3482), is used.
  const uint8_t d = coast ? coast->GetHarbourDirection() & 7 : kNoCoast;
  x = kCoastStarts[d][0];
  y = kCoastStarts[d][1];
}
