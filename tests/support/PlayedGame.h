#pragma once
// A program test that plays the game from the start menu by hand: the menu's planks clicked
// once the menu rests on their page, a free game started with its welcome box and the
// prologue's boxes answered, and a quick save loaded from the save and load page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Fencing/FencingPages.h"
#include "Frontend2D/Fencing/FencingScreen.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/MainMenu/ScenarioChoice.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/StringManager.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"

namespace play {

class CPlayedGameTest : public ::testing::Test {
 protected:
  explicit CPlayedGameTest(const std::string& folder) : program(folder) {}

  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  CGameMenu& GameMenu() const { return *GetInGameInterface().Menu(); }

  // A running battle answered as the player answers it: its boxes by their first button, its
  // end dialog and the spoils' transfer closed, until it is over or ten were answered. How
  // many were answered.
  int AnswerBattleToItsEnd(const CBattleHandle& battle) {
    const auto endDialog = [this] { return GameMenu().IsOpen(MENU_WND_BATTLE_END); };
    const auto transfer = [this] { return GameMenu().IsOpen(MENU_WND_TRANSFER); };
    int answered = 0;
    for (; battle.Get() && answered < 10; ++answered) {
      if (!program.UntilUndrawn([&] { return !GameMenu().MessageBoxes().empty() || endDialog() || transfer() || !battle.Get(); }, 4000))
        break;
      if (endDialog()) {
        EXPECT_TRUE(Player().Click("SED_CloseBtn"));
      } else if (transfer()) {
        EXPECT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->CloseButton()));
      } else if (!GameMenu().MessageBoxes().empty()) {
        EXPECT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
      } else {
        break;
      }
      program.Frames(1);
    }
    return answered;
  }
  CPlayHarness& Player() { return *program.player; }

  // A plank clicked on its wood once the menu is at rest on the page.
  void ClickPlank(uint32_t page, int32_t id) {
    ASSERT_TRUE(program.Until([&] { return Menu() && Menu()->Page() == page && !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(id)));
  }
  // The button with the text of the key in the encounter dialog, else in the front box; null
  // when there is none.
  NPlexa::CButton* BoxButton(const char* key) {
    CGenericDialog* box = GameMenu().GetEncounterDialog();
    if (!box && !GameMenu().MessageBoxes().empty()) box = GameMenu().MessageBoxes().front().box;
    if (!box) return nullptr;
    for (int i = 0; i < box->ButtonCount(); ++i)
      if (box->GetButton(i)->Caption() == NPlexa::g_pStringMgr->GetText(key)) return box->GetButton(i);
    return nullptr;
  }
  // Frames with the clock running fast (Space held), undrawn, until `done` holds, at most
  // `rounds` times `frames`; the boxes the game shows meanwhile are answered with their first
  // button. Whether it holds.
  bool RunFastUntil(const std::function<bool()>& done, int rounds = 40, int frames = 3000) {
    Player().KeyDown(win::VK_SPACE);
    for (int round = 0; round < rounds && !done(); ++round) {
      program.UntilUndrawn([&] { return done() || !GameMenu().MessageBoxes().empty(); }, frames);
      if (!GameMenu().MessageBoxes().empty() && !Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0))) {
        ADD_FAILURE() << "the game's box takes no click";
        break;
      }
    }
    Player().KeyUp(win::VK_SPACE);
    return done();
  }
  // The game's next box, answered by a click on its first button.
  void AnswerBox() {
    ASSERT_TRUE(program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, 200));
    ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  }
  // The program started, a free game begun from the menu (in the start town of that number,
  // chosen on the set-up page by its buttons, when one is given, the player lingering there for
  // some frames before he starts: the new world is seeded from the clock), the welcome and the
  // prologue's mission answered. Its frames are not drawn: a test looks at the screen after
  // frames of its own, which show what the clicks here left.
  void StartFreeGame(int startTown = -1, int lingering = 0) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGameWelcomed(startTown, lingering));
    const CUndrawnFrames undrawn;
    ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the prologue's mission
  }
  // The same up to the welcome answered: the prologue asks its popup five seconds of play later.
  void StartFreeGameWelcomed(int startTown = -1, int lingering = 0) {
    const CUndrawnFrames undrawn;
    ASSERT_TRUE(program.Start());
    program.Frames(3);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME));
    if (startTown >= 0) {
      ASSERT_TRUE(program.Until([&] { return Menu()->NewGameSetup() && !Menu()->Board()->IsBusy(); }));
      CNewGameSetup* setup = Menu()->NewGameSetup();
      int index = -1;
      for (size_t i = 0; i < setup->Towns().size(); ++i)
        if (setup->Towns()[i].town == startTown) index = int(i);
      ASSERT_GE(index, 0) << "no start town " << startTown;
      for (size_t i = 0; i < setup->Towns().size() && setup->TownChooser().GetIndex() != index; ++i)
        ASSERT_TRUE(Player().Click(setup->TownChooser().GetIndex() > index ? "SE_BtnDec_Stadt" : "SE_BtnInc_Stadt"));
      ASSERT_EQ(setup->TownChooser().GetIndex(), index);
    }
    program.Frames(lingering);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START));
    ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
    ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the welcome
  }
  // The program started and a scenario of the menu's list (by its place) begun from it, up to
  // the main game; the boxes of its first seconds are the test's.
  void StartScenario(int index) {
    const CUndrawnFrames undrawn;
    ASSERT_TRUE(program.Start());
    program.Frames(3);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_SCENARIO));
    ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_SCENARIO && Menu()->ScenarioChoice(); }, 600));
    ASSERT_TRUE(program.Until([&] { return !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click(*Menu()->ScenarioChoice()->FindEntry(index)->drawable));
    program.Frames(8);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_SCENARIO, CMainMenu::BUTTON_START));
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START));
    ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
  }
  // The player drags the town view with the right button from `from` until the screen point
  // that `at` gives lies within 30 pixels of `to` (at most eight drags of up to 300 x 200
  // pixels). Each release is a right click too, which shows the ships lying there: closed again.
  void DragTownView(NPlexa::CPoint from, const std::function<NPlexa::CPoint()>& at, NPlexa::CPoint to) {
    for (int i = 0; i < 8; ++i) {
      const NPlexa::CPoint p = at();
      const int dx = std::clamp(to.x - p.x, -300, 300), dy = std::clamp(to.y - p.y, -200, 200);
      if (std::abs(dx) < 30 && std::abs(dy) < 30) break;
      Player().Drag(from, NPlexa::CPoint{from.x + dx, from.y + dy});
      program.Frames(2);
      if (GameMenu().GetOpenCount() > 0) {
        Player().Press(win::VK_ESCAPE);
        program.Frames(2);
      }
    }
  }
  // A new game opens in its start town's page; Backspace leaves it for the chart.
  void LeaveTownForChart() {
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
    Player().Press(win::VK_BACK);
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
    program.Frames(1);
  }
  // On the chart: a click on the town's picture where it reaches the marker (a ship's marker
  // may lie over part of it): the town page shows the town.
  void EnterTown(const CSeekarteStadt& marker) {
    const NPlexa::CPoint middle = PicturePoint(marker);
    std::optional<NPlexa::CPoint> at;
    for (int dy = -12; dy <= 12 && !at; dy += 3)
      for (int dx = -12; dx <= 12 && !at; dx += 3)
        if (Player().Reaches({middle.x + dx, middle.y + dy}) == &marker) at = NPlexa::CPoint{middle.x + dx, middle.y + dy};
    ASSERT_TRUE(at);
    Player().ClickAt(*at);
    program.Frames(1);
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
    ASSERT_EQ(GetGameScreen()->GetCurrentTown(), marker.m_town);
  }
  // From the town's page to the chart by Backspace and back by a click on the town's marker.
  void LeaveAndEnterTownAgain() {
    const CStadtHandle town = GetGameScreen()->GetCurrentTown();
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    const CSeekarteStadt* marker = GetGameScreen()->GetSeaChartPage()->FindTownMarker(town);
    ASSERT_NE(marker, nullptr);
    ASSERT_NO_FATAL_FAILURE(EnterTown(*marker));
  }
  // On the chart: the player's home town's marker, and the start convoy picked by a click on
  // its anchor.
  void PickStartConvoy(CSeekarteStadt*& marker, CConvoyHandle& convoy) {
    CHaendler* trader = GetPlayerHandle().Get();
    ASSERT_NE(trader, nullptr);
    marker = GetGameScreen()->GetSeaChartPage()->FindTownMarker(trader->GetHomeTown());
    ASSERT_NE(marker, nullptr);
    Player().ClickAt(AnchorPoint(*marker));
    convoy = *trader->GetConvoys().begin();
    ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);
  }
  // The duel on screen: the opponent weakened for a short fight, the help of a game's first duels
  // answered by its button, then left clicks into the grid and right clicks against his attacks
  // until it is over.
  void FightDuel() {
    CFencingScreen* page = GetFencingPage();
    ASSERT_NE(page, nullptr);
    CFencingView* view = page->View();
    ASSERT_NE(view, nullptr);
    if (auto* duel = static_cast<CDuelBattle*>(view->GetDuelHandle().Get())) duel->SetOpponentHealth(20);
    const NPlexa::CRect display = Player().Display();
    const auto at = [&](int x, int y) {
      return NPlexa::CPoint{display.left + x * display.Width() / 1024, display.top + y * display.Height() / 768};
    };
    const NPlexa::CPoint cells[] = {at(300, 200), at(700, 380), at(900, 600), at(700, 200)};
    int clicks = 0;
    for (int round = 0; round < 1000 && !view->IsFinished(); ++round) {
      if (!GameMenu().MessageBoxes().empty()) {
        ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
      } else if (view->Logic().fighters[1].state == FIGHTER_ATTACK) {
        Player().ClickAt(at(500, 300), play::CPlayHarness::RIGHT);
      } else {
        Player().ClickAt(cells[clicks++ % 4]);
      }
      program.Frames(1);
    }
    ASSERT_TRUE(view->IsFinished());
    ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() != CGameScreen::VIEW_DUEL; }, 20));
  }

  // Answers the battle's boxes by their first buttons, closes the transfer of the town's goods
  // by its button and fights a duel the battle offers, until the battle is gone; the boxes
  // answered.
  int AnswerToEnd(CBattleHandle battle, int most) {
    int boxes = 0;
    const auto transfer = [this] { return GameMenu().IsOpen(MENU_WND_TRANSFER); };
    const auto endDialog = [this] { return GameMenu().IsOpen(MENU_WND_BATTLE_END); };
    const auto duelling = [] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL; };
    while (battle.Get() && boxes < most) {
      if (!program.UntilUndrawn(
              [&] { return !GameMenu().MessageBoxes().empty() || transfer() || endDialog() || duelling() || !battle.Get(); },
              4000))
        break;
      if (duelling()) {
        duelled = true;
        FightDuel();
        if (HasFatalFailure()) return boxes;
      } else if (transfer()) {
        EXPECT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->CloseButton()));
      } else if (endDialog()) {
        EXPECT_TRUE(Player().Click("SED_CloseBtn"));
      } else if (!GameMenu().MessageBoxes().empty()) {
        EXPECT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
        ++boxes;
      }
      program.Frames(1);
    }
    return boxes;
  }
  // The quick save chosen on the save and load page by a click on its row, and the load
  // plank clicked.
  void LoadQuickSave(uint32_t fromPage) {
    ASSERT_NO_FATAL_FAILURE(ClickPlank(fromPage, CMainMenu::BUTTON_SAVE_LOAD));
    ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_SAVE_LOAD && Menu()->SaveLoad(); }, 600));
    CScrollListEntry* quick = nullptr;
    for (CScrollListEntry* entry : Menu()->SaveLoad()->Entries())
      if (static_cast<CSavegameListItem*>(entry)->name == "Quick save") quick = entry;
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(program.Until([&] { return !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click(*quick->drawable));
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_SAVE_LOAD, CMainMenu::BUTTON_LOAD));
  }

  // A raider beside the player's start convoy attacks it, and the encounter dialog asks. The
  // player's convoy, equipped with its first ship fighting, and the raider's: a pirate unless
  // another type and nation are given (a buccaneer), made ready by `prepare` before it attacks.
  void MeetAPirate(CConvoyHandle& own, CConvoyHandle& pirate, int32_t type = CONVOY_PIRATE, uint8_t nation = 4,
                   const std::function<void(CKonvoi&)>& prepare = {}) {
    CHaendler* trader = GetPlayerHandle().Get();
    ASSERT_NE(trader, nullptr);
    CKonvoi* mine = nullptr;
    for (CConvoyHandle handle : trader->GetConvoys())
      if (CKonvoi* c = handle.Get(); c && !mine) mine = c;
    ASSERT_NE(mine, nullptr);
    own = mine->GetHandle();
    mine->FullyEquip();
    mine->GetShip(0)->SetBattleShip(true);
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_KORVETTE);
    pirate = CConvoyCreate::NewKonvoiAtSea(mine->GetPos(), ship, type, nation);
    ASSERT_NE(pirate.Get(), nullptr);
    pirate.Get()->FullyEquip();
    pirate.Get()->ChooseEscortShips();
    if (prepare) prepare(*pirate.Get());
    NewChooseBattle(pirate, own, CBattleHandle());
    ASSERT_TRUE(program.Until([&] { return GameMenu().GetEncounterDialog() != nullptr; }, 200));
  }
  // The same, and the player takes the fight the dialog offers: the game screen shows the sea
  // battle.
  void FightAPirate(CConvoyHandle& own, CConvoyHandle& pirate, int32_t type = CONVOY_PIRATE, uint8_t nation = 4,
                    const std::function<void(CKonvoi&)>& prepare = {}) {
    ASSERT_NO_FATAL_FAILURE(MeetAPirate(own, pirate, type, nation, prepare));
    CGenericDialog* dialog = GameMenu().GetEncounterDialog();
    NPlexa::CButton* fight = nullptr;
    for (int i = 0; i < dialog->ButtonCount(); ++i)
      if (dialog->GetButton(i)->Caption() == NPlexa::g_pStringMgr->GetText("IDCV_SBD_KAEMPFEN")) fight = dialog->GetButton(i);
    ASSERT_NE(fight, nullptr);
    ASSERT_TRUE(Player().Click(*fight));
    ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_SEA_BATTLE; }, 50));
  }

  CPlayedProgram program;
  // Whether `AnswerToEnd` fought a duel.
  bool duelled = false;
};

}  // namespace play
