// Message boxes in a game played by hand: a free game started from the menu and its welcome
// answered; in the harbour's ship transfer (a right click on the town's ground) the player drags
// his start convoy's one ship into the harbour, which asks whether to dissolve the convoy, and
// while that question waits for its answer the prologue's popup comes and closes the windows.
// The question belongs to the transfer and goes with it, unanswered; the popup shows its own
// text and its own button only (docs/screens/message-boxes.png). Where the question's buttons
// stood, a click after the popup reaches nothing of the transfer: the convoy keeps its ship and
// the game runs on.
// A box that no page owns stays open when the popup comes: the start ship, come in battered,
// is put into repair by the repair key, and a right click on the town's ground tells that it
// lies in repair. The popup, opened over that notice, shows its own text and its own
// button only, not a copy of the notice's button (docs/screens/message-boxes-two.png); answered,
// it leaves the notice, which shows its own text and closes by its own button.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Welt.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"

namespace {
class MessageBoxesProgram : public play::CPlayedGameTest {
 protected:
  MessageBoxesProgram() : CPlayedGameTest("message_boxes_program") {}

  // A point of the town's ground that a click reaches.
  NPlexa::CPoint Ground() {
    for (NPlexa::CPoint p : {NPlexa::CPoint{512, 320}, NPlexa::CPoint{300, 300}, NPlexa::CPoint{760, 300}})
      if (Player().Reaches(p) == GetLightningView()) return p;
    ADD_FAILURE() << "no point of the town view reaches it";
    return {};
  }
  static NPlexa::CPoint Middle(const NPlexa::CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // The shown buttons in the box's screen that are not its own.
  static int ForeignButtons(const CGenericDialog& box) {
    int foreign = 0;
    const auto walk = [&](auto&& self, const NPlexa::CObject& parent) -> void {
      for (const NPlexa::CObject* child : parent.Children()) {
        const auto* button = dynamic_cast<const NPlexa::CButton*>(child);
        if (button && button->IsShown()) {
          bool own = false;
          for (int i = 0; i < box.ButtonCount(); ++i) own = own || box.GetButton(i) == button;
          foreign += own ? 0 : 1;
        }
        self(self, *child);
      }
    };
    walk(walk, *box.GetScreen());
    return foreign;
  }
  // Pixels of the box's button row, its own buttons left out, unlike the parchment above it.
  static int InkBesideTheButtons(const play::SPicture& shot, const CGenericDialog& box) {
    const NPlexa::CRect row = box.ButtonBar()->AbsRect();
    const uint32_t parchment = shot.At(row.left + 4, row.top - 6);
    int ink = 0;
    for (int y = row.top; y < row.bottom; ++y)
      for (int x = row.left; x < row.right; ++x) {
        bool own = false;
        for (int i = 0; i < box.ButtonCount(); ++i) own = own || box.GetButton(i)->AbsRect().Contains({x, y});
        if (own) continue;
        const uint32_t c = shot.At(x, y);
        bool near = true;
        for (int shift : {0, 8, 16}) near = near && std::abs(int(c >> shift & 0xFF) - int(parchment >> shift & 0xFF)) <= 60;
        ink += near ? 0 : 1;
      }
    return ink;
  }

  // The box shows its own text and buttons only: none of another's shown in its screen,
  // nothing drawn in its button row beside its own, its text written.
  void ExpectOwnTextAndButtonsOnly(const CGenericDialog& box) {
    EXPECT_EQ(ForeignButtons(box), 0);
    EXPECT_TRUE(box.TextBox()->IsShown());
    const play::SPicture shot = program.Grab();
    EXPECT_LT(InkBesideTheButtons(shot, box), 40) << "only the box's own buttons in its row";
    const NPlexa::CRect text = box.TextBox()->AbsRect();
    EXPECT_GT(shot.Differing(text, shot.At(text.left + 1, text.top + 1), 60), 100) << "its text written";
  }

  // The last box open answered by its one button: it goes and nothing is left open.
  void AnswerTheLastBox(const CGenericDialog& box) {
    ASSERT_TRUE(Player().Click(*box.GetButton(0)));
    program.Frames(1);
    EXPECT_TRUE(GameMenu().MessageBoxes().empty());
    EXPECT_EQ(GameMenu().GetOpenCount(), 0);
    EXPECT_EQ(GameMenu().GetModalCount(), 0);
  }
  // The prologue's popup, come seconds of play after the welcome, in front of the boxes open.
  bool PrologueShown() {
    const std::u16string prologue = NPlexa::g_pStringMgr->GetText("ID_MISSION_PROLOGUE_TEXT");
    return program.Until(
        [&] {
          const auto& boxes = GameMenu().MessageBoxes();
          return !boxes.empty() && boxes.back().box->TextBox()->Text() == prologue;
        },
        60);
  }

  // The dissolve question asked over the transfer, the prologue's popup come and answered, then
  // a click where the question's button of that index stood.
  void AnswerTheQuestionAfterThePopup(int answer) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGameWelcomed());
    ASSERT_TRUE(GameMenu().MessageBoxes().empty());

    // The start convoy's one ship dragged into the harbour: the question whether to dissolve it.
    Player().ClickAt(Ground(), play::CPlayHarness::RIGHT);
    program.Frames(1);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER));
    const auto* ships = dynamic_cast<const CSchiffsTransfer*>(GameMenu().Slot(MENU_WND_TRANSFER).pages.front().get());
    ASSERT_NE(ships, nullptr);
    ASSERT_EQ(ships->Cards(1).size(), 1u);
    const CConvoyHandle convoy(ships->GetPartnerHandle(1));
    ASSERT_NE(convoy.Get(), nullptr);
    const CSchiffHandle ship = ships->Cards(1).front()->ship;
    Player().Drag(Middle(ships->Cards(1).front()->drawable->AbsRect()), Middle(ships->DropArea(0)->AbsRect()),
                  play::CPlayHarness::LEFT);
    program.Frames(1);
    ASSERT_EQ(GameMenu().MessageBoxes().size(), 1u);
    const CGenericDialog* question = GameMenu().MessageBoxes().front().box;
    ASSERT_EQ(question->ButtonCount(), 2);
    const std::optional<NPlexa::CPoint> button = Player().ClickPoint(*question->GetButton(answer));
    ASSERT_TRUE(button.has_value());
    question = nullptr;  // from here on only what the player sees

    // Seconds of play later the prologue's popup closes the windows: the transfer, and with it
    // its question. The popup stands alone, with its own text and its one button, nothing of
    // the question's in it, nothing drawn beside its button.
    ASSERT_TRUE(PrologueShown());
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRANSFER));
    EXPECT_EQ(GameMenu().MessageBoxes().size(), 1u) << "the question went with the transfer";
    EXPECT_EQ(GameMenu().GetOpenCount(), 1);
    EXPECT_EQ(GameMenu().GetModalCount(), 1);
    CGenericDialog* popup = GameMenu().MessageBoxes().back().box;
    ASSERT_EQ(popup->ButtonCount(), 1);
    EXPECT_TRUE(Player().ClickPoint(*popup->GetButton(0)));
    program.Frames(1);
    if (answer == 1) program.Screenshot("message-boxes.png");
    ExpectOwnTextAndButtonsOnly(*popup);

    // Answered, it goes and nothing is left open.
    ASSERT_NO_FATAL_FAILURE(AnswerTheLastBox(*popup));

    // A click where the question's button stood answers nothing: the convoy keeps its ship,
    // and the game runs on.
    Player().ClickAt(*button);
    program.Frames(2);
    EXPECT_TRUE(GameMenu().MessageBoxes().empty());
    ASSERT_NE(convoy.Get(), nullptr);
    EXPECT_EQ(convoy.Get()->GetShipCount(), 1);
    ASSERT_NE(ship.Get(), nullptr);
    EXPECT_EQ(ship.Get()->GetConvoy(), convoy);
    const uint32_t time = GetWelt().GetGameTime();
    EXPECT_TRUE(program.Until([&] { return GetWelt().GetGameTime() > time; }, 200));
  }
};
}  // namespace

TEST_F(MessageBoxesProgram, TheDissolveQuestionGoesWithTheTransferThePopupClosesAndItsNoAnswersNothing) {
  AnswerTheQuestionAfterThePopup(1);
}

TEST_F(MessageBoxesProgram, TheDissolveQuestionGoesWithTheTransferThePopupClosesAndItsYesAnswersNothing) {
  AnswerTheQuestionAfterThePopup(0);
}

TEST_F(MessageBoxesProgram, ThePopupOverTheRepairNoticeShowsItsOwnButtonAndTheNoticeStillCloses) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGameWelcomed());
  ASSERT_TRUE(GameMenu().MessageBoxes().empty());
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CConvoyHandle convoy = *trader->GetConvoys().begin();
  ASSERT_NE(convoy.Get(), nullptr);
  ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);
  // The start ship came in battered from its last voyage: half its hull lost.
  convoy.Get()->ApplyHullDamage(512 * 256);

  // The repair key puts the convoy into repair; a right click on the town's ground tells so.
  Player().Press(g_DefaultHotkeys[1]);
  program.Frames(1);
  ASSERT_EQ(convoy.Get()->GetState(), SHIPSTATE_TOWNREP);
  Player().ClickAt(Ground(), play::CPlayHarness::RIGHT);
  program.Frames(1);
  ASSERT_EQ(GameMenu().MessageBoxes().size(), 1u);
  const std::u16string repairText = NPlexa::g_pStringMgr->GetText("IDCV_MSG_HAFENTRANSFER_REP");
  CGenericDialog* notice = GameMenu().MessageBoxes().front().box;
  ASSERT_EQ(notice->TextBox()->Text(), repairText);
  ASSERT_EQ(notice->ButtonCount(), 1);

  // Seconds of play later the prologue's popup comes over the notice, which stays: it shows its
  // own text and its own button, nothing of the notice's.
  ASSERT_TRUE(PrologueShown());
  ASSERT_EQ(GameMenu().MessageBoxes().size(), 2u);
  ASSERT_EQ(GameMenu().MessageBoxes().front().box, notice);
  CGenericDialog* popup = GameMenu().MessageBoxes().back().box;
  ASSERT_EQ(popup->ButtonCount(), 1);
  program.Frames(1);
  program.Screenshot("message-boxes-two.png");
  ExpectOwnTextAndButtonsOnly(*popup);

  // Answered, the popup goes and leaves the notice as it was: its own text and button, and its
  // button closes it.
  ASSERT_TRUE(Player().Click(*popup->GetButton(0)));
  program.Frames(1);
  ASSERT_EQ(GameMenu().MessageBoxes().size(), 1u);
  ASSERT_EQ(GameMenu().MessageBoxes().front().box, notice);
  EXPECT_EQ(notice->TextBox()->Text(), repairText);
  ExpectOwnTextAndButtonsOnly(*notice);
  ASSERT_NO_FATAL_FAILURE(AnswerTheLastBox(*notice));
  EXPECT_EQ(convoy.Get()->GetState(), SHIPSTATE_TOWNREP);
}
