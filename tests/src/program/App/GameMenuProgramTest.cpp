// The game menu's windows in a game played by hand, through the game window's messages: a free
// game started from the menu, its welcome box and the mission's popup closed by their buttons,
// its start town's page left for the chart with Backspace, the start convoy picked by a click on its town's anchor; then the logbook key opens the
// logbook on its letters and Escape closes it;
// a right click on the start town opens no trade while no trade page is registered, and the
// game runs on; with a recording trade page registered the same click opens trade on the
// convoy's tab, and Escape closes it (TradeProgramTest plays the game's own trade page). With
// CORVALA_SCREENSHOT_DIR set the logbook's picture is written there as game-menu-windows.png.
// The repair key pressed in the town on a rival's convoy the player picked on the chart books
// nothing and leaves the convoy's wait alone.

#include <gtest/gtest.h>

#include <optional>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/HandelsroutenPage.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"
#include "support/TestMenuPages.h"

namespace {
class GameMenuProgram : public play::CPlayedGameTest {
 protected:
  GameMenuProgram() : CPlayedGameTest("game_menu_program") {}
  void ExpectNothingOpen() {
    EXPECT_EQ(GameMenu().GetOpenCount(), 0);
    EXPECT_EQ(GameMenu().GetModalCount(), 0);
  }

};
}  // namespace

TEST_F(GameMenuProgram, TheLogbookKeyAndARightClickOnTheTownOpenTheirWindowsAndEscapeClosesThem) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ExpectNothingOpen();
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

  // The start convoy picked by a click on the anchor of its town.
  const CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  CSeekarteStadt* marker = chart->FindTownMarker(home);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(player.Reaches(play::AnchorPoint(*marker)), marker);
  player.ClickAt(play::AnchorPoint(*marker));
  const CConvoyHandle convoy = *trader->GetConvoys().begin();
  ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);

  // The logbook key: the logbook on the letters' tab its news list proposes.
  player.Press(g_DefaultHotkeys[10]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  auto* logbook = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_LOGBOOK).window);
  ASSERT_NE(logbook, nullptr);
  EXPECT_TRUE(logbook->GetActiveTab() == 0x111 || logbook->GetActiveTab() == 0x222) << logbook->GetActiveTab();
  EXPECT_EQ(GameMenu().GetOpenCount(), 1);
  program.Screenshot("game-menu-windows.png");
  const play::SPicture withLogbook = program.Grab();
  const NPlexa::CRect window = logbook->GetScreen()->AbsRect();
  // The logbook's parchment covers the chart where it stands, and its page shows.
  const uint32_t parchment = withLogbook.At(window.right - 20, window.bottom - 20);
  EXPECT_GT(withLogbook.Matching(window, parchment, 24, 4), withLogbook.Samples(window, 4) / 3);
  EXPECT_GT(withLogbook.Differing(window, parchment, 60, 4), 50);
  EXPECT_TRUE(play::IsPartOf(player.Reaches({(window.left + window.right) / 2, (window.top + window.bottom) / 2}),
                             *logbook->GetScreen()));
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  ExpectNothingOpen();
  EXPECT_LT(program.Grab().Matching(window, parchment, 8, 4), withLogbook.Samples(window, 4) / 10);

  // A right click on the start town with no trade page registered: nothing opens and the game
  // runs on.
  const FnMenuPage trading = GetGameMenuParts().tradePage;
  GetGameMenuParts().tradePage = nullptr;
  const NPlexa::CPoint town = play::PicturePoint(*marker);
  ASSERT_EQ(player.Reaches(town), marker);
  const uint32_t before = GetWelt().GetGameTime();
  player.ClickAt(town, play::CPlayHarness::RIGHT);
  program.Frames(6);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
  ExpectNothingOpen();
  EXPECT_GT(GetWelt().GetGameTime(), before);
  EXPECT_EQ(convoy.Get()->GetTownHandle(), home) << "the convoy stays";

  // With a trade page registered the same click opens trade, on the convoy's tab.
  std::vector<menupages::CTradePage*> pages;
  GetGameMenuParts().tradePage = menupages::Creator(pages);
  player.ClickAt(town, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
  CTabScreen* trade = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(trade, nullptr);
  EXPECT_EQ(trade->GetActiveTab(), 51);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->town, home);
  EXPECT_EQ(GameMenu().GetOpenCount(), 1);
  EXPECT_EQ(GameMenu().GetModalCount(), 1);
  const play::SPicture withTrade = program.Grab();
  const NPlexa::CRect tradeRect = trade->GetScreen()->AbsRect();
  EXPECT_GT(withTrade.Differing(tradeRect, withLogbook.At(tradeRect.left + 2, tradeRect.top + 2), 8, 4), 0);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
  ExpectNothingOpen();
  GetGameMenuParts().tradePage = trading;
}

TEST_F(GameMenuProgram, TheRepairKeyLeavesARivalsConvoyPickedOnTheChartAlone) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle own;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, own));
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
  CStadt* town = home.Get();
  ASSERT_TRUE(town->HasState(NTownState::kShipyardOpen));
  // A rival trader's convoy, its ship half broken in a fight, sails for the player's home town
  // from the sea beside it.
  CHaendlerHandle rival;
  GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle h) {
    if (h != GetPlayerHandle() && rival == CHaendlerHandle()) rival = h;
  });
  ASSERT_NE(rival.Get(), nullptr);
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), rival, TYP_FLEUTE);
  ASSERT_NE(ship.Get(), nullptr);
  ship.Get()->SetHull(ship.Get()->GetMaxHull() / 2);
  const CMapPos offshore = RandomFreeSeaPosNear(town->GetPos());
  const CConvoyHandle stranger = CConvoyCreate::NewKonvoiAtSea(offshore, ship, CONVOY_AI_TRADER, town->GetNation());
  CKonvoi* convoy = stranger.Get();
  ASSERT_NE(convoy, nullptr);
  ASSERT_EQ(convoy->GetOwner(), rival);
  ASSERT_TRUE(convoy->SailTo(town->GetPos()));

  // The start convoy sent out towards it with a right click on the sea: the rival comes in
  // sight, and the player picks it.
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  const NPlexa::CPoint origin = chart->GetChart()->GetViewOrigin();
  player.ClickAt(chart->GetChart()->AbsPos() + NPlexa::CPoint{offshore.x - origin.x, offshore.y - origin.y},
                 play::CPlayHarness::RIGHT);
  std::optional<NPlexa::CPoint> onMarker;
  ASSERT_TRUE(program.Until([&] {
    const CSeekarteSchiff* rivalMarker = chart->FindShipMarker(stranger);
    if (!rivalMarker || !rivalMarker->IsVisible() || convoy->GetState() != SHIPSTATE_ONSEA) return false;
    onMarker = player.ClickPoint(*rivalMarker);
    return onMarker.has_value();
  }, 100));
  player.ClickAt(*onMarker);
  program.Frames(1);
  CSelectionManager& selection = *GetGameScreen()->GetSelectionManager();
  ASSERT_EQ(selection.GetFirstConvoy(), stranger);
  // The player goes into the town by its picture on the chart (where no ship's marker lies
  // over it) and waits there: the rival comes in and lies in the harbour, still picked.
  const NPlexa::CPoint picture = play::PicturePoint(*marker);
  std::optional<NPlexa::CPoint> onTown;
  for (int d = 0; d < 12 && !onTown; ++d)
    for (const NPlexa::CPoint p : {NPlexa::CPoint{picture.x - d, picture.y}, NPlexa::CPoint{picture.x + d, picture.y},
                                   NPlexa::CPoint{picture.x, picture.y - d}, NPlexa::CPoint{picture.x, picture.y + d}})
      if (!onTown && player.Reaches(p) == marker) onTown = p;
  ASSERT_TRUE(onTown.has_value());
  player.ClickAt(*onTown);
  program.Frames(2);
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ASSERT_EQ(selection.GetFirstConvoy(), stranger);
  ASSERT_TRUE(program.UntilUndrawn([&] { return convoy->GetState() == SHIPSTATE_TOWN; }, 200, 1600));
  ASSERT_EQ(convoy->GetTownHandle(), home);
  ASSERT_EQ(selection.GetFirstConvoy(), stranger);
  program.Frames(2);
  const SRepairQuote quote = town->QuoteConvoyRepair(stranger);
  ASSERT_GT(quote.ticks, 0u);
  const int32_t money = GetPlayerHandle().Get()->GetMoney();
  ASSERT_GE(money, quote.price);
  const uint32_t wait = convoy->GetHarbourWait();
  ASSERT_LT(wait, quote.ticks);
  const NPlexa::CRect gold = player.Find("TMB_GoldTxt")->AbsRect();
  const play::SPicture before = program.Grab();

  // The repair key in the town: the rival's convoy is not the player's to repair or to hold.
  player.Press(g_DefaultHotkeys[1]);
  program.Frames(3);
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), money) << "nothing booked";
  EXPECT_LE(convoy->GetHarbourWait(), wait) << "no repair's wait forced on it";
  const play::SPicture after = program.Grab();
  int changed = 0;
  for (int y = gold.top; y < gold.bottom; ++y)
    for (int x = gold.left; x < gold.right; ++x) changed += after.At(x, y) != before.At(x, y);
  EXPECT_EQ(changed, 0) << "the gold shown in the top bar stays";
}
