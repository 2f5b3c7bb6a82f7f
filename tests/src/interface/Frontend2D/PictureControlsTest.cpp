// The picture controls' logic: the extended static's mouse, pauses and fades, the progress bar's
// positions, movement and pulse, the stretched background's nine slots, the shipyard picture's
// fades and the town-battle soldier's frames and fades.

#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/StadtSchlachtAnim.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/StretchBg.h"
#include "Frontend2D/Drawables/WerftSchiff.h"
#include "InterfaceFixture.h"
#include "plexa/Event.h"

using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
class PictureControlsTest : public InterfaceTest {
 protected:
  template <class T>
  T* Make(const std::string& line) {
    // Load builds the drawable from one screen line; dynamic_cast gives null when it is of another
    // class, which the tests' ASSERT_NE catches.
    return dynamic_cast<T*>(Load(line));
  }
};
}  // namespace

TEST_F(PictureControlsTest, AnExtendedStaticReportsTheMouseUnlessItLetsItThrough) {
  auto* marker = Make<CStaticEx>("CStaticEx Marker 100 100 40 40 image=images/interface/intext/fass.yor");
  ASSERT_NE(marker, nullptr);
  int clicks = 0, entered = 0, left = 0;
  marker->SignalClicked().connect([&] { ++clicks; });
  marker->SignalEntered().connect([&] { ++entered; });
  marker->SignalLeft().connect([&] { ++left; });
  // The marker covers 100 to 140, so a click at 110 and a move to 300 give one click, one enter
  // and one leave.
  Click(110, 110);
  client->MsgMouseMove(300, 300, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(marker->IsInside());
  // Once not hittable, the marker lets the mouse through: another click changes neither the click
  // count nor the enter count.
  marker->m_bHittable = false;
  Click(110, 110);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(entered, 1);

  // A hover picture from the part map; an unknown one names itself in the exception.
  marker->SetHoverImage("imagesSD\\Cv2_Seekarte_SchiffInfo_hell.yor");
  EXPECT_TRUE(marker->HasHoverImage());
  try {
    marker->SetHoverImage("images/no_such_hover.yor");
    ADD_FAILURE() << "no exception";
  } catch (const CException& e) {
    // The error text is stored in the exception's info under the method's name.
    const std::string* info = e.FindInfo("CStaticEx::SetHoverImage");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(*info, "Hover-Textur 'images/no_such_hover.yor' konnte nicht geladen werden!");
  }
}

TEST_F(PictureControlsTest, AnimationsPauseBetweenRunsAndFadesDriveTheAlpha) {
  auto* glass = Make<CStaticEx>("CStaticEx Glass 0 0 28 28 anim=scripts/Cv2_Icon_Anker.anim");
  ASSERT_NE(glass, nullptr);
  NPlexa::CAnimation* animation = glass->Animation();
  // A pause of 2000 makes the animation wait between runs instead of repeating on its own.
  glass->SetRepeatPause(2000);
  EXPECT_FALSE(animation->IsRepeating());
  animation->Start(true);
  // Run the animation to its end.
  for (int i = 0; i < 100 && animation->IsRunning(); ++i) {
    now += 50;
    Frame(glass);
  }
  ASSERT_FALSE(animation->IsRunning());
  EXPECT_EQ(glass->NextStart(), now + 2000);
  // 1999 ms after the end it is still waiting; 2 ms later, 2001 ms in, it has started again. A
  // pause of -1 switches back to plain repeating.
  now += 1999;
  Frame(glass);
  EXPECT_FALSE(animation->IsRunning());
  now += 2;
  Frame(glass);
  EXPECT_TRUE(animation->IsRunning());
  glass->SetRepeatPause(-1);
  EXPECT_TRUE(animation->IsRepeating());

  // The fade's value is the alpha while it runs; the last one stays.
  glass->m_fade.Start(0, 200, 100, false, 0);
  Frame(glass);
  now += 50;
  Frame(glass);
  EXPECT_EQ(glass->DrawColor() >> 24, 100u);
  now += 100;
  Frame(glass);
  EXPECT_EQ(glass->DrawColor() >> 24, 200u);
  now += 100;
  Frame(glass);
  EXPECT_EQ(glass->DrawColor() >> 24, 200u);
  // Clearing the overlay also stops the fade started under it, and the draw colour is opaque white
  // again.
  glass->SetOverlay(true, 0xFFFF0000u);
  glass->m_fade.Start(0, 220, 150, true, 0);
  glass->SetOverlay(false, 0);
  EXPECT_EQ(glass->m_fade.State(), CValueAnimator::STATE_IDLE);
  EXPECT_EQ(glass->DrawColor(), 0xFFFFFFFFu);
}

TEST_F(PictureControlsTest, AProgressBarMovesInStepsOfItsWidth) {
  auto* bar = Make<CProgressBarEx>("CProgressBarEx Bar 0 0 200 12");
  ASSERT_NE(bar, nullptr);
  // Before a look is set, SetPos is ignored and the value stays 0.
  bar->SetPos(10);
  EXPECT_EQ(bar->Value(), 0u);  // no look yet: ignored
  bar->SetBevel(0xFF20A020u);
  // With 100 steps, position 150 is held to the last step, 99, which fills the full 200 pixels.
  bar->SetSteps(100);
  bar->SetPos(150);
  EXPECT_EQ(bar->Step(), 99u);
  EXPECT_EQ(bar->Value(), 200u);
  bar->SetPos(50);
  EXPECT_EQ(bar->Value(), 101u);  // 200 x 50 / 99
  bar->SetSteps(1);  // fewer than two steps count as two
  bar->SetPos(5);
  EXPECT_EQ(bar->Step(), 1u);
  EXPECT_EQ(bar->Value(), 200u);
  // With zero steps, position 0 draws nothing.
  bar->SetSteps(0);
  bar->SetPos(0);
  EXPECT_EQ(bar->Value(), 0u);

  // Animated: 500 pixels a second, short frames adding up.
  bar->SetSteps(100);
  bar->SetAnimated(true);
  EXPECT_TRUE(bar->SetPos(99));
  // The first frame only takes the start time; three frames 1 ms apart are 1.5 pixels at 500
  // pixels a second, shown as 1.
  Frame(bar);  // takes the time
  for (int i = 0; i < 3; ++i) {
    now += 1;
    Frame(bar);
  }
  EXPECT_EQ(bar->ShownValue(), 1u);
  now += 400;  // 200 pixels in 400 ms
  Frame(bar);
  EXPECT_EQ(bar->ShownValue(), 200u);

  // The part look: a picture of the part map, taken once.
  auto* part = Make<CProgressBarEx>("CProgressBarEx Part 0 0 200 12");
  part->SetImage("imagesSD\\Cv2_Progress_Small_Rot.yor");
  EXPECT_TRUE(part->IsPartLook());
  // The bar's rect comes from the first part picture and stays when another image is set.
  EXPECT_EQ(part->BarRect(), (CRect{0, 0, 10, 120}));
  part->SetImage("images/pages/frame.yor");
  EXPECT_EQ(part->BarRect(), (CRect{0, 0, 10, 120}));
  part->SetPos(50);
  EXPECT_EQ(part->Value(), 60u);
  // A copy made by the factory keeps the part look and the value.
  auto* copy = static_cast<CProgressBarEx*>(NPlexa::g_pDrawableFab->CreateTypeCopy("CProgressBarEx", "Copy", nullptr, part));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsPartLook());
  EXPECT_EQ(copy->Value(), 60u);
  copy->Destroy();

  // The pulse swings the colour between clear white and an orange tint.
  part->SetPulse(true);
  NPlexa::CRenderData render(nullptr, nullptr, now, 200);
  part->Draw(render);  // level 100
  EXPECT_EQ(part->Colour(), 0x64FFCD9Bu);
  // Switching the pulse off puts the colour back to opaque white.
  part->SetPulse(false);
  EXPECT_EQ(part->Colour(), 0xFFFFFFFFu);
}

TEST_F(PictureControlsTest, AStretchedBackgroundLaysOutItsNineSlots) {
  std::string slots;
  for (int i = 0; i < 9; ++i) slots += " slot" + std::to_string(i) + "=images/pages/frame.page," + std::to_string(i);
  auto* bg = Make<CStretchBg>("CStretchBg Bg 0 0 200 100" + slots);
  ASSERT_NE(bg, nullptr);
  // The frame page's corners are 12 x 12.
  EXPECT_EQ(bg->SlotRect(0), (CRect{0, 0, 12, 12}));
  EXPECT_EQ(bg->SlotRect(1), (CRect{0, 12, 12, 188}));
  EXPECT_EQ(bg->SlotRect(3), (CRect{12, 0, 88, 12}));
  EXPECT_EQ(bg->SlotRect(4), (CRect{12, 12, 88, 188}));
  EXPECT_EQ(bg->SlotRect(8), (CRect{88, 188, 100, 200}));
  bg->SetSize(300, 60);
  EXPECT_EQ(bg->SlotRect(7), (CRect{48, 12, 60, 288}));
  // An empty picture name empties the slot to -1; a part index 9, beyond the page, throws and
  // keeps the slot's old part 4.
  bg->SetPart(4, "", 0);
  EXPECT_EQ(bg->Part(4), -1);
  bg->SetPart(4, "images/pages/frame.page", 4);
  EXPECT_EQ(bg->Part(4), 4);
  EXPECT_THROW(bg->SetPart(4, "images/pages/frame.page", 9), NPlexa::CTPExceptionTexIdxOOB);
  EXPECT_EQ(bg->Part(4), 4);

  // A slot that does not parse or names a part that is not there refuses the line.
  for (const char* line : {"CStretchBg B 0 0 10 10 slot2=images/pages/frame.page", "CStretchBg B 0 0 10 10 slot2=,3",
                           "CStretchBg B 0 0 10 10 slot2=images/pages/frame.page,x",
                           "CStretchBg B 0 0 10 10 slot2=images/pages/frame.page,12",
                           "CStretchBg B 0 0 10 10 slot2=images/none.page,0"}) {
    // Every line parses as a screen file, but the factory refuses to make the drawable and returns
    // null.
    NPlexa::CPlexaFile file;
    ASSERT_TRUE(file.Parse(line, "t.screen"));
    EXPECT_EQ(NPlexa::g_pDrawableFab->CreateFromFile(nullptr, file), nullptr) << line;
  }
}

TEST_F(PictureControlsTest, TheShipyardPictureFadesInAndOutOnce) {
  auto* ship = Make<CWerftSchiff>("CWerftSchiff Ship 0 0 320 240");
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->GetShipType(), CWerftSchiff::kNoShip);
  std::vector<bool> finished;
  ship->SignalFadeFinished().connect([&](bool in) { finished.push_back(in); });
  // A second FadeIn while fading in changes nothing: about 300 ms in the value is near 127 of 255,
  // and about 610 ms in it is 255.
  ship->SetShipType(8);
  ship->FadeIn();
  Frame(ship);
  now += 300;
  ship->FadeIn();  // fading in already: nothing changes
  Frame(ship);
  EXPECT_NEAR(ship->FadeValue(), 127, 1);
  now += 310;
  Frame(ship);
  EXPECT_EQ(ship->FadeValue(), 255);
  // Fading out over 600 ms reaches 0; the signal has fired once per fade, true for in and false
  // for out.
  ship->FadeOut();
  Frame(ship);
  now += 600;
  Frame(ship);
  EXPECT_EQ(ship->FadeValue(), 0);
  EXPECT_EQ(finished, (std::vector<bool>{true, false}));
}

TEST_F(PictureControlsTest, ASoldierRunsHisAnimationByTheTimerAndFades) {
  auto* soldier = Make<CStadtSchlachtAnim>("CStadtSchlachtAnim Soldier 0 0 41 41");
  ASSERT_NE(soldier, nullptr);
  // Without a nation there is no frame (-1); nation 0 starts at frame 0 on one side and at frame
  // 40 on the other.
  soldier->SetAnimation(1);
  EXPECT_EQ(soldier->Frame(), -1);  // no nation yet
  soldier->SetNation(0);
  soldier->SetSide(true);
  soldier->SetAnimation(1);
  EXPECT_EQ(soldier->Frame(), 0);
  soldier->SetSide(false);
  EXPECT_EQ(soldier->Frame(), 40);
  soldier->SetSide(true);
  int finished = 0;
  soldier->SignalAnimationFinished().connect([&] { ++finished; });
  soldier->SetRunning(true);
  std::vector<int> frames;
  // Every 200 ms of timer time moves one frame: 1 to 9, then it stays on 9, reports the end once
  // and stops running.
  for (int i = 0; i < 12; ++i) {
    now += 200;
    client->GetTimerManager().Update(now);
    frames.push_back(soldier->Frame());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9}));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(soldier->IsRunning());

  int faded = 0;
  soldier->SignalFadeFinished().connect([&] { ++faded; });
  // Each OnBeginDraw with this render data moves the fade on: the first gives 128, and after two
  // more the alpha is 0, signalled once.
  soldier->FadeOut();
  NPlexa::CRenderData half(nullptr, nullptr, now, 500);
  soldier->OnBeginDraw(half);
  EXPECT_EQ(soldier->Alpha(), 128);
  soldier->OnBeginDraw(half);
  soldier->OnBeginDraw(half);
  EXPECT_EQ(soldier->Alpha(), 0);
  EXPECT_EQ(faded, 1);
  // With no fade time, FadeIn sets the alpha to 255 on the next draw.
  soldier->SetFadeDuration(0);
  soldier->FadeIn();
  soldier->OnBeginDraw(half);
  EXPECT_EQ(soldier->Alpha(), 255);
  EXPECT_EQ(faded, 1);  // a fade of no time ends without the signal
}
