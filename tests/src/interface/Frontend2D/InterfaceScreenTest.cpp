// The interface drawn as the player sees it, under the offscreen driver: a desk of pictures,
// a tab window with a scroll list, and a modal message box with a scrolling text and icon
// buttons. With CORVALA_SCREENSHOT_DIR set, the picture is written there as interface.png
// (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>

#include "InterfaceFixture.h"
#include "support/InterfaceDemo.h"

namespace {
class InterfaceScreenTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    screen.Build();
  }
  void TearDown() override {
    screen.Tear();
    InterfaceDrawTest::TearDown();
  }
  std::string SavePath() const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/interface.png" : "";
  }
  demo::Screen screen;
};

bool Lit(uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) > 200; }
}  // namespace

TEST_F(InterfaceScreenTest, DrawsPicturesIconsTextAndTheModalDialog) {
  auto shot = Draw(SavePath());
  ASSERT_TRUE(shot);
  // The checker: a 64 x 64 picture with a 32 x 32 source shown whole at half size.
  EXPECT_TRUE(ColourNear(shot->At(48, 608), 0xFFD03020, 10));
  EXPECT_TRUE(ColourNear(shot->At(64, 608), 0xFF2040C0, 10));
  EXPECT_TRUE(ColourNear(shot->At(64, 624), 0xFFD03020, 10));
  // Hidden parts are absent; a child is cut at its parent's edge.
  for (int y = 600; y < 660; y += 7)
    for (int x = 220; x < 280; x += 7) EXPECT_FALSE(ColourNear(shot->At(x, y), 0xFFFF00FF, 40));
  EXPECT_TRUE(ColourNear(shot->At(350, 650), 0xFFFFFF00));
  EXPECT_FALSE(ColourNear(shot->At(370, 650), 0xFFFFFF00, 40));
  // The rich text writes only inside its box.
  int inside = 0, outside = 0;
  for (int y = 560; y < 768; ++y)
    for (int x = 400; x < 1000; ++x) {
      const uint32_t c = shot->At(x, y);
      if (!ColourNear(c, 0xFFF6E8C4, 30)) continue;
      (x >= 420 && x < 980 && y >= 590 && y < 740 ? inside : outside)++;
    }
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
  // The tab buttons carry their icons: the centre of a medallion is not its plain face.
  CIconButton* tab = screen.tabs.GetTabButton(1);
  const NPlexa::CPoint centre = tab->AbsPos() + NPlexa::CPoint{tab->Width() / 2, tab->Height() / 2};
  int iconPixels = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) iconPixels += Lit(shot->At(centre.x + dx, centre.y + dy));
  EXPECT_GT(iconPixels, 20);
  // The message box's icon buttons too, on the parchment in front of everything.
  auto* coin = static_cast<CIconButton*>(screen.dialog.GetButton(0));
  const NPlexa::CPoint coinAt = coin->AbsPos() + coin->IconPosition(0) + NPlexa::CPoint{9, 14};
  EXPECT_GT((shot->At(coinAt.x, coinAt.y) >> 16) & 0xFF, 0xB0u);  // the gold coin
  EXPECT_TRUE(screen.dialog.IsTextScrolling());
}

TEST_F(InterfaceScreenTest, ClicksBesideTheModalDialogAreCaught) {
  Draw();
  // A row of the port list lies under the modal background: the click does not reach it.
  NPlexa::CDrawable* row = screen.list.FindEntry(2)->drawable;
  const NPlexa::CPoint at = row->AbsPos() + NPlexa::CPoint{50, 10};
  EXPECT_EQ(Window().HitTest(at), screen.dialog.GetModalBackground()) << Window().HitTest(at)->Name();
  Click(at.x, at.y);
  EXPECT_EQ(screen.list.Selected(), nullptr);
  // Without the modal background the same click selects the row.
  screen.dialog.SetModal(false);
  Click(at.x, at.y);
  ASSERT_NE(screen.list.Selected(), nullptr);
  EXPECT_EQ(screen.list.Selected()->id, 2);
  auto shot = Draw();
  // The selected row's band lights up.
  EXPECT_GT((shot->At(at.x + 200, at.y) >> 16) & 0xFF, 0x80u);
}

TEST_F(InterfaceScreenTest, AFrameIsAFewBatches) {
  Draw();
  const NSkarnel::Render2DStats stats = engine->Renderer2D()->GetFrameStats();
  EXPECT_GT(stats.quads, 200u);
  EXPECT_LE(stats.batches, 3u);  // the pictures and glyphs share atlas pages
  EXPECT_GT(stats.runs, stats.batches);
}
