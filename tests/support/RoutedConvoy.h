#pragma once
// A second convoy of the player on an automatic route, for the runs that watch a route: a new
// fleute in the town of his first convoy, with a captain able to run a route, on a route
// through that town and the two nearest towns of the nations. It is set up with the route's
// own calls as the route screens make them: settlers off (the route sells them to a town that
// needs them without counting them), every other goods automatic, then switched on.

#include <algorithm>
#include <utility>
#include <vector>

#include "Simulation/Captain.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

inline CConvoyHandle MakeRoutedConvoy() {
  CHaendler& player = *GetPlayerHandle().Get();
  const CStadtHandle home = (*player.GetConvoys().begin()).Get()->GetTownHandle();
  std::vector<std::pair<int32_t, CStadtHandle>> near;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
    if (!(h == home) && h.Get()->GetNation() < 4) near.push_back({h.Get()->GetPos().DistanceSq(home.Get()->GetPos()), h});
  });
  std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const CConvoyHandle routed =
      CConvoyCreate::NewKonvoiFromShip(CreateSchiff(home, player.GetHandle(), TYP_FLEUTE), CCaptainHandle());
  CKonvoi& convoy = *routed.Get();
  convoy.HireSailors(20);
  convoy.GetCaptainHandle().Get()->SetLevels(2, 2, 1);
  CAutoTradeLogic& route = *convoy.GetAutoTradeRoute();
  route.AddStation(home);
  for (size_t i = 0; i < 2 && i < near.size(); ++i) route.AddStation(near[i].second);
  route.SetGoodEnabled(NGoods::SIEDLER, false);
  route.SetActive(true, 0);
  return routed;
}
