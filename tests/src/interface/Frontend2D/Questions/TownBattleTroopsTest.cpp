// The troop dialog before a land battle, in the running game's menu: how the sailors are first
// armed, the arrows that repeat and speed up while held on the test clock (across its wrap),
// the units each side fields (with the rule for armies of fewer than 3 men), the figures in the
// land-battle panel, and the question store's question 9 answered by the dialog's OK.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../InterfaceFixture.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Ingame/LandBattleInterface.h"
#include "Frontend2D/Questions/GameMenuQuestions.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Questions/TownBattleTroops.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"
#include "win/Window.h"

namespace {

class TownBattleTroopsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    w.Build();
    GetWelt().SetTime(1000);
  }
  void TearDown() override {
    if (connected) ConnectQuestionStore(nullptr, &store);
    GetWorldServices().questions = nullptr;
    w.Tear();
    sync.Pause();
    sync.SetBattleFastMode(false);
    sync.SetClockSource(nullptr);
    InterfaceTest::TearDown();
  }

  // The player's convoy at the town with exactly these sailors and arms.
  CKonvoi& Convoy(int32_t sailors, int16_t muskets, int16_t sabres) {
    CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, {TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF});
    convoy.RemoveSailors(convoy.GetCrew());
    convoy.AddSailors(sailors);
    EXPECT_EQ(convoy.GetCrew(), sailors);
    if (muskets) convoy.AddArms(1, muskets);
    if (sabres) convoy.AddArms(0, sabres);
    return convoy;
  }
  CTownBattleTroops& Open(CKonvoi& convoy) {
    CTownBattleTroops* dialog = w.menu->OpenTownBattleTroops(w.town, convoy.GetHandle());
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  static NPlexa::CPoint Centre(const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The window's frame at the test's time (the event that drives the arrows' repeat).
  void FrameAfter(uint32_t ms) {
    now += ms;
    Window().Frame();
  }
  void Press(const NPlexa::CDrawable& d) {
    const NPlexa::CPoint p = Centre(d);
    client->MsgMouseMove(p.x, p.y, 0);
    client->MsgLButtonDown(p.x, p.y, win::MK_LBUTTON);
  }
  void Release(const NPlexa::CDrawable& d) {
    const NPlexa::CPoint p = Centre(d);
    client->MsgLButtonUp(p.x, p.y, 0);
  }
  // Holds the arrow for the milliseconds in frames of 10 ms; the musket count after each move.
  std::vector<uint32_t> Hold(CTownBattleTroops& dialog, const NPlexa::CDrawable& arrow, uint32_t ms) {
    std::vector<uint32_t> counts;
    Press(arrow);
    uint32_t muskets = 0, sabres = 0;
    dialog.GetTroops(muskets, sabres);
    for (uint32_t t = 0; t < ms; t += 10) {
      const uint32_t before = muskets;
      FrameAfter(10);
      dialog.GetTroops(muskets, sabres);
      if (muskets != before) counts.push_back(muskets);
    }
    Release(arrow);
    return counts;
  }
  void ConnectStore() {
    ConnectQuestionStore(w.menu.get(), &store);
    GetWorldServices().questions = &store;
    sync.SetClockSource([this] { return clock; });
    sync.Resume();
    connected = true;
  }
  void Step() {
    clock += 100;
    sync.Step();
    w.menu->Update();
  }

  gamemenu::SGameMenuWorld w;
  CQuestionStore store;
  bool connected = false;
  CSynchronisation& sync = GetSynchronisation();
  uint32_t clock = 5000;
};

std::u16string Troops(int32_t n) { return FormatAmountText(n == 1 ? "IDCV_SST_TRUPPE" : "IDCV_SST_TRUPPEN", n); }

}  // namespace

TEST_F(TownBattleTroopsTest, TheFirstSplitArmsAsManyAsTheWeaponsAllowAndOffersAChoiceOnlyWhenThereIsOne) {
  struct SCase {
    int32_t sailors;
    int16_t muskets, sabres;
    uint32_t wantMuskets, wantSabres;
    bool arrows;
  };
  const SCase cases[] = {
      {100, 30, 200, 30, 70, true},    // half each, capped by the muskets; the rest to the sabres
      {100, 30, 40, 30, 40, false},    // every weapon armed, nothing to choose
      {100, 200, 30, 70, 30, true},    // the sabres are full: the rest to the muskets
      {100, 200, 200, 50, 50, true},   // half and half
      {100, 0, 0, 0, 0, false},        // no arms at all
      {0, 20, 20, 0, 0, false},        // no sailors
      {7, 200, 200, 3, 4, true},       // an odd crew: the odd man to the sabres
  };
  for (const SCase& c : cases) {
    CKonvoi& convoy = Convoy(c.sailors, c.muskets, c.sabres);
    CTownBattleTroops& dialog = Open(convoy);
    uint32_t muskets = 99, sabres = 99;
    dialog.GetTroops(muskets, sabres);
    EXPECT_EQ(muskets, c.wantMuskets) << c.sailors << " " << c.muskets << " " << c.sabres;
    EXPECT_EQ(sabres, c.wantSabres) << c.sailors << " " << c.muskets << " " << c.sabres;
    EXPECT_EQ(dialog.GetTroops(), int32_t(c.wantMuskets));
    EXPECT_EQ(dialog.LeftArrow()->IsEnabled(), c.arrows);
    EXPECT_EQ(dialog.RightArrow()->IsEnabled(), c.arrows);
    EXPECT_EQ(dialog.MusketText()->Text(), FormatNumber(int32_t(c.wantMuskets), true));
    EXPECT_EQ(dialog.SabreText()->Text(), FormatNumber(int32_t(c.wantSabres), true));
    EXPECT_EQ(dialog.LeftCaption()->Text(), TownName(w.town));
    EXPECT_EQ(dialog.RightCaption()->Text(), ConvoyName(convoy.GetHandle()));
    EXPECT_EQ(dialog.InfoText(0, true)->Text(), FormatNumber(c.sailors, true));
    // Opened again while open: the same dialog, one window.
    EXPECT_EQ(w.menu->OpenTownBattleTroops(w.town, convoy.GetHandle()), &dialog);
    EXPECT_EQ(w.menu->GetOpenCount(), 1);
    EXPECT_EQ(w.menu->GetModalCount(), 1);
    w.menu->CloseTownBattleTroops();
    EXPECT_EQ(w.menu->GetOpenCount(), 0);
  }
  // A convoy that is gone: the captions, no numbers, nothing to shift.
  CTownBattleTroops& dialog = Open(Convoy(100, 30, 200));
  dialog.DistributeTroops(CConvoyHandle(), w.town);
  EXPECT_EQ(dialog.LeftCaption()->Text(), TownName(w.town));
  EXPECT_EQ(dialog.MaxMuskets(), 0u);
  EXPECT_EQ(dialog.GetTroops(), 0);
}

TEST_F(TownBattleTroopsTest, AHeldArrowRepeatsEveryTenthOfASecondWithASteadilyGrowingStep) {
  CTownBattleTroops& dialog = Open(Convoy(1000, 1000, 1000));
  uint32_t muskets = 0, sabres = 0;
  dialog.GetTroops(muskets, sabres);
  ASSERT_EQ(muskets, 500u);
  ASSERT_EQ(sabres, 500u);

  // Nothing moves before 100 ms have passed since the press; then a step every 100 ms, growing
  // by one every 200 ms: 1, 1, 2, 2, 3, 3, ...
  Press(*dialog.RightArrow());
  FrameAfter(90);
  dialog.GetTroops(muskets, sabres);
  EXPECT_EQ(muskets, 500u);
  Release(*dialog.RightArrow());
  const std::vector<uint32_t> counts = Hold(dialog, *dialog.RightArrow(), 1000);
  ASSERT_GE(counts.size(), 9u);
  ASSERT_LE(counts.size(), 10u);
  const uint32_t steps[] = {1, 1, 2, 2, 3, 3, 4, 4, 5};
  uint32_t before = 500;
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(counts[i] - before, steps[i]) << i;
    before = counts[i];
  }
  // Let go and pressed again, the step starts from one.
  const std::vector<uint32_t> again = Hold(dialog, *dialog.LeftArrow(), 150);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(counts.back() - again[0], 1u);
  // Held long enough, the step stops at 100 (a crew of thousands would be needed to see it
  // move: the steps asked every 100 ms on the test clock).
  now += 1000;
  std::vector<int32_t> growth;
  for (int i = 0; i < 250; ++i, now += 100) growth.push_back(dialog.NextStep());
  EXPECT_EQ(growth[0], 1);
  EXPECT_EQ(growth[1], 1);
  EXPECT_EQ(growth[2], 2);
  EXPECT_EQ(growth[197], 99);
  EXPECT_EQ(growth[198], 100);
  EXPECT_EQ(growth.back(), 100);
}

TEST_F(TownBattleTroopsTest, AtItsLimitAnArrowMovesNothingAndLeavesTheFiguresAlone) {
  CTownBattleTroops& dialog = Open(Convoy(100, 30, 200));
  // 30 muskets are all there are: the right arrow cannot add any.
  dialog.MusketText()->SetText(u"mark");
  EXPECT_TRUE(Hold(dialog, *dialog.RightArrow(), 500).empty());
  EXPECT_EQ(dialog.MusketText()->Text(), u"mark");
  // The left arrow moves the musketeers to the sabres down to none.
  const std::vector<uint32_t> counts = Hold(dialog, *dialog.LeftArrow(), 3000);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 0u);
  uint32_t muskets = 0, sabres = 0;
  dialog.GetTroops(muskets, sabres);
  EXPECT_EQ(sabres, 100u);
  EXPECT_EQ(dialog.MusketText()->Text(), FormatNumber(0, true));
  // A double click on an arrow is taken by the dialog.
  const NPlexa::CPoint p = Centre(*dialog.LeftArrow());
  client->MsgLButtonDblClk(p.x, p.y, win::MK_LBUTTON);
  client->MsgLButtonUp(p.x, p.y, 0);
  dialog.GetTroops(muskets, sabres);
  EXPECT_EQ(muskets, 0u);
}

TEST_F(TownBattleTroopsTest, TheArrowsKeepTheirRhythmAcrossTheClocksWrap) {
  CTownBattleTroops& dialog = Open(Convoy(1000, 1000, 1000));
  now = 0xFFFFFFFFu - 250;
  const std::vector<uint32_t> counts = Hold(dialog, *dialog.RightArrow(), 600);
  ASSERT_GE(counts.size(), 5u);
  ASSERT_LE(counts.size(), 6u);
  EXPECT_EQ(counts[0], 501u);
  EXPECT_EQ(counts[1], 502u);
  EXPECT_EQ(counts[2], 504u);
}

TEST_F(TownBattleTroopsTest, EachSideCountsItsTroopsOneTroopInTheSingularAndTheFiguresReachTheStrengthPanel) {
  struct SCase {
    int32_t sailors;
    int16_t muskets, sabres;
    uint16_t townSoldiers;
  };
  // Two sailors against an empty town: fewer than 3 men, still one unit per armed man.
  // 100 against 200 soldiers: the units of a split of 3 to 10.
  for (const SCase c : {SCase{2, 1, 1, 0}, SCase{100, 30, 200, 200}, SCase{900, 450, 450, 300}}) {
    GetGameMenuParts().landBattle = [] { return std::make_unique<CLandBattleInterface>(); };
    w.menu->ShowInterfaceBar(true);
    w.menu->ShowLandBattleInterface(CBattleHandle());
    auto* panel = static_cast<CLandBattleInterface*>(w.menu->GetInterfaceBar()->GetLandBattleInterface());
    ASSERT_NE(panel, nullptr);
    CKonvoi& convoy = Convoy(c.sailors, c.muskets, c.sabres);
    w.town.Get()->SetSoldiers(c.townSoldiers);
    w.town.Get()->SetSoldierMix(uint32_t(c.sabres), uint32_t(c.muskets));
    CTownBattleTroops& dialog = Open(convoy);
    uint32_t muskets = 0, sabres = 0;
    dialog.GetTroops(muskets, sabres);
    const CStadt& town = *w.town.Get();
    const SLandUnitSplit split = SplitIntoUnits(uint16_t(sabres), uint16_t(muskets), uint16_t(town.GetSoldiersSecondKind()),
                                                uint16_t(town.GetSoldiersFirstKind()));
    EXPECT_EQ(dialog.InfoText(1, false)->Text(), Troops(split.units[1][0]));
    EXPECT_EQ(dialog.InfoText(2, false)->Text(), Troops(split.units[1][1]));
    EXPECT_EQ(dialog.InfoText(1, true)->Text(), Troops(split.units[0][0]));
    EXPECT_EQ(dialog.InfoText(2, true)->Text(), Troops(split.units[0][1]));
    EXPECT_EQ(panel->StrengthBox(CLandBattleInterface::kAttackerSabreUnits)->Text(), FormatNumber(split.units[0][0], true));
    EXPECT_EQ(panel->StrengthBox(CLandBattleInterface::kAttackerMusketHealth)->Text(), FormatNumber(int32_t(muskets), true));
    EXPECT_EQ(panel->StrengthBox(CLandBattleInterface::kDefenderMusketUnits)->Text(), FormatNumber(split.units[1][1], true));
    EXPECT_EQ(panel->StrengthBox(CLandBattleInterface::kDefenderSabreHealth)->Text(),
              FormatNumber(int32_t(town.GetSoldiersSecondKind()), true));
    if (c.sailors == 2) {
      // One troop of each arm against none: the singular and the plural of nothing.
      EXPECT_EQ(dialog.InfoText(1, true)->Text(), Troops(1));
      EXPECT_NE(Troops(1), Troops(2));
      EXPECT_EQ(dialog.InfoText(1, false)->Text(), Troops(0));
      EXPECT_EQ(Troops(0), FormatAmountText("IDCV_SST_TRUPPEN", 0));
    }
    // Once the dialog closes the panel no longer hears from it; the panel closing first is
    // heard by the dialog.
    w.menu->CloseLandBattleInterface();
    dialog.Update();
    w.menu->CloseTownBattleTroops();
  }
}

TEST_F(TownBattleTroopsTest, TheTroopQuestionOpensTheDialogAndItsOkSendsTheMusketeersToTheBattle) {
  ConnectStore();
  CKonvoi& convoy = Convoy(100, 30, 200);
  convoy.SendOutsideTown();
  w.town.Get()->SetSoldiers(50);
  const CBattleHandle battle = NewLandBattle(convoy.GetHandle());
  ASSERT_NE(battle, CBattleHandle());
  auto* land = static_cast<CLandBattle*>(GetLandBattle(battle));
  for (int i = 0; i < 10 && !w.menu->GetTownBattleTroops(); ++i) Step();
  CTownBattleTroops* dialog = w.menu->GetTownBattleTroops();
  ASSERT_NE(dialog, nullptr) << "the dialog, not the fallback box";
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_EQ(land->GetState(), CLandBattle::kTroops);
  // Six musketeers fewer with the left arrow (1, 1, 2, 2), then OK.
  Hold(*dialog, *dialog->LeftArrow(), 500);
  uint32_t muskets = 0, sabres = 0;
  dialog->GetTroops(muskets, sabres);
  ASSERT_EQ(muskets, 24u);
  const NPlexa::CPoint ok = Centre(*dialog->GetOkButton());
  client->MsgMouseMove(ok.x, ok.y, 0);
  client->MsgLButtonDown(ok.x, ok.y, win::MK_LBUTTON);
  client->MsgLButtonUp(ok.x, ok.y, 0);
  EXPECT_EQ(w.menu->GetTownBattleTroops(), nullptr);
  EXPECT_TRUE(store.Questions().empty());
  EXPECT_EQ(land->GetMusketMen(), muskets);
  EXPECT_EQ(land->GetSabreMen(), sabres);
  EXPECT_EQ(land->GetState(), uint32_t(CLandBattle::kSetUp));
}
