// The question store in the running game's own game menu: the world asks, the menu's update
// shows the question as one of its message boxes or windows, the world waits, the answer goes
// back and the game runs on. Frames here are what the main game does: the synchronisation's
// step, then the game menu's update.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../InterfaceFixture.h"
#include "AnswerBattle.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "Frontend2D/Questions/GameMenuQuestions.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "win/Keys.h"
#include "support/GameMenuWorld.h"

namespace {
class GameMenuQuestionsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    w.Build();
    GetWelt().SetTime(1000);
    ConnectQuestionStore(w.menu.get(), &store);
    // The plug-in's store joins the world by itself; this one is the test's.
    GetWorldServices().questions = &store;
    sync.SetClockSource([this] { return clock; });
    sync.Resume();
  }
  void TearDown() override {
    ConnectQuestionStore(nullptr, &store);
    GetWorldServices().questions = nullptr;
    w.Tear();
    sync.Pause();
    sync.SetBattleFastMode(false);
    sync.SetClockSource(nullptr);
    InterfaceTest::TearDown();
  }
  void Frame() {
    clock += 100;
    sync.Step();
    w.menu->Update();
  }
  // As the window's event handling clicks: a drawable destroyed by its own signal waits.
  static void Press(NPlexa::CButton* button) {
    ASSERT_NE(button, nullptr);
    NPlexa::CWindowManager::CBusy busy;
    button->SignalClicked().emit();
  }
  CGenericDialog* TopBox() const {
    const auto& boxes = w.menu->MessageBoxes();
    return boxes.empty() ? nullptr : boxes.back().box;
  }
  CAnswerBattle& NewLootBattle(uint16_t crew) {
    auto* battle = new CAnswerBattle();
    battle->result.crew = crew;
    AddBattle(battle);
    return *battle;
  }

  gamemenu::SGameMenuWorld w;
  CQuestionStore store;
  CSynchronisation& sync = GetSynchronisation();
  uint32_t clock = 5000;
};
}  // namespace

TEST_F(GameMenuQuestionsTest, TheChoiceBattleIsAskedOnceTheWorldWaitsAndTheAnswerLetsItRunOn) {
  // The player's corvette meets pirates at sea and attacks.
  CKonvoi& mine = w.world->AddTraderConvoy(w.player, w.town, {TYP_KORVETTE});
  mine.GetShip(0)->SetBattleShip(true);
  CKonvoi& pirates = w.world->AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(420, 400), {TYP_KORVETTE});
  NewChooseBattle(mine.GetHandle(), pirates.GetHandle(), CBattleHandle());
  const CBattleHandle battle = mine.GetBattle();
  auto* choice = dynamic_cast<CChooseBattle*>(battle.Get());
  ASSERT_NE(choice, nullptr);

  // The first frame's tick asks and pauses; the menu's next update shows the question.
  Frame();
  EXPECT_FALSE(sync.IsRunning());
  ASSERT_EQ(store.Questions().size(), 1u);
  EXPECT_EQ(store.Questions().front().m_nType, CChooseBattle::kQuestion);
  EXPECT_EQ(choice->GetQuestion(), store.Questions().front().m_nId);
  Frame();
  // The encounter dialog compares both sides, in place of a box; the store gave it its buttons.
  EXPECT_EQ(TopBox(), nullptr);
  CBattleEncounterDialog* dialog = w.menu->GetEncounterDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetMode(), CBattleEncounterDialog::kSea);
  EXPECT_EQ(dialog->LeftConvoy(), pirates.GetHandle());
  EXPECT_EQ(dialog->RightConvoy(), mine.GetHandle());
  EXPECT_TRUE(w.menu->IsQuestionOpen());
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  // The world waits, however many frames pass: one question, the clock standing.
  const uint32_t asked = GetWelt().GetGameTime();
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(GetWelt().GetGameTime(), asked);
  EXPECT_EQ(store.Questions().size(), 1u);
  EXPECT_EQ(w.menu->GetEncounterDialog(), dialog);
  // Neither the in-game menu's resume nor a right click lets the question go.
  sync.Resume();
  EXPECT_FALSE(sync.IsRunning());
  w.menu->CloseTopmost();
  EXPECT_EQ(w.menu->GetEncounterDialog(), dialog);

  // The player attacks: he may call the attack off or fight. Calling it off goes to the
  // battle, which lets both convoys go, and the dialog with it.
  ASSERT_EQ(dialog->ButtonCount(), 2);
  EXPECT_EQ(dialog->GetButton(0)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_ABBRECHEN"));
  EXPECT_EQ(dialog->GetButton(1)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_KAEMPFEN"));
  Press(dialog->GetButton(0));
  EXPECT_EQ(w.menu->GetEncounterDialog(), nullptr);
  EXPECT_TRUE(choice->IsFinished());
  EXPECT_NE(mine.GetBattle(), battle);
  EXPECT_TRUE(store.Questions().empty());
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_FALSE(w.menu->IsQuestionOpen());
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_EQ(w.menu->GetModalCount(), 0);
  EXPECT_TRUE(sync.IsRunning());
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_GT(GetWelt().GetGameTime(), asked);
  EXPECT_EQ(battle.Get(), nullptr) << "the finished choice is removed";
  EXPECT_EQ(store.GetNextId(), 1u) << "asked once";
}

TEST_F(GameMenuQuestionsTest, LootAndArtifactWindowsLieInTheMenusSlotsAndFollowOneAnother) {
  CAnswerBattle& first = NewLootBattle(85);
  CAnswerBattle& second = NewLootBattle(12);
  GetWorldServices().questions->AddQuestion(31, first.GetHandle().GetValue(), 0, 0xFFFFFFFF);
  GetWorldServices().questions->AddQuestion(34, second.GetHandle().GetValue(), 0, 0xFFFFFFFF);
  GetWorldServices().questions->AddQuestion(26, 5, 0, 0xFFFFFFFF);
  Frame();
  Frame();
  ASSERT_TRUE(w.menu->IsOpen(MENU_WND_BATTLE_END));
  auto* loot = dynamic_cast<CBattleEndDialog*>(w.menu->Slot(MENU_WND_BATTLE_END).window);
  ASSERT_NE(loot, nullptr);
  EXPECT_EQ(loot->ValueBox(3)->Text(), FormatNumber(85, true));
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);

  // Its own close button closes it once the click has returned (the menu deletes it at the
  // frame step) and answers its battle; the next loot opens at the following update, in the
  // slot the first has left.
  Press(static_cast<NPlexa::CButton*>(CBaseControl::FindDrawable("SED_CloseBtn")));
  EXPECT_TRUE(w.menu->IsOpen(MENU_WND_BATTLE_END));
  w.menu->UpdateFrame();
  EXPECT_EQ(first.answers, std::vector<int32_t>{0});
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_BATTLE_END));
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_EQ(store.Questions().size(), 2u);
  EXPECT_FALSE(sync.IsRunning());
  Frame();
  ASSERT_TRUE(w.menu->IsOpen(MENU_WND_BATTLE_END));
  loot = dynamic_cast<CBattleEndDialog*>(w.menu->Slot(MENU_WND_BATTLE_END).window);
  ASSERT_NE(loot, nullptr);
  EXPECT_EQ(loot->ValueBox(3)->Text(), FormatNumber(12, true));

  // A right click closes the loot as the menu's topmost window: that answers too.
  EXPECT_TRUE(w.menu->CloseTopmost());
  EXPECT_EQ(second.answers, std::vector<int32_t>{0});
  Frame();
  ASSERT_TRUE(w.menu->IsOpen(MENU_WND_ARTIFACTS));
  auto* display = dynamic_cast<CArtifactDisplay*>(w.menu->Slot(MENU_WND_ARTIFACTS).window);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetCurrent(), 5);
  EXPECT_FALSE(display->IsBrowsing());
  EXPECT_FALSE(display->IsTextScrolling());
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  Press(display->GetButton(0));
  EXPECT_TRUE(w.menu->IsOpen(MENU_WND_ARTIFACTS));
  w.menu->UpdateFrame();
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_ARTIFACTS));
  EXPECT_TRUE(store.Questions().empty());
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_EQ(w.menu->GetModalCount(), 0);
  EXPECT_TRUE(sync.IsRunning());
}

TEST_F(GameMenuQuestionsTest, ReturnAndEscapeAnswerThroughTheButtonsSlots) {
  // Return as the game's window hears it, through the game menu's filter.
  const auto pressReturn = [this] {
    NPlexa::CKeyEvent key(NPlexa::EVENT_KEY_DOWN, win::VK_RETURN);
    return w.menu->EventFilter(nullptr, &key);
  };
  // A yes or no: Escape says no.
  CAnswerBattle& fork = NewLootBattle(0);
  GetWorldServices().questions->AddQuestion(38, fork.GetHandle().GetValue(), 0, 0xFFFFFFFF);
  Frame();
  Frame();
  ASSERT_NE(TopBox(), nullptr);
  w.menu->OnEscape();
  EXPECT_EQ(fork.answers, std::vector<int32_t>{1});
  EXPECT_EQ(TopBox(), nullptr);
  EXPECT_FALSE(w.menu->IsLocked()) << "Escape went to the question, not to the in-game menu";
  // Raid or annex are both choices: Escape leaves the box; Return raids, as its first button.
  CAnswerBattle& town = NewLootBattle(0);
  GetWorldServices().questions->AddQuestion(4, town.GetHandle().GetValue(), 1, 500);
  Frame();
  Frame();
  CGenericDialog* box = TopBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ButtonCount(), 2);
  w.menu->OnEscape();
  EXPECT_EQ(TopBox(), box);
  EXPECT_TRUE(town.answers.empty());
  EXPECT_TRUE(pressReturn());
  EXPECT_EQ(town.answers, std::vector<int32_t>{0});
  EXPECT_EQ(TopBox(), nullptr);
  EXPECT_TRUE(sync.IsRunning());
  // A box of one button: Escape closes it as its OK; with nothing open Return is the game's.
  GetWorldServices().questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  Frame();
  Frame();
  ASSERT_NE(TopBox(), nullptr);
  w.menu->OnEscape();
  EXPECT_EQ(TopBox(), nullptr);
  EXPECT_TRUE(store.Questions().empty());
  EXPECT_FALSE(pressReturn());
}

TEST_F(GameMenuQuestionsTest, ClosingTheGameScreenTakesTheRunningGamesQuestionsAlong) {
  GetWorldServices().questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  GetWorldServices().questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  Frame();
  Frame();
  ASSERT_NE(TopBox(), nullptr);
  ConnectQuestionStore(nullptr, &store);
  EXPECT_EQ(store.GetMenu(), nullptr);
  EXPECT_TRUE(store.Questions().empty());
  EXPECT_FALSE(store.IsQuestionOpen());
  EXPECT_FALSE(GetGameMenuParts().openQuestion);
  // The menu closing its boxes afterwards answers nothing; a new game screen starts afresh.
  w.menu->CloseEverything();
  ConnectQuestionStore(w.menu.get(), &store);
  GetWorldServices().questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  Frame();
  Frame();
  ASSERT_NE(TopBox(), nullptr);
  EXPECT_EQ(store.Questions().front().m_nId, 0);
}

TEST_F(GameMenuQuestionsTest, ASecondLootRequestGetsNoneAndTheArtifactsOneButtonLowersBothCounts) {
  CGameMenuQuestions questions(*w.menu);
  CBattleEndDialog* loot = questions.OpenBattleEndDialog();
  ASSERT_NE(loot, nullptr);
  EXPECT_NE(loot->GetModalBackground(), nullptr);
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  EXPECT_EQ(questions.OpenBattleEndDialog(), nullptr);
  EXPECT_EQ(w.menu->Slot(MENU_WND_BATTLE_END).window, loot);
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  w.menu->CloseBattleEndDialog();

  CArtifactDisplay* display = questions.ShowArtifacts();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(questions.ShowArtifacts(), display);
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  ASSERT_EQ(display->ButtonCount(), 1);
  NPlexa::CButton* close = display->GetButton(0);
  EXPECT_EQ(close->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_CLOSE"));
  // Clicked where the window gives the point to it: the display goes once the click is over.
  const NPlexa::CRect r = close->AbsRect();
  const NPlexa::CPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_EQ(Window().HitTest(at), close);
  Click(at.x, at.y);
  EXPECT_TRUE(w.menu->IsOpen(MENU_WND_ARTIFACTS));
  w.menu->UpdateFrame();
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_ARTIFACTS));
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_EQ(w.menu->GetModalCount(), 0);
}
