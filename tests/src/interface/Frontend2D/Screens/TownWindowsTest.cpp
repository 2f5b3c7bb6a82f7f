// The game menu's business, residential and palace windows with the game's own pages, over a
// world of real buildings: the pages get their modes, a demolition closes the window, a sale
// fills it again with the rival's information, and a palace's production line opens the
// business window of its good.

#include <memory>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Buildings/BetriebInfo.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Frontend2D/Screens/TownPageParts.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownFlags.h"
#include "TownPagesFixture.h"
#include "plexa/EditBox.h"
#include "support/GameMenuWorld.h"

namespace {
constexpr int32_t kBusinessKeys = 0xEFF0, kResidentialKeys = 0xAFF0;

class TownWindowsTest : public TownPagesTest {
 protected:
  void SetUp() override {
    TownPagesTest::SetUp();
    // The game menu over this test's world of buildings, with the game's town pages.
    w.Prepare();
    RegisterTownPages(GetGameMenuParts());
    w.BindMenu();
    menu = w.menu.get();
    screen = w.screen.get();
    screen->SetCurrentTown(town);
    menu->ShowInterfaceBar(true);
  }
  void TearDown() override {
    w.Tear();
    TownPagesTest::TearDown();
  }
  CTabScreen* Tabs() const { return menu->GetInterfaceBar()->GetTabWindow(); }
  template <class T>
  T* Page(int32_t key) const {
    return Tabs() ? dynamic_cast<T*>(Tabs()->GetTabPage(key)) : nullptr;
  }
  // The next frame, when the menu carries out what a page's signal asked for.
  void NextFrame() { menu->UpdateFrame(); }

  gamemenu::SGameMenuWorld w;
  CGameMenu* menu = nullptr;
  CGameScreen* screen = nullptr;
};

constexpr uint8_t kRum = NGoods::RUM;
}  // namespace

TEST_F(TownWindowsTest, TheOwnBusinessShowsItsInformationAndADemolitionClosesTheWindow) {
  const CHouseHandle rum = Build(player, kRum);
  ASSERT_TRUE(Town().GetHouseList().Get(rum));
  menu->OpenBusinessMenu(kRum, rum);
  ASSERT_TRUE(menu->IsOpen(MENU_WND_BUSINESS));
  auto* info = Page<CBetriebInfo>(kBusinessKeys);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetMode(), CBuildingPage::MODE_OWN);
  EXPECT_EQ(Text("BIO_Caption"), BusinessName(kRum));
  EXPECT_EQ(Page<CBetriebInfo>(kBusinessKeys + 1)->GetMode(), CBuildingPage::MODE_SELL);
  ClickOn(Tabs()->GetTabButton(kBusinessKeys + 2)->Name());
  EXPECT_EQ(Tabs()->GetActiveTab(), kBusinessKeys + 2);
  ClickOn("BID_Ok");
  EXPECT_FALSE(Town().GetHouseList().Get(rum));
  EXPECT_TRUE(menu->IsOpen(MENU_WND_BUSINESS));  // closed outside the click
  NextFrame();
  EXPECT_FALSE(menu->IsOpen(MENU_WND_BUSINESS));
  EXPECT_EQ(menu->GetOpenCount(), 0);
}

TEST_F(TownWindowsTest, ASaleFillsTheWindowAgainWithTheNewOwnersInformation) {
  const CHouseHandle rum = Build(player, kRum);
  menu->OpenBusinessMenu(kRum, rum);
  ClickOn(Tabs()->GetTabButton(kBusinessKeys + 1)->Name());
  ClickOn("BIS_Ok");
  NextFrame();
  ASSERT_TRUE(menu->IsOpen(MENU_WND_BUSINESS));
  EXPECT_EQ(Page<CBetriebInfo>(kBusinessKeys)->GetMode(), CBuildingPage::MODE_RIVAL);
  EXPECT_EQ(Tabs()->GetActiveTab(), kBusinessKeys);
  EXPECT_EQ(Text("BIG_Caption"), BusinessName(kRum));
  // The buy tab now, enabled for a player with a warehouse in the town.
  EXPECT_EQ(Page<CBetriebInfo>(kBusinessKeys + 1)->GetMode(), CBuildingPage::MODE_BUY);
  EXPECT_FALSE(Tabs()->GetTabButton(kBusinessKeys + 2));
}

TEST_F(TownWindowsTest, TheResidentialWindowShowsTheDwellingsLevel) {
  const CHouseHandle house = Build(player, NBuildings::kFirstResidential);
  menu->OpenResidentialMenu(house);
  ASSERT_TRUE(menu->IsOpen(MENU_WND_RESIDENTIAL));
  EXPECT_EQ(Text("WGI_Caption"), Keyed("IDCV_WGI_WOHNGEBIET", {u"1"}));
  EXPECT_TRUE(Tabs()->GetTabButton(kResidentialKeys + 2));
}

TEST_F(TownWindowsTest, APalaceProductionLineOpensTheBusinessWindowOfItsGood) {
  Town().SetStateBits(NTownState::kFounded);
  Town().InitRegion(0, 0, 1u << kRum);
  const CHouseHandle rum = Build(player, kRum);
  ASSERT_TRUE(menu->OpenPlayerPalace());
  auto* palace = Page<CSpielerPalast>(0x9999);
  ASSERT_NE(palace, nullptr);
  EXPECT_EQ(palace->GetTown(), town);
  ASSERT_EQ(palace->Lines().size(), 1u);
  // The highlight shows over the symbol, and a click on it opens the business.
  const NPlexa::CRect icon = palace->Lines()[0].icon->AbsRect();
  client->MsgMouseMove((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 0);
  ASSERT_TRUE(palace->Lines()[0].highlight->IsVisible());
  ClickOn(palace->Lines()[0].highlight->Name());
  NextFrame();
  EXPECT_FALSE(menu->IsOpen(MENU_WND_PLAYER_PALACE));
  ASSERT_TRUE(menu->IsOpen(MENU_WND_BUSINESS));
  auto* info = Page<CBetriebInfo>(kBusinessKeys);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetHouse(), rum);
  EXPECT_EQ(info->GetBusinessType(), kRum);
  // In his own town the player neither buys nor sells.
  EXPECT_FALSE(Tabs()->GetTabButton(kBusinessKeys + 1));
}

TEST_F(TownWindowsTest, TheRenameBoxTakesTheGamesKeysWhileItHasTheFocus) {
  Town().SetStateBits(NTownState::kFounded);
  ASSERT_TRUE(menu->OpenPlayerPalace());
  auto* palace = Page<CSpielerPalast>(0x9999);
  ASSERT_NE(palace, nullptr);
  ClickOn("PAL_RenameEdit");
  EXPECT_TRUE(screen->IsInputLocked());
  EXPECT_FALSE(GetHotkeyTable()->IsEnabled());
  palace->RenameBox()->KillFocus();
  EXPECT_FALSE(screen->IsInputLocked());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
  // Closed while typing, the window gives them back.
  ClickOn("PAL_RenameEdit");
  ASSERT_TRUE(screen->IsInputLocked());
  menu->CloseAll(false);
  EXPECT_FALSE(screen->IsInputLocked());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
}
