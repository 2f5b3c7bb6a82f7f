// The sea-battle page: the wheel's zoom steps, the arrows' scroll that starts after an idle
// frame, Caps Lock following the ship, the input locks, the leave question, the clicks on the
// interface bar that never reach the view, and the page as the game screen shows and hides it
// (the zoom keys, the selection, the bar's minimap).

#include <numbers>
#include <set>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "SeaBattleViewFixture.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "win/Keys.h"

namespace {

class SeaBattleScreenTest : public SeaBattleViewFixture {
 protected:
  void SetUp() override {
    SeaBattleViewFixture::SetUp();
    Page().ZoomChanged.connect([this](float zoom, int32_t, int32_t) { zooms.push_back(zoom); });
    Page().CentreChanged.connect([this](int32_t x, int32_t y) { centres.push_back({x, y}); });
    // The mouse rests in the middle: no screen edge scrolls.
    client->MsgMouseMove(512, 300, 0);
  }
  void Idle() {
    held.clear();
    Page().OnKeyboard(20);
  }
  std::vector<float> zooms;
  std::vector<NPlexa::CPoint> centres;
};

TEST_F(SeaBattleScreenTest, TheWheelZoomsOneStepForEvery120) {
  struct SCase {
    int delta;
    size_t steps;
    int target;
  };
  // Each step asks for a level, but a change still running takes no second one.
  for (const SCase& c : {SCase{-120, 1, 2}, SCase{-240, 2, 3}, SCase{120, 1, 2}}) {
    zooms.clear();
    client->MsgMouseWheel(512, 300, c.delta, 0);
    EXPECT_EQ(zooms.size(), c.steps) << c.delta;
    EXPECT_EQ(View().TargetZoomLevel(), c.target) << c.delta;
    while (View().StepZoom()) {
    }
  }
  // Not while a screen has the keyboard.
  w.screen->SetKeyBlock();
  zooms.clear();
  client->MsgMouseWheel(512, 300, -120, 0);
  EXPECT_TRUE(zooms.empty());
}

TEST_F(SeaBattleScreenTest, ArrowsAfterAnIdleFrameMoveNothingThenTheLastFramesTime) {
  View().PlaceCamera(4000, 2000);
  Idle();
  EXPECT_EQ(Page().ScrollStep(), 0);
  held = {win::VK_LEFT};
  Page().OnKeyboard(30);
  EXPECT_EQ(View().CentreX(), 4000.0f);
  Page().OnKeyboard(50);
  EXPECT_EQ(View().CentreX(), 3970.0f);
  // Frame after frame the camera keeps its height on the map.
  held = {win::VK_DOWN, win::VK_RIGHT};
  Page().OnKeyboard(16);
  EXPECT_EQ(View().CentreX(), 4020.0f);
  EXPECT_EQ(View().CentreY(), 2050.0f);
  held = {win::VK_LEFT};
  Page().OnKeyboard(16);
  EXPECT_EQ(View().CentreY(), 2050.0f);
  ASSERT_FALSE(centres.empty());
  EXPECT_EQ(centres.back().x, View().GetCentreX());
}

TEST_F(SeaBattleScreenTest, CapsLockFollowsTheShipAndLocksStopTheScroll) {
  CShipLocal& ship = Command(3000, 3000);
  View().PlaceCamera(5000, 1000);
  caps = true;
  held = {win::VK_LEFT};
  Page().OnKeyboard(30);
  Page().OnKeyboard(30);
  EXPECT_EQ(View().GetCentreX(), int(ship.GetX()));
  // A lock: no arrow and no edge moves it, and the step starts over.
  caps = false;
  w.screen->PushInputLock("test");
  View().PlaceCamera(5000, 1000);
  Page().OnKeyboard(30);
  Page().OnKeyboard(30);
  EXPECT_EQ(View().GetCentreX(), 5000);
  EXPECT_EQ(Page().ScrollStep(), 0);
}

TEST_F(SeaBattleScreenTest, TheLeaveQuestionsNoOnlyClosesAndItsYesLetsTheRetreatingShipsGo) {
  // Nobody engaged: the pirates retreat.
  Command();
  for (uint8_t i = 2; i < 5; ++i) Battle().GetShip(i)->SetState(SEASHIP_RETREATING);
  Battle().Step();
  ASSERT_TRUE(Battle().IsNoEngagement());
  auto ask = [&] {
    Page().AskLeave(nullptr);
    EXPECT_EQ(w.menu->MessageBoxes().size(), 1u);
    return w.menu->MessageBoxes().front().box;
  };
  CGenericDialog* box = ask();
  ASSERT_EQ(box->ButtonCount(), 2);
  EXPECT_EQ(box->GetButton(0)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_JA"));
  box->GetButton(1)->SignalClicked().emit();
  w.menu->UpdateFrame();
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_EQ(Battle().GetShip(2)->GetState(), SEASHIP_RETREATING);
  box = ask();
  box->GetButton(0)->SignalClicked().emit();
  w.menu->UpdateFrame();
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  for (uint8_t i = 2; i < 5; ++i) EXPECT_EQ(Battle().GetShip(i)->GetState(), SEASHIP_FLEEING_OUT) << int(i);
}

TEST_F(SeaBattleScreenTest, ClicksOnTheInterfaceBarNeverReachTheView) {
  CShipLocal& ship = Command();
  const NPlexa::CRect area = CSeaBattleScreen::GameArea();
  ASSERT_LT(area.bottom, kHeight - 10);
  const float heading = ship.Order().orderedHeading;
  client->MsgRButtonDown(100, area.bottom + 5, win::MK_RBUTTON);
  EXPECT_FALSE(View().IsRightButtonHeld());
  EXPECT_EQ(ship.Order().orderedHeading, heading);
  client->MsgRButtonUp(100, area.bottom + 5, 0);
  // Inside the area the same press steers.
  client->MsgMouseMove(100, area.top + 10, 0);
  client->MsgRButtonDown(100, area.top + 10, win::MK_RBUTTON);
  EXPECT_TRUE(View().IsRightButtonHeld());
  EXPECT_NE(ship.Order().orderedHeading, heading);
  client->MsgRButtonUp(100, area.top + 10, 0);
  EXPECT_FALSE(View().IsRightButtonHeld());
}

TEST_F(SeaBattleScreenTest, ThePageCentresOnTheArenaAShipAndTheMinimapsWish) {
  Command(2500, 2500);
  Page().CentreOnArena();
  EXPECT_EQ(View().GetCentreX(), 4000);
  EXPECT_NEAR(View().CentreY(), View().MapY(4000), 1.0f);
  // A ship is centred in the game area above the bar.
  Page().CentreOnSteeredShip();
  EXPECT_EQ(View().GetCentreX(), 2500);
  EXPECT_NEAR(View().GetCentreY(), View().MapY(2500), 1.0f);
  Page().MoveCamera(3000, 1500);
  EXPECT_EQ(View().CentreX(), 3000.0f);
  // The drag moves five map units a pixel.
  Page().ScrollBy(10, 0);
  EXPECT_EQ(View().CentreX(), 3050.0f);
  EXPECT_EQ(centres.back().x, 3050);
}

class SeaBattlePagesTest : public SeaBattleViewFixture {
 protected:
  void TearDown() override {
    DestroySeaBattlePage();
    SeaBattleViewFixture::TearDown();
  }
  static bool Key(int32_t action) {
    return GetHotkeyTable()->OnKey(g_DefaultHotkeys[action], true) | GetHotkeyTable()->OnKey(g_DefaultHotkeys[action], false);
  }
};

TEST_F(SeaBattlePagesTest, ShownThePageZoomsWithItsKeysFollowsTheSelectionAndFeedsTheMinimap) {
  w.menu->ShowInterfaceBar(true);
  ShowSeaBattlePage(true, element->GetHandle(), w.screen->GetSelectionManager());
  w.menu->SetMinimapMode(3);
  CSeaBattleScreen* page = GetSeaBattlePage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShown());
  EXPECT_EQ(page->GetBattle(), element->GetHandle());
  // Zoom out (Page Down): one level, reported to the minimap.
  EXPECT_TRUE(Key(21));
  EXPECT_EQ(page->View()->TargetZoomLevel(), 2);
  ASSERT_NE(w.map, nullptr);
  EXPECT_FLOAT_EQ(w.map->zoom, page->View()->Zoom());
  page->ScrollBy(4, 0);
  EXPECT_EQ(w.map->view.x, page->View()->GetCentreX());
  // Selecting the player's ship gives it the command.
  const CSchiffHandle ship = Battle().GetShip(1)->GetShipHandle();
  w.screen->GetSelectionManager()->SelectShip(ship);
  ASSERT_NE(Battle().GetPlayerShip(), nullptr);
  EXPECT_EQ(Battle().GetPlayerShip()->GetShipHandle(), ship);
  EXPECT_EQ(GetSeaBattlePlayerShip(element->GetHandle()), ship);
  EXPECT_EQ(GetSeaBattleFirstOwnShip(element->GetHandle()), Battle().GetShip(0)->GetShipHandle());
  // Hidden, it lets go of the battle and of the keys.
  ShowSeaBattlePage(false, element->GetHandle(), nullptr);
  EXPECT_FALSE(page->IsShown());
  EXPECT_EQ(page->GetBattle(), CBattleHandle());
  EXPECT_FALSE(Key(20));
  EXPECT_EQ(page->View()->TargetZoomLevel(), 2);
}

}  // namespace

namespace {

// The game screen's battle peer as the running game fills it, over the page's functions.
class CPagePeer : public gamemenu::CQuietPeers {
 public:
  void ShowSeaBattlePage(bool show, CBattleHandle battle, CSelectionManager* selection) override {
    ::ShowSeaBattlePage(show, battle, selection);
  }
  void ShowSeaBattleView(bool show) override { GetSeaBattlePage()->Show(show); }
  CSchiffHandle GetPlayerShip(CBattleHandle battle) override { return GetSeaBattlePlayerShip(battle); }
  CSchiffHandle GetFirstOwnShip(CBattleHandle battle) override { return GetSeaBattleFirstOwnShip(battle); }
  void MoveSeaBattleView(int16_t x, int16_t y) override { moved = {x, y}; }
  NPlexa::CPoint moved{-1, -1};
};

TEST_F(SeaBattlePagesTest, EnteringTheBattleCommandsTheFirstOwnShipTheMinimapMovesTheViewAndTheMenuOnlyCoversIt) {
  CPagePeer peer;
  GetGameScreenPeers().battle = &peer;
  // No ship under command yet.
  Battle().GetShip(0)->SetState(SEASHIP_WAITING);
  ASSERT_EQ(Battle().GetPlayerShip(), nullptr);
  w.menu->ShowInterfaceBar(true);
  w.screen->EnterSeaBattle(element->GetHandle());
  ASSERT_EQ(w.screen->GetViewMode(), CGameScreen::VIEW_SEA_BATTLE);
  EXPECT_EQ(w.screen->GetSelectionManager()->GetFirstShip(), Battle().GetShip(0)->GetShipHandle());
  ASSERT_NE(Battle().GetPlayerShip(), nullptr);
  EXPECT_EQ(Battle().GetPlayerShip()->GetSlot(), 0);
  ASSERT_NE(w.map, nullptr);
  w.map->SignalBattleView.emit(300, 400);
  EXPECT_EQ(peer.moved, (NPlexa::CPoint{300, 400}));
  // Covered by the in-game main menu, the page keeps its battle.
  w.screen->ShowCurrentPage(false);
  EXPECT_FALSE(GetSeaBattlePage()->IsShown());
  EXPECT_EQ(GetSeaBattlePage()->GetBattle(), element->GetHandle());
  w.screen->ShowCurrentPage(true);
  EXPECT_TRUE(GetSeaBattlePage()->IsShown());
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  EXPECT_FALSE(GetSeaBattlePage()->IsShown());
  EXPECT_EQ(GetSeaBattlePage()->GetBattle(), CBattleHandle());
  GetGameScreenPeers().battle = &w.peers;
}

}  // namespace
