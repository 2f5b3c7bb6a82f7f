#pragma once
// A harbour battle as the player fights it in the town view: where the town view draws land,
// the town's nearest tower, and one frame's orders of a player who steers at that tower by the
// right button and fires by the left.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipBody.h"
#include "SeaBattle/ShipLocal.h"
#include "support/PlayHarness.h"

namespace play {

// A ground layer's picture as the town view has it (0 land, 1 grass).
struct SGround {
  explicit SGround(int layer) {
    const NSkarnel::TextureHandle tile = GetTownViewLoading().GroundTile(layer);
    w = g_pTextureMgr->GetWidth(tile), h = g_pTextureMgr->GetHeight(tile);
    texels.resize(size_t(w) * h);
    if (!g_pTextureMgr->ReadPixels(tile, texels.data(), 4 * w)) texels.clear();
  }
  // Drawn at the battle's world point.
  bool At(float worldX, float worldY) const {
    const float mapX = worldX, mapY = 2373.0f - worldY * 21.0f / 34.0f;
    if (texels.empty() || mapX < 0 || mapY < 0 || mapX >= 4352.0f || mapY >= 2373.0f) return false;
    return texels[size_t(mapY * float(h) / 2373.0f) * w + size_t(mapX * float(w) / 4352.0f)] >> 24 != 0;
  }
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> texels;
};

// Of the points `reach` units around the ship, the one on the drawn water most in the
// direction of (x, y); the ship's own point when none is.
inline std::pair<float, float> WaterToward(const CShipLocal& ship, float x, float y, float reach) {
  const SGround land(0);
  std::pair<float, float> best{ship.GetX(), ship.GetY()};
  float bestCos = -2;
  const float dx = x - ship.GetX(), dy = y - ship.GetY(), d = std::max(std::hypot(dx, dy), 1.0f);
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * 0.3926991f, px = ship.GetX() + reach * std::sin(a), py = ship.GetY() + reach * std::cos(a);
    const float c = (std::sin(a) * dx + std::cos(a) * dy) / d;
    if (px > 0 && py > 0 && px < 4352 && py < 3842 && !land.At(px, py) && c > bestCos) best = {px, py}, bestCos = c;
  }
  return best;
}

// The town tower nearest to the ship, null when none stands.
inline const CShipLocal* NearestTower(const CSeaBattle& sea, const CShipLocal& ship) {
  const CShipLocal* nearest = nullptr;
  float best = 0;
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* tower = sea.GetShip(i);
    if (!tower || tower->GetState() != SEASHIP_TOWER) continue;
    const float d = std::hypot(tower->GetX() - ship.GetX(), tower->GetY() - ship.GetY());
    if (!nearest || d < best) nearest = tower, best = d;
  }
  return nearest;
}

// The player's orders in the `frame`th frame of his fight, while his ship sails under his
// command: every tenth frame the view is brought to the ship by its key and the ship steered by
// the right button to the water towards the nearest tower (or, retreating, away from it, out of
// the town's reach); fighting, every other frame the left button fires at the ship's own point.
inline void FightHarbourBattleFrame(CPlayHarness& player, const CSeaBattle& sea, const CLightningView& view, int frame,
                                    bool retreat = false) {
  const CShipLocal* own = sea.GetPlayerShip();
  if (!own || own->GetState() != SEASHIP_PLAYER) return;
  const CShipLocal* next = NearestTower(sea, *own);
  if (!next) return;
  if (frame % 10 == 0) {
    player.Press(g_DefaultHotkeys[22]);
    const float awayX = 2 * own->GetX() - next->GetX(), awayY = 2 * own->GetY() - next->GetY();
    const auto [x, y] = retreat ? WaterToward(*own, awayX, awayY, 300.0f) : WaterToward(*own, next->GetX(), next->GetY(), 300.0f);
    const NPlexa::CPoint at = view.WorldToScreen(x, y);
    if (player.Reaches(at) == &view) player.Drag(at, NPlexa::CPoint{at.x + 1, at.y + 1}, CPlayHarness::RIGHT, 1);
  } else if (frame % 2 == 1 && !retreat) {
    const NPlexa::CPoint at = view.WorldToScreen(own->GetX(), own->GetY());
    if (player.Reaches(at) == &view) player.ClickAt(at);
  }
}

// A player who fights a harbour battle to win it, frame by frame while his ship sails under his
// command. The arena's edges are the battle's (a ship sailing past one leaves the fight) and its
// land the drawn town's; the coast only holds a ship off. A ship at full sail turns on a circle
// of several hundred units, so he looks ahead as a seaman does: of 32 headings he could order,
// he takes the one whose course, sailed a while by the ship's own motion, keeps inside the edges
// and leaves him room to turn away, and keeps the tower abeam within his guns' reach longest, or
// else comes nearest by water to where it would. He holds a new course a while before he weighs
// it again, turns about when the coast holds him, and runs past a tower out of the arena when
// the water he keeps cannot reach it. He orders the heading by the right button on the water
// ahead; every other frame the left button fires the side the tower lies on.
class CTowerFighter {
 public:
  CTowerFighter(CPlayHarness& player, const CSeaBattle& sea, const CLightningView& view)
      : m_player(player), m_sea(sea), m_view(view), m_land(0) {}

  void Frame(int frame) {
    const CShipLocal* own = m_sea.GetPlayerShip();
    if (!own || own->GetState() != SEASHIP_PLAYER) return;
    const CShipLocal* tower = NearestTower(m_sea, *own);
    if (!tower) return;
    if (frame % 2 == 1) {
      const NPlexa::CPoint at = m_view.WorldToScreen(own->GetX(), own->GetY());
      if (m_player.Reaches(at) == &m_view) m_player.ClickAt(at);
      return;
    }
    m_player.Press(g_DefaultHotkeys[22]);
    const float heading = Steer(*own, *tower);
    // The ship's panel hides the water just above it: he clicks nearer or farther on the same
    // line, which orders the same heading.
    for (const float reach : {300.0f, 180.0f, 480.0f, 660.0f, 120.0f}) {
      const NPlexa::CPoint at =
          m_view.WorldToScreen(own->GetX() + reach * std::sin(heading), own->GetY() + reach * std::cos(heading));
      if (m_player.Reaches(at) != &m_view) continue;
      m_player.Drag(at, NPlexa::CPoint{at.x + 1, at.y + 1}, CPlayHarness::RIGHT, 1);
      break;
    }
  }

 private:
  static constexpr float kWidth = 4352, kHeight = 3842, kPi = 3.14159265f;
  // Headings weighed, motion steps looked ahead and the steps between looks at the water.
  static constexpr int kHeadings = 32, kAhead = 720, kCheck = 12;
  // The band of distances his broadsides tell in.
  static constexpr float kNear = 300, kFar = 950;
  // The arena in cells of kStep units.
  static constexpr int kStep = 64, kColumns = 4352 / kStep, kRows = 3842 / kStep;
  static float Middle(int c) { return (float(c) + 0.5f) * float(kStep); }

  // Water with no drawn land within `clear` and at least `edge` inside the arena.
  bool Open(float x, float y, float clear, float edge) const {
    if (x < edge || y < edge || x > kWidth - edge || y > kHeight - edge) return false;
    for (int k = 0; k < 8; ++k) {
      const float a = float(k) * 0.7853982f;
      if (m_land.At(x + clear * std::sin(a), y + clear * std::cos(a))) return false;
    }
    return !m_land.At(x, y);
  }
  bool Afloat(const CShipBody& body) const { return Open(body.x, body.y, 30.0f, 0.0f); }
  static bool Inside(const CShipBody& body) {
    return body.x > 320.0f && body.y > 320.0f && body.x < kWidth - 320.0f && body.y < kHeight - 320.0f;
  }

  // From the body's course on, how far it turns away, to the better side, inside the edges, up
  // to three eighths of a turn.
  static float TurnAway(const CShipBody& from) {
    float most = 0;
    for (const float side : {-1.0f, 1.0f}) {
      CShipBody body = from;
      float turned = 0;
      for (int t = 1; t < 4000 && turned < 0.75f * kPi; ++t) {
        const float before = body.heading.angle;
        body.Step(NShipMotion::Wrap(before + side));
        turned += std::fabs(NShipMotion::Wrap(body.heading.angle - before));
        if (t % kCheck == 0 && !Inside(body)) break;
      }
      most = std::max(most, std::min(turned, 0.75f * kPi));
    }
    return most;
  }

  // How many cells of open water lie between each cell and the nearest place to fight the tower
  // from, 450 to 850 units off it; -1 where none leads there. Few such places make it narrow.
  void Chart(const CShipLocal& tower) {
    if (&tower == m_charted) return;
    m_charted = &tower;
    m_cells.assign(size_t(kColumns) * kRows, -1);
    std::vector<int> queue;
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kColumns; ++i) {
        const float d = std::hypot(Middle(i) - tower.GetX(), Middle(j) - tower.GetY());
        if (d > 450.0f && d < 850.0f && Open(Middle(i), Middle(j), 70.0f, 250.0f)) {
          m_cells[size_t(j * kColumns + i)] = 0;
          queue.push_back(j * kColumns + i);
        }
      }
    m_narrow = queue.size() < 60;
    for (size_t head = 0; head < queue.size(); ++head) {
      const int c = queue[head], i = c % kColumns, j = c / kColumns;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          const int a = i + di, b = j + dj;
          if (a < 0 || b < 0 || a >= kColumns || b >= kRows || m_cells[size_t(b * kColumns + a)] >= 0 ||
              !Open(Middle(a), Middle(b), 50.0f, 100.0f))
            continue;
          m_cells[size_t(b * kColumns + a)] = m_cells[size_t(c)] + 1;
          queue.push_back(b * kColumns + a);
        }
    }
  }
  float CellsToFight(float x, float y) const {
    const int i = std::clamp(int(x) / kStep, 0, kColumns - 1), j = std::clamp(int(y) / kStep, 0, kRows - 1);
    const int n = m_cells[size_t(j * kColumns + i)];
    return n < 0 ? 1000.0f : float(n);
  }

  // The heading to order.
  float Steer(const CShipLocal& own, const CShipLocal& tower) {
    Chart(tower);
    // Held by the coast: he turns her about and sails off before he weighs his course again.
    if (m_freeing > 0) {
      --m_freeing;
      return m_ordered;
    }
    const bool moved = std::hypot(own.GetX() - m_lastX, own.GetY() - m_lastY) >= 8.0f;
    if (!moved && ++m_held >= 3) {
      m_held = 0;
      m_freeing = 12;
      m_lastX = own.GetX(), m_lastY = own.GetY();
      return m_ordered = NShipMotion::Wrap(own.GetHeading() + kPi);
    }
    if (moved) m_held = 0;
    m_lastX = own.GetX(), m_lastY = own.GetY();
    int bestSailed = -1;
    float bestAway = -1, bestScore = -1e30f, best = own.GetHeading();
    for (int k = 0; k < kHeadings; ++k) {
      const float wanted = NShipMotion::Wrap(float(k) * 2 * kPi / float(kHeadings));
      CShipBody body = own.Body();
      float fire = 0, aground = 0, nearest = CellsToFight(own.GetX(), own.GetY());
      int sailed = 0;
      for (int t = 1; t <= kAhead; ++t) {
        body.Step(wanted);
        if (t % kCheck != 0) continue;
        if (!Inside(body)) break;
        sailed = t;
        if (!Afloat(body)) aground += 1;
        if (aground == 0) nearest = std::min(nearest, CellsToFight(body.x, body.y));
        const float dx = tower.GetX() - body.x, dy = tower.GetY() - body.y, d = std::max(std::hypot(dx, dy), 1.0f);
        const float abeam = std::fabs(body.heading.sinA * dy - body.heading.cosA * dx) / d;
        if (d > kNear && d < kFar && abeam > 0.6f) fire += 1;
      }
      // Of the courses he can hold, those he can still turn away from; then the better fight.
      float away = sailed == kAhead ? std::floor(TurnAway(body) * 4.0f) : 0.0f;
      float score = fire * 1000.0f - aground * 300.0f - nearest * float(kStep);
      if (sailed < kAhead && fire >= 6 && m_narrow) {
        sailed = kAhead;
        away = 9;
        score -= 8000.0f;
      }
      const bool same = std::fabs(NShipMotion::Wrap(wanted - m_ordered)) < 0.1f;
      const float held = same ? (m_commit > 0 ? 1e6f : 1500.0f) : 0.0f;
      if (sailed > bestSailed || (sailed == bestSailed && away > bestAway) ||
          (sailed == bestSailed && away == bestAway && score + held > bestScore))
        bestSailed = sailed, bestAway = away, bestScore = score + held, best = wanted;
    }
    if (std::fabs(NShipMotion::Wrap(best - m_ordered)) >= 0.1f)
      m_commit = 8;
    else if (m_commit > 0)
      --m_commit;
    return m_ordered = best;
  }

  CPlayHarness& m_player;
  const CSeaBattle& m_sea;
  const CLightningView& m_view;
  const SGround m_land;
  const CShipLocal* m_charted = nullptr;
  std::vector<int> m_cells;
  bool m_narrow = false;
  float m_ordered = 100.0f, m_lastX = 0, m_lastY = 0;
  int m_held = 0, m_freeing = 0, m_commit = 0;
};

}  // namespace play
