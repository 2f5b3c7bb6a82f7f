#pragma once
// Where a player clicks the sea chart to send a convoy: the screen point of a chart point, and
// open sea shown on the chart near a screen point (water for 12 units round it, and a click
// there reaching the chart itself, not a marker over it).

#include <cstdlib>

#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Map/NavData.h"
#include "support/PlayHarness.h"

namespace play {

inline NPlexa::CPoint ChartPointOf(CMapPos at) {
  const CSeekarte& chart = *GetGameScreen()->GetSeaChartPage()->GetChart();
  const NPlexa::CPoint o = chart.GetViewOrigin(), a = chart.AbsPos();
  return NPlexa::CPoint{a.x + at.x - o.x, a.y + at.y - o.y};
}

inline bool IsOpenSea(CMapPos at) {
  for (int dy = -12; dy <= 12; dy += 4)
    for (int dx = -12; dx <= 12; dx += 4)
      if (!GetNavData()->IsSea(CMapPos(int16_t(at.x + dx), int16_t(at.y + dy)))) return false;
  return true;
}

inline NPlexa::CPoint OpenSeaOnChart(CPlayHarness& player, NPlexa::CPoint near) {
  const CSeekarte& chart = *GetGameScreen()->GetSeaChartPage()->GetChart();
  const NPlexa::CPoint o = chart.GetViewOrigin(), a = chart.AbsPos();
  for (int r = 0; r < 300; r += 4)
    for (int dy = -r; dy <= r; dy += 4)
      for (int dx = -r; dx <= r; dx += 4) {
        const NPlexa::CPoint p{near.x + dx, near.y + dy};
        if ((std::abs(dx) == r || std::abs(dy) == r) && IsOpenSea(CMapPos(int16_t(o.x + p.x - a.x), int16_t(o.y + p.y - a.y))) &&
            player.Reaches(p) == static_cast<const NPlexa::CDrawable*>(&chart))
          return p;
      }
  ADD_FAILURE() << "no open sea on the chart near " << near.x << ", " << near.y;
  return near;
}

}  // namespace play
