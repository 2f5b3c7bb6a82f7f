// An ocean battle in a game played by hand: a free game started from the menu, a pirate beside
// the player's start convoy attacks it; the box offers to fight, and the player fights. The
// game screen enters the sea-battle view with that battle, the player lets the battle run with
// the fast-forward key and answers what the battle asks by the boxes' and dialogs' buttons;
// at its end the chart is back with the player's convoy selected, out of the battle, the
// clock running and saving allowed. A battle lost ends with the box of the player's losses.
// The battle's view opens on the player's ship and stays there while the battle waits, and the
// ship's tile in the bar brings the view back to it.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "support/PlayedGame.h"
#include "support/ShipPixels.h"
#include "win/Keys.h"

namespace {

class OceanBattleProgram : public play::CPlayedGameTest {
 protected:
  OceanBattleProgram() : CPlayedGameTest("ocean_battle_program") {}
};

}  // namespace

TEST_F(OceanBattleProgram, APirateAttacksThePlayerFightsAndTheChartComesBackWithHisConvoy) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  const auto* ocean = dynamic_cast<const COceanBattle*>(battle.Get());
  ASSERT_NE(ocean, nullptr);
  EXPECT_EQ(ocean->GetConvoy(1), own);
  EXPECT_FALSE(GetSynchronisation().IsRunning());

  // The player lets it run and answers it to its end.
  Player().Press(0x20);
  const int answered = AnswerBattleToItsEnd(battle);
  ASSERT_TRUE(program.Until([&] { return !battle.Get(); }, 100));
  EXPECT_GE(answered, 1);  // won: the spoils; lost: the losses
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  if (const CKonvoi* convoy = own.Get()) {
    EXPECT_NE(convoy->GetState(), SHIPSTATE_BATTLE);
    EXPECT_EQ(convoy->GetBattle().GetIndex(), NHandle::kNoIndex);
    EXPECT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), own);
  }
  program.Frames(2);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
  EXPECT_TRUE(GetWelt().CanSaveGame());
  program.Screenshot("ocean_battle_over");
}

// A battle the player loses: a pirate squadron of three fully armed frigates attacks, the player
// fights and lets it run. The box that ends it lists the player's own losses, under the
// caption of losses, not of spoils.
TEST_F(OceanBattleProgram, ALostBattleEndsWithTheBoxOfThePlayersLosses) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate, CONVOY_PIRATE, 4, [](CKonvoi& squadron) {
    for (int i = 0; i < 3; ++i) squadron.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_FREGATTE));
    squadron.FullyEquip();
    squadron.ChooseEscortShips();
  }));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  const auto* ocean = dynamic_cast<const COceanBattle*>(battle.Get());
  ASSERT_NE(ocean, nullptr);
  Player().Press(0x20);
  const auto endBox = [this] { return GameMenu().IsOpen(MENU_WND_BATTLE_END); };
  for (int i = 0; i < 10 && battle.Get() && !endBox(); ++i) {
    ASSERT_TRUE(program.UntilUndrawn([&] { return !GameMenu().MessageBoxes().empty() || endBox() || !battle.Get(); }, 6000));
    if (!GameMenu().MessageBoxes().empty()) {
      ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
    }
    program.Frames(1);
  }
  ASSERT_TRUE(endBox()) << "the battle ended without its box";
  ASSERT_EQ(ocean->GetState(), COceanBattle::kLossReport) << "not lost";
  program.Frames(2);
  const auto* caption = static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("SED_Cap"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(), NPlexa::g_pStringMgr->GetText("IDCV_SED_LOSSES"));
  const play::SPicture shot = program.Grab();
  EXPECT_GT(shot.Differing(caption->AbsRect(), shot.At(caption->AbsRect().left + 2, caption->AbsRect().top + 2), 60), 40)
      << "the caption's letters";
  ASSERT_TRUE(Player().Click("SED_CloseBtn"));
  AnswerBattleToItsEnd(battle);
  ASSERT_TRUE(program.Until([&] { return !battle.Get(); }, 100));
}

TEST_F(OceanBattleProgram, TheViewOpensOnThePlayersShipAndItsTileInTheBarBringsItBack) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  const CSeaBattle* sea = GetSeaBattleOfBattle(GetGameScreen()->GetCurrentBattle());
  ASSERT_NE(sea, nullptr);
  const CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);
  const CSeaBattleScreen* page = GetSeaBattlePage();
  ASSERT_TRUE(page && page->View());
  const CSeaBattleView& view = *page->View();
  const NPlexa::CRect area = CSeaBattleScreen::GameArea();

  // While the battle waits for the player, the view shows his ship and stays on it: the mouse
  // rests where it clicked the fight.
  program.Frames(2);
  const NPlexa::CPoint opened = view.ScreenPosOfShip(*ship);
  program.Frames(6);
  const NPlexa::CPoint shown = view.ScreenPosOfShip(*ship);
  EXPECT_TRUE(area.Contains(shown)) << shown.x << "," << shown.y << " is off the game area";
  EXPECT_EQ(shown.x, opened.x);
  EXPECT_EQ(shown.y, opened.y);
  EXPECT_TRUE(play::ShipPixelsAround(program.Grab(), shown).Drawn()) << "no ship drawn at " << shown.x << "," << shown.y;

  // Taken away by an arrow key, the view comes back to the ship by its tile in the bar.
  Player().KeyDown(win::VK_RIGHT);
  program.Frames(8);
  Player().KeyUp(win::VK_RIGHT);
  program.Frames(1);
  ASSERT_GT(std::abs(view.ScreenPosOfShip(*ship).x - shown.x), 300) << "the view went away from the ship";
  auto* control = static_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
  const NPlexa::CDrawable* tile = nullptr;
  for (int i = 0; i < 10 && !tile; ++i) {
    const ShipInfoSlot& slot = control->GetShipList()->GetSlot(i);
    if (slot.panel && slot.panel->IsVisible() && slot.ship == ship->GetShipHandle()) tile = slot.panel;
  }
  ASSERT_NE(tile, nullptr);
  Player().ClickAt(tile->AbsPos() + NPlexa::CPoint{10, 10});
  program.Frames(2);
  const NPlexa::CPoint back = view.ScreenPosOfShip(*ship);
  EXPECT_LE(std::abs(back.x - shown.x), 20) << back.x << "," << back.y << " after the tile, " << shown.x << "," << shown.y << " before";
  EXPECT_LE(std::abs(back.y - shown.y), 20) << back.x << "," << back.y << " after the tile, " << shown.x << "," << shown.y << " before";
}
