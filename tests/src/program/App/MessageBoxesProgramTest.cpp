// Message boxes in a game played by hand: a free game started from the menu and its welcome
// answered; in the harbour's ship transfer (a right click on the town's ground) the player drags
// his start convoy's one ship into the harbour, which asks whether to dissolve the convoy, and
// while that question waits for its answer the prologue's popup comes and closes the windows.
// The question belongs to the transfer and goes with it, unanswered; the popup shows its own
// text and its own button only (docs/screens/message-boxes.png). Where the question's buttons
// stood, a click after the popup reaches nothing of the transfer: the convoy keeps its ship and
// the game runs on.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/TownView/LightningView.h"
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
    const std::u16string prologue = NPlexa::g_pStringMgr->GetText("ID_MISSION_PROLOGUE_TEXT");
    const auto popupShown = [&] {
      const auto& boxes = GameMenu().MessageBoxes();
      return !boxes.empty() && boxes.back().box->TextBox()->Text() == prologue;
    };
    ASSERT_TRUE(program.Until(popupShown, 60));
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRANSFER));
    EXPECT_EQ(GameMenu().MessageBoxes().size(), 1u) << "the question went with the transfer";
    EXPECT_EQ(GameMenu().GetOpenCount(), 1);
    EXPECT_EQ(GameMenu().GetModalCount(), 1);
    CGenericDialog* popup = GameMenu().MessageBoxes().back().box;
    ASSERT_EQ(popup->ButtonCount(), 1);
    EXPECT_EQ(ForeignButtons(*popup), 0);
    EXPECT_TRUE(popup->TextBox()->IsShown());
    EXPECT_TRUE(Player().ClickPoint(*popup->GetButton(0)));
    program.Frames(1);
    if (answer == 1) program.Screenshot("message-boxes.png");
    const play::SPicture shot = program.Grab();
    EXPECT_LT(InkBesideTheButtons(shot, *popup), 40) << "only the popup's own button in its row";
    const NPlexa::CRect text = popup->TextBox()->AbsRect();
    EXPECT_GT(shot.Differing(text, shot.At(text.left + 1, text.top + 1), 60), 100) << "its text written";

    // Answered, it goes and nothing is left open.
    ASSERT_TRUE(Player().Click(*popup->GetButton(0)));
    program.Frames(1);
    EXPECT_TRUE(GameMenu().MessageBoxes().empty());
    EXPECT_EQ(GameMenu().GetOpenCount(), 0);
    EXPECT_EQ(GameMenu().GetModalCount(), 0);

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

