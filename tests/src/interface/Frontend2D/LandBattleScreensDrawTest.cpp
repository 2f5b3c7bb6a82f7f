// The troop dialog and the land battle's panel on the bar drawn under the offscreen driver over
// a battle fought on a shipped plot. With CORVALA_SCREENSHOT_DIR set, the pictures are written
// there as troops.png and land-battle-bar.png (docs/screens/ keeps the troop dialog).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Base/TextCache.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Questions/TownBattleTroops.h"
#include "InterfaceFixture.h"
#include "plexa/Static.h"
#include "support/LandBattleStage.h"
#include "plexa/TextBox.h"

namespace {

class LandBattleScreensDrawTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    ASSERT_TRUE(stage.Build());
  }
  void TearDown() override {
    stage.Tear();
    InterfaceDrawTest::TearDown();
  }
  static std::string SavePath(const char* name) {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/" + name : "";
  }
  static int Count(const NYor::CImage& shot, const NPlexa::CRect& area, uint32_t colour, int tolerance = 12) {
    int n = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, kHeight); ++y)
      for (int x = std::max(area.left, 0); x < std::min(area.right, kWidth); ++x)
        n += ColourNear(shot.At(x, y), colour, tolerance) ? 1 : 0;
    return n;
  }

  landstage::SLandBattleStage stage;
};

}  // namespace

TEST_F(LandBattleScreensDrawTest, TheTroopDialogShowsBothSidesTheSplitAndItsArrows) {
  // More sabres than the crew can carry with the muskets: the player has a choice.
  stage.convoy.Get()->AddArms(0, 300);
  ASSERT_TRUE(stage.ToTroops());
  CTownBattleTroops* dialog = stage.w.menu->OpenTownBattleTroops(stage.w.town, stage.convoy);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->RightArrow()->IsEnabled());
  const auto shot = DrawFrames([] {}, 3, SavePath("troops.png"));
  ASSERT_NE(shot, nullptr);
  const NPlexa::CRect box = dialog->GetScreen()->AbsRect();
  // Placed over the game, inside the display.
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.right, kWidth);
  // The parchment fills it; the town's flag waves in its corner (the player's own flag is a
  // file of his run folder, which this test has not); the weapons' icons stand beside their
  // counts; the arrows and OK are drawn.
  EXPECT_GT(VariedPixels(*shot, box), 2000);
  EXPECT_GT(VariedPixels(*shot, CBaseControl::FindDrawable("SST_NationsFlagge_05_l")->AbsRect()), 40);
  for (const char* part : {"SST_Btn_Left", "SST_Btn_Right", "SST_BtnOk", "SST_Icn_Saebel", "SST_Icn_Musketen"})
    EXPECT_GT(VariedPixels(*shot, CBaseControl::FindDrawable(part)->AbsRect()), 20) << part;
  // The counts are written: text pixels where the numbers stand.
  EXPECT_GT(VariedPixels(*shot, dialog->MusketText()->AbsRect()), 5);
  EXPECT_GT(VariedPixels(*shot, dialog->InfoText(1, true)->AbsRect()), 5);
  // The strength panel below already shows the dialog's figures.
  const auto* panel = stage.Panel();
  EXPECT_EQ(panel->StrengthBox(CLandBattleInterface::kAttackerSabreHealth)->Text(), dialog->SabreText()->Text());
}

TEST_F(LandBattleScreensDrawTest, TheBarShowsEachUnitsFigureItsMenTheGraveOfAFallenOneAndTheSelection) {
  ASSERT_TRUE(stage.ToFight(450));
  stage.Kill(4);
  stage.ViewFrame();
  CLandBattleInterface& panel = *stage.Panel();
  panel.Update();
  panel.OnPanelClick(2);
  const auto shot = DrawFrames([&] { panel.Update(); }, 3, SavePath("land-battle-bar.png"));
  ASSERT_NE(shot, nullptr);
  constexpr uint32_t kRed = 0xFFC02020u, kBlue = 0xFF2040C0u, kGraveLight = 0xFFC49660u;
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) {
    const NPlexa::CRect r = panel.Panel(i).screen->AbsRect();
    const int red = Count(*shot, r, kRed), blue = Count(*shot, r, kBlue);
    // The light edge of the grave's cross, where the grave stands.
    const int grave = Count(*shot, panel.Panel(i).grave->AbsRect(), kGraveLight, 10);
    if (i == 4) {
      EXPECT_EQ(red, 0) << "the fallen unit has no figure";
      EXPECT_GT(grave, 12) << "but its grave";
    } else {
      EXPECT_GT(i < 5 ? red : blue, 40) << "the coat of the figure of unit " << i;
      EXPECT_EQ(i < 5 ? blue : red, 0) << i;
      EXPECT_LT(grave, 4) << i;
    }
    // The men on their plate.
    if (i != 4) {
      EXPECT_GT(VariedPixels(*shot, panel.Panel(i).health->AbsRect()), 4) << i;
    }
  }
  // The selected panel is lit gold where the others show their plain frame.
  const NPlexa::CRect selected = panel.Panel(2).screen->AbsRect(), plain = panel.Panel(3).screen->AbsRect();
  const uint32_t at2 = shot->At(selected.left + 6, selected.top + 30), at3 = shot->At(plain.left + 6, plain.top + 30);
  EXPECT_GT(int((at2 >> 16) & 0xFF) + int((at2 >> 8) & 0xFF), int((at3 >> 16) & 0xFF) + int((at3 >> 8) & 0xFF) + 20);
  // The strength panel and the three command tabs.
  EXPECT_GT(VariedPixels(*shot, panel.StrengthBox(CLandBattleInterface::kDefenderSabreHealth)->AbsRect()), 4);
  for (int key : {CLandBattleInterface::kTabSabres, CLandBattleInterface::kTabMuskets, CLandBattleInterface::kTabFlee}) {
    const NPlexa::CRect r = panel.GetTabButton(key)->AbsRect();
    ASSERT_LE(r.bottom, kHeight) << key;
    EXPECT_GT(VariedPixels(*shot, r), 20) << key;
  }
}
