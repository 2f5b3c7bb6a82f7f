// The control interface drawn under the offscreen driver in the bar over the chart: the own
// convoy's head with its bars at the convoy's condition and load, and the head of the player's
// ship in a played sea battle (a real sea battle of the player's convoy against pirates) with its
// ammunition and boarding buttons over the two rows of the battle's ship list. With
// CORVALA_SCREENSHOT_DIR set the battle's picture is written there as control-interface-battle.png.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "InterfaceFixture.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Ships/Schiff.h"
#include "support/GameMenuWorld.h"
#include "support/SeaBattleWorld.h"

namespace {
// Parchment: light and warm.
bool Parchment(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 150 && r >= g && g >= b;
}

class ControlInterfaceDrawTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    w.BuildOnChart();
    GetCaptainServices().Connect();
    GetGameMenuParts().controlInterface = [] { return std::make_unique<CControlInterface>(); };
    GetWelt().SetTime(1000);
    // The chart showed the bar with the stand-in; the real one takes its place.
    w.menu->GetInterfaceBar()->DestroyControlInterface();
    w.menu->ShowInterfaceBar(true);
  }
  void TearDown() override {
    w.Tear();
    GetCaptainServices().Disconnect();
    InterfaceDrawTest::TearDown();
  }
  CControlInterface& CI() { return *static_cast<CControlInterface*>(w.menu->GetInterfaceBar()->GetControlInterface()); }
  std::unique_ptr<NYor::CImage> Shot(const std::string& save = "") {
    return DrawFrames(
        [this] {
          w.screen->Update();
          w.menu->Update();
          w.menu->UpdateFrame();
        },
        3, save);
  }
  // Pixels of the control's rectangle that are not parchment.
  static int Painted(const NYor::CImage& shot, const char* name) {
    const NPlexa::CRect r = CBaseControl::FindDrawable(name)->AbsRect();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += !Parchment(shot.At(x, y));
    return n;
  }
  gamemenu::SGameMenuWorld w;
};
}  // namespace

TEST_F(ControlInterfaceDrawTest, TheConvoysBarsStandAtItsConditionAndLoad) {
  CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, {TYP_FREGATTE, TYP_BRIGG});
  convoy.UpdateComposition();
  convoy.GetShip(0)->SetHull(convoy.GetShip(0)->GetMaxHull() / 2);
  convoy.UpdateComposition();
  convoy.AddGoods(2, convoy.GetCargoCapacity() / 4);
  CI().SetConvoy(convoy.GetHandle());
  ASSERT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  auto shot = Shot();
  ASSERT_TRUE(shot);
  ASSERT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  auto* health = static_cast<CProgressBarEx*>(CBaseControl::FindDrawable("IKI_Progress_Health"));
  auto* load = static_cast<CProgressBarEx*>(CBaseControl::FindDrawable("IKI_Progress_Goods"));
  ASSERT_TRUE(health->HasImage() && load->HasImage());
  EXPECT_EQ(health->Steps(), 101u);
  EXPECT_EQ(health->Step(), uint32_t(convoy.GetCondition()));
  EXPECT_EQ(load->Step(), uint32_t(convoy.GetLoad() * 100 / convoy.GetCargoCapacity()));
  EXPECT_FALSE(load->IsPulsing());
  // The bars and the caption are drawn on the parchment.
  EXPECT_GT(Painted(*shot, "IKI_Progress_Health"), 300);
  EXPECT_GT(Painted(*shot, "IKI_Caption"), 30);
}

TEST_F(ControlInterfaceDrawTest, ThePlayersShipInASeaBattleShowsItsShotAndTheBattlesTwoSides) {
  CKonvoi& own = BattleFleet(*w.world, w.player, w.town, 3);
  for (uint32_t i = 0; i < 3; ++i) own.GetShip(i)->SetBattleShip(true);
  CKonvoi& pirates = BattleFleet(*w.world, CHaendlerHandle(), CStadtHandle(), 3);
  CTestSeaBattle& element = NewSeaBattle(own, pirates, 10);
  AddConvoyShips(element.battle, own);
  AddConvoyShips(element.battle, pirates);
  CI().SetSeaBattle(element.GetHandle(), false);
  CInterfaceSchiffe& ships = *CI().GetShipList();
  const NPlexa::CDrawable* panel = ships.GetSlot(0).panel;
  ASSERT_TRUE(panel && panel->IsVisible());
  Click(panel->AbsPos().x + 10, panel->AbsPos().y + 10);
  ASSERT_EQ(CI().GetShip(), ships.GetSlot(0).ship);
  CI().SelectBattleChoice(2);
  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  auto shot = Shot(dir && *dir ? std::string(dir) + "/control-interface-battle.png" : "");
  ASSERT_TRUE(shot);
  EXPECT_EQ(CI().GetBattleChoices().GetSelected(), 2);
  EXPECT_EQ(element.battle.GetShip(0)->GetAmmunition(), NAmmunition::kRoundShot);
  // The four buttons with their icons, the ship's type, and a panel of each side.
  for (const char* name : {"ISHS_Mun_00", "ISHS_Mun_01", "ISHS_Mun_02", "ISHS_Enter", "ISHS_SchiffsTyp"})
    EXPECT_GT(Painted(*shot, name), 60) << name;
  for (int slot : {0, 5}) {
    ASSERT_TRUE(ships.GetSlot(slot).panel->IsVisible()) << slot;
    EXPECT_GT(Painted(*shot, FormatText("SchiffInfo_%02d_SSI_ProgressBar_03", slot).c_str()), 40) << slot;
  }
}
