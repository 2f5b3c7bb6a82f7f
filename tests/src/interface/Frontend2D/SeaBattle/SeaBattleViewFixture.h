#pragma once
// A played sea battle under the running game's interface: the game menu world, the player's
// convoy of two ships against three pirates in the arena, the player's first ship under command
// in the middle, and the sea-battle page made over the display and bound to the battle.

#include <memory>
#include <set>

#include "../InterfaceFixture.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "support/GameMenuWorld.h"
#include "support/SeaBattleWorld.h"

class SeaBattleViewFixture : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    w.Build();
    CSeaBattleView::SetClockSource([this] { return now; });
    CKonvoi& own = BattleFleet(*w.world, w.player, w.town, 2);
    CKonvoi& pirates = BattleFleet(*w.world, CHaendlerHandle(), CStadtHandle(), 3);
    for (CKonvoi* convoy : {&own, &pirates})
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
        if (CSchiff* ship = convoy->GetShip(i)) ship->SetBattleShip(true);
    element = &NewSeaBattle(pirates, own, 10);
    AddConvoyShips(Battle(), own);
    AddConvoyShips(Battle(), pirates);
    SetTownKeySource({[this](int vk) { return held.count(vk) != 0; }, [this] { return caps; }, [] { return true; }});
  }
  void TearDown() override {
    page.reset();
    SetTownKeySource({});
    CSeaBattleView::SetClockSource({});
    w.Tear();
    InterfaceTest::TearDown();
  }
  CSeaBattle& Battle() { return element->battle; }
  // The player's first ship, under command from the start, put at the battle point heading
  // north.
  CShipLocal& Command(float x = 4000, float y = 4000) {
    CShipLocal& ship = *Battle().GetShip(0);
    PlaceAt(ship, x, y, 0.0f);
    return ship;
  }
  CSeaBattleScreen& Page() {
    if (!page) {
      page = std::make_unique<CSeaBattleScreen>();
      page->SetGameMenu(w.menu.get());
      page->Setup(nullptr);
      page->SetBattle(element->GetHandle());
    }
    return *page;
  }
  CSeaBattleView& View() { return *Page().View(); }

  gamemenu::SGameMenuWorld w;
  CTestSeaBattle* element = nullptr;
  std::unique_ptr<CSeaBattleScreen> page;
  std::set<int> held;
  bool caps = false;
};
