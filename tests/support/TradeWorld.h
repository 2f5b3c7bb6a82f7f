#pragma once
// The trade screens' world: a town of the first nation with a market of every goods, shot,
// arms and cannons, the human player, his warehouse there (two warehouses' room, 20 barrels of
// every goods) and his convoy of a frigate and a brig lying in the harbour, and a host screen
// in the current game state's window that the screens are set up in. OnGameMenu is recorded.

#include <memory>

#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "support/ConvoyWorld.h"
#include "support/GameMenuWorld.h"

namespace tradeworld {

struct STradeWorld {
  std::unique_ptr<CConvoyWorld> owned;
  CConvoyWorld* world = nullptr;
  CStadtHandle town;
  CHaendlerHandle player;
  CKontorHandle office;
  CConvoyHandle convoy;

  // A world of its own.
  void Build(int32_t money = 100000) {
    owned = std::make_unique<CConvoyWorld>();
    world = owned.get();
    Furnish(world->AddTownAt(0, CMapPos(400, 400)).GetHandle(), world->AddPlayer(money).GetHandle());
  }
  // In a world made by another (the game menu's): its town and player.
  void BuildOn(CConvoyWorld& existing, CStadtHandle t, CHaendlerHandle p) {
    world = &existing;
    Furnish(t, p);
  }
  void Tear() {
    SetGameMenuEventHook(nullptr);
    owned.reset();
    world = nullptr;
  }
  CStadt& Town() const { return *town.Get(); }
  void Furnish(CStadtHandle t, CHaendlerHandle p) {
    town = t;
    player = p;
    CStadt& market = Town();
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) market.AlterGoods(g, 120);
    market.AlterGoods(NGoods::SIEDLER, 40);
    for (uint8_t k = 0; k < NGoods::CARDWEAPAMMO; ++k)
      market.GetGoods().AlterWeapons(k, k == NGoods::KANONEN ? 60 : 900);
    CKontor* o = CreateKontor(player, town);
    world->Furnish(*o, 0, 1);
    office = o->GetHandle();
    convoy = world->AddTraderConvoy(player, town, {TYP_FREGATTE, TYP_BRIGG}).GetHandle();
    gamemenu::RecordEvents();
  }
  CKontor& Office() const { return *office.Get(); }
  CKonvoi& Convoy() const { return *convoy.Get(); }
};

}  // namespace tradeworld
