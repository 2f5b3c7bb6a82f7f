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

}  // namespace play
