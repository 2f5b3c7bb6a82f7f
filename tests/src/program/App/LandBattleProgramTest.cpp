// A land battle in a game played by hand: a free game started from the menu opens in its start
// town, the player's start convoy waits outside it with an armed crew, and a land battle
// against the town begins. The battle takes the game screen into its land-battle view; the
// player sends his men as the troop dialog first arms them (every man with a sabre) by its OK,
// answers the battle's boxes by their buttons and, the town having no soldiers, it falls at once and is raided; the town's
// goods after the raid are left by the transfer's close button; the view goes back to the town.
// In the second game the convoy lands its crew outside the start town: the player arms his men
// in the troop dialog, leads them from the bar's unit panels and orders the flight with the
// bar's flee tab. In the third the player reads the logbook during the fight and picks a town on
// its problems page: the battle keeps its view. With CORVALA_SCREENSHOT_DIR set the picture of
// the fight is written there as land-battle.png.

#include <gtest/gtest.h>

#include <bit>

#include "TroopDialogSteps.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Ingame/LandBattleInterface.h"
#include "Frontend2D/Logbook/ProduktionPage.h"
#include "Frontend2D/Questions/TownBattleTroops.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "support/PlayedGame.h"

namespace {

class LandBattleProgram : public CTroopDialogSteps {
 protected:
  // The player's convoy lying in the start town, with a landing party aboard.
  CKonvoi* StartConvoy() {
    CHaendler* trader = GetPlayerHandle().Get();
    if (!trader) return nullptr;
    const CStadtHandle home = GetGameScreen()->GetCurrentTown();
    for (CConvoyHandle handle : trader->GetConvoys())
      if (CKonvoi* c = handle.Get(); c && c->GetTownHandle() == home) return c;
    return nullptr;
  }
  CLandBattleInterface* BarPanel() {
    return dynamic_cast<CLandBattleInterface*>(GameMenu().GetInterfaceBar()->GetLandBattleInterface());
  }

  LandBattleProgram() : CTroopDialogSteps("land_battle_program") {}
};

}  // namespace

TEST_F(LandBattleProgram, ALandBattleAtTheShownTownTakesTheViewAndGivesItBack) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = GetGameScreen()->GetCurrentTown();
  CKonvoi* convoy = nullptr;
  for (CConvoyHandle handle : trader->GetConvoys())
    if (CKonvoi* c = handle.Get(); c && c->GetTownHandle() == home) convoy = c;
  ASSERT_NE(convoy, nullptr);
  convoy->SendOutsideTown();
  convoy->AddSailors(40);
  convoy->AddArms(0, 30);
  home.Get()->SetSoldiers(0);
  const int32_t crew = convoy->GetCrew();

  const CBattleHandle battle = NewLandBattle(convoy->GetHandle());
  ASSERT_NE(battle, CBattleHandle());
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_LAND_BATTLE; }, 20));
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
  EXPECT_TRUE(GetLightningView()->IsLandBattle());

  // Every box the battle raises is answered by its first button, and the transfer of the town's
  // goods closed by its button, until the battle is over.
  int boxes = 0;
  const auto transfer = [this] { return GameMenu().IsOpen(MENU_WND_TRANSFER); };
  // A duel the battle offers at its end is fought with the mouse.
  const auto duelling = [] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL; };
  const auto troops = [this] { return GameMenu().GetTownBattleTroops(); };
  while (GetLandBattle(battle) && boxes < 8) {
    if (!program.Until([&] { return troops() || !GameMenu().MessageBoxes().empty() || transfer() || duelling() || !GetLandBattle(battle); }, 100))
      break;
    if (troops()) {
      ASSERT_TRUE(Player().Click(*troops()->GetOkButton()));
      ++boxes;
      program.Frames(1);
      continue;
    }
    if (transfer()) {
      ASSERT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->CloseButton()));
      program.Frames(1);
      continue;
    }
    if (!GameMenu().MessageBoxes().empty()) {
      ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
      ++boxes;
      program.Frames(1);
      continue;
    }
    if (!duelling()) break;
    ASSERT_NO_FATAL_FAILURE(FightDuel());
  }
  EXPECT_GE(boxes, 2);  // the troops and the raid
  EXPECT_EQ(GetLandBattle(battle), nullptr);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_FALSE(GetLightningView()->IsLandBattle());
  EXPECT_FALSE(home.Get()->HasState(NTownState::kLandBattle));
  EXPECT_EQ(convoy->GetCrew(), crew);  // nobody fell
  EXPECT_NE(convoy->GetState(), SHIPSTATE_BATTLE);
}

TEST_F(LandBattleProgram, TheCrewIsArmedInTheTroopDialogLedFromTheBarAndOrderedToFlee) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CKonvoi* convoy = StartConvoy();
  ASSERT_NE(convoy, nullptr);
  const CStadtHandle home = GetGameScreen()->GetCurrentTown();
  // A landing party aboard (sailors and arms bought on the trade window's cargo page, which the
  // trade program test plays) and the town's garrison.
  convoy->AddSailors(160);
  const int32_t crew = convoy->GetCrew();
  ASSERT_GE(crew, 20);
  convoy->AddArms(0, int16_t(crew));
  convoy->AddArms(1, int16_t(crew));
  home.Get()->SetSoldiers(150);
  // The attack on a town from the sea side meets the town's military convoy first, and the start
  // convoy has no battle ship to fight it: the landing that follows a won fight at sea is where
  // this game begins, the convoy put ashore outside the town as the coast battle puts it.
  convoy->SendOutsideTown();
  ASSERT_NE(NewLandBattle(convoy->GetHandle()), CBattleHandle());

  // The land battle takes the view and asks for the troops: the dialog, over the bar's panel.
  ASSERT_TRUE(program.Until([&] { return GameMenu().GetTownBattleTroops() != nullptr; }, 100));
  CBaseElement* found = FindLandBattleAtTown(home);
  ASSERT_NE(found, nullptr);
  const CBattleHandle battle = found->GetHandle();
  auto* land = static_cast<CLandBattle*>(GetLandBattle(battle));
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_LAND_BATTLE);
  CTownBattleTroops* dialog = GameMenu().GetTownBattleTroops();
  ASSERT_NE(BarPanel(), nullptr);
  uint32_t muskets = 0, sabres = 0;
  dialog->GetTroops(muskets, sabres);
  // A musket and a sabre for every man: half of them with each, a choice to make.
  EXPECT_EQ(muskets, uint32_t(crew / 2));
  EXPECT_EQ(sabres, uint32_t(crew - crew / 2));
  // The left arrow held for a while gives muskets to sabres.
  ASSERT_NO_FATAL_FAILURE(HoldLeftArrow(crew, 6, muskets, sabres));
  EXPECT_EQ(BarPanel()->StrengthBox(CLandBattleInterface::kAttackerSabreHealth)->Text(), FormatNumber(int32_t(sabres), true));
  ASSERT_NO_FATAL_FAILURE(SendTroops(*land, muskets, sabres));

  // The fight: the bar shows a panel for each of the player's units with its soldier.
  ASSERT_TRUE(program.Until([&] { return land->GetState() == CLandBattle::kFighting; }, 20));
  program.Frames(3);
  CLandBattleInterface* panel = BarPanel();
  ASSERT_NE(panel, nullptr);
  int units = 0;
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i)
    if (panel->Panel(i).walker) {
      ++units;
      EXPECT_TRUE(panel->Panel(i).screen->IsVisible());
      EXPECT_EQ(panel->Panel(i).health->Text(), FormatNumber(land->GetArmy(0)->units[i].hp, true));
    }
  int32_t knives = 0, guns = 0, knifeMen = 0, gunMen = 0;
  ASSERT_TRUE(land->GetArmyCounts(0, knives, guns, knifeMen, gunMen));
  EXPECT_EQ(units, knives + guns);
  ASSERT_GE(units, 2);
  // A click on the first panel leads that unit alone; its soldier is drawn in its panel.
  ASSERT_TRUE(Player().Click(*panel->Panel(0).screen));
  EXPECT_TRUE(panel->Panel(0).walker->IsSelected());
  EXPECT_FALSE(panel->Panel(1).walker->IsSelected());
  program.Frames(1);
  const play::SPicture shot = program.Grab();
  const NPlexa::CRect figure = panel->Panel(0).figure->AbsRect();
  EXPECT_GT(shot.Differing(figure, shot.At(figure.left + 1, figure.top + 1), 30), 20) << "the soldier in the panel";
  program.Screenshot("land-battle.png");

  // Flee: the retreat is ordered and the selection tabs go dark; the battle ends and the view
  // comes back to the town with the survivors aboard.
  ASSERT_TRUE(Player().Click(*panel->GetTabButton(CLandBattleInterface::kTabFlee)));
  EXPECT_EQ(land->GetState(), uint32_t(CLandBattle::kRetreat));
  EXPECT_FALSE(panel->GetTabButton(CLandBattleInterface::kTabSabres)->IsEnabled());
  EXPECT_TRUE(panel->GetTabButton(CLandBattleInterface::kTabFlee)->IsChecked());
  int boxes = 0;
  while (GetLandBattle(battle) && boxes < 6) {
    if (!program.Until([&] { return !GameMenu().MessageBoxes().empty() || !GetLandBattle(battle); }, 400)) break;
    if (GameMenu().MessageBoxes().empty()) break;
    ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
    ++boxes;
    program.Frames(1);
  }
  EXPECT_EQ(GetLandBattle(battle), nullptr);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GameMenu().GetInterfaceBar()->GetLandBattleInterface(), nullptr);
  EXPECT_LE(convoy->GetCrew(), crew);
  EXPECT_NE(convoy->GetState(), SHIPSTATE_BATTLE);
}

TEST_F(LandBattleProgram, ATownPickedInTheLogbookDuringTheFightKeepsTheBattlesView) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CKonvoi* convoy = StartConvoy();
  ASSERT_NE(convoy, nullptr);
  const CStadtHandle home = GetGameScreen()->GetCurrentTown();
  // An office with a new business in another known town: the logbook's problems page lists it,
  // and the player may enter it.
  CStadtHandle other;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    if (other == CStadtHandle() && town != home && town.Get()->IsKnown()) other = town;
  });
  ASSERT_NE(other.Get(), nullptr);
  ASSERT_NE(CreateKontor(GetPlayerHandle(), other), nullptr);
  CStadt& town = *other.Get();
  ASSERT_NE(town.GetGoodsMask(), 0u);
  town.CreateBuilding(GetPlayerHandle(), uint8_t(std::countr_zero(uint32_t(town.GetGoodsMask()))), false);
  town.CompleteAllHouses();
  ASSERT_NE(CProduktionPage::ProblemsIn(other), 0);

  // A landing party against a strong garrison: a fight that lasts.
  convoy->AddSailors(160);
  convoy->AddArms(0, int16_t(convoy->GetCrew()));
  home.Get()->SetSoldiers(150);
  convoy->SendOutsideTown();
  ASSERT_NE(NewLandBattle(convoy->GetHandle()), CBattleHandle());
  ASSERT_TRUE(program.Until([&] { return GameMenu().GetTownBattleTroops() != nullptr; }, 100));
  const CBattleHandle battle = FindLandBattleAtTown(home)->GetHandle();
  const auto* land = static_cast<const CLandBattle*>(GetLandBattle(battle));
  ASSERT_TRUE(Player().Click(*GameMenu().GetTownBattleTroops()->GetOkButton()));
  ASSERT_TRUE(program.Until([&] { return land->GetState() == CLandBattle::kFighting; }, 20));

  // The logbook's key, its problems tab, and the other town's line picked by a double click.
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  auto* logbook = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_LOGBOOK).window);
  ASSERT_NE(logbook, nullptr);
  ASSERT_TRUE(Player().Click(*logbook->GetTabButton(CProduktionPage::kTabKey)));
  auto* problems = dynamic_cast<CProduktionPage*>(logbook->GetTabPage(CProduktionPage::kTabKey));
  ASSERT_NE(problems, nullptr);
  const CScrollListEntry* line = nullptr;
  ASSERT_TRUE(program.Until([&] {
    for (const CScrollListEntry* entry : problems->Entries())
      if (static_cast<const CProductionListEntry*>(entry)->town == other) line = entry;
    return line != nullptr;
  }, 20));
  ASSERT_TRUE(Player().DoubleClick(*line->drawable));
  program.Frames(2);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_LAND_BATTLE);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
  EXPECT_EQ(GetLandBattle(battle), land);
}
