// The game menu's sea-battle page over a played battle: the bar's tab window kept as the page
// with the leave tab at sea (disabled until the battle lets the player go) and none before a
// town, the message book's wind rose turned to the player's ship and the wind, the notice of the
// next ship counting down with fast forward held off, the battle's opening message over the
// paused game, and a battle that ended under the page.

#include <gtest/gtest.h>

#include <numbers>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "SeaBattleViewFixture.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Templates/MemStream.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/TextBoxEx.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The game screen's battle peer as the running game fills it, over the page's functions.
class CShownPagePeer : public gamemenu::CQuietPeers {
 public:
  void ShowSeaBattlePage(bool show, CBattleHandle battle, CSelectionManager* selection) override {
    ::ShowSeaBattlePage(show, battle, selection);
  }
  CSchiffHandle GetPlayerShip(CBattleHandle battle) override { return GetSeaBattlePlayerShip(battle); }
  CSchiffHandle GetFirstOwnShip(CBattleHandle battle) override { return GetSeaBattleFirstOwnShip(battle); }
};

class SeaBattleMenuPageTest : public SeaBattleViewFixture {
 protected:
  void SetUp() override {
    SeaBattleViewFixture::SetUp();
    // The notice's seconds are formatted with the loaded number format, as in the game.
    InitTextFormats();
    selSteps = GetBattleConstants().battle.selSteps;
    GetGameMenuParts().messageBox = [] { return std::make_unique<CMessageBox>(); };
    GetGameScreenPeers().battle = &peer;
    GetGameScreenPeers().town = &peer;
    w.menu->ShowInterfaceBar(true);
    GetSynchronisation().Pause();
    GetSynchronisation().SetFastForward(false);
  }
  void TearDown() override {
    GetBattleConstants().battle.selSteps = selSteps;
    GetSynchronisation().SetFastForward(false);
    GetSynchronisation().Pause();
    w.menu->CloseSeaBattlePage();
    DestroySeaBattlePage();
    GetGameScreenPeers().battle = &w.peers;
    GetGameScreenPeers().town = &w.peers;
    SeaBattleViewFixture::TearDown();
  }
  CGameMenu& Menu() { return *w.menu; }
  CTabScreen* PageWindow() { return dynamic_cast<CTabScreen*>(Menu().Slot(MENU_WND_SEA_BATTLE_PAGE).window); }
  CIconButton* LeaveTab() {
    CTabScreen* tabs = PageWindow();
    return tabs ? tabs->GetTabButton(CGameMenu::kLeaveBattleTab) : nullptr;
  }
  CWindrose& Rose() { return *Menu().GetInterfaceBar()->GetMessageBox()->GetWindrose(); }
  std::u16string Notice() {
    if (!Menu().GetScreenMessage()) return u"";
    return FindControl<NPlexa::CTextBoxEx>("SMSG_Txt", "CTextBoxEx")->Text();
  }
  // The battle's wind set as a save would bring it back.
  void SetWind(uint8_t byte) {
    std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { Battle().Save(s); });
    image[image.size() - 4] = byte;
    MemStream in(image.data(), image.size());
    Battle().Load(in, CSynchronisation::kSaveVersion);
  }
  // The player's ships waiting to be placed while the pirates fight on: a further ship is due.
  void PlayerShipsWaiting() {
    for (uint8_t slot = 0; slot < 2; ++slot) Battle().GetShip(slot)->SetState(SEASHIP_WAITING);
  }
  static bool FastForwardKey() {
    const int key = g_DefaultHotkeys[0];
    const bool taken = GetHotkeyTable()->OnKey(key, true);
    const bool fast = GetSynchronisation().IsFastForward();
    GetHotkeyTable()->OnKey(key, false);
    return taken && fast;
  }

  CShownPagePeer peer;
  int32_t selSteps = 0;
};

}  // namespace

TEST_F(SeaBattleMenuPageTest, AtSeaThePageHoldsTheBarsTabWindowWithALeaveTabThatOpensOnlyWhenNoShipIsEngaged) {
  Command();
  const int32_t openBefore = Menu().GetOpenCount();
  w.screen->EnterSeaBattle(element->GetHandle());
  GetSeaBattlePage()->SetGameMenu(w.menu.get());
  CTabScreen* tabs = PageWindow();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs, Menu().GetInterfaceBar()->GetTabWindow());
  EXPECT_TRUE(Menu().GetInterfaceBar()->IsTabWindowOverControlInterface());
  // The page is no window of the player's: nothing counts it.
  EXPECT_EQ(Menu().GetOpenCount(), openBefore);
  ASSERT_NE(w.control, nullptr);
  EXPECT_EQ(w.control->seaBattle, element->GetHandle());
  EXPECT_FALSE(w.control->boardingDisabled);
  CIconButton* leave = LeaveTab();
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->IconId(0), 15);
  EXPECT_FALSE(leave->IsEnabled());
  // A second opening keeps the first page and its one tab.
  Menu().OpenSeaBattlePage(false);
  EXPECT_EQ(PageWindow(), tabs);
  EXPECT_EQ(LeaveTab(), leave);

  // Before the battle has found whether anyone is engaged it stays disabled; nobody engaged
  // (the pirates retreat): enabled.
  ASSERT_FALSE(Battle().IsNoEngagement());
  Menu().Update();
  EXPECT_FALSE(leave->IsEnabled());
  for (uint8_t i = 2; i < 5; ++i) Battle().GetShip(i)->SetState(SEASHIP_RETREATING);
  Battle().Step();
  ASSERT_TRUE(Battle().IsNoEngagement());
  Menu().Update();
  ASSERT_TRUE(leave->IsEnabled());
  // Clicked where the window gives the point to it, it asks the leave question.
  const NPlexa::CRect r = leave->AbsRect();
  const NPlexa::CPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_EQ(Window().HitTest(at), leave);
  Click(at.x, at.y);
  ASSERT_EQ(Menu().MessageBoxes().size(), 1u);

  // Leaving the battle view closes the page with the bar's tab window.
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_SEA_BATTLE_PAGE));
  EXPECT_EQ(Menu().GetInterfaceBar()->GetTabWindow(), nullptr);
  EXPECT_TRUE(Menu().IsFastForwardAllowed());
}

TEST_F(SeaBattleMenuPageTest, BeforeATownThePageHasNoLeaveTabAndABattleThatEndedStopsTheUpdate) {
  PlaceAt(*Battle().GetShip(0), 2000, 2000, kPi / 2);
  peer.pageBattle = element->GetHandle();
  w.screen->EnterHarbourBattle(w.town, element->GetHandle());
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_SEA_BATTLE_PAGE));
  EXPECT_EQ(LeaveTab(), nullptr);
  EXPECT_TRUE(w.control->boardingDisabled);
  // The town page's battle turns the rose.
  Menu().Update();
  EXPECT_FLOAT_EQ(Rose().TargetDirection(), 90.0f);

  // The battle ends and goes between two frames: the page finds no battle and leaves the rose.
  const float needle = Rose().NeedleAngle();
  SetWind(uint8_t(needle / 1.40625f) + 64);
  element->finished = true;
  element->Step();
  ASSERT_EQ(peer.pageBattle.Get(), nullptr);
  Menu().Update();
  EXPECT_EQ(Rose().NeedleAngle(), needle);
}

TEST_F(SeaBattleMenuPageTest, TheRoseShowsTheShipsHeadingAndTheWindInDegrees) {
  struct SCase {
    uint8_t wind;
    float needle;
  };
  Command();
  PlaceAt(*Battle().GetShip(0), 4000, 4000, kPi / 2);
  w.screen->EnterSeaBattle(element->GetHandle());
  for (const SCase& c : {SCase{0, 0.0f}, SCase{64, 90.0f}, SCase{128, 180.0f}, SCase{255, 358.59375f}}) {
    SetWind(c.wind);
    Menu().Update();
    EXPECT_FLOAT_EQ(Rose().NeedleAngle(), c.needle) << int(c.wind);
    // The heading turns the rose the short way to 90 degrees.
    EXPECT_FLOAT_EQ(Rose().TargetDirection(), 90.0f) << int(c.wind);
    EXPECT_TRUE(Rose().IsTurningUp());
  }
}

TEST_F(SeaBattleMenuPageTest, AShipOnItsWayIsCountedDownWithFastForwardHeldOffUntilItHasCome) {
  // Twelve seconds of 25 ms steps until the next ship is placed.
  GetBattleConstants().battle.selSteps = 480;
  w.screen->EnterSeaBattle(element->GetHandle());
  PlayerShipsWaiting();
  // Paused before the first step: the battle's opening message stays.
  const std::u16string opening = NPlexa::g_pStringMgr->GetText("IDCV_SMGS_START_BATTLE");
  Menu().Update();
  EXPECT_EQ(Notice(), opening);

  GetSynchronisation().Resume();
  Battle().Step();
  ASSERT_EQ(Battle().GetSelectSecondsLeft(), 12u);
  Menu().Update();
  EXPECT_EQ(Notice(), KeyText("IDCV_SMGS_ANOTHER_SHIP", {u"12"}));
  EXPECT_FALSE(Menu().IsFastForwardAllowed());
  EXPECT_FALSE(FastForwardKey());
  // It counts down with the arrival time.
  for (int i = 0; i < 40; ++i) Battle().Step();
  ASSERT_EQ(Battle().GetSelectSecondsLeft(), 11u);
  Menu().Update();
  EXPECT_EQ(Notice(), KeyText("IDCV_SMGS_ANOTHER_SHIP", {u"11"}));
  EXPECT_FALSE(FastForwardKey());

  // Paused after the first step, the notice goes and stays gone.
  GetSynchronisation().Pause();
  Menu().Update();
  EXPECT_EQ(Menu().GetScreenMessage(), nullptr);
  Menu().Update();
  EXPECT_EQ(Menu().GetScreenMessage(), nullptr);

  // The ship has come (the player commands it): no notice, fast forward allowed again.
  GetSynchronisation().Resume();
  Menu().Update();
  ASSERT_NE(Menu().GetScreenMessage(), nullptr);
  Command();
  Battle().GetShip(0)->SetState(SEASHIP_PLAYER);
  Battle().Step();
  ASSERT_EQ(Battle().GetSelectSecondsLeft(), 0u);
  Menu().Update();
  EXPECT_EQ(Menu().GetScreenMessage(), nullptr);
  EXPECT_TRUE(Menu().IsFastForwardAllowed());
  EXPECT_TRUE(FastForwardKey());
}
