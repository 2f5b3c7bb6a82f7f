// The town minimap on the null device: the colours of the placed objects, the footprints and
// markers painted into its textures (clipped at the picture's edges), the ground's tint, the
// frame's pulse and the mouse that moves the view or reaches the land battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "TownViewFixture.h"
#include "plexa/RenderData.h"

using townview::TownViewTest;

namespace {
class TownMapTest : public TownViewTest {
 protected:
  void SetUp() override {
    TownViewTest::SetUp();
    PlugIn();
    GetTownViewSeams().minimap = nullptr;
    SetLightningView(view.get());
    map = std::make_unique<CTownMap>("MAP_TownMap");
    map->Initialized(true);
    map->SetPos(600, 500);
    map->SetSize(200, 160);
    map->Create();
  }
  void TearDown() override {
    map.reset();
    SetLightningView(nullptr);
    TownViewTest::TearDown();
  }
  std::vector<uint32_t> Texels(NSkarnel::TextureHandle texture) {
    const uint32_t w = g_pTextureMgr->GetWidth(texture), h = g_pTextureMgr->GetHeight(texture);
    std::vector<uint32_t> texels(size_t(w) * h);
    EXPECT_TRUE(g_pTextureMgr->ReadPixels(texture, texels.data(), w * 4));
    return texels;
  }
  static uint32_t At(const std::vector<uint32_t>& texels, int x, int y) { return texels[size_t(y) * 256 + size_t(x)]; }
  // A screen point on the minimap at a fraction of its size.
  NPlexa::CPoint On(int x, int y) { return NPlexa::CPoint{600 + x, 500 + y}; }

  std::unique_ptr<CTownMap> map;
};
}  // namespace

TEST(TownMapColours, TheTableByRecordTypeDisplayStateAndLandBattle) {
  struct SCase {
    int32_t type, state;
    bool landBattle;
    uint32_t colour;
  } cases[] = {
      {0, 0, false, 0xFF5078C8u},  {1, 0, false, 0x00505050u},  {3, 0, false, 0x801C5D19u},
      {10, 0, false, 0xFFFAE664u}, {25, 0, false, 0x803C3C3Cu}, {30, 0, false, 0xFF282828u},
      {39, 0, false, 0xFF282828u}, {40, 0, false, 0xFF5A832Du}, {62, 0, false, 0xFF282828u},
      {46, 2, false, 0xFF32A0FFu}, {60, 2, false, 0x801C5D19u}, {60, 0, false, 0xFFFFFFFFu},
      {43, 2, false, 0xFF0000FFu}, {86, 1, false, 0xFFFFFFFFu}, {90, 2, false, 0xFF0000FFu},
      {87, 2, false, 0xFF5A832Du}, {100, 0, false, 0xFF5A832Du}, {255, 2, false, 0xFF5A832Du},
      {5, 0, true, 0x801C5D19u},   {37, 0, true, 0xFF282828u},  {45, 2, true, 0xFF282828u},
      {0, 0, true, 0x80282828u},   {60, 2, true, 0x80282828u},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(CTownMap::CellColour(c.type, c.state, c.landBattle), c.colour)
        << "type " << c.type << " state " << c.state << (c.landBattle ? " in a land battle" : "");
}

TEST_F(TownMapTest, FootprintsGoUpLeftTwoTexelsWideSquaresStayAwayAndEdgesClip) {
  view->Activate(CStadtHandle());
  // A 2 x 3 house (type 0) on cell (20, 41): rows start at (41, 41), (42, 40), (43, 39).
  AddObject(1, 20, 41, 0, 34, 40, 2, 3).gfx.type = 0;
  // A square (record type 26) and a decoration painted clear (record type 1).
  AddObject(2, 30, 60, 26, 10, 10).gfx.type = 26;
  AddObject(3, 30, 70, 1, 10, 10).gfx.type = 1;
  // A wide wall at the right edge and the bottom: its texels beyond the picture are skipped.
  AddObject(4, 127, 225, 38, 10, 10, 4, 4).gfx.type = 38;
  map->LoadTextures(*view);
  ASSERT_NE(map->BuildingTexture(), 0u);
  const std::vector<uint32_t> t = Texels(map->BuildingTexture());
  for (auto [x, y] : std::vector<std::pair<int, int>>{{41, 41}, {42, 41}, {40, 40}, {41, 40}, {42, 40}, {43, 40},
                                                       {41, 39}, {43, 39}, {44, 39}, {42, 38}})
    EXPECT_EQ(At(t, x, y), 0xFF5078C8u) << x << "," << y;
  EXPECT_EQ(At(t, 43, 41), 0u);
  EXPECT_EQ(At(t, 39, 40), 0u);
  EXPECT_EQ(At(t, 40, 38), 0u);
  // Rows 60 and 70 are even: the square's texel would be (60, 60), the clear decoration's
  // (60, 70) and (61, 70).
  EXPECT_EQ(At(t, 60, 60), 0u);
  EXPECT_EQ(At(t, 61, 70), 0x00505050u);
  // Row 225 is odd: the wall starts at (255, 225), whose right half lies outside.
  EXPECT_EQ(At(t, 255, 225), 0xFF282828u);
  EXPECT_EQ(At(t, 254, 224), 0xFF282828u);

  // A land battle repaints with its own table.
  view->StartLandBattle();
  map->BuildBuildings(*view);
  EXPECT_EQ(At(Texels(map->BuildingTexture()), 41, 41), 0x80282828u);
}

TEST_F(TownMapTest, MarkersAreFourTexelDotsClippedAtTheEdgesAndSoldiersThreeInABattle) {
  view->Activate(CStadtHandle());
  // Map points whose texels are (253, 10), (100, 224) and (20, 20), by kind white, blue, red.
  const int32_t x253 = (253 * 4352 + 255) / 256, y224 = (224 * 2373 + 225) / 226;
  for (int32_t id : {1, 2, 3, 4}) view->AddMapMarker(id);
  view->SetMapMarker(1, x253, 10 * 2373 / 226 + 1, 1);
  view->SetMapMarker(2, 100 * 4352 / 256 + 1, y224, 2);
  view->SetMapMarker(3, 20 * 4352 / 256 + 1, 20 * 2373 / 226 + 1, 7);
  // An entry added but never set keeps kind -1 and shows nothing.
  map->LoadTextures(*view);
  std::vector<uint32_t> t = Texels(map->MarkerTexture());
  for (int x = 253; x < 256; ++x)
    for (int y = 10; y < 14; ++y) EXPECT_EQ(At(t, x, y), 0xFFFFFFFFu) << x << "," << y;
  for (int y = 224; y < 226; ++y)
    for (int x = 100; x < 104; ++x) EXPECT_EQ(At(t, x, y), 0xFF0000FFu) << x << "," << y;
  for (int x = 100; x < 104; ++x) EXPECT_EQ(At(t, x, 226), 0u);
  EXPECT_EQ(At(t, 23, 23), 0xFFFF0000u);
  EXPECT_EQ(At(t, 24, 24), 0u);
  EXPECT_EQ(At(t, 0, 0), 0u);

  // In a land battle the living soldiers join: blue for 36 and 37, red for 38 and 39, a 3 x 3
  // dot round their texel; a dead one shows nothing.
  view->StartLandBattle();
  auto& own = AddTestWalker(37, 50 * 4352 / 256 + 1, 50 * 2373 / 226 + 1);
  own.health = 10;
  auto& enemy = AddTestWalker(38, 80 * 4352 / 256 + 1, 50 * 2373 / 226 + 1);
  enemy.health = 5;
  AddTestWalker(36, 120 * 4352 / 256 + 1, 50 * 2373 / 226 + 1).health = 0;
  map->BuildMarkers(*view);
  t = Texels(map->MarkerTexture());
  EXPECT_EQ(At(t, 49, 49), 0xFF0000FFu);
  EXPECT_EQ(At(t, 51, 51), 0xFF0000FFu);
  EXPECT_EQ(At(t, 52, 51), 0u);
  EXPECT_EQ(At(t, 80, 50), 0xFFFF0000u);
  EXPECT_EQ(At(t, 120, 50), 0u);
}

TEST_F(TownMapTest, TheShadingTintsTheGroundLayersAndTakesTheFirstTilesSize) {
  view->Activate(CStadtHandle());
  // No ground tile: the shading is the water's size, 256 x 256.
  map->LoadTextures(*view);
  EXPECT_EQ(g_pTextureMgr->GetWidth(map->ShadingTexture()), 256u);
  EXPECT_EQ(g_pTextureMgr->GetHeight(map->ShadingTexture()), 256u);

  // Tile 0 of 128 x 64: opaque grey at (0, 0), alpha 254 at (1, 0) (layer 0 needs 255); tile
  // 1 half covers (2, 0) in white.
  NSkarnel::TextureDesc desc;
  desc.width = 128;
  desc.height = 64;
  loading.tiles[0] = g_pTextureMgr->CreateTexture("tile0", NSkarnel::kTextureKindPicture, desc);
  loading.tiles[1] = g_pTextureMgr->CreateTexture("tile1", NSkarnel::kTextureKindPicture, desc);
  textures.push_back(loading.tiles[0]);
  textures.push_back(loading.tiles[1]);
  std::vector<uint32_t> layer(128 * 64, 0);
  layer[0] = 0xFF808080u;
  layer[1] = 0xFE808080u;
  g_pTextureMgr->WritePixels(loading.tiles[0], layer.data(), 128 * 4);
  std::fill(layer.begin(), layer.end(), 0u);
  layer[2] = 0x80FFFFFFu;
  g_pTextureMgr->WritePixels(loading.tiles[1], layer.data(), 128 * 4);
  map->LoadTextures(*view);
  ASSERT_EQ(g_pTextureMgr->GetWidth(map->ShadingTexture()), 128u);
  ASSERT_EQ(g_pTextureMgr->GetHeight(map->ShadingTexture()), 64u);
  std::vector<uint32_t> t(128 * 64);
  ASSERT_TRUE(g_pTextureMgr->ReadPixels(map->ShadingTexture(), t.data(), 128 * 4));
  // Each layer: c (255 - a) / 256 + 2 (a l tint / 65536) per channel, over black.
  auto tint = [](uint32_t c, uint32_t a, uint32_t l, uint32_t t) { return std::min(255u, (c * (255 - a) >> 8) + 2 * ((a * l * t) >> 16)); };
  auto argb = [](uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; };
  // Texel 0: layer 0 opaque grey with (227, 178, 108), then layer 1 of alpha 0 darkens it.
  EXPECT_EQ(t[0], argb(tint(tint(0, 255, 128, 227), 0, 0, 152), tint(tint(0, 255, 128, 178), 0, 0, 132),
                       tint(tint(0, 255, 128, 108), 0, 0, 60)));
  // Texel 2: layer 0 is clear there; layer 1 tints every alpha: 128 of white with (152, 132, 60).
  EXPECT_EQ(t[2], argb(tint(0, 128, 255, 152), tint(0, 128, 255, 132), tint(0, 128, 255, 60)));
  // Texel 1: layer 0 needs alpha 255; the texel ends opaque black.
  EXPECT_EQ(t[1], 0xFF000000u);
}

TEST_F(TownMapTest, TheFramePulsesOneStepEvery35MillisecondsWhileShown) {
  std::vector<int32_t> seen;
  uint32_t now = 1000;
  auto frame = [&](uint32_t ms) {
    now += ms;
    NPlexa::CRenderData render(nullptr, nullptr, now, 0);
    map->OnBeginDraw(render);
    seen.push_back(map->GetBrightness());
  };
  // The first frame steps at once and, the pulse time behind, takes the clock as its next one;
  // from then on one step every 35 ms.
  frame(0);
  frame(10);
  frame(10);
  for (int i = 0; i < 18; ++i) frame(35);
  EXPECT_EQ(seen, (std::vector<int32_t>{30, 60, 60, 90, 120, 150, 180, 210, 240, 255, 225, 195, 165, 135, 105, 75, 45,
                                        15, 0, 30, 60}));
  // One step a frame however long the frame was.
  frame(1000);
  EXPECT_EQ(seen.back(), 90);
  frame(1);
  EXPECT_EQ(seen.back(), 120);
  frame(1);
  EXPECT_EQ(seen.back(), 120);
  frame(35);
  EXPECT_EQ(seen.back(), 150);
  map->Show(false);
  frame(100);
  EXPECT_EQ(seen.back(), 150);
}

TEST_F(TownMapTest, APressAndADragMoveTheViewClampedAndAnyButtonUpEndsIt) {
  view->Activate(CStadtHandle());
  // Before the textures the control has no size: nothing happens.
  map->OnMouse(On(100, 80), CLightningView::kLeftDown);
  EXPECT_FALSE(map->IsDragging());
  map->LoadTextures(*view);

  // The middle of the minimap centres the town.
  map->OnMouse(On(100, 80), CLightningView::kLeftDown);
  EXPECT_TRUE(map->IsDragging());
  EXPECT_FLOAT_EQ(view->GetCentreX(), float(100 * 4352 / 200));
  EXPECT_FLOAT_EQ(view->GetCentreY(), float(80 * 2373 / 160));
  // Moved while dragging: past the left and top edges, which the view clamps.
  map->OnMouse(On(-40, -30), CLightningView::kMove);
  EXPECT_FLOAT_EQ(view->GetCentreX(), 1024.0f / 2 + 32);
  EXPECT_FLOAT_EQ(view->GetCentreY(), 768.0f / 2 - 20);
  // The button released far outside ends the drag; moves no longer scroll.
  map->OnMouse(NPlexa::CPoint{5, 5}, CLightningView::kLeftUp);
  EXPECT_FALSE(map->IsDragging());
  map->OnMouse(On(100, 80), CLightningView::kMove);
  EXPECT_FLOAT_EQ(view->GetCentreX(), 1024.0f / 2 + 32);
}

TEST_F(TownMapTest, InALandBattleRightClicksGoToTheBattleWithTheCellAndOtherwiseNowhere) {
  view->Activate(CStadtHandle());
  map->LoadTextures(*view);
  std::vector<std::vector<int32_t>> calls;
  view->SetMouseCallback([&](CWalker* walker, int32_t column, int32_t row, int32_t code) {
    EXPECT_EQ(walker, nullptr);
    calls.push_back({column, row, code});
  });
  map->OnMouse(On(50, 40), CLightningView::kRightUp);
  EXPECT_TRUE(calls.empty());
  view->StartLandBattle();
  view->SetMouseCallback([&](CWalker*, int32_t column, int32_t row, int32_t code) { calls.push_back({column, row, code}); });
  int32_t column = 0, row = 0;
  CLightningView::MapPosToCell(50 * 4352 / 200, 40 * 2373 / 160, column, row);
  for (int32_t code : {CLightningView::kRightDown, CLightningView::kRightUp, CLightningView::kRightDouble,
                       CLightningView::kLeftDouble, CLightningView::kMove})
    map->OnMouse(On(50, 40), code);
  EXPECT_EQ(calls, (std::vector<std::vector<int32_t>>{{column, row, 2}, {column, row, 3}, {column, row, 5}}));
  // A right press does not move the view.
  EXPECT_FALSE(map->IsDragging());
}

TEST_F(TownMapTest, TheViewMakesTheRegisteredMinimapsTexturesAtEachVisitAndForgetsItWithIt) {
  GetTownViewSeams().minimap = map.get();
  view->Activate(CStadtHandle());
  EXPECT_EQ(map->GetTextureSize(), (NPlexa::CPoint{200, 160}));
  EXPECT_NE(map->MarkerTexture(), 0u);
  map.reset();
  EXPECT_EQ(GetTownViewSeams().minimap, nullptr);
}
