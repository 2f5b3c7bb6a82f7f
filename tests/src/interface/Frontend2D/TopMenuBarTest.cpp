// The top menu bar on its own screen file, made by the game menu and driven by the game screen's
// view switches: the function buttons of the views, their order and ids, the gold counter
// rolling to the balance, the speed, the clock, the convoys at anchor and under way with the
// jump to the next one, the fixed buttons clicked, and the town panel's seam.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Interface/TopMenuBar.h"
#include "InterfaceFixture.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"
#include "support/TestMenuPages.h"

namespace {
// The town panel of a later part: it records what the bar tells it.
class CRecordingPanel : public CTownPanelBase {
 public:
  void Setup(NPlexa::CObject* parent) override {
    SetScreen(gamemenu::LoadScreenText("CScreen TEST_PANEL 0 0 200 60\n", parent));
  }
  void SetTown(CStadtHandle t) override { towns.push_back(t); }
  void Update() override { ++updates; }
  void EnableButtons(bool on) override { enabled = on; }
  std::vector<CStadtHandle> towns;
  int updates = 0;
  bool enabled = true;
};

class TopMenuBarTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    w.Build();
    GetGameMenuParts().topMenuBar = [] { return std::make_unique<CTopMenuBar>(); };
    GetWelt().SetTime(CWelt::kTicksPerYear * 1600 + 200);
    w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  }
  void TearDown() override {
    w.Tear();
    GetSynchronisation().Pause();
    InterfaceTest::TearDown();
  }
  CTopMenuBar& Bar() { return *static_cast<CTopMenuBar*>(w.menu->GetTopMenuBar()); }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const auto& record : Bar().FunctionButtons()) ids.push_back(record->id);
    return ids;
  }
  static std::u16string TextOf(const char* name) {
    auto* box = dynamic_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable(name));
    return box ? box->Text() : u"<missing>";
  }
  void ClickControl(const char* name) {
    NPlexa::CDrawable* d = CBaseControl::FindDrawable(name);
    ASSERT_NE(d, nullptr) << name;
    const NPlexa::CRect r = d->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  CHaendler& Player() { return *w.player.Get(); }

  gamemenu::SGameMenuWorld w;
};
}  // namespace

TEST_F(TopMenuBarTest, TheViewsPutTheirButtonsIntoTheBarAndTheBarleavesWithItsScreen) {
  ASSERT_NE(w.menu->GetTopMenuBar(), nullptr);
  EXPECT_EQ(GetGameScreenPeers().topBar, &Bar());
  // The chart: the game menu and the political map, each button carrying its id.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{999, 500}));
  for (int32_t id : {999, 500}) {
    NPlexa::CDrawable* button = CBaseControl::FindDrawable(FormatText("TMB_FuncBtn_%05d", id));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Id(), id);
    EXPECT_TRUE(button->IsShown());
    EXPECT_NE(CBaseControl::FindDrawable(FormatText("TMB_HolzRand_%05d", id)), nullptr);
  }
  // The town: the game menu and the long button that leaves the town; the map button went.
  w.screen->SetCurrentTown(w.town);
  w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{999, 888}));
  EXPECT_EQ(CBaseControl::FindDrawable("TMB_FuncBtn_00500"), nullptr);
  const NPlexa::CDrawable* leave = Bar().FunctionButtons()[1]->button;
  EXPECT_EQ(leave->Width(), CBaseControl::FindDrawable("TMB_Tmpl_FunktionsBtn_long")->Width());
  // A battle view takes the fixed buttons away from the player.
  w.screen->SetViewMode(CGameScreen::VIEW_SEA_BATTLE);
  for (const char* name : {"TMB_Zeit", "TMB_Gold", "TMB_VorAnker", "TMB_Unterwegs", "TMB_KonvoiListe", "TMB_Plus", "TMB_Minus"})
    EXPECT_FALSE(CBaseControl::FindDrawable(name)->IsEnabled()) << name;
  w.menu->Shutdown();
  EXPECT_EQ(GetGameScreenPeers().topBar, nullptr);
}

TEST_F(TopMenuBarTest, FunctionButtonsStandByIdFromTheRightAndARepeatedIdIsRefused) {
  Bar().ClearFunctionButtons();
  int clicked = 0;
  for (int32_t id : {500, 999, 888}) EXPECT_TRUE(Bar().AddFunctionButton(id, [&clicked] { ++clicked; }, u"tip", 10, false));
  EXPECT_FALSE(Bar().AddFunctionButton(999, [] {}, u"again", 10, true));
  ASSERT_EQ(Ids(), (std::vector<int32_t>{999, 888, 500}));
  // From the template's right edge leftwards, each overlapping its neighbour by two pixels.
  const NPlexa::CDrawable* tmpl = CBaseControl::FindDrawable("TMB_Tmpl_FunktionsBtn");
  int right = tmpl->Pos().x + tmpl->Width() + 2;
  for (const auto& record : Bar().FunctionButtons()) {
    EXPECT_EQ(record->button->Pos().x + record->button->Width(), right) << record->id;
    EXPECT_EQ(record->frame->Pos().x, record->button->Pos().x);
    right = record->button->Pos().x + 2;
  }
  ClickControl("TMB_FuncBtn_00888");
  EXPECT_EQ(clicked, 1);
  Bar().RemoveFunctionButton(888);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{999, 500}));
  EXPECT_EQ(CBaseControl::FindDrawable("TMB_HolzRand_00888"), nullptr);
}

TEST_F(TopMenuBarTest, TheGoldCounterRollsToTheBalanceWithoutEverPassingIt) {
  EXPECT_EQ(CTopMenuBar::GoldStep(0, 10000), 1007);
  struct SCase {
    int64_t from, to;
  };
  const SCase cases[] = {{0, 10000}, {10000, 0}, {-2000000000, 2000000000}, {2000000000, -2000000000}, {5, 6}, {999, 3}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    int64_t shown = c.from;
    int steps = 0;
    while (shown != c.to && steps < 200) {
      const int64_t next = CTopMenuBar::GoldStep(shown, c.to);
      // Every step moves towards the balance and none goes beyond it.
      EXPECT_LT(std::abs(c.to - next), std::abs(c.to - shown));
      EXPECT_EQ(c.to > c.from ? next <= c.to : next >= c.to, true);
      shown = next;
      ++steps;
    }
    EXPECT_EQ(shown, c.to);
    EXPECT_LT(steps, 200);
  }
  // On the bar: the first step at once, then one every 100 ms, and missed ones caught up.
  Player().GetAccount().Book(10000 - Player().GetMoney(), 12);
  w.menu->Update();
  EXPECT_EQ(Bar().ShownGold(), 1007);
  EXPECT_EQ(TextOf("TMB_GoldTxt"), GroupDigits(1007));
  now += 99;
  w.menu->Update();
  EXPECT_EQ(Bar().ShownGold(), 1007);
  now += 1;
  w.menu->Update();
  EXPECT_EQ(Bar().ShownGold(), CTopMenuBar::GoldStep(1007, 10000));
  now += 5000;
  w.menu->Update();
  EXPECT_EQ(Bar().ShownGold(), 10000);
  EXPECT_EQ(TextOf("TMB_GoldTxt"), GroupDigits(10000));
}

TEST_F(TopMenuBarTest, TheSpeedShowsTicksPerEightHundredMillisecondsOnlyWhileTheGameRunsOnChartOrTown) {
  struct SCase {
    bool running;
    int32_t view;
    uint32_t tick;
    int32_t shown;
  };
  const SCase cases[] = {{true, 1, 800, 1},  {true, 1, 160, 5},  {true, 2, 80, 10}, {true, 1, 40, 20},
                         {true, 2, 8, 100},  {false, 1, 800, 0}, {true, 3, 40, 0},  {true, 4, 160, 0}};
  for (const SCase& c : cases) EXPECT_EQ(CTopMenuBar::SpeedFigure(c.running, c.view, c.tick), c.shown) << c.view << " " << c.tick;
  // On the bar, with the speed buttons clicked.
  CSynchronisation& sync = GetSynchronisation();
  sync.SetSpeed(1);
  sync.Resume();
  ClickControl("TMB_Plus");
  EXPECT_EQ(sync.GetTickLength(), 80u);
  w.menu->Update();
  EXPECT_EQ(TextOf("TMB_SpeedTxt"), NPlexa::g_pStringMgr->Format("IDCV_SIM_SPEED_X", {u"10"}));
  ClickControl("TMB_Minus");
  ClickControl("TMB_Minus");
  EXPECT_EQ(sync.GetTickLength(), 800u);
  sync.Pause();
  w.menu->Update();
  EXPECT_EQ(TextOf("TMB_SpeedTxt"), NPlexa::g_pStringMgr->Format("IDCV_SIM_SPEED_X", {u"0"}));
}

TEST_F(TopMenuBarTest, TheDateAndTheClockFollowTheGameTime) {
  for (uint32_t tick : {0u, 7u, 8u, 200u, 255u}) {
    GetWelt().SetTime(CWelt::kTicksPerYear * 1650 + CWelt::kTicksPerDay * 40 + tick);
    w.menu->Update();
    EXPECT_EQ(Bar().ClockFrame(), int32_t(tick / 8)) << tick;
    const SDate date = CWelt::CalcDate(GetWelt().GetGameTime());
    EXPECT_EQ(TextOf("TMB_Datum"), FormatDateShort(date.day, date.month, date.year));
  }
  // The clock's picture stands still between the updates.
  now += 10000;
  w.menu->Update();
  EXPECT_EQ(Bar().ClockFrame(), 255 / 8);
}

TEST_F(TopMenuBarTest, TheConvoyButtonsCountAndJumpToTheNextConvoyOfTheirKind) {
  CKonvoi& anchored = w.world->AddTraderConvoy(w.player, w.town, {2});
  CKonvoi& repairing = w.world->AddTraderConvoy(w.player, w.town, {5});
  repairing.SetState(SHIPSTATE_TOWNREP);
  w.menu->Update();
  EXPECT_EQ(TextOf("TMB_Txt1"), u"1");
  EXPECT_EQ(TextOf("TMB_Txt2"), u"1");
  CSelectionManager& selection = *w.screen->GetSelectionManager();
  CSeaChartScreen& chart = *w.screen->GetSeaChartPage();
  // The one at anchor is selected alone and the chart goes to it, also when it is selected.
  for (int round = 0; round < 2; ++round) {
    chart.SetViewOrigin(3000, 2000);
    selection.AddConvoy(repairing.GetHandle());
    ClickControl("TMB_VorAnker");
    EXPECT_EQ(selection.GetConvoys(), (std::vector<CConvoyHandle>{anchored.GetHandle()}));
    EXPECT_LT(chart.GetViewOrigin().x, 1000);
  }
  // Under way: the repairing one.
  ClickControl("TMB_Unterwegs");
  EXPECT_EQ(selection.GetFirstConvoy(), repairing.GetHandle());
  // With none at anchor the button changes nothing: an open window stays open.
  anchored.SetState(SHIPSTATE_TOWNREP);
  std::vector<menupages::CConvoyListPage*> lists;
  GetGameMenuParts().convoyList = menupages::Creator(lists);
  w.menu->OpenConvoyList();
  chart.SetViewOrigin(3000, 2000);
  Bar().JumpToNextConvoy(false);
  EXPECT_TRUE(w.menu->IsOpen(MENU_WND_CONVOY_LIST));
  EXPECT_EQ(selection.GetFirstConvoy(), repairing.GetHandle());
  EXPECT_EQ(chart.GetViewOrigin().x, 3000);
}

TEST_F(TopMenuBarTest, ABarWithoutOwnerLetsItsButtonsDoNothing) {
  // A convoy at anchor and one under way for the jump buttons to find.
  w.world->AddTraderConvoy(w.player, w.town, {2});
  CKonvoi& repairing = w.world->AddTraderConvoy(w.player, w.town, {5});
  repairing.SetState(SHIPSTATE_TOWNREP);
  w.menu->Update();
  Bar().SetOwner(nullptr);
  CSelectionManager& selection = *w.screen->GetSelectionManager();
  for (const char* button : {"TMB_VorAnker", "TMB_Unterwegs", "TMB_Gold", "TMB_Zeit", "TMB_KonvoiListe"}) {
    ClickControl(button);
    EXPECT_TRUE(selection.GetConvoys().empty()) << button;
    EXPECT_EQ(w.menu->GetOpenCount(), 0) << button;
  }
}

TEST_F(TopMenuBarTest, TheCoinTheClockAndTheListButtonOpenTheirWindows) {
  std::vector<menupages::CTestPage*> pages;
  std::vector<menupages::CConvoyListPage*> lists;
  SGameMenuParts& parts = GetGameMenuParts();
  parts.logbookPages[0x111] = {"", 0, menupages::Creator(pages)};
  parts.chroniclePages[0x99] = {"", 0, menupages::Creator(pages)};
  parts.convoyList = menupages::Creator(lists);
  const struct {
    const char* button;
    EMenuWindow window;
  } cases[] = {{"TMB_Gold", MENU_WND_LOGBOOK}, {"TMB_Zeit", MENU_WND_CHRONICLE}, {"TMB_KonvoiListe", MENU_WND_CONVOY_LIST}};
  for (const auto& c : cases) {
    ClickControl(c.button);
    EXPECT_TRUE(w.menu->IsOpen(c.window)) << c.button;
    w.menu->CloseAll(false);
  }
}

TEST_F(TopMenuBarTest, TheTownPanelIsMadeAtItsFirstShowWithTheTownGivenBefore) {
  // Without a registered panel the town view shows none and nothing fails.
  w.screen->SetCurrentTown(w.town);
  w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
  EXPECT_EQ(Bar().TownPanel(), nullptr);
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  CRecordingPanel* panel = nullptr;
  GetGameMenuParts().townPanel = [&panel] {
    auto made = std::make_unique<CRecordingPanel>();
    panel = made.get();
    return made;
  };
  w.screen->SetCurrentTown(w.town);
  w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(panel->towns.empty());
  EXPECT_EQ(panel->towns.back(), w.town);
  EXPECT_TRUE(panel->GetScreen()->IsShown());
  Bar().SetEnabled(false);
  EXPECT_FALSE(panel->enabled);
  // A handle that is no town counts as none.
  Bar().SetTown(CStadtHandle::Make(40, 9));
  EXPECT_EQ(panel->towns.back(), CStadtHandle());
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  EXPECT_FALSE(panel->GetScreen()->IsShown());
}
