// The top menu bar, the convoy list and the shipyard in a game played by hand, through the game
// window's messages: a free game started from the menu with its welcome box and the mission's
// popup closed; the bar stands over the chart with the start money rolled up and the buttons of
// the game menu and the map; its convoy-list button opens the list, and a double click on the
// start convoy closes it and centres the chart on the convoy; the list's key opens it again and
// Escape closes it; a click on the start town makes it the current town and the shipyard key
// opens the shipyard on its buy tab, where the player, given the money, buys the ship shown; on
// the rename tab he names his convoy, which keeps its name through a quick save loaded over the
// game. With CORVALA_SCREENSHOT_DIR set the pictures
// are written there: top-bar.png, convoy-list.png, shipyard.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Screens/Convoys/KonvoiListe.h"
#include "Frontend2D/Screens/Interface/TopMenuBar.h"
#include "Frontend2D/Screens/Shipyard/Werft.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "plexa/Button.h"
#include "plexa/TextBox.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
// Wood: warm brown, red above green above blue.
bool IsWood(uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return r > g && g > b && r - b > 20;
}

class ShipyardProgram : public play::CPlayedGameTest {
 protected:
  ShipyardProgram() : CPlayedGameTest("shipyard_program") {}
  static std::u16string TextOf(const char* name) {
    auto* box = dynamic_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable(name));
    return box ? box->Text() : u"";
  }
};
}  // namespace

TEST_F(ShipyardProgram, TheBarTheConvoyListAndTheShipyardArePlayedByHand) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  // The prologue's letter follows at once.
  program.Frames(5);
  while (!GameMenu().MessageBoxes().empty()) ASSERT_NO_FATAL_FAILURE(AnswerBox());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  const CConvoyHandle convoy = *trader->GetConvoys().begin();

  // The bar over the chart: the start money rolled up, the game menu's and the map's buttons.
  auto* bar = dynamic_cast<CTopMenuBar*>(GameMenu().GetTopMenuBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(program.Until([&] { return TextOf("TMB_GoldTxt") == GroupDigits(trader->GetMoney()); }, 100));
  for (const char* button : {"TMB_FuncBtn_00999", "TMB_FuncBtn_00500", "TMB_KonvoiListe", "TMB_Gold", "TMB_Zeit"}) {
    NPlexa::CDrawable* control = player.Find(button);
    ASSERT_NE(control, nullptr) << button;
    EXPECT_TRUE(player.ClickPoint(*control)) << button;
  }
  EXPECT_GT(player.Find("TMB_FuncBtn_00999")->AbsPos().x, player.Find("TMB_FuncBtn_00500")->AbsPos().x);
  program.Screenshot("top-bar.png");
  const play::SPicture withBar = program.Grab();
  // The strip over the chart is the bar's wood, not the white of an empty window.
  const NPlexa::CRect strip{0, 0, 20, withBar.width};
  EXPECT_LT(withBar.Matching(strip, 0xFFFFFF, 16, 4), withBar.Samples(strip, 4) / 20);
  EXPECT_TRUE(IsWood(withBar.At(720, 8))) << std::hex << withBar.At(720, 8);
  // The money is written on it.
  const NPlexa::CRect gold = player.Find("TMB_GoldTxt")->AbsRect();
  EXPECT_GT(withBar.Differing(gold, withBar.At(gold.left + 1, gold.top + 1), 60), 20);

  // The convoy list opened by the bar's button.
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  ASSERT_TRUE(player.Click("TMB_KonvoiListe"));
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_CONVOY_LIST));
  auto* list = dynamic_cast<CKonvoiListe*>(GameMenu().Slot(MENU_WND_CONVOY_LIST).pages.front().get());
  ASSERT_NE(list, nullptr);
  CKonvoiListEntry* row = list->FindConvoy(convoy);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(list->EmptyImage()->IsVisible());
  program.Screenshot("convoy-list.png");
  const play::SPicture withList = program.Grab();
  const NPlexa::CRect rowRect = row->drawable->AbsRect();
  EXPECT_GT(withList.Differing(rowRect, withList.At(rowRect.right - 2, rowRect.bottom - 2), 60, 2), 40);
  // A double click on the start convoy: the list closes and the chart goes to the convoy.
  ASSERT_TRUE(player.DoubleClick(*row->drawable));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_CONVOY_LIST));
  EXPECT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);
  // The convoy stands in the middle of the view, or as near it as the chart's edge allows.
  const CMapPos at = convoy.Get()->GetPos();
  const NPlexa::CPoint origin = chart->GetViewOrigin(), seen = chart->VisibleSize();
  EXPECT_TRUE(std::abs(origin.x + seen.x / 2 - at.x) <= 2 || origin.x + seen.x >= chart->GetSizeX() - 2) << origin.x;
  EXPECT_TRUE(std::abs(origin.y + seen.y / 2 - at.y) <= 2 || origin.y + seen.y >= chart->GetSizeY() - 2) << origin.y;
  EXPECT_GT(at.x, origin.x);
  EXPECT_LT(at.x, origin.x + seen.x);

  // The list's own key opens it too, and Escape closes it.
  player.Press(g_DefaultHotkeys[6]);
  program.Frames(2);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_CONVOY_LIST));
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_CONVOY_LIST));

  // The start town made current by a click on it; the shipyard key opens its buy tab.
  CSeekarteStadt* marker = chart->FindTownMarker(home);
  ASSERT_NE(marker, nullptr);
  // A ship passing by may cover the picture's middle: the player clicks where the town shows.
  const CMappedPart& townPicture = GetTownMarkerImages()->towns[size_t(marker->GetKind())][1];
  const NPlexa::CPoint middle = play::PicturePoint(*marker);
  std::optional<NPlexa::CPoint> onTown;
  for (int dy = 0; dy <= townPicture.Height() / 2 && !onTown; dy += 2)
    for (int dx = 0; dx <= townPicture.Width() / 2 && !onTown; dx += 2)
      for (const NPlexa::CPoint p : {middle + NPlexa::CPoint{-dx, -dy}, middle + NPlexa::CPoint{dx, -dy}})
        if (!onTown && player.Reaches(p) == marker) onTown = p;
  ASSERT_TRUE(onTown);
  player.ClickAt(*onTown);
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);
  player.Press(g_DefaultHotkeys[3]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_SHIPYARD));
  CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetActiveTab(), 0x5150);
  auto* yard = dynamic_cast<CWerft*>(GameMenu().Slot(MENU_WND_SHIPYARD).pages.front().get());
  ASSERT_NE(yard, nullptr);
  ASSERT_FALSE(yard->Ships().empty());
  const CSchiffHandle offered = yard->Ships()[size_t(yard->GetSelected())];
  // The player is given the money for it; the page shows its figures and lets him buy.
  const int32_t price = home.Get()->GetShipPrice(offered, trader->GetHandle());
  trader->GetAccount().Book(price + 5000 - trader->GetMoney(), CAccount::kOther);
  ASSERT_TRUE(program.Until([&] { return yard->ActionButton()->IsEnabled(); }, 200));
  program.Frames(20);  // the picture fades in
  program.Screenshot("shipyard.png");
  const play::SPicture withYard = program.Grab();
  const NPlexa::CRect price9 = yard->BuyText(9)->AbsRect();
  EXPECT_EQ(yard->BuyText(9)->Text(), GroupDigits(price));
  EXPECT_GT(withYard.Differing(price9, withYard.At(price9.left + 1, price9.top + 1), 60), 10);
  const NPlexa::CRect picture = CBaseControl::FindDrawable("WFT_SchiffTyp")->AbsRect();
  EXPECT_GT(withYard.Varied(), 100);
  EXPECT_GT(withYard.Differing(picture, withYard.At(picture.left + 2, picture.top + 2), 30, 4), 50);
  ASSERT_TRUE(player.Click("WFT_ActionBtn"));
  EXPECT_EQ(offered.Get()->GetOwner(), trader->GetHandle());
  EXPECT_EQ(trader->GetMoney(), 5000);
  EXPECT_TRUE(yard->IsTextInfoShown());

  // The convoy named on the rename tab.
  ASSERT_TRUE(player.Click(*tabs->GetTabButton(0x5350)));
  ASSERT_TRUE(player.Click("WKR_RenameEdit"));
  player.Type(u"Sea Hawk");
  player.Press(win::VK_RETURN);
  EXPECT_EQ(ConvoyName(convoy), u"Sea Hawk");
  EXPECT_EQ(yard->NameText()->Text(), u"Sea Hawk");

  // Saved and loaded over the game, the convoy keeps its name.
  player.Press(win::VK_ESCAPE);  // the rename box lets go of the keys
  player.Press(win::VK_ESCAPE);  // the shipyard closes
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsOpen(MENU_WND_SHIPYARD); }, 10));
  const std::string saves = GetUserFiles().FilePath(USERFILE_SAVE);
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE);
  ASSERT_TRUE(program.Until([&] { return std::filesystem::exists(saves + "Quick save.cv2"); }, 10));
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }));
  const uint32_t savedTime = GetWelt().GetGameTime();
  ASSERT_TRUE(program.Until([&] { return GetWelt().GetGameTime() > savedTime; }, 20));
  player.Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(player.Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
  ASSERT_TRUE(program.Until([&] { return GetWelt().GetGameTime() == savedTime; }, 600));
  ASSERT_NE(convoy.Get(), nullptr);
  EXPECT_EQ(ConvoyName(convoy), u"Sea Hawk");
}
