// The map helpers' drawing under the offscreen driver: ship icons hit only where their sheet is
// fully opaque, dashes of five pixels cut at the end, wide lines with soft rings, and the
// treasure map's sepia of a white tile.

#include <gtest/gtest.h>

#include <fstream>

#include <vector>

#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "Frontend2D/Drawables/TreasureMap.h"
#include "InterfaceFixture.h"
#include "support/TempTree.h"
#include "support/TestMapLetters.h"

using NPlexa::CPoint;

namespace {
class MapHelpersDrawTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    // Test pictures in a folder searched before the archives.
    NPlexa::g_pArchiveMgr->SetDiscFolder(files.Root().string());
    NPlexa::g_pArchiveMgr->SetDiscFirst(true);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  }
  void Save(const NYor::CImage& image, const std::string& name) {
    std::filesystem::create_directories((files / name).parent_path());
    ASSERT_TRUE(NYor::SavePng(image, (files / name).string()));
  }
  TempTree files{"map_helper_pictures"};
};
}  // namespace

TEST_F(MapHelpersDrawTest, ShipIconsHitOnlyFullyOpaquePixelsOfTheirFrame) {
  // Type 0: a transparent sheet with one opaque and one nearly opaque pixel in frame 0;
  // type 1: a sheet too small for its frames; the others missing from the test folder but
  // present in the game's archives.
  NYor::CImage sheet(400, 400);
  sheet.At(10, 20) = 0xFF112233u;
  sheet.At(11, 20) = 0xFE112233u;
  sheet.At(100 + 30, 200 + 40) = 0xFFFFFFFFu;  // frame 9
  Save(sheet, "images/schiffstypen/00_PINASSE.yor");
  Save(NYor::CImage(300, 400), "images/schiffstypen/01_SCHALUPPE.yor");
  CShipIconSet icons;
  EXPECT_EQ(CShipIconSet::Get(), &icons);
  EXPECT_EQ(CShipIconSet::FrameOf(7), 0);
  EXPECT_EQ(CShipIconSet::FrameOf(0), 9);
  EXPECT_EQ(CShipIconSet::FrameOf(16), -1);
  EXPECT_EQ(CShipIconSet::FrameSource(9), (NPlexa::CRect{200, 100, 300, 200}));
  struct SCase {
    int type, heading;
    CPoint at;
    bool hit;
  };
  const SCase cases[] = {
      {0, 7, {10, 20}, true},  {0, 7, {11, 20}, false},   // alpha 255 hits, 254 misses
      {0, 0, {30, 40}, true},  {0, 7, {30, 40}, false},   // heading 0 is frame 9
      {0, 7, {100, 20}, false}, {0, 7, {10, -1}, false},  // outside the frame
      {1, 7, {10, 20}, false},                            // an undersized sheet has no icons
      {17, 7, {10, 20}, false}, {-1, 7, {10, 20}, false}, {0, 16, {10, 20}, false}, {0, -1, {10, 20}, false},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(icons.HitTest(c.type, c.heading, c.at), c.hit) << c.type << " " << c.heading << " " << c.at.x << "," << c.at.y;
  EXPECT_TRUE(icons.HasType(8));
  EXPECT_FALSE(icons.HasType(1));
  EXPECT_EQ(icons.GetFrameRect(0, 7), (NPlexa::CRect{50, 50, 150, 150}));

  // The frame's hot spot lies on the point; the highlight is a white silhouette.
  auto* d = Load("CDrawable Icons 100 100 300 300");
  struct SDraw : NPlexa::CDrawable {
    using CDrawable::CDrawable;
    void OnDraw(NPlexa::CRenderData& render) override {
      icons->Draw(0, 7, render, CPoint{50, 50});
      icons->DrawHighlighted(0, 0, render, CPoint{200, 50});
      icons->Draw(17, 7, render, CPoint{50, 200});  // nothing
    }
    CShipIconSet* icons = nullptr;
  };
  auto* drawer = new SDraw("Drawer", d);
  drawer->SetSize(300, 300);
  drawer->icons = &icons;
  drawer->Create();
  auto shot = Draw();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ColourNear(shot->At(100 + 10, 100 + 20), 0xFF112233u, 4));
  EXPECT_TRUE(ColourNear(shot->At(100 + 150 + 30, 100 + 40), 0xFFFFFFFFu, 4));
  EXPECT_TRUE(ColourNear(shot->At(100 + 150 + 31, 100 + 40), 0xFF1B2A36u, 4));
}

TEST_F(MapHelpersDrawTest, DashesAreFivePixelsAndCutAtTheEndOfTheLine) {
  std::vector<NSkarnel::FPoint> segments;
  CDrawClient::DashSegments({0, 0}, {23, 0}, segments);
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(segments[4].x, 20.0f);
  EXPECT_EQ(segments[5].x, 25.0f);  // beyond the end: the clip cuts it
  segments.clear();
  CDrawClient::DashSegments({5, 5}, {5, 5}, segments);
  EXPECT_TRUE(segments.empty());

  auto* surface = static_cast<CDrawClient*>(Load("CDrawClient Lines 100 100 200 100"));
  ASSERT_NE(surface, nullptr);
  surface->AddLine({10, 10}, {33, 10}, CDrawClient::LINE_DASHED, 1, 0xFFFFFFFFu);
  surface->AddLine({10, 50}, {60, 50}, CDrawClient::LINE_SOLID, 3, 0xFF0000FFu);
  surface->AddLine({10, 80}, {60, 80}, 3, 1, 0xFFFFFFFFu);  // kept, never drawn
  surface->AddLine({70, 80}, {70, 80}, CDrawClient::LINE_SOLID, 1, 0xFFFF0000u);  // a point
  auto shot = Draw();
  ASSERT_TRUE(shot);
  const uint32_t back = 0xFF1B2A36u;
  std::string dashes;
  for (int x = 108; x <= 137; ++x) dashes += ColourNear(shot->At(x, 110), 0xFFFFFFFFu, 10) ? '#' : '.';
  // Dashes at 0-5, 10-15, 20-25 from the start, the last cut one pixel past the end (h = 1).
  EXPECT_EQ(dashes, "..######....######....#####...");
  // A width of 3: the core, then two rings of copies one pixel aside, in half and a quarter
  // of the alpha, one over the other.
  EXPECT_TRUE(ColourNear(shot->At(130, 150), 0xFF0000FFu, 4));
  const double both = 1.0 - (1.0 - 127.0 / 255) * (1.0 - 63.0 / 255);
  for (const CPoint p : {CPoint{130, 151}, CPoint{130, 149}})
    EXPECT_NEAR(int(shot->At(p.x, p.y) & 0xFF), 0x36 + int((0xFF - 0x36) * both), 6) << p.y;
  EXPECT_TRUE(ColourNear(shot->At(130, 152), back, 4));
  EXPECT_TRUE(ColourNear(shot->At(130, 180), back, 4));
  EXPECT_TRUE(ColourNear(shot->At(170, 180), 0xFFFF0000u, 4));
  // The surface never takes the mouse.
  NPlexa::CHitEvent hit(CPoint{150, 150});
  surface->OnHit(&hit);
  EXPECT_FALSE(hit.IsHit());
}

TEST_F(MapHelpersDrawTest, ATreasureMapTintsItsTilesSepiaAndLeavesMissingOnesBlank) {
  NYor::CImage white(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) white.At(x, y) = 0xFFFFFFFFu;
  Save(white, "images/karte/images/map18_0.yor");
  // (17, 0), (17, 1) and (18, 1) are damaged: they are left blank as a missing tile is.
  for (const char* name : {"map17_0.yor", "map17_1.yor", "map18_1.yor"})
    std::ofstream(files / "images/karte/images" / name) << "not a picture";
  CTestMapLetters letters;
  letters[CLetterHandle::Make(1, 1)].at = CMapPos(4800, 200);
  auto* map = static_cast<CTreasureMap*>(Load("CTreasureMap Map 0 0 330 330"));
  ASSERT_NE(map, nullptr);
  map->SetLetter(CLetterHandle::Make(1, 1));
  EXPECT_EQ(map->WindowPos(), (CPoint{4525, 35}));
  EXPECT_EQ(map->CrossPos(), (CPoint{275, 165}));  // 110 right of the window's centre
  std::vector<uint32_t> pixels(768 * 768);
  ASSERT_TRUE(engine->Textures()->ReadPixels(map->MapTexture(), pixels.data(), 768 * 4));
  // Tile 18 starts 83 pixels into the window; the window starts at 4525 - 17 x 256 = 173.
  EXPECT_EQ(map->MapOrigin(), (CPoint{173, 35}));
  EXPECT_EQ(pixels[size_t(40) * 768 + 256 + 10], 0xFFFFFFE7u);
  EXPECT_EQ(pixels[size_t(40) * 768 + 200], 0u);  // a missing tile stays blank
  auto shot = Draw();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ColourNear(shot->At(150, 100), 0xFFFFFFE7u, 4));
}
