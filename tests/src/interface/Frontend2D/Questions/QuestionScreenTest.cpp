// The questions' screens drawn as the player sees them, under the offscreen driver: the loot
// dialog of a sea battle, the artifact display browsing the player's collection, and a question
// box of the store. With CORVALA_SCREENSHOT_DIR set, the picture is written there as
// questions.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "../InterfaceFixture.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "Frontend2D/Questions/QuestionMenu.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Templates/SimuArrayDyn.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
// The game menu of the picture: its one message box placed at the bottom.
class CBoxMenu : public IQuestionMenu {
 public:
  void CloseAll(bool) override {}
  CGenericDialog* ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool) override {
    box = std::make_unique<CGenericDialog>();
    // The middle size: the artifact display beside it holds the names of the first.
    box->SetSizeVariant(1);
    box->Setup(nullptr);
    box->SetCaption(caption);
    box->SetText(text);
    return box.get();
  }
  void CloseMessageBox(CGenericDialog*) override {
    if (box) box->Close();
  }
  CBattleEndDialog* OpenBattleEndDialog() override { return nullptr; }
  CArtifactDisplay* ShowArtifacts() override { return nullptr; }
  std::unique_ptr<CGenericDialog> box;
};

class QuestionScreenTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    // The player owns the artifacts 2, 5 and 17.
    auto& traders = GetWelt().Traders().Install<SimuArrayDyn<CHaendler, CHaendlerHandle>>();
    player = traders.Insert();
    player.Get()->SetKind(0);
    player.Get()->CreatePlayerData();
    for (uint32_t artifact : {2u, 5u, 17u}) player.Get()->AddArtifact(artifact);
    SetPlayerHandle(player);
  }
  void TearDown() override {
    loot.reset();
    artifacts.reset();
    SetPlayerHandle(CHaendlerHandle());
    GetWelt().Traders().Uninstall();
    InterfaceDrawTest::TearDown();
  }
  std::string SavePath() const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/questions.png" : "";
  }
  void OpenArtifacts(uint8_t start) {
    artifacts = std::make_unique<CArtifactDisplay>();
    artifacts->Setup(nullptr);
    artifacts->AddButton(1, NPlexa::g_pStringMgr->GetText("IDCV_CLOSE"), true, [] {});
    artifacts->ShowArtifact(start);
    artifacts->SetCaption(true);
  }

  CHaendlerHandle player;
  std::unique_ptr<CBattleEndDialog> loot;
  std::unique_ptr<CArtifactDisplay> artifacts;
};

int Count(const NYor::CImage& shot, const NPlexa::CRect& area, uint32_t colour, int tolerance) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += ColourNear(shot.At(x, y), colour, tolerance) ? 1 : 0;
  return n;
}
}  // namespace

TEST_F(QuestionScreenTest, TheLootOrdersTheLargestGoodsFirstAndSnapsItsHeight) {
  loot = std::make_unique<CBattleEndDialog>();
  loot->Setup(nullptr);
  EXPECT_EQ(loot->GetScreen()->Height(), 300);
  // No goods: no entries, the height stays.
  SBattleResultBlock block;
  block.crew = 1234;
  loot->Fill(block);
  EXPECT_EQ(loot->GoodsCount(), 0u);
  EXPECT_EQ(loot->GetScreen()->Height(), 300);
  EXPECT_EQ(loot->ValueBox(3)->Text(), FormatNumber(1234, true));
  // Seven goods: the five largest, largest leftmost; of equal amounts the higher id first;
  // amounts above 255 kept whole.
  for (auto [goods, amount] : {std::pair{0, 5}, {1, 600}, {2, 40}, {4, 40}, {7, 300}, {9, 2}, {12, 41}})
    block.goods[goods] = uint16_t(amount);
  const auto order = CBattleEndDialog::OrderLoot(block);
  ASSERT_EQ(order.size(), 7u);
  loot->Fill(block);
  ASSERT_EQ(loot->GoodsCount(), 5u);
  const uint8_t expected[5] = {1, 7, 12, 4, 2};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loot->GoodsAt(i), expected[i]) << i;
  for (size_t i = 1; i < 5; ++i) EXPECT_LT(loot->SymbolAt(i - 1)->Pos().x, loot->SymbolAt(i)->Pos().x);
  EXPECT_EQ(loot->AmountAt(1)->Text(), FormatBarrels(300, false));
  // A single goods is centred in its cell; heights snap in steps of 75 up to 525.
  EXPECT_EQ(CBattleEndDialog::SnapHeight(600), 525);
  EXPECT_EQ(CBattleEndDialog::SnapHeight(226), 300);
  EXPECT_EQ(CBattleEndDialog::SnapHeight(225), 225);
  EXPECT_EQ(CBattleEndDialog::SnapHeight(301), 375);
  EXPECT_EQ(loot->SetHeight(600), 525);
  EXPECT_EQ(loot->GetScreen()->Height(), 525);
}

TEST_F(QuestionScreenTest, BrowsingStepsThroughTheOwnedArtifacts) {
  OpenArtifacts(5);
  EXPECT_TRUE(artifacts->RightArrow()->IsVisible());
  EXPECT_TRUE(artifacts->RightArrow()->IsEnabled());
  EXPECT_TRUE(artifacts->LeftArrow()->IsEnabled());
  artifacts->OnRightClicked();
  EXPECT_EQ(artifacts->GetCurrent(), 17);
  EXPECT_FALSE(artifacts->RightArrow()->IsEnabled());
  artifacts->OnLeftClicked();
  EXPECT_EQ(artifacts->GetCurrent(), 5);
  artifacts->OnLeftClicked();
  EXPECT_EQ(artifacts->GetCurrent(), 2);
  EXPECT_FALSE(artifacts->LeftArrow()->IsEnabled());
  EXPECT_TRUE(artifacts->Picture(2)->IsVisible());
  EXPECT_FALSE(artifacts->Picture(5)->IsVisible());
  // Browsing again connects nothing twice: one click, one step.
  artifacts->SetCaption(true);
  artifacts->OnRightClicked();
  EXPECT_EQ(artifacts->GetCurrent(), 5);
  // A start the player does not own is shown; the arrows lead to the owned neighbours.
  artifacts->ShowArtifact(10);
  EXPECT_EQ(artifacts->NextArtifact(10), 17);
  EXPECT_EQ(artifacts->PreviousArtifact(10), 5);
  EXPECT_EQ(CArtifactDisplay::NextOwned(1u << 19, 19), -1);
  EXPECT_EQ(CArtifactDisplay::PreviousOwned(1u, 0), -1);
  // Without player data there is nothing to step to.
  SetPlayerHandle(CHaendlerHandle());
  EXPECT_EQ(artifacts->NextArtifact(2), -1);
}

TEST_F(QuestionScreenTest, OnlyADescriptionTooLongForTheDialogScrolls) {
  // A description that fits shows without a scroll bar in both modes, the dialog as high as
  // its picture, text and button need.
  for (bool browse : {true, false}) {
    artifacts = std::make_unique<CArtifactDisplay>();
    artifacts->Setup(nullptr);
    artifacts->AddButton(1, NPlexa::g_pStringMgr->GetText("IDCV_CLOSE"), true, [] {});
    artifacts->ShowArtifact(5);
    artifacts->SetCaption(browse);
    EXPECT_FALSE(artifacts->IsTextScrolling()) << browse;
    const NPlexa::CDrawable* text = artifacts->TextBox();
    EXPECT_LE(text->Pos().y + text->Height(), artifacts->ButtonBar()->Pos().y) << browse;
    EXPECT_EQ(artifacts->RightArrow()->IsVisible(), browse);
  }
  // The found artifact's long description scrolls in the largest dialog; a short one again
  // does not.
  std::u16string longText;
  for (int i = 0; i < 20; ++i) longText += u"A chart of the reefs drawn by a captain long drowned. ";
  artifacts->SetText(longText);
  artifacts->UpdateSize();
  EXPECT_TRUE(artifacts->IsTextScrolling());
  const NPlexa::CDrawable* area = CBaseControl::FindDrawable(artifacts->ControlName("ScrollDrawable"));
  ASSERT_TRUE(area && area->IsVisible());
  EXPECT_GT(area->Height(), 60);
  EXPECT_LE(area->Pos().y + area->Height(), artifacts->ButtonBar()->Pos().y);
  artifacts->ShowArtifact(2);
  EXPECT_FALSE(artifacts->IsTextScrolling());
}

TEST_F(QuestionScreenTest, DrawsTheLootTheArtifactAndAQuestionBox) {
  loot = std::make_unique<CBattleEndDialog>();
  loot->Setup(nullptr);
  SBattleResultBlock block;
  block.ships[0] = 1;
  block.ships[1] = 2;
  block.cannons = 24;
  block.crew = 85;
  for (auto [goods, amount] : {std::pair{3, 120}, {11, 300}, {19, 12}, {5, 60}}) block.goods[goods] = uint16_t(amount);
  loot->Fill(block);
  loot->SetPos(40, 80);

  CBoxMenu menu;
  CQuestionStore store;
  store.SetMenu(&menu);
  store.Add(30, 0, 3, -1);
  store.Open();
  ASSERT_TRUE(menu.box);
  menu.box->SetPos(300, 540);

  OpenArtifacts(5);
  artifacts->SetPos(560, 40);

  auto shot = Draw(SavePath());
  ASSERT_TRUE(shot);
  // The bricks' symbol shows its red bricks in the middle of its cell.
  size_t bricks = 0;
  while (bricks < loot->GoodsCount() && loot->GoodsAt(bricks) != 3) ++bricks;
  ASSERT_LT(bricks, loot->GoodsCount());
  const NPlexa::CPoint brick = loot->SymbolAt(bricks)->AbsPos() + NPlexa::CPoint{24, 22};
  EXPECT_TRUE(ColourNear(shot->At(brick.x, brick.y), 0xFFB64E34, 30));
  // The bottle's paper of artifact 5 in the middle of its picture.
  const NPlexa::CPoint paper = artifacts->Picture(5)->AbsPos() + NPlexa::CPoint{64, 72};
  EXPECT_TRUE(ColourNear(shot->At(paper.x, paper.y), 0xFFECDEBA, 24));
  // The box's text is written in ink on its parchment.
  const NPlexa::CRect text = menu.box->TextBox()->AbsRect();
  EXPECT_GT(Count(*shot, text, 0xFF2A1A0C, 40), 40);
  // The loot's four numbers are written too.
  EXPECT_GT(Count(*shot, loot->ValueBox(2)->AbsRect(), 0xFF2A1A0C, 60), 10);
  store.Clear();
}
