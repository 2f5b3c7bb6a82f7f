// The played sea battle on screen, from a free game begun in the menu: a pirate meets the
// player's start convoy and the player picks the fight. The sea-battle page shows the battle
// over the interface bar (its control interface in the battle's head); the player takes a ship
// through its panel in the ship list, steers it with the right button, fires a broadside with
// the left button and another with the fire key, zooms with Page Down and Page Up, and then
// fights the pirate by hand to the end. The chart comes back with the player's convoy, its
// prizes or losses applied.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipBody.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class SeaBattleProgram : public play::CPlayedGameTest {
 protected:
  SeaBattleProgram() : CPlayedGameTest("sea_battle_program") {}

  CSeaBattleView& View() { return *GetSeaBattlePage()->View(); }
  // The display point of a battle point, through the view's camera.
  NPlexa::CPoint ScreenOf(float x, float y) {
    const CSeaBattleView& v = View();
    const NPlexa::CRect area = GetDisplayRect();
    return NPlexa::CPoint{int((v.MapX(x) - v.VisibleLeft()) / v.Zoom()),
                          int((v.MapY(y) - v.VisibleTop()) / v.Zoom()) + area.top};
  }
  // A point of the game area that the window gives to the view.
  ::testing::AssertionResult OnView(NPlexa::CPoint p) {
    if (!GetDisplayRect().Contains(p)) return ::testing::AssertionFailure() << p.x << "," << p.y << " is off the game area";
    if (Player().Reaches(p) != &View()) return ::testing::AssertionFailure() << p.x << "," << p.y << " does not reach the view";
    return ::testing::AssertionSuccess();
  }
  // The pirate put abeam of the ship on its port (0) or starboard (1) side, close.
  static void Abeam(const CShipLocal& ship, CShipLocal& pirate, int side) {
    const float h = ship.GetHeading() + (side ? kPi / 2 : -kPi / 2);
    CShipBody& body = pirate.Body();
    body.x = ship.GetX() + 250 * std::sin(h);
    body.y = ship.GetY() + 250 * std::cos(h);
  }
};

}  // namespace

TEST_F(SeaBattleProgram, APirateIsFoughtByHandOnTheSeaBattlePageAndTheChartReturns) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  ASSERT_NE(dynamic_cast<const COceanBattle*>(battle.Get()), nullptr);
  CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  ASSERT_NE(sea, nullptr);
  program.Frames(2);

  // The page shows the battle; the bar's control interface shows its battle head.
  CSeaBattleScreen* page = GetSeaBattlePage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShown());
  EXPECT_EQ(page->GetBattle(), battle);
  auto* control = dynamic_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetHeadKind(), CControlInterface::kBattleShip);

  // The entry selected the player's first ship: it is under command. Its panel clicked in the
  // ship list brings the view to it.
  CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->GetState(), SEASHIP_PLAYER);
  EXPECT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstShip(), ship->GetShipHandle());
  const ShipInfoSlot& panel = control->GetShipList()->GetSlot(0);
  ASSERT_TRUE(panel.panel && panel.panel->IsVisible());
  View().PlaceCamera(100, 100);
  Player().ClickAt(panel.panel->AbsPos() + NPlexa::CPoint{10, 10});
  EXPECT_NEAR(float(View().GetCentreX()), ship->GetX(), View().VisibleWidth() / 2);
  program.Frames(1);

  // The battle opens paused: the fast-forward key starts it.
  Player().Press(0x20);
  ASSERT_TRUE(GetSynchronisation().IsRunning());

  // Steering: the right button on a point ahead and to starboard of the ship (the screen's
  // height is the arena's shortened by the tilt).
  const NPlexa::CPoint at = ScreenOf(ship->GetX(), ship->GetY());
  const NPlexa::CPoint steer{at.x + 150, at.y - 150};
  ASSERT_TRUE(OnView(steer));
  Player().ClickAt(steer, play::CPlayHarness::RIGHT);
  EXPECT_NEAR(ship->Order().orderedHeading, std::atan2(150.0f, 150.0f * 34 / 21), 0.05f);

  // Fire: a pirate abeam to starboard, marked by the ship's aim in the next ticks, and the
  // left button; then to port and the fire key.
  CShipLocal* enemy = nullptr;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea->GetShip(i); ++i)
    if (!sea->GetShip(i)->IsPlayers()) enemy = sea->GetShip(i);
  ASSERT_NE(enemy, nullptr);
  // A broadside starts the side's ripple of shots.
  const auto fires = [&](int side) { return ship->GetCannonDeck().nextCannon[side] != CCannonDeck::kIdle; };
  Abeam(*ship, *enemy, 1);
  program.Frames(1);
  ASSERT_TRUE(OnView(steer));
  Player().ClickAt(steer);
  EXPECT_TRUE(fires(1));
  Abeam(*ship, *enemy, 0);
  program.Frames(1);
  Player().Press(g_DefaultHotkeys[14]);
  EXPECT_TRUE(fires(0));

  // Zoom: Page Down one level out, Page Up back in.
  ASSERT_EQ(View().TargetZoomLevel(), 1);
  Player().Press(g_DefaultHotkeys[21]);
  EXPECT_EQ(View().TargetZoomLevel(), 2);
  ASSERT_TRUE(program.Until([&] { return View().ZoomLevel() == 2; }, 10));
  Player().Press(g_DefaultHotkeys[20]);
  EXPECT_EQ(View().TargetZoomLevel(), 1);
  // The picture: the sea over the game area, the commanded ship's hull where the view puts it,
  // the interface bar below.
  program.Frames(1);
  const play::SPicture shot = program.Grab();
  ASSERT_EQ(shot.width, 1024);
  const NPlexa::CRect area = CSeaBattleScreen::GameArea();
  int water = 0, samples = 0;
  shot.ForSamples({area.top + 40, area.left, area.bottom, area.right}, 16, [&](uint32_t c) {
    water += (c & 0xFF) > ((c >> 16) & 0xFF) + 30;
    ++samples;
  });
  EXPECT_GT(water, samples / 2);
  const NPlexa::CPoint hull = View().ScreenPosOfShip(*ship);
  int wood = 0;
  shot.ForSamples({hull.y - 8, hull.x - 8, hull.y + 8, hull.x + 8}, 1, [&](uint32_t c) {
    wood += ((c >> 16) & 0xFF) > (c & 0xFF) + 40;
  });
  EXPECT_GT(wood, 20);
  const NPlexa::CRect bar{area.bottom + 10, 0, 768, 1024};
  EXPECT_LT(shot.Matching(bar, shot.At(40, area.top + 60), 24, 8), shot.Samples(bar, 8) / 4);
  program.Screenshot("sea-battle.png");

  // The fight by hand to its end: the view kept on the ship, the right button on the course
  // that brings the pirate abeam, the left button whenever a side bears; the boxes and dialogs
  // of the end answered.
  Player().KeyDown(0x20);
  int answered = 0;
  for (int frame = 0; battle.Get() && frame < 3000 && answered < 10; ++frame) {
    if (GameMenu().IsOpen(MENU_WND_BATTLE_END)) {
      ASSERT_TRUE(Player().Click("SED_CloseBtn"));
      ++answered;
    } else if (GameMenu().IsOpen(MENU_WND_TRANSFER)) {
      ASSERT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->CloseButton()));
      ++answered;
    } else if (!GameMenu().MessageBoxes().empty()) {
      ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
      ++answered;
    } else if (CShipLocal* mineNow = GetGameScreen()->GetViewMode() == CGameScreen::VIEW_SEA_BATTLE ? sea->GetPlayerShip() : nullptr;
               mineNow && mineNow->GetState() == SEASHIP_PLAYER) {
      const CShipLocal* target = nullptr;
      for (uint8_t i = 0; i < CSeaBattle::kSlots && sea->GetShip(i); ++i)
        if (const CShipLocal* s = sea->GetShip(i); !s->IsPlayers() && NSeaShipStates::StillFights(s->GetState())) target = s;
      if (target) {
        page->CentreOnShip(mineNow->GetSlot());
        const float dx = target->GetX() - mineNow->GetX(), dy = target->GetY() - mineNow->GetY();
        float heading = std::atan2(dx, dy);
        if (std::hypot(dx, dy) < 0.7f * mineNow->GetCannonDeck().Range()) heading += kPi / 2;
        const NPlexa::CPoint from = ScreenOf(mineNow->GetX(), mineNow->GetY());
        const NPlexa::CPoint aim{from.x + int(120 * std::sin(heading)), from.y - int(120 * 21 / 34.0f * std::cos(heading))};
        if (GetDisplayRect().Contains(aim)) {
          Player().ClickAt(aim, play::CPlayHarness::RIGHT);
          Player().ClickAt(aim);
        }
      }
    }
    program.Frames(1);
  }
  Player().KeyUp(0x20);
  ASSERT_TRUE(program.Until([&] { return !battle.Get(); }, 200));
  EXPECT_GE(answered, 1);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_FALSE(page->IsShown());
  EXPECT_EQ(page->GetBattle(), CBattleHandle());
  // Won or lost, the convoy has left the battle and is selected on the chart; a beaten pirate
  // is gone from the sea.
  if (const CKonvoi* convoy = own.Get()) {
    EXPECT_EQ(convoy->GetBattle().GetIndex(), NHandle::kNoIndex);
    EXPECT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), own);
  }
  if (const CKonvoi* beaten = pirate.Get()) {
    EXPECT_EQ(beaten->GetBattle().GetIndex(), NHandle::kNoIndex);
  }
  program.Frames(2);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
}
