// The battle dialogs and the ship panels in games played by hand: a free game started from the
// menu; a pirate beside the start convoy attacks it and the encounter dialog compares both
// sides with the fight and evade buttons; "fight" starts the played battle, whose ships carry
// panels; and a known pirates' hideout's button on the
// chart opens the hideout's window, which its close button closes. The pictures go to
// CORVALA_SCREENSHOT_DIR (docs/screens keeps encounter.png, ship-info.png and
// hideout-window.png).

#include <gtest/gtest.h>

#include <cstdlib>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/PirateHideoutInfo.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/TextBox.h"
#include "support/PlayedGame.h"

namespace {

class BattleDialogsProgram : public play::CPlayedGameTest {
 protected:
  BattleDialogsProgram() : CPlayedGameTest("battle_dialogs_program") {}

  // Pixels of the rectangle that differ from its first one by more than a little.
  static int Varied(const play::SPicture& p, const NPlexa::CRect& r) {
    int n = 0;
    if (r.left < 0 || r.top < 0 || r.right > p.width || r.bottom > p.height || r.Width() <= 0 || r.Height() <= 0) return 0;
    const uint32_t first = p.pixels[size_t(r.top) * size_t(p.width) + size_t(r.left)];
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t c = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        int d = 0;
        for (int s : {0, 8, 16}) d += std::abs(int((c >> s) & 0xFF) - int((first >> s) & 0xFF));
        n += d > 24 ? 1 : 0;
      }
    return n;
  }
};

}  // namespace

TEST_F(BattleDialogsProgram, APiratesAttackOpensTheEncounterDialogAndTheBattlesShipsCarryPanelsThatFollowThem) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(MeetAPirate(own, pirate));
  CBattleEncounterDialog* dialog = GameMenu().GetEncounterDialog();
  ASSERT_NE(dialog, nullptr);
  // The other convoy on the left, the player's on the right; no box besides it.
  EXPECT_EQ(dialog->GetMode(), CBattleEncounterDialog::kSea);
  EXPECT_EQ(dialog->LeftConvoy(), pirate);
  EXPECT_EQ(dialog->RightConvoy(), own);
  EXPECT_TRUE(GameMenu().MessageBoxes().empty());
  ASSERT_EQ(dialog->ButtonCount(), 2);
  EXPECT_EQ(dialog->GetButton(0)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_AUSWEICHEN"));
  EXPECT_EQ(dialog->GetButton(1)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_KAEMPFEN"));
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("SBD_SubCaption"))->Text(),
            NPlexa::g_pStringMgr->GetText("IDCV_SBD_SIT_DEF_PIRAT"));
  program.Frames(2);
  program.Screenshot("encounter.png");
  const play::SPicture shot = program.Grab();
  EXPECT_GT(Varied(shot, dialog->GetScreen()->AbsRect()), 3000);

  // "Fight": the played battle on screen.
  ASSERT_TRUE(Player().Click(*dialog->GetButton(1)));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_SEA_BATTLE; }, 50));
  EXPECT_EQ(GameMenu().GetEncounterDialog(), nullptr);
  CShipInfoManager* panels = GameMenu().GetShipInfoManager();
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(panels->Mode(), CShipInfoManager::kSeaBattle);
  CSeaBattleView* view = GetSeaBattlePage()->View();
  CSeaBattle* battle = view->Battle();
  ASSERT_NE(battle, nullptr);

  // Every ship of the battle's slots has its panel, shown (the option shows them all).
  Player().Press(0x20);
  program.Frames(3);
  int ships = 0;
  for (uint8_t slot = 0; slot < CShipInfoManager::kPanelSlots && battle->GetShip(slot); ++slot, ++ships) {
    const CShipInfoPanel* panel = panels->PanelOf(battle->GetShip(slot)->GetShipHandle());
    ASSERT_NE(panel, nullptr) << int(slot);
    EXPECT_TRUE(panel->screen->IsVisible() || panel->boarding) << int(slot);
  }
  EXPECT_EQ(panels->Panels().size(), size_t(ships));
  program.Screenshot("ship-info.png");
}

TEST_F(BattleDialogsProgram, AKnownHideoutsButtonOnTheChartOpensItsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CIslandHandle island;
  GetWelt().Islands().WalkTakingNextAfter([&island](CIslandHandle handle) {
    if (island == CIslandHandle()) island = handle;
  });
  if (island == CIslandHandle()) island = CreatePiratesIsland();
  ASSERT_NE(island.Get(), nullptr);
  // The player's convoys have seen it: its button stands on the chart, where the chart looks.
  island.Get()->Discover();
  CSeaChartScreen& chart = *GetGameScreen()->GetSeaChartPage();
  const CMapPos at = island.Get()->GetPos();
  chart.CenterOn(at.x, at.y);
  program.Frames(2);
  NPlexa::CDrawable* button = chart.TownLayer.Find(int32_t(island.GetValue()));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(Player().Click(*button));
  program.Frames(1);
  auto* window = dynamic_cast<CPirateHideoutInfo*>(GameMenu().Slot(MENU_WND_PIRATE_HIDEOUT).window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetIsland(), island);
  const CPiratesIsland::SConvoyCount harbour = island.Get()->GetHarbourCounts();
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("PIV_ShipCnt_hafen"))->Text(),
            KeyText("IDCV_PIV_SCHIFFE", {FormatNumber(harbour.ships, true)}));
  program.Frames(2);
  program.Screenshot("hideout-window.png");
  EXPECT_GT(Varied(program.Grab(), window->GetScreen()->AbsRect()), 3000);
  // Its close button closes it.
  ASSERT_TRUE(Player().Click("PVI_CloseBtn"));
  program.Frames(1);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_PIRATE_HIDEOUT));
}
