// The 2D library drawing through the engine under the offscreen driver: screens from text,
// pictures, text and clipping, read back pixel by pixel.

#include <gtest/gtest.h>

#include "plexa/ArchiveManager.h"
#include "plexa/DrawableFactory.h"
#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/OffscreenEngine.h"
#include "support/TempTree.h"

using namespace NPlexa;

namespace {
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Ready());
    // A checker picture of 64 x 64: red and blue quarters.
    NYor::CImage picture(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) picture.At(x, y) = ((x < 32) == (y < 32)) ? 0xFFFF0000u : 0xFF0000FFu;
    std::filesystem::create_directories(data / "images");
    ASSERT_TRUE(NYor::SavePng(picture, (data / "images/checker.png").string()));
    g_pArchiveMgr->SetDiscFolder(data.Root().string());
    g_pArchiveMgr->EnableDiscSearch(true);
    CPlexaFile::ClearCache();
  }
  void TearDown() override { g_pArchiveMgr->Reset(); }

  CDrawable* Load(const std::string& text) {
    CPlexaFile file;
    EXPECT_TRUE(file.Parse(text, "test.screen")) << file.LastError();
    CDrawable* d = g_pDrawableFab->CreateFromFile(nullptr, file);
    if (d) d->Create();
    return d;
  }

  TempTree data{"drawing"};
  OffscreenEngine engine{320, 240};
  TestClient client{320, 240};
};
}  // namespace

TEST_F(Drawing, FillsPicturesAndClipping) {
  CDrawable* screen = Load(
      "CScreen TEST 0 0 320 240\n"
      "\tCDrawable Fill 10 10 50 40 color=0xFF00FF00\n"
      "\tCStatic Picture 100 10 64 64 image=images/checker.png\n"
      "\tCStatic Half 180 10 32 32 image=images/checker.png\n"
      "\tCDrawable Clip 10 100 40 40 color=0xFF404040\n"
      "\t\tCDrawable Inner 20 20 60 60 color=0xFFFFFFFF\n"
      "\tCDrawable Hidden 250 10 40 40 color=0xFFFFFF00 hidden\n");
  ASSERT_NE(screen, nullptr);
  engine.Frame(client);
  auto shot = engine.Snapshot("/tmp/plexa_drawing.png");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ColourNear(shot->At(30, 30), 0xFF00FF00));
  EXPECT_TRUE(ColourNear(shot->At(9, 30), 0xFF000000));
  // The picture in its size: red top-left quarter, blue top-right.
  EXPECT_TRUE(ColourNear(shot->At(110, 20), 0xFFFF0000));
  EXPECT_TRUE(ColourNear(shot->At(150, 20), 0xFF0000FF));
  // Stretched into 32 x 32: the quarters halve.
  EXPECT_TRUE(ColourNear(shot->At(184, 14), 0xFFFF0000));
  EXPECT_TRUE(ColourNear(shot->At(206, 14), 0xFF0000FF));
  // A child is clipped to its parent.
  EXPECT_TRUE(ColourNear(shot->At(45, 135), 0xFFFFFFFF));
  EXPECT_TRUE(ColourNear(shot->At(55, 135), 0xFF000000));
  EXPECT_TRUE(ColourNear(shot->At(260, 20), 0xFF000000));
  screen->Destroy();
}

namespace {
// Draws 20 pixels past its rectangle on every side, as a route's dots or a storm's clouds do.
class COverhang : public CDrawable {
 public:
  using CDrawable::CDrawable;
  void OnClip(CRect& clip) override { clip = CRect{clip.top - 20, clip.left - 20, clip.bottom + 20, clip.right + 20}; }
  void OnDraw(CRenderData& render) override {
    const CPoint o = render.Origin();
    render.FillRect(CRect{o.y - 20, o.x - 20, o.y + Height() + 20, o.x + Width() + 20}, 0xFFFFFF00);
  }
};
}  // namespace

TEST_F(Drawing, ADrawableMayDrawPastItsRectangleButNotPastItsParents) {
  CDrawable* screen = Load(
      "CScreen TEST 0 0 320 240\n"
      "\tCDrawable Box 100 100 60 60 color=0xFF404040\n");
  ASSERT_NE(screen, nullptr);
  auto* overhang = new COverhang("Overhang", screen->FindChild("Box"));
  overhang->Create();
  overhang->SetPos(CPoint{10, 10});
  overhang->SetSize(20, 20);
  engine.Frame(client);
  auto shot = engine.Snapshot("/tmp/plexa_overhang.png");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ColourNear(shot->At(120, 120), 0xFFFFFF00));  // its own rectangle
  EXPECT_TRUE(ColourNear(shot->At(102, 145), 0xFFFFFF00));  // past it, inside the box
  EXPECT_TRUE(ColourNear(shot->At(155, 155), 0xFF404040));  // the box beyond the overhang
  EXPECT_TRUE(ColourNear(shot->At(95, 120), 0xFF000000));   // past the box: nothing
  EXPECT_TRUE(ColourNear(shot->At(120, 92), 0xFF000000));
  screen->Destroy();
}

TEST_F(Drawing, TextStaysInsideItsBox) {
  CDrawable* screen = Load(
      "CScreen TEST 0 0 320 240\n"
      "\tCTextBoxEx Text 10 10 120 40 textcolor=0xFFFFFFFF color=0xFF202020\n");
  ASSERT_NE(screen, nullptr);
  auto* text = static_cast<CTextBoxEx*>(g_pDrawableFab ? screen->FindChild("Text") : nullptr);
  text->SetText(u"The harbour master weighs every barrel twice before the fleet may sail <col:FFFF0000>red");
  engine.Frame(client);
  auto shot = engine.Snapshot("/tmp/plexa_text.png");
  ASSERT_TRUE(shot);
  int inside = 0, outside = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = shot->At(x, y) & 0xFFFFFF;
      const bool lit = ((c >> 16) & 0xFF) > 0x80;
      const bool in = x >= 10 && x < 130 && y >= 10 && y < 50;
      if (lit) (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(text->GetTextHeight(), 40);
  screen->Destroy();
}

// A box one line high holds the whole line: the tails of "g" and "y" are not cut off at any of
// the sizes the game's fonts use.
TEST_F(Drawing, ABoxOneLineHighHoldsTheTailsOfItsLetters) {
  CDrawable* screen = Load(
      "CScreen TEST 0 0 320 240\n"
      "\tCTextBox Line 10 10 200 20 textcolor=0xFFFFFFFF color=0xFF000000\n"
      "\tCTextBox Tall 10 100 200 100 textcolor=0xFFFFFFFF color=0xFF000000\n");
  ASSERT_NE(screen, nullptr);
  auto* line = static_cast<CTextBox*>(screen->FindChild("Line"));
  auto* tall = static_cast<CTextBox*>(screen->FindChild("Tall"));
  auto ink = [](const NYor::CImage& shot, int top) {
    int lit = 0;
    for (int y = top; y < top + 50; ++y)
      for (int x = 10; x < 210; ++x) lit += (shot.At(x, y) & 0xFF) > 0x40 ? 1 : 0;
    return lit;
  };
  for (const char* face : {"DejaVuSerif.ttf", "DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"})
    for (int size = 10; size <= 16; ++size) {
      SFontDef def;
      def.face = face;
      def.size = size;
      g_pFontMgr->Define("FONT_TAILS", def);
      CFont* font = g_pFontMgr->GetFont("FONT_TAILS");
      ASSERT_NE(font, nullptr);
      for (CTextBox* box : {line, tall}) {
        box->SetFontName("FONT_TAILS");
        box->SetText(u"gyjpq");
      }
      line->SetSize(200, font->Height());
      engine.Frame(client);
      auto shot = engine.Snapshot();
      ASSERT_TRUE(shot);
      EXPECT_EQ(ink(*shot, 10), ink(*shot, 100)) << face << " " << size;
    }
  screen->Destroy();
}

// A plank on its rope: the caption is centred on the part given, not on the whole button.
TEST_F(Drawing, ACaptionSitsInItsArea) {
  CDrawable* screen = Load(
      "CScreen TEST 0 0 320 240\n"
      "\tCButton Plank 10 10 200 100 caption=\"Set sail\" textcolor=0xFFFFFFFF textarea=0,60,200,40\n");
  ASSERT_NE(screen, nullptr);
  engine.Frame(client);
  auto shot = engine.Snapshot();
  ASSERT_TRUE(shot);
  int top = 240, bottom = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if ((shot->At(x, y) & 0xFFFFFF) == 0xFFFFFF) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(top, 70);
  EXPECT_LT(bottom, 110);
  screen->Destroy();
}
