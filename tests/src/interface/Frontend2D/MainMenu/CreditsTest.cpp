// The credits roll: built by a script through its seven functions, it scrolls upwards at the
// script's speed and starts again from the bottom once it has passed; texts fade in and out at
// the window's edges. The script is outside input: wrong arguments, names that are no archive
// names, errors and endless loops leave the roll as far as it was built, and mutated copies of
// the game's own script never harm the program.

#include <gtest/gtest.h>

#include <random>

#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/MainMenu/CreditsScreen.h"
#include "MenuFixture.h"
#include "plexa/ArchiveManager.h"
#include "plexa/TextBoxEx.h"
#include "support/BmpFile.h"
#include "support/DamagedText.h"

namespace {
class CreditsTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Pictures of known sizes, found before the archives.
    disc.Write("images/credits_100.bmp", Bmp24(60, 100, [](int, int) { return 0x336699u; }));
    NPlexa::g_pArchiveMgr->SetDiscFolder(disc.Root().string());
    NPlexa::g_pArchiveMgr->SetDiscFirst(true);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  }
  void TearDown() override {
    credits.reset();
    NPlexa::g_pArchiveMgr->EnableDiscSearch(false);
    MenuTest::TearDown();
  }
  // A credits screen whose script is the chunk (the game's own when none is given).
  CCreditsScreen& Build(const std::string& script) {
    credits.reset();
    disc.Write("scripts/Credits.lua", script);
    credits = std::make_unique<CCreditsScreen>(nullptr);
    credits->Setup(nullptr);
    return *credits;
  }
  int RollY() const { return credits->Roll()->Pos().y; }
  int Start() const { return FindAnyControl("CR_bg")->Height(); }
  int Window() const { return FindAnyControl("CR_scroller")->Height(); }
  // The roll's elements that are text boxes, in the order added.
  std::vector<NPlexa::CTextBox*> Texts() const {
    std::vector<NPlexa::CTextBox*> out;
    for (NPlexa::CObject* child : credits->Roll()->Children())
      if (auto* box = dynamic_cast<NPlexa::CTextBox*>(child); box && box->IsVisible()) out.push_back(box);
    return out;
  }

  TempTree disc{"credits"};
  std::unique_ptr<CCreditsScreen> credits;
};

TEST_F(CreditsTest, TheMenusCreditsPageRunsTheGamesScript) {
  menu.Open(false, true, true);
  Settle();
  Press(CMainMenu::BUTTON_CREDITS);
  Settle();
  ASSERT_NE(menu.Credits(), nullptr);
  EXPECT_GT(menu.Credits()->ElementCount(), 20u);
  EXPECT_EQ(menu.Credits()->Speed(), 40u);
  EXPECT_GT(menu.Credits()->Roll()->Height(), 1000);
  // The frame events move it.
  const int y = menu.Credits()->Roll()->Pos().y;
  for (int i = 0; i < 20; ++i) {
    now += 100;
    client->GetWindowManager().Frame();
  }
  EXPECT_LT(menu.Credits()->Roll()->Pos().y, y);
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(menu.Credits(), nullptr);
  EXPECT_EQ(CCreditsScreen::Current(), nullptr);
}

TEST_F(CreditsTest, ARollOfSpeedOnlyIsTwentyPixelsAndStartsAgainOnceItHasPassed) {
  CCreditsScreen& roll = Build("SetScrollSpeed(200)");
  EXPECT_EQ(roll.ElementCount(), 0u);
  EXPECT_EQ(roll.Roll()->Height(), CCreditsScreen::kEmptyRoll);
  EXPECT_EQ(RollY(), Start());
  EXPECT_EQ(roll.Speed(), 200u);
  roll.Scroll(now);
  int restarts = 0, lowest = RollY();
  for (int frame = 1; frame < 200; ++frame) {
    const int before = RollY();
    roll.Scroll(now + 100 * uint32_t(frame));
    if (RollY() > before) {
      ++restarts;
      EXPECT_LT(before + CCreditsScreen::kEmptyRoll, 20 + 1);  // it had just passed the top
      EXPECT_EQ(RollY(), Start());
    } else {
      EXPECT_EQ(RollY(), before - 20) << frame;  // 200 pixels a second, 100 ms a frame
    }
    lowest = std::min(lowest, RollY());
  }
  EXPECT_EQ(restarts, 5);
  EXPECT_GE(lowest, -CCreditsScreen::kEmptyRoll);
}

TEST_F(CreditsTest, AtSpeedZeroTheRollStands) {
  CCreditsScreen& roll = Build("AddTitle('IDCV_CREDITS_MADE') SetScrollSpeed(0)");
  for (uint32_t t = 0; t < 5000; t += 200) roll.Scroll(now + t);
  EXPECT_EQ(RollY(), Start());
}

TEST_F(CreditsTest, TextsFadeInAtTheTopAndOutAtTheBottom) {
  const int h = 640;
  struct Case {
    int centre;
    uint8_t alpha;
  } cases[] = {{-30, 0}, {0, 0}, {25, 127}, {49, 249}, {50, 255}, {h - 125, 255}, {h - 124, 252}, {h, 0}, {h + 40, 0}};
  for (const Case& c : cases) EXPECT_EQ(CCreditsScreen::FadeAlpha(c.centre, h), c.alpha) << c.centre;

  // On the roll: a name whose centre comes to lie 25 pixels below the window's top.
  CCreditsScreen& roll = Build("AddName('IDCV_CREDITS_TEAM') AddText('IDCV_CREDITS_TEAM_TEXT')");
  const std::vector<NPlexa::CTextBox*> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  NPlexa::CTextBox* name = texts[0];
  ASSERT_EQ(name->Pos().y, CCreditsScreen::kEmptyRoll);
  // 100 ms at 100 pixels a second move 10 pixels.
  roll.Roll()->SetPos(0, 25 + 10 - CCreditsScreen::kEmptyRoll - name->Height() / 2);
  roll.Scroll(now);
  roll.Scroll(now + 100);
  EXPECT_EQ(name->GetTextColor() >> 24, 127u);
  // Near the window's bottom the text is still fading in.
  roll.Roll()->SetPos(0, Window() - 60 - texts[1]->Pos().y + 10);
  roll.Scroll(now + 200);
  const int centre = texts[1]->Pos().y + RollY() + texts[1]->Height() / 2;
  EXPECT_EQ(texts[1]->GetTextColor() >> 24, CCreditsScreen::FadeAlpha(centre, Window()));
  EXPECT_LT(texts[1]->GetTextColor() >> 24, 255u);
}

TEST_F(CreditsTest, EachElementLengthensTheRollByItsHeight) {
  struct Case {
    std::string script;
    int added;
    uint32_t elements;
  } cases[] = {
      {"AddImage('images/credits_100.bmp', 10)", 120, 1},
      {"AddImage('images/credits_100.bmp', 'ten')", 100, 1},  // a spacing that is no number: none
      {"AddImage('images/no_such.png', 10)", 20, 1},          // a picture that is not there: (0, 0)
      {"AddSpace(33)", 33, 0},
      {"AddSpace(-50)", 0, 0},
      {"AddTitle('IDCV_CREDITS_MADE')", 46, 1},
      {"AddSubTitle('IDCV_CREDITS_ART')", 32, 1},
      {"AddName('IDCV_CREDITS_TEAM')", 24, 1},
  };
  for (const Case& c : cases) {
    CCreditsScreen& roll = Build(c.script);
    EXPECT_EQ(roll.Roll()->Height(), CCreditsScreen::kEmptyRoll + c.added) << c.script;
    EXPECT_EQ(roll.ElementCount(), c.elements) << c.script;
  }
  // The picture lies in the middle of the roll; a text as high as its lines.
  CCreditsScreen& roll = Build("AddImage('images/credits_100.bmp', 10) AddText('IDCV_CREDITS_TEAM_TEXT')");
  const NPlexa::CDrawable* picture = FindAnyControl("CR_image_0");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Pos(), NPlexa::CPoint((roll.Roll()->Width() - 60) / 2, CCreditsScreen::kEmptyRoll + 10));
  EXPECT_EQ(picture->Width(), 60);
  auto* text = dynamic_cast<NPlexa::CTextBoxEx*>(FindAnyControl("CR_text_1"));
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->Height(), 20);
  EXPECT_EQ(text->Height(), text->GetTextHeight());
  EXPECT_EQ(roll.Roll()->Height(), CCreditsScreen::kEmptyRoll + 120 + text->Height());
}

TEST_F(CreditsTest, WrongArgumentsFailingScriptsAndForeignNamesLeaveTheRollAsBuilt) {
  const std::string name300(300, 'a');
  struct Case {
    std::string script;
    int height;
    uint32_t elements;
  } cases[] = {
      {"AddTitle(5) AddTitle({}) AddName() AddText(nil) AddSubTitle(true)", 20, 0},
      {"AddImage(7, 10) AddSpace('x') AddSpace({}) SetScrollSpeed('fast')", 20, 0},
      {"AddImage('../images/credits_100.bmp', 10) AddImage('/etc/passwd', 0) AddImage('c:images/x.png', 0)", 20, 0},
      {"AddImage('" + name300 + "', 0)", 20, 0},
      {"AddName('IDCV_CREDITS_TEAM') error('a broken script') AddName('IDCV_CREDITS_TEAM')", 44, 1},
      {"AddName('IDCV_CREDITS_TEAM') while true do end", 44, 1},
      {"AddName('IDCV_CREDITS_TEAM') AddName(", 20, 0},
      {"for i = 1, 3000 do AddName('IDCV_CREDITS_TEAM') end", 20 + 24 * int(CCreditsScreen::kMaxElements),
       CCreditsScreen::kMaxElements},
      {"AddSpace(1e300) AddSpace(0/0) SetScrollSpeed(-5)", 20 + CCreditsScreen::kMaxSpace, 0},
  };
  for (const Case& c : cases) {
    CCreditsScreen& roll = Build(c.script);
    EXPECT_EQ(roll.Roll()->Height(), c.height) << c.script.substr(0, 80);
    EXPECT_EQ(roll.ElementCount(), c.elements) << c.script.substr(0, 80);
  }
  EXPECT_EQ(credits->Speed(), 0u);
  // The script's state has none of the missions' functions, nor the libraries left out.
  Build("if Global_SetGameSpeed or io or os or require or load then AddSpace(7) end");
  EXPECT_EQ(credits->Roll()->Height(), 20);
}

TEST_F(CreditsTest, MutatedCopiesOfTheGamesScriptNeverHarmTheProgram) {
  std::string script;
  ASSERT_TRUE(NPlexa::ReadArchiveFile(CCreditsScreen::kScript, script));
  std::mt19937 rng(6011);
  int built = 0;
  for (int i = 0; i < 150; ++i) {
    CCreditsScreen& roll = Build(Mutate(script, rng));
    built += roll.ElementCount() > 0 ? 1 : 0;
    EXPECT_LE(roll.ElementCount(), CCreditsScreen::kMaxElements);
    roll.Scroll(now);
    roll.Scroll(now + 500);
  }
  // The damage left many scripts running to some extent and stopped others.
  EXPECT_GT(built, 0);
  EXPECT_LT(built, 150);
}
}  // namespace
