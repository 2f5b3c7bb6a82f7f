/*
 * Tests the icon button on the game's content: its five icon slots and their placement, the hit
 * rectangle, the hover cursor and click sound, copies made by the drawable factory, and the dimmed
 * look drawn under the offscreen driver. CursorRecorder is registered as the application plugin so
 * every cursor the button asks for lands in a list, and a sound hook records click sounds.
 * TearDown clears the hook and removes the plugin again, so neither reaches later tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Base/ProgramObjects.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "InterfaceFixture.h"
#include "kestrand/Core.h"

namespace {
// The application as the icon buttons see it: the cursors they ask for.
class CursorRecorder : public IApplication {
 public:
  // Every member but SetCursor answers a fixed empty value; SetCursor appends, so tests can check
  // both the order and the count of cursor requests.
  bool Create(win::HINSTANCE) override { return true; }
  void Shutdown() override {}
  VersionReader& GetVersionReader() override { return m_version; }
  win::HINSTANCE GetInstance() const override { return nullptr; }
  bool LoadArchives() override { return true; }
  win::HWND GetWindow() const override { return nullptr; }
  void SetCursor(int cursor) override { cursors.push_back(cursor); }
  ISkarnelServer* GetServer() const override { return nullptr; }
  void SetBackdrop(const char*) override {}
  void Show() override {}
  void Hide() override {}
  std::vector<int> cursors;

 private:
  VersionReader m_version;
};

class IconButtonTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Registered before the button is loaded, under the same name that TearDown removes.
    NKestrand::PluginManager().Register<IApplication>("Corvala2", &app);
    SetSfxPlayer([this](int type) { sounds.push_back(type); });
    button = static_cast<CIconButton*>(Load("CIconButton Btn 100 100 60 40 value=0xFFFFFFFF"));
    ASSERT_NE(button, nullptr);
  }
  void TearDown() override {
    SetSfxPlayer({});
    NKestrand::PluginManager().Remove("Corvala2");
    InterfaceTest::TearDown();
  }
  CursorRecorder app;
  std::vector<int> sounds;
  CIconButton* button = nullptr;
};
}  // namespace

// Slots 5 and -1 are refused, so valid slots run 0 to 4; an id of -1 or 96 returns false and also
// empties a slot that already held an icon.
TEST_F(IconButtonTest, SlotsOutsideTheFiveAndIdsOutsideTheTableChangeNothingOrEmpty) {
  ASSERT_TRUE(button->SetIcon(0, 29, nullptr, true, true));
  EXPECT_FALSE(button->SetIcon(5, 30, nullptr, true, true));
  EXPECT_FALSE(button->SetIcon(-1, 30, nullptr, true, true));
  EXPECT_TRUE(button->HasIcon(0));
  EXPECT_EQ(button->IconId(0), 29);
  // Centred: (60 - 28) / 2 and (40 - 28) / 2; id 31 adds its (1, 1).
  EXPECT_EQ(button->IconPosition(0), (NPlexa::CPoint{16, 6}));
  ASSERT_TRUE(button->SetIcon(1, 31, nullptr, false, false));
  EXPECT_EQ(button->IconPosition(1), (NPlexa::CPoint{17, 7}));
  for (int id : {-1, 96}) {
    ASSERT_TRUE(button->SetIcon(2, 7, nullptr, true, true));
    EXPECT_FALSE(button->SetIcon(2, id, nullptr, true, true)) << id;
    EXPECT_FALSE(button->HasIcon(2)) << id;
  }
}

TEST_F(IconButtonTest, HitRectangleNarrowerThanTwoLeavesTheTestToTheDrawable) {
  // Read as top 0, left 0, bottom 40, right 1: one pixel wide, so hits fall back to the button's
  // whole 60 x 40 area, and (150, 130) lies inside 100..160 by 100..140.
  button->SetHitRect(NPlexa::CRect{0, 0, 40, 1});
  EXPECT_EQ(Window().HitTest({150, 130}), button);
  button->SetHitRect(NPlexa::CRect{10, 10, 30, 30});  // top, left, bottom, right
  EXPECT_EQ(Window().HitTest({115, 115}), button);
  EXPECT_EQ(Window().HitTest({110, 110}), button);  // borders count
  // The rectangle is relative to the button at (100, 100), giving 110..130 on both axes, so x 150
  // misses and the click there below is not counted.
  EXPECT_EQ(Window().HitTest({150, 130}), nullptr);
  int clicks = 0;
  button->ConnectClicked([&] { ++clicks; });
  Click(150, 130);
  EXPECT_EQ(clicks, 0);
  Click(120, 120);
  EXPECT_EQ(clicks, 1);
}

TEST_F(IconButtonTest, HoverCursorIsSetOnceAndLeavingRestoresTheDefault) {
  button->SetHoverCursor(157);
  button->SetClickSound(90);
  client->MsgMouseMove(110, 110, 0);
  button->OnEnter();  // a second entry with the same cursor
  client->MsgMouseMove(500, 500, 0);
  // Entering sets 157 once; the repeated OnEnter with the same cursor adds nothing; leaving sets
  // 155.
  EXPECT_EQ(app.cursors, (std::vector<int>{157, 155}));
  int pressed = 0, released = 0;
  button->ConnectMouseDown([&] { ++pressed; });
  button->SignalReleased().connect([&] { ++released; });
  Click(110, 110);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(sounds, std::vector<int>{90});
}

TEST_F(IconButtonTest, CopyKeepsIconsAndPlacesButNotTheHoverCursor) {
  const NPlexa::CPoint at{4, 6};
  button->SetIcon(0, 29, &at, true, true);
  button->SetHoverCursor(157);
  button->SetClickSound(91);
  auto* copy = static_cast<CIconButton*>(
      NPlexa::g_pDrawableFab->CreateTypeCopy("CIconButton", "Copy", nullptr, button));
  ASSERT_NE(copy, nullptr);
  // Created before use, as Load does for the drawables it builds.
  copy->Create();
  copy->SetPos(300, 300);
  EXPECT_EQ(copy->IconId(0), 29);
  EXPECT_EQ(copy->IconPosition(0), at);
  EXPECT_EQ(copy->ClickSound(), 91);
  // The hover cursor is 0 on the copy, so moving over it and away records no cursor at all.
  EXPECT_EQ(copy->HoverCursor(), 0);
  client->MsgMouseMove(310, 310, 0);
  client->MsgMouseMove(600, 600, 0);
  EXPECT_TRUE(app.cursors.empty());
}

namespace {
class IconButtonDrawTest : public InterfaceDrawTest {};
}

TEST_F(IconButtonDrawTest, TheDisabledLookDrawsIconsAtAlpha125) {
  // No face (its colour is transparent), so the icon alone shows on the cleared screen.
  auto* lit = static_cast<CIconButton*>(Load("CIconButton Lit 100 100 40 40 value=0x00FFFFFF"));
  auto* dim = static_cast<CIconButton*>(Load("CIconButton Dim 200 100 40 40 value=0x00FFFFFF disabled"));
  ASSERT_TRUE(lit && dim);
  for (CIconButton* b : {lit, dim}) {
    b->SetIcon(0, 15, nullptr, true, true);  // the red cross
    for (int look = 0; look < CIconButton::kLooks; ++look) b->SetStateColor(look, 0x00FFFFFF);
  }
  auto shot = Draw();
  ASSERT_TRUE(shot);
  // The middle of the cross, on the lit button and the same place on the dimmed one.
  const uint32_t a = shot->At(120, 120), b = shot->At(220, 120), bg = 0x1B2A36;
  for (int shift : {16, 8, 0}) {
    const double full = int((a >> shift) & 0xFF) - int((bg >> shift) & 0xFF);
    const double half = int((b >> shift) & 0xFF) - int((bg >> shift) & 0xFF);
    // Channels where the lit icon differs from the background by 40 or less are skipped, because
    // their ratio is too noisy to compare; on the others, a blend at alpha 125 leaves about
    // 125/255 of the lit difference.
    if (std::abs(full) > 40) {
      EXPECT_NEAR(half / full, 125.0 / 255.0, 0.06) << shift;
    }
  }
}
