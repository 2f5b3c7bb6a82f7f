// Storming a town in a game played by hand: a free game started from the menu, the player's
// start convoy, armed and crewed, is set on the town it lies in (the town's navy sent to sea, so
// that no defender comes out first). The town-attack box offers the sea side: the harbour battle
// takes the game screen into its harbour view (mode 4) with that battle; the player lets it run
// with the fast-forward key, sails away from the town's towers, and answers what it asks by the
// boxes' buttons until it is over and the chart is back. Stormed again with the town's towers
// fallen, the attack succeeds (after the guard's duel when the battle drew its duel flag) and
// the town is shown.
// Set on the town once more, the box's land side takes the screen into the land-battle view
// (mode 5): the troop dialog opens, the player moves men from muskets to sabres with its arrow
// and sends them by its OK, the bar shows his units in the fight, its flee tab retreats them and
// the battle ends. With the ship information option off, the harbour battle's selected ship
// still shows its panel. In a pirates' island's battle a ship that takes command after the
// first tick enters off the island's land.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TroopDialogSteps.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/LandBattleInterface.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "SeaBattle/ArenaEntry.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/CoastBattle.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "support/HarbourFight.h"
#include "support/PlayedGame.h"

namespace {

class TownAttackProgram : public CTroopDialogSteps {
 protected:
  TownAttackProgram() : CTroopDialogSteps("town_attack_program") {}

  // The convoy set on the town it lies in, and the side of the town-attack box clicked.
  void Storm(CKonvoi& convoy, const char* side) {
    // The town's navy and guard are at sea: no defender comes out first.
    CStadt* town = convoy.GetTown();
    ASSERT_NE(town, nullptr);
    const std::vector<CConvoyHandle> lying(town->GetConvoys().begin(), town->GetConvoys().end());
    for (const CConvoyHandle h : lying)
      if (CKonvoi* c = h.Get(); c && c->GetOwner() != convoy.GetOwner()) c->ReturnToSea();
    convoy.SetTargetMask(static_cast<uint16_t>(convoy.GetTargetMask() | CKonvoiMapBase::kAttackTown));
    NewCoastBattle(convoy.GetHandle());
    ASSERT_TRUE(program.Until([&] { return BoxButton(side) != nullptr; }, 200));
    ASSERT_TRUE(Player().Click(*BoxButton(side)));
  }
  // The player's convoy lying in the town the new game shows, null when there is none.
  static CKonvoi* ConvoyAtHome() {
    CHaendler* trader = GetPlayerHandle().Get();
    if (!trader) return nullptr;
    for (CConvoyHandle handle : trader->GetConvoys())
      if (CKonvoi* c = handle.Get(); c && c->GetTownHandle() == GetGameScreen()->GetCurrentTown()) return c;
    return nullptr;
  }
};

}  // namespace

TEST_F(TownAttackProgram, StormingATownEntersTheHarbourViewBySeaAndTheLandBattleViewByLand) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const CStadtHandle home = GetGameScreen()->GetCurrentTown();
  CKonvoi* convoy = ConvoyAtHome();
  ASSERT_NE(convoy, nullptr);
  const CConvoyHandle own = convoy->GetHandle();
  // A ship of the line beside the start ship: it bears the town's guns while it sails away.
  ASSERT_TRUE(convoy->TakeShip(CreateSchiff(home, GetPlayerHandle(), TYP_LINIENSCHIFF)));
  convoy->FullyEquip();
  for (int i = 0; i < convoy->GetShipCount(); ++i) convoy->GetShip(i)->SetBattleShip(true);

  // By sea: the harbour view with the harbour battle, the world paused until the player lets it run.
  ASSERT_NO_FATAL_FAILURE(Storm(*convoy, "IDCV_SBD_ANGRIFF_SEESEITE"));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE; }, 50));
  const CBattleHandle harbour = GetGameScreen()->GetCurrentBattle();
  const CBaseElement* element = harbour.Get();
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetType(), BATTLE_HARBOUR);
  EXPECT_EQ(element->GetTown(), home);
  EXPECT_EQ(element->GetConvoy(0), own);
  EXPECT_TRUE(home.Get()->HasState(NTownState::kHarbourBattle));
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  program.Screenshot("harbour_battle");
  // Let run, the attack is given up: at full speed the player steers away from the town's
  // towers until the battle asks.
  Player().Press(0x20);
  {
    const CSeaBattle* sea = GetSeaBattleOfBattle(harbour);
    const CLightningView* view = GetLightningView();
    ASSERT_TRUE(sea && view);
    const play::CUndrawnFrames undrawn;
    Player().KeyDown(win::VK_SPACE);
    for (int i = 0; i < 1200 && harbour.Get() && GameMenu().MessageBoxes().empty(); ++i) {
      play::FightHarbourBattleFrame(Player(), *sea, *view, i, true);
      program.Frames(1);
    }
    Player().KeyUp(win::VK_SPACE);
  }
  EXPECT_GE(AnswerToEnd(harbour, 10), 1);
  ASSERT_TRUE(program.Until([&] { return !harbour.Get(); }, 100));
  EXPECT_FALSE(home.Get()->HasState(NTownState::kHarbourBattle));
  const int32_t after = GetGameScreen()->GetViewMode();
  EXPECT_TRUE(after == CGameScreen::VIEW_CHART || after == CGameScreen::VIEW_TOWN) << after;
  ASSERT_NE(own.Get(), nullptr);
  EXPECT_NE(own.Get()->GetState(), SHIPSTATE_BATTLE);
  EXPECT_EQ(own.Get()->GetBattle().GetIndex(), NHandle::kNoIndex);
  program.Frames(2);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
  EXPECT_TRUE(GetWelt().CanSaveGame());

  // By sea again, the town's towers fallen before the fight: the attack succeeds; with its duel
  // flag the town's guard fences the player first.
  convoy = own.Get();
  if (convoy->GetTownHandle() != home) convoy->ReturnToTown(home);
  // The battle draws its duel flag from the synchronisation's generator: seeded so that it does.
  GetSynchronisation().GetRandom().Seed(3);
  ASSERT_NO_FATAL_FAILURE(Storm(*convoy, "IDCV_SBD_ANGRIFF_SEESEITE"));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE; }, 50));
  const CBattleHandle won = GetGameScreen()->GetCurrentBattle();
  auto* towers = dynamic_cast<CTowerBattle*>(won.Get());
  ASSERT_NE(towers, nullptr);
  const bool duelFlag = towers->GetDuelFlag();
  EXPECT_TRUE(duelFlag);
  for (uint8_t i = 0; i < towers->GetTowerCount(); ++i)
    if (CShipLocal* tower = towers->GetSeaBattle()->GetShip(towers->GetTowerSlot(i).tower.slot))
      tower->SetState(SEASHIP_TOWER_DESTROYED);
  Player().Press(0x20);
  duelled = false;
  EXPECT_GE(AnswerToEnd(won, 10), 1);  // the decision
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(won.Get(), nullptr);
  EXPECT_EQ(duelled, duelFlag);  // the game has its duel page
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
  program.Screenshot(duelled ? "town_taken_after_duel" : "town_taken");

  // By land: back in the town with a crew and more muskets and sabres than men, against the
  // town's garrison; the land-battle view.
  convoy = own.Get();
  if (convoy->GetTownHandle() != home) convoy->ReturnToTown(home);
  ASSERT_EQ(convoy->GetTownHandle(), home);
  convoy->AddSailors(40);
  const int32_t crew = convoy->GetCrew();
  convoy->AddArms(0, int16_t(crew));
  convoy->AddArms(1, int16_t(crew));
  home.Get()->SetSoldiers(150);
  ASSERT_NO_FATAL_FAILURE(Storm(*convoy, "IDCV_SBD_ANGRIFF_LANDSEITE"));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_LAND_BATTLE; }, 50));
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
  CBaseElement* found = FindLandBattleAtTown(home);
  ASSERT_NE(found, nullptr);
  const CBattleHandle battle = found->GetHandle();
  auto* land = static_cast<CLandBattle*>(GetLandBattle(battle));
  program.Screenshot("town_attack_by_land");

  // The troop dialog: half the men with muskets; the left arrow held by the mouse gives some of
  // them sabres, and OK sends that split into the battle.
  ASSERT_TRUE(program.Until([&] { return GameMenu().GetTownBattleTroops() != nullptr; }, 100));
  uint32_t muskets = 0, sabres = 0;
  GameMenu().GetTownBattleTroops()->GetTroops(muskets, sabres);
  EXPECT_EQ(muskets, uint32_t(crew / 2));
  ASSERT_NO_FATAL_FAILURE(HoldLeftArrow(crew, 4, muskets, sabres));
  ASSERT_NO_FATAL_FAILURE(SendTroops(*land, muskets, sabres));

  // The fight: the bar shows the player's units; its flee tab retreats them, and the battle
  // ends with the view in the town or on the chart.
  ASSERT_TRUE(program.Until([&] { return land->GetState() == CLandBattle::kFighting; }, 20));
  program.Frames(3);
  auto* panel = dynamic_cast<CLandBattleInterface*>(GameMenu().GetInterfaceBar()->GetLandBattleInterface());
  ASSERT_NE(panel, nullptr);
  int units = 0;
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) units += panel->Panel(i).walker != nullptr;
  EXPECT_GE(units, 2);
  ASSERT_TRUE(Player().Click(*panel->GetTabButton(CLandBattleInterface::kTabFlee)));
  EXPECT_EQ(land->GetState(), uint32_t(CLandBattle::kRetreat));
  AnswerToEnd(battle, 6);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(GetLandBattle(battle), nullptr);
  const int32_t end = GetGameScreen()->GetViewMode();
  EXPECT_TRUE(end == CGameScreen::VIEW_TOWN || end == CGameScreen::VIEW_CHART) << end;
  EXPECT_FALSE(home.Get()->HasState(NTownState::kLandBattle));
  ASSERT_NE(own.Get(), nullptr);
  EXPECT_NE(own.Get()->GetState(), SHIPSTATE_BATTLE);
  EXPECT_LE(own.Get()->GetCrew(), crew);
}

TEST_F(TownAttackProgram, InTheHarbourBattleTheSelectedShipShowsItsPanelWithTheOptionOff) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  GetOptions().Settings().shipInformation = 0;
  CKonvoi* convoy = ConvoyAtHome();
  ASSERT_NE(convoy, nullptr);
  convoy->FullyEquip();
  convoy->GetShip(0)->SetBattleShip(true);
  ASSERT_NO_FATAL_FAILURE(Storm(*convoy, "IDCV_SBD_ANGRIFF_SEESEITE"));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE; }, 50));
  // The mouse away from the ships, over the top bar.
  Player().MoveTo({300, 8});
  program.Frames(2);
  CShipInfoManager* panels = GameMenu().GetShipInfoManager();
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(panels->Mode(), CShipInfoManager::kSceneBattle);
  // Entering selected the player's ship: the town page faded its panel in.
  const CSchiffHandle mine = GetGameScreen()->GetSelectionManager()->GetFirstShip();
  const CShipInfoPanel* panel = panels->PanelOf(mine);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->screen->IsVisible());
  for (const auto& other : panels->Panels()) {
    EXPECT_TRUE(other->ship == mine || !other->screen->IsVisible());
  }
}

TEST_F(TownAttackProgram, InAnIslandBattleAShipTakingCommandAfterTheStartIsKeptOffTheIslandsLand) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const CStadtHandle home = GetGameScreen()->GetCurrentTown();
  CKonvoi* convoy = ConvoyAtHome();
  ASSERT_NE(convoy, nullptr);
  const CSchiffHandle second = CreateSchiff(home, GetPlayerHandle(), TYP_KORVETTE);
  ASSERT_TRUE(convoy->TakeShip(second));
  convoy->FullyEquip();
  for (int i = 0; i < convoy->GetShipCount(); ++i) convoy->GetShip(i)->SetBattleShip(true);

  // The convoy attacks a pirates' island: its battle shows the island, which has no town.
  const CIslandHandle island = CreatePiratesIsland();
  ASSERT_NE(island.Get(), nullptr);
  ASSERT_TRUE(NewIslandBattle(convoy->GetHandle(), island));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE; }, 50));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  ASSERT_NE(battle.Get(), nullptr);
  ASSERT_EQ(battle.Get()->GetType(), BATTLE_ISLAND);
  CSeaBattle* sea = battle.Get()->GetSeaBattle();
  ASSERT_NE(sea, nullptr);
  const CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetTown().Get(), nullptr);

  // The island's land as the arena has it: a point of the arena lies on land when the island's
  // house map has a land cell under it.
  const CHouseMap* plot = island.Get()->AccessBauplatz();
  ASSERT_NE(plot, nullptr);
  const CViewCamera& camera = GetViewCamera();
  const NPlexa::CPoint offset = view->GetMapOffset();
  const auto onLand = [&](float x, float y) {
    const int32_t mx = int32_t(camera.WorldToMapX(x)) - offset.x, my = int32_t(camera.WorldToMapY(y)) - offset.y;
    if (mx < 0 || my < 0 || mx >= CLightningView::kMapWidth || my >= CLightningView::kMapHeight) return false;
    int32_t column = 0, row = 0;
    CLightningView::MapPosToCell(mx, my, column, row);
    const uint8_t code = plot->GetCodeAt(column, row);
    return code != CHouseMap::kWater && code != CHouseMap::kOutside;
  };
  // A place on the island where an entering ship could be put: the middle of one of the
  // arena's 16 x 15 entry cells.
  float landX = -1, landY = -1;
  for (int row = 0; row < 15 && landX < 0; ++row)
    for (int column = 0; column < 16 && landX < 0; ++column) {
      const float x = (float(column) + 0.5f) * 272.0f, y = (float(row) + 0.5f) * (3842.0f / 15.0f);
      if (onLand(x, y)) landX = x, landY = y;
    }
  ASSERT_GE(landX, 0.0f) << "the island has land in the arena";

  // One ship under command starts the fight; the other takes command once it runs and enters
  // on water. The grid it was placed on gives, for a point on the island, a free cell off the
  // land.
  CShipLocal* waiting = nullptr;
  CSchiffHandle first;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea->GetShip(i); ++i) {
    CShipLocal* ship = sea->GetShip(i);
    if (!ship->IsPlayers()) continue;
    if (ship->GetShipHandle() == second) waiting = ship;
    else if (first == CSchiffHandle()) first = ship->GetShipHandle();
  }
  ASSERT_NE(waiting, nullptr);
  ASSERT_NE(first, CSchiffHandle());
  sea->TakeControl(first);
  Player().Press(0x20);
  ASSERT_TRUE(program.UntilUndrawn([&] { return sea->GetBattleTicks() > 2; }, 400));
  ASSERT_EQ(waiting->GetState(), SEASHIP_WAITING);
  sea->TakeControl(second);
  ASSERT_EQ(waiting->GetState(), SEASHIP_PLAYER);
  EXPECT_FALSE(onLand(waiting->GetX(), waiting->GetY())) << waiting->GetX() << ", " << waiting->GetY();
  CPlacementGrid grid;
  grid.BuildCoastGrid();
  float x = 0, y = 0;
  ASSERT_TRUE(grid.NearestFreeCell(landX, landY, x, y));
  EXPECT_FALSE(onLand(x, y)) << "the free cell nearest (" << landX << ", " << landY << ") is (" << x << ", " << y << ")";
}
