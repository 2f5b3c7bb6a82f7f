// The sea chart as the player sees it, drawn under the offscreen driver from the game's own
// content: the main game screen in its chart view at a known origin over Cuba and Hispaniola,
// with the convoy pick list, a load bar and a minimap laid over it. The pixels are checked
// against the navigation mask; with CORVALA_SCREENSHOT_DIR set the picture is written there as
// sea-chart-lists.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteMiniSelection.h"
#include "Frontend2D/Drawables/ShipLoadProgress.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "plexa/EngineLink.h"
#include "skarnel/Files.h"
#include "vlkext/Features.h"

#include "support/BuildTree.h"

using NPlexa::CPoint;

namespace {
struct SNav {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  bool Land(int cx, int cy) const {
    if (cx < 0 || cy < 0 || cx >= width || cy >= height) return true;
    const size_t i = size_t(cy) * size_t(width) + size_t(cx);
    return (bits[4 + (i >> 3)] >> (7 - (i & 7))) & 1;
  }
  // Land or sea all round (two cells each way).
  bool All(int cx, int cy, bool land) const {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (Land(cx + dx, cy + dy) != land) return false;
    return true;
  }
};

SNav ReadNav() {
  std::ifstream in(SourcePath("data/NavData/nav_matrix.dat"), std::ios::binary);
  SNav nav;
  nav.bits.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  nav.width = nav.bits[0] | nav.bits[1] << 8;
  nav.height = nav.bits[2] | nav.bits[3] << 8;
  return nav;
}

bool Blue(uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 20; }

class SeaChartScreenTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    NSkarnel::EnterSkarnel(1, 2, 1, 0, &g_pSkarnelExceptions, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D,
                           &g_pTextureMgr, &g_pScene, nullptr, 1);
    // The extension on this engine (a test before may have made one without).
    DestroyExtLoader();
    LoadResolutionLayout(0);
    screen = std::make_unique<CGameScreen>();
    SetGameScreen(screen.get());
    screen->Init(nullptr);
    screen->SetViewMode(CGameScreen::VIEW_CHART);
  }
  void TearDown() override {
    screen.reset();
    UnloadLayoutTemplates();
    DestroyExtLoader();
    ClearEngineInterfaces();
    InterfaceDrawTest::TearDown();
  }
  std::unique_ptr<NYor::CImage> Draw(const std::string& save = "") {
    return DrawFrames([this] { screen->Update(); }, 3, save);
  }
  std::string SavePath() const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/sea-chart-lists.png" : "";
  }
  std::unique_ptr<CGameScreen> screen;
};
}  // namespace

TEST_F(SeaChartScreenTest, TheChartShowsSeaAndLandWhereTheNavigationMaskHasThem) {
  CSeaChartScreen* page = screen->GetSeaChartPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->GetChart()->HasChartFeature());
  page->SetViewOrigin(2000, 1200);
  auto shot = Draw();
  ASSERT_TRUE(shot);
  // Samples every eight pixels, away from the decoration drawn over the chart.
  std::vector<NPlexa::CRect> covered;
  for (CMapMarkerList* layer : {&page->LandscapeLayer, &page->SeaObjectLayer})
    for (size_t i = 0; const CMapMarkerEntry* e = layer->GetEntry(i); ++i)
      if (e->drawable && e->drawable->IsVisible()) covered.push_back(e->drawable->AbsRect());
  const SNav nav = ReadNav();
  int sea = 0, seaBlue = 0, land = 0, landBrown = 0;
  for (int y = CSeaChartScreen::kChartTop; y < 768; y += 8)
    for (int x = 0; x < 1024; x += 8) {
      bool under = false;
      for (const NPlexa::CRect& r : covered) under = under || r.Contains(CPoint{x, y});
      if (under) continue;
      const int mx = 2000 + x, my = 1200 + y - CSeaChartScreen::kChartTop;
      if (nav.All(mx / 4, my / 4, false)) {
        ++sea;
        seaBlue += Blue(shot->At(x, y));
      } else if (nav.All(mx / 4, my / 4, true)) {
        ++land;
        landBrown += !Blue(shot->At(x, y));
      }
    }
  EXPECT_GT(sea, 3000);
  EXPECT_EQ(seaBlue, sea);
  EXPECT_GT(land, 300);
  // Inland water (lakes the ships cannot reach) is drawn as water.
  EXPECT_GE(landBrown * 100, land * 97);
}

TEST_F(SeaChartScreenTest, PickListLoadBarAndMinimapDrawOverTheChart) {
  CSeaChartScreen* page = screen->GetSeaChartPage();
  page->SetViewOrigin(2000, 1200);
  CSeekarteMiniSelection* list = page->GetMiniSelection();
  list->AddEntry(CConvoyHandle::Make(1, 1), u"Santa Maria", 0, 3);
  list->AddEntry(CConvoyHandle::Make(2, 1), u"Black Pearl", 6, 9);
  list->AddEntry(CConvoyHandle::Make(3, 1), u"Aurora", 7, 0);
  list->SetPos(40, 60);
  list->Show(true);
  list->ToFront();

  auto* bar = static_cast<CShipLoadProgress*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CShipLoadProgress", "Load", nullptr));
  bar->Create();
  bar->SetPos(40, 160);
  bar->SetSize(100, 8);
  bar->SetMaximum(3);
  bar->SetValue(1);

  auto* map = static_cast<CMinimap*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CMinimap", "Map", nullptr));
  map->SetSize(190, 150);
  map->Create();
  map->SetPos(800, 580);
  NSkarnel::TextureHandle bg = NPlexa::TextureMgr()->LoadTexture("images\\Minimap_BG.yor");
  ASSERT_NE(bg, 0u);
  map->SetMapImage(bg);
  NPlexa::TextureMgr()->ReleaseTexture(bg);
  map->SetWorldSize(4864, 3840);
  map->SetMainViewRect(GetDisplayRect());
  map->SetViewVisible(true);
  map->SetViewPos(2000, 1200);
  const CStadtHandle havana = CStadtHandle::Make(5, 1), kingston = CStadtHandle::Make(6, 1);
  map->AddTownMarker(havana, 1500, 1100, 5);     // red
  map->AddTownMarker(kingston, 2700, 1900, 1);   // white
  map->AddConvoyMarker(CConvoyHandle::Make(1, 1), 3000, 1000, 1);  // the player's, blue
  map->AddConvoyMarker(CConvoyHandle::Make(2, 1), 3500, 2500, 4);  // grey

  auto shot = Draw(SavePath());
  ASSERT_TRUE(shot);
  // Rows: their dark top line, their grey right edge and the text somewhere in the first row.
  const CPoint l = list->AbsPos();
  EXPECT_TRUE(ColourNear(shot->At(l.x + 80, l.y), 0xFF000000u, 10));
  EXPECT_TRUE(ColourNear(shot->At(l.x + 159, l.y + 8), 0xFF808080u, 10));
  bool text = false;
  for (int x = l.x + 30; x < l.x + 150 && !text; ++x)
    for (int y = l.y + 2; y < l.y + 14 && !text; ++y) text = ColourNear(shot->At(x, y), 0xFFDCDCDCu, 40);
  EXPECT_TRUE(text);
  EXPECT_EQ(list->Height(), 48);
  // The load bar: a third of 100 pixels in the bar's red, the rest its dark background.
  const uint32_t filled = shot->At(40 + 20, 164), empty = shot->At(40 + 60, 164);
  EXPECT_GT((filled >> 16) & 0xFF, (empty >> 16) & 0xFF);
  EXPECT_GT((filled >> 16) & 0xFF, 100u);
  // Minimap: the background's land and sea, the red and white towns, the blue dot, the grey
  // dot and the view outline.
  auto at = [&](int wx, int wy) { return shot->At(800 + wx * 190 / 4864, 580 + wy * 150 / 3840); };
  const uint32_t red = at(1500, 1100), white = at(2700, 1900);
  EXPECT_GT((red >> 16) & 0xFF, 180u) << std::hex << red;
  EXPECT_LT(red & 0xFF, 80u) << std::hex << red;
  EXPECT_TRUE(ColourNear(white, 0xFFFFFFFFu, 40)) << std::hex << white;
  EXPECT_TRUE(ColourNear(shot->At(800 + 3000 * 190 / 4864 - 1, 580 + 1000 * 150 / 3840 - 1), 0xFF0000FFu, 40));
  EXPECT_TRUE(ColourNear(shot->At(800 + 3500 * 190 / 4864 - 1, 580 + 2500 * 150 / 3840 - 1), 0xFF7D7D7Du, 30));
  const CPoint corner = map->ViewOutline()[0];
  const uint32_t outline = shot->At(800 + corner.x + 3, 580 + corner.y);
  EXPECT_GT(outline & 0xFF, 150u) << std::hex << outline;
  EXPECT_TRUE(Blue(at(2400, 2600)));  // the Caribbean Sea
}

TEST_F(SeaChartScreenTest, AMissingTileIsDrawnAsSeaAndTheCacheKeepsItsLimit) {
  auto* tiles = static_cast<NVlkExt::ISeaChart*>(GetExtLoader()->GetFeature(NVlkExt::kFeatureSeaChart));
  ASSERT_NE(tiles, nullptr);
  CSeaChartScreen* page = screen->GetSeaChartPage();
  // Past the chart's last column: no tiles there.
  page->SetViewOrigin(4864 - 300, 3840 - 700);
  auto shot = Draw();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ColourNear(shot->At(1000, 400), NVlkExt::ISeaChart::kSeaColour, 6));
  EXPECT_LE(tiles->CachedTiles(), 100);
  for (int x = 5; x < 4864; x += 700) {
    page->SetViewOrigin(x, (x * 3) % 3000);
    Draw();
    EXPECT_LE(tiles->CachedTiles(), 100);
  }
}
