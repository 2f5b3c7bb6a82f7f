// The control interface in a game played by hand, through the game window's messages: a free
// game started from the menu shows the start convoy in the bar; on the chart the start convoy
// picked by its town's anchor shows its head and the goods tab; the ship list's tab and a ship's
// panel clicked show the ship, which the scripts then learn as the selected ship, and no longer
// once that ship is deleted; the start town entered shows its harbour; a foreign convoy clicked
// on the chart shows the enemy head with only the ship list. With CORVALA_SCREENSHOT_DIR set the
// convoy's picture is written there as control-interface.png. The head of a played sea battle
// is shown in play by SeaBattleProgramTest (and drawn over a real sea battle by
// ControlInterfaceDrawTest).

#include <gtest/gtest.h>

#include <string>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/InterfaceWaren.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/LuaState.h"
#include "missions/ScriptEnvironment.h"
#include "support/PlayedGame.h"

namespace {
// Parchment: light and warm.
bool Parchment(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 150 && r >= g && g >= b;
}

class ControlInterfaceProgram : public play::CPlayedGameTest {
 protected:
  ControlInterfaceProgram() : CPlayedGameTest("control_interface_program") {}
  CControlInterface& CI() {
    return *static_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
  }
  // What the scripts get from Global_GetSelectedShip.
  static int64_t SelectedShip() {
    NKestrand::CLuaState& env = GetMissionsEnv();
    env.DoString("__selected = Global_GetSelectedShip()", "test");
    env.GetGlobal("__selected");
    const int64_t value = env.IsNumber(-1) ? env.ToInteger(-1) : -2;
    env.Pop(1);
    return value;
  }
  // A point of the marker that a click reaches.
  NPlexa::CPoint PointOn(const NPlexa::CDrawable& marker) {
    const NPlexa::CRect r = marker.AbsRect();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (Player().Reaches({x, y}) == &marker) return {x, y};
    ADD_FAILURE() << "no point of the marker reaches it";
    return {};
  }
  // Pixels of the rectangle that are not parchment.
  static int Painted(const play::SPicture& shot, const NPlexa::CRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += !Parchment(shot.At(x, y));
    return n;
  }
};
}  // namespace

TEST_F(ControlInterfaceProgram, TheBarShowsTheStartConvoyItsShipTheHarbourAndAForeignConvoy) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  program.Frames(2);
  // The start convoy in the bar from the first frame, its goods tab open.
  ASSERT_NE(GameMenu().GetInterfaceBar()->GetControlInterface(), nullptr);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kGoodsTab);
  EXPECT_EQ(SelectedShip(), -1);

  // The chart: the start convoy picked shows its head and the goods it carries.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  program.Frames(2);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  EXPECT_EQ(CI().GetConvoy(), convoy);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kGoodsTab);
  program.Screenshot("control-interface.png");
  {
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect panel = CI().GetScreen()->AbsRect();
    EXPECT_GT(shot.Samples(panel, 4), 0);
    EXPECT_GT(Painted(shot, player.Find("IKI_Caption")->AbsRect()), 40) << "the convoy's name";
    EXPECT_GT(Painted(shot, player.Find("IKI_Progress_Health")->AbsRect()), 300) << "the condition's bar";
    int goods = 0;
    for (int i = 0; i < CInterfaceWaren::kGoods; ++i) {
      const CInterfaceWaren::SRow& row = CI().GetGoodsPage()->GetRow(i);
      ASSERT_TRUE(row.icon && row.disabledIcon) << i;
      // Greyed pictures are faint: measured against the parchment beside them.
      const NPlexa::CRect r = (row.icon->IsVisible() ? row.icon : row.disabledIcon)->AbsRect();
      goods += shot.Differing(r, shot.At(r.left - 3, r.top + 2), 8) > 30;
    }
    EXPECT_EQ(goods, 20) << "every goods' picture, coloured or greyed";
  }

  // The ship list's tab and the first ship's panel: the ship's head, and the scripts' selected ship.
  ASSERT_TRUE(player.Click(*CI().GetTabButton(CControlInterface::kShipsTab)));
  program.Frames(1);
  ASSERT_EQ(CI().GetActiveTab(), CControlInterface::kShipsTab);
  const ShipInfoSlot& first = CI().GetShipList()->GetSlot(0);
  ASSERT_TRUE(first.panel && first.panel->IsVisible());
  player.ClickAt(first.panel->AbsPos() + NPlexa::CPoint{10, 10});
  program.Frames(1);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnShip);
  EXPECT_EQ(CI().GetShip(), first.ship);
  EXPECT_EQ(SelectedShip(), int64_t(first.ship.GetValue()));
  // Clicked again, it goes.
  player.ClickAt(first.panel->AbsPos() + NPlexa::CPoint{10, 10});
  program.Frames(1);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  EXPECT_EQ(SelectedShip(), -1);

  // A ship bought into the convoy, shown by its panel, then gone (sold or sunk): the scripts
  // learn no ship, while the bar still shows it and after.
  {
    CKonvoi* own = convoy.Get();
    ASSERT_NE(own, nullptr);
    const CSchiffHandle bought = CreateSchiff(own->GetTownHandle(), GetPlayerHandle(), TYP_KORVETTE);
    ASSERT_TRUE(own->TakeShip(bought));
    // The list takes it in at the menus' next refresh.
    const ShipInfoSlot* slot = nullptr;
    ASSERT_TRUE(program.Until([&] {
      for (int i = 0; i < CInterfaceSchiffe::kSlots; ++i)
        if (CI().GetShipList()->GetSlot(i).ship == bought) slot = &CI().GetShipList()->GetSlot(i);
      return slot != nullptr;
    }, 60));
    ASSERT_TRUE(slot->panel && slot->panel->IsVisible());
    player.ClickAt(slot->panel->AbsPos() + NPlexa::CPoint{10, 10});
    program.Frames(1);
    ASSERT_EQ(CI().GetShip(), bought);
    EXPECT_EQ(SelectedShip(), int64_t(bought.GetValue()));
    DeleteSchiff(bought);
    EXPECT_EQ(SelectedShip(), -1);
    program.Frames(1);
    EXPECT_EQ(SelectedShip(), -1);
  }

  // The start town entered by its picture: its harbour's head and the ship list.
  player.ClickAt(play::PicturePoint(*marker));
  program.Frames(2);
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kHarbourShip);
  EXPECT_EQ(CI().GetHarbourTown(), GetPlayerHandle().Get()->GetHomeTown());
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kShipsTab);
  {
    const play::SPicture shot = program.Grab();
    EXPECT_GT(Painted(shot, player.Find("ISHH_SchiffsTyp")->AbsRect()), 40) << "the harbour's caption";
  }
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

  // A foreign convoy near the town, seen, clicked on the chart: the enemy head, only its ships.
  GetSynchronisation().Pause();
  const CStadt* home = GetPlayerHandle().Get()->GetHomeTown().Get();
  ASSERT_NE(home, nullptr);
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_KORVETTE);
  const CConvoyHandle foreign = CConvoyCreate::NewKonvoiAtSea(RandomFreeSeaPosNear(home->GetPos()), ship, CONVOY_MISSION,
                                                              home->GetNation());
  ASSERT_NE(foreign.Get(), nullptr);
  foreign.Get()->MarkVisible();
  program.Frames(2);
  CSeekarteSchiff* foreignMarker = GetGameScreen()->GetSeaChartPage()->FindShipMarker(foreign);
  ASSERT_NE(foreignMarker, nullptr);
  GetGameScreen()->GetSeaChartPage()->CenterOn(foreign.Get()->GetPos().x, foreign.Get()->GetPos().y);
  program.Frames(2);
  player.ClickAt(PointOn(*foreignMarker));
  program.Frames(2);
  EXPECT_EQ(CI().GetConvoy(), foreign);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kForeignConvoy);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kShipsTab);
  EXPECT_FALSE(CI().FindTab(CControlInterface::kGoodsTab)->enabled);
  {
    const play::SPicture shot = program.Grab();
    EXPECT_GT(Painted(shot, player.Find("IKG_Caption")->AbsRect()), 40) << "the foreign convoy's name";
  }
}
