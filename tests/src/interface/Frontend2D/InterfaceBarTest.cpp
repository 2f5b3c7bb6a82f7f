// The interface bar in the running game, drawn under the offscreen driver over the sea chart:
// the bar with its panels, the experience bar at its marker, a tab window of two pages and a
// message box, and the bar gone under the in-game main menu. The experience bar's arithmetic,
// the selection while a tab window is open and the land battle's countdown are checked on the
// same set-up. With CORVALA_SCREENSHOT_DIR set the picture is written there as
// interface-bar.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "Simulation/PlayerData.h"
#include "plexa/EngineLink.h"
#include "plexa/StringManager.h"
#include "skarnel/Files.h"
#include "support/GameMenuWorld.h"
#include "support/InterfaceDemo.h"

namespace {
bool Wood(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > g && g > b && r < 160 && r > 25;
}

class InterfaceBarTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    w.BuildOnChart();
  }
  void TearDown() override {
    w.Tear();
    InterfaceDrawTest::TearDown();
  }
  std::unique_ptr<NYor::CImage> Shot(const std::string& save = "") {
    for (int i = 0; i < 3; ++i) {
      now += 40;
      w.screen->Update();
      w.menu->Update();
      w.menu->UpdateFrame();
      engine->Frame(*client);
    }
    return engine->Snapshot(save);
  }
  std::string SavePath() const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/interface-bar.png" : "";
  }
  CInterfaceBar& Bar() { return *w.menu->GetInterfaceBar(); }
  CHaendler& Player() { return *w.player.Get(); }

  gamemenu::SGameMenuWorld w;
  int32_t elapsedNow = 0;
};
}  // namespace

TEST_F(InterfaceBarTest, TheExperienceBarRunsFromTheRanksThresholdAndNeverFalls) {
  CXpBar& xp = *Bar().GetXpBar();
  Player().GetPlayerData()->SetStartValue(20000);
  Player().UpdateWealth(50000);
  const int32_t reached = Player().GetWealth();
  ASSERT_EQ(Player().GetRank(), 0);
  Bar().UpdateXpBar();
  // Rank 0 runs from the starting wealth to the threshold of rank 1.
  EXPECT_EQ(xp.Maximum(), 100000u - 20000u);
  EXPECT_EQ(xp.Value(), uint32_t(reached - 20000));
  EXPECT_TRUE(xp.IsBlinking());
  // Losing wealth: the bar stays, the tooltip counts from the wealth now.
  Player().UpdateWealth(-200000);
  Bar().UpdateXpBar();
  EXPECT_EQ(xp.Value(), uint32_t(reached - 20000));
  EXPECT_EQ(Bar().XpTooltip(), NPlexa::g_pStringMgr->Format(
                                   "IDT_XPBAR_DESC", {FormatGold(100000 - Player().GetCompanyValue(), false)}));
  // At the highest rank the bar keeps its value and maximum and says so.
  Player().SetRank(16);
  Bar().UpdateXpBar();
  EXPECT_EQ(Bar().XpTooltip(), NPlexa::g_pStringMgr->GetText("IDT_XPBAR_MAX"));
  EXPECT_EQ(xp.Value(), uint32_t(reached - 20000));
  EXPECT_EQ(xp.Maximum(), 80000u);
}

TEST_F(InterfaceBarTest, ASelectionWithATabWindowOpenLeavesTheControlInterface) {
  CKonvoi& first = w.world->AddTraderConvoy(w.player, w.town, {2});
  CKonvoi& second = w.world->AddTraderConvoy(w.player, w.town, {2});
  CSelectionManager& selection = *w.screen->GetSelectionManager();
  selection.SelectConvoy(first.GetHandle());
  ASSERT_NE(w.control, nullptr);
  EXPECT_EQ(w.control->shown, first.GetHandle());
  Bar().OpenTabWindow({});
  EXPECT_FALSE(w.control->IsShown());
  selection.SelectConvoy(second.GetHandle());
  EXPECT_EQ(w.map->markerFlags, 0x1000u);
  EXPECT_EQ(w.control->shown, first.GetHandle());
  Bar().CloseTabWindow();
  EXPECT_TRUE(w.control->IsShown());
  // Over the control interface (mode 2) it stays shown.
  Bar().OpenTabWindow({2, {}, {}});
  EXPECT_TRUE(w.control->IsShown());
  Bar().CloseTabWindow();
}

TEST_F(InterfaceBarTest, TheLandBattlesCountdownShowsFromTen) {
  GetGameMenuParts().landBattleTime = [this](CBattleHandle, int32_t& limit, int32_t& elapsed) {
    limit = 1000;
    elapsed = elapsedNow;
    return true;
  };
  w.book->SetHourglassMaximum(1000);
  w.book->SetDisplayMode(1);
  struct SCase {
    int32_t elapsed;
    bool shown;
    std::u16string text;
  };
  for (const SCase& c : {SCase{760, false, u""}, SCase{780, false, u""}, SCase{800, true, u"10"}, SCase{990, true, u"0"},
                        SCase{1000, true, u"0"}}) {
    elapsedNow = c.elapsed;
    Bar().UpdateLandBattleTimer();
    EXPECT_EQ(w.book->bigShown, c.shown) << c.elapsed;
    EXPECT_EQ(w.book->bigText, c.text) << c.elapsed;
  }
}

TEST_F(InterfaceBarTest, TheBarShowsOverTheChartWithATabWindowAndAMessageBox) {
  Player().GetPlayerData()->SetStartValue(20000);
  Player().UpdateWealth(70000);
  // A tab window of two pages in the bar, and a message box over it all.
  demo::PortList ports;
  demo::EmptyPage ledger;
  CTabScreen* tabs = Bar().OpenTabWindow({});
  tabs->AddTab(1, &ports, {60, 24}, u"Ports", 90, nullptr, true, false);
  tabs->AddTab(2, &ledger, {60, 24}, u"Ledger", 6, nullptr, true, false);
  tabs->SelectTab(1);
  tabs->CreateCloseButton(15);
  CGenericDialog* box = w.menu->ShowMessageBox(u"Harbour master", u"Your convoy has reached Havana.", true, false);
  box->AddButton(1, u"Aye", true, [] {});
  box->GetScreen()->SetAbsPos({596, 130});
  auto shot = Shot(SavePath());
  ASSERT_TRUE(shot);
  // The bar's planks along the bottom, beside and between its panels.
  for (NPlexa::CPoint p : {NPlexa::CPoint{53, 700}, NPlexa::CPoint{1021, 700}, NPlexa::CPoint{300, 766}})
    EXPECT_TRUE(Wood(shot->At(p.x, p.y))) << p.x << "," << p.y << " " << std::hex << shot->At(p.x, p.y);
  // The experience bar lies at its marker and shows the way to the next rank.
  const NPlexa::CDrawable* xp = Bar().GetXpBar();
  ASSERT_TRUE(xp->IsVisible());
  const int markerOffset = Bar().GetXpMarker()->AbsPos().x - w.control->GetScreen()->AbsPos().x;
  const NPlexa::CPoint expected = tabs->GetScreen()->AbsPos() + NPlexa::CPoint{markerOffset, -4};
  EXPECT_EQ(Bar().GetXpBarScreen()->GetScreen()->AbsPos(), expected);
  // The tab window's page, its tab buttons in the bar's column, and the box in front.
  const NPlexa::CPoint tab = tabs->GetTabButton(2)->AbsPos();
  EXPECT_GE(tab.x, 0);
  EXPECT_GT(tab.y, 600);
  const NPlexa::CDrawable* hit = Window().HitTest(box->GetScreen()->AbsPos() + NPlexa::CPoint{40, 40});
  EXPECT_TRUE(hit == box->GetScreen() || box->GetScreen()->IsAncestorOf(hit)) << hit->Name();
  // The modal background keeps the clicks off the tab window.
  EXPECT_EQ(Window().HitTest(tabs->GetScreen()->AbsPos() + NPlexa::CPoint{100, 100}), box->GetModalBackground());
  // Closing the tab window puts the experience bar back at its marker.
  w.menu->CloseMessageBox(box);
  Bar().CloseTabWindow();
  Shot();
  EXPECT_EQ(Bar().GetXpBarScreen()->GetScreen()->AbsPos(), Bar().GetXpMarker()->AbsPos());
}

TEST_F(InterfaceBarTest, TheBarGoesUnderTheInGameMenuAndComesBack) {
  auto before = Shot();
  ASSERT_TRUE(Wood(before->At(53, 700)));
  w.menu->Lock();
  auto locked = Shot();
  EXPECT_FALSE(Bar().IsShown());
  EXPECT_FALSE(Bar().GetXpBarScreen()->IsShown());
  EXPECT_FALSE(Wood(locked->At(53, 700)));
  w.menu->Unlock();
  auto after = Shot();
  EXPECT_TRUE(Wood(after->At(53, 700)));
  EXPECT_TRUE(Bar().GetXpBarScreen()->IsShown());
}
