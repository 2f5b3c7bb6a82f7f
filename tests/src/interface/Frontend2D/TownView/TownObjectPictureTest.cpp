// Town objects drawn for real under the offscreen driver: a building of two strips with an
// upright sprite whose foot lies between the strips' foot lines (in front of the higher strip,
// behind the lower one), a building half built, and an overlay frame. The picture is written
// to the build folder as town-object-strips.png; the placeholder content the build packs,
// one template of each type with a few placed objects, as town-objects.png (docs/screens/
// keeps the ones the project shows).

#include <gtest/gtest.h>

#include <map>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/Objects/TownObjectDraw.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/TownView/TownScreen.h"
#include "../InterfaceFixture.h"
#include "TownViewFixture.h"
#include "support/BuildTree.h"
#include "support/Renderer2DState.h"

namespace {
constexpr uint32_t kWall = 0xFF808080u, kRoof = 0xFFC02020u, kSprite = 0xFF2040E0u, kScaffold = 0xFFC0A060u,
                   kBuilt = 0xFF20A020u, kSmoke = 0xFFF0F0F0u;

// Draws the objects and the sprite in the object pass.
class CObjectGrid : public townview::CRecordingGrid {
 public:
  using CRecordingGrid::CRecordingGrid;
  void Draw(CLightningView& view, ETownPass pass) override {
    if (pass != ETownPass::Objects) return;
    g_pRenderer2D->SetColor(0xFFFFFFFFu);
    for (auto& [object, column, row] : objects) {
      object->Draw(view, column, row);
      object->DrawOverlays(view, column, row);
    }
    // The sprite: 20 x 20 map pixels, its foot at (x, y).
    const CLightningView::SViewRect& r = view.GetViewRect();
    const float s = view.GetPixelScale();
    const int left = int((spriteX - r.left) * s), foot = int((spriteY - r.top) * s), size = int(20 * s);
    const float top = GetViewCamera().GetSpriteDepth(float(foot), float(size));
    g_pRenderer2D->SetTexture(sprite);
    g_pRenderer2D->DrawDepthRect(left, foot - size, top, size, size,
                                 GetViewCamera().GetSpriteDepth(float(foot), 0.0f) - top, 0, 0, 1, 1);
  }
  struct SEntry {
    CTownObject* object;
    int column, row;
  };
  std::vector<SEntry> objects;
  NSkarnel::TextureHandle sprite = 0;
  float spriteX = 0, spriteY = 0;
};

class TownObjectPicture : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    ASSERT_EQ(NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D, &g_pTextureMgr,
                                     &g_pScene, nullptr, 1),
              1);
    SetTownKeySource({[](int) { return false; }, [] { return false; }, [] { return false; }});
    GetTownViewSeams().grid = &grid;
    page = std::make_unique<CTownScreen>();
    page->Setup(nullptr);
    page->Show(true);
    page->ActivateTown(0);
  }
  void TearDown() override {
    objects.clear();
    page->Close();
    page.reset();
    DestroyTownView();
    ReleaseTownTypeRecords();
    GetTownViewSeams() = STownViewSeams{};
    SetTownKeySource({});
    for (NSkarnel::TextureHandle t : textures) g_pTextureMgr->ReleaseTexture(t);
    g_pRenderer = nullptr;
    g_pRenderer2D = nullptr;
    g_pRenderer3D = nullptr;
    g_pTextureMgr = nullptr;
    g_pScene = nullptr;
    InterfaceDrawTest::TearDown();
  }
  // A texture of the size in one colour, the top `top` rows in another.
  NSkarnel::TextureHandle Texture(int width, int height, uint32_t argb, int top = 0, uint32_t topArgb = 0) {
    NSkarnel::TextureDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    const NSkarnel::TextureHandle t =
        g_pTextureMgr->CreateTexture(("t" + std::to_string(textures.size())).c_str(), NSkarnel::kTextureKindPicture, desc);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), argb);
    for (int i = 0; i < top * width; ++i) pixels[size_t(i)] = topArgb;
    g_pTextureMgr->WritePixels(t, pixels.data(), uint32_t(width) * 4u);
    textures.push_back(t);
    return t;
  }
  // A placed object of a type whose record gets a picture of 1 column and 2 rows: strip 0 the
  // left 17 pixels down to the foot, strip 1 the right 17 pixels ending 10 pixels higher.
  // One more reference, for a frame set that releases its own.
  NSkarnel::TextureHandle Shared(NSkarnel::TextureHandle t) {
    g_pTextureMgr->AddRef(t);
    return t;
  }
  CAnimatedTownObject& Building(int32_t type, int column, int row, NSkarnel::TextureHandle main) {
    objects.push_back(CreateTownObject(type, 0, false, 0));
    auto& o = static_cast<CAnimatedTownObject&>(*objects.back());
    CTownObjectGfx& r = Record(o);
    r.mainTexture = Shared(main);
    r.width = 34, r.height = 40, r.columns = 1, r.rows = 2, r.type = uint8_t(type);
    r.strips = {{0, 0, 17, 40}, {17, 0, 17, 30}};
    grid.objects.push_back({&o, column, row});
    return o;
  }
  // The shared record the placed object draws from.
  static CTownObjectGfx& Record(const CAnimatedTownObject& o) {
    return *TownTypeRecord(o.type, o.Class().hasVariant ? o.variant : 0);
  }
  NPlexa::CPoint Screen(float mapX, float mapY) {
    View().UpdateViewRect();
    const CLightningView::SViewRect& r = View().GetViewRect();
    return NPlexa::CPoint{int((mapX - r.left) * View().GetPixelScale()), int((mapY - r.top) * View().GetPixelScale())};
  }
  CLightningView& View() { return *page->View(); }

  townview::SLog log;
  CObjectGrid grid{log};
  std::unique_ptr<CTownScreen> page;
  std::vector<std::unique_ptr<CTownObject>> objects;
  std::vector<NSkarnel::TextureHandle> textures;
};

TEST_F(TownObjectPicture, StripsSortAgainstASpriteAndBuildingsRise) {
  View().SetCentre(2000.0f, 1200.0f);
  View().SetTargetZoomLevel(0);
  View().SetFrameSeconds(1.0f);
  View().StepZoom();
  View().SetCentre(2100.0f, 1170.0f);
  View().UpdateViewRect();

  // The anchor cells' map points: the picture stands 17 pixels left of them, 40 above.
  auto foot = [](int column, int row) {
    float x = 0, y = 0;
    CLightningView::CellToMapPos(column, row, x, y);
    return std::pair{x, y};
  };
  const int row = 112;
  Building(30, 58, row, Texture(34, 40, kWall, 10, kRoof));
  const auto [ax, ay] = foot(58, row);
  // The sprite's foot 5 pixels above the building's: behind strip 0 (foot at ay), in front
  // of strip 1 (foot at ay - 10); it spans both strips.
  grid.sprite = Texture(1, 1, kSprite);
  grid.spriteX = ax - 10;
  grid.spriteY = ay - 5;

  // Half built: the scaffold above, the finished lower half in front of it.
  CAnimatedTownObject& half = Building(33, 62, row, Texture(34, 40, kBuilt));
  Record(half).construction = std::make_unique<CFrameSet>();
  Record(half).construction->texture = Shared(Texture(34, 40, kScaffold));
  half.SetProgress(5, 10);
  const auto [hx, hy] = foot(62, row);

  // An overlay of one frame in the clear top of a third building's picture (where the strips
  // write no depth).
  CAnimatedTownObject& chimney = Building(47, 66, row, Texture(34, 40, kWall, 12, 0));
  CTownObjectGfx& smoky = Record(chimney);
  auto smoke = std::make_unique<CFrameSet>();
  smoke->texture = Shared(Texture(8, 8, kSmoke));
  smoke->offsetX = 4, smoke->offsetY = 2;
  smoke->frames = {{0, 0, 8, 8}};
  smoke->frameCount = 1;
  smoke->parameters = {100, 0};
  smoke->parameterCount = 2;
  smoky.animations.resize(2);
  smoky.animations[1].push_back(std::move(smoke));
  chimney.CreateControllers();
  chimney.StepAnimation(66, row);
  const auto [sx, sy] = foot(66, row);

  std::unique_ptr<NYor::CImage> picture = Draw(BinaryPath("screens/town-object-strips.png"));
  ASSERT_NE(picture, nullptr);
  auto at = [&](float x, float y) {
    const NPlexa::CPoint p = Screen(x, y);
    return picture->At(p.x, p.y);
  };
  EXPECT_EQ(at(ax - 5, ay - 15) & 0xFFFFFF, kWall & 0xFFFFFF) << "strip 0 covers the sprite";
  EXPECT_EQ(at(ax + 5, ay - 15) & 0xFFFFFF, kSprite & 0xFFFFFF) << "the sprite covers strip 1";
  EXPECT_EQ(at(ax + 5, ay - 35) & 0xFFFFFF, kRoof & 0xFFFFFF) << "strip 1 above the sprite";
  EXPECT_EQ(at(hx - 10, hy - 35) & 0xFFFFFF, kScaffold & 0xFFFFFF);
  EXPECT_EQ(at(hx - 10, hy - 5) & 0xFFFFFF, kBuilt & 0xFFFFFF);
  EXPECT_EQ(at(sx - 17 + 8, sy - 40 + 6) & 0xFFFFFF, kSmoke & 0xFFFFFF);
  EXPECT_NE(at(sx - 17 + 20, sy - 40 + 6) & 0xFFFFFF, kWall & 0xFFFFFF) << "the clear top draws nothing";
  EXPECT_EQ(at(sx - 17 + 20, sy - 20) & 0xFFFFFF, kWall & 0xFFFFFF);
  // The half-built public building reports its progress.
  ASSERT_FALSE(View().ProgressEntries().empty());
  EXPECT_EQ(View().ProgressEntries().front().percent, 50);
}

// The packed placeholders: one template of each type laid out in rows over the view (zoom 2),
// a farm half built and a tavern with its overlay stepped.
TEST_F(TownObjectPicture, ThePlaceholderContent) {
  int loaded = 0;
  for (int group = 1; group <= 6; ++group) loaded += GetTownViewLoading().LoadLetGroup(View(), group);
  ASSERT_EQ(loaded, 345);
  View().SealLoaded();
  View().SetCentre(2176.0f, 1186.0f);
  View().SetTargetZoomLevel(2);
  View().SetFrameSeconds(1.0f);
  View().StepZoom();
  View().UpdateViewRect();
  const CLightningView::SViewRect& r = View().GetViewRect();
  // A map point's nearest cell at or above it.
  auto cell = [](float x, float y) {
    int32_t column = 0, row = 0;
    CLightningView::MapPosToCell(int32_t(x), int32_t(y), column, row);
    return std::pair{column, row};
  };
  float x = r.left + 60, y = r.top + 230;
  std::map<int32_t, std::pair<int, int>> where;
  for (bool large : {true, false})
    for (int32_t type = 0; type < 100; ++type) {
      int32_t n = 0;
      CTownObject* object = View().GetObject(View().NthOfType(uint32_t(type), n));
      const CTownObjectGfx* record = object ? object->GetGfx() : nullptr;
      if (!record || (record->columns > 1) != large) continue;
      const float step = large ? 225.0f : 45.0f, height = large ? 230.0f : 80.0f;
      if (x + step > r.right) x = r.left + 60, y += height;
      const auto [column, row] = cell(x + 17.0f * record->columns, y);
      grid.objects.push_back({object, column, row});
      where[type] = {column, row};
      x += step;
    }
  // Placed objects of their classes: a farm at 5 of 10, a tavern whose overlay runs.
  for (int32_t type : {71, 33}) {
    objects.push_back(CreateTownObject(type, 2, false, 0));
    auto& placed = static_cast<CAnimatedTownObject&>(*objects.back());
    if (type == 71) placed.SetProgress(5, 10);
    if (x + 225.0f > r.right) x = r.left + 60, y += 230.0f;
    const auto [column, row] = cell(x + 102.0f, y);
    placed.StepAnimation(column, row);
    grid.objects.push_back({&placed, column, row});
    x += 225.0f;
  }

  std::unique_ptr<NYor::CImage> picture = Draw(BinaryPath("screens/town-objects.png"));
  ASSERT_NE(picture, nullptr);
  // Each kind shows in its colours in the picture's box: slate on the church, tiles on the
  // houses, trees green, fields yellow.
  auto count = [&](int32_t type, auto is) {
    const auto [column, row] = where.at(type);
    int32_t first = 0;
    const CTownObjectGfx& g = *View().GetObject(View().NthOfType(uint32_t(type), first))->GetGfx();
    float mx = 0, my = 0;
    CLightningView::CellToMapPos(column, row, mx, my);
    const NPlexa::CPoint a = Screen(mx - 17.0f * g.columns, my - g.height), b = Screen(mx - 17.0f * g.columns + g.width, my);
    int hits = 0;
    for (int py = a.y; py < b.y; ++py)
      for (int px = a.x; px < b.x; ++px) hits += is(picture->At(px, py)) ? 1 : 0;
    return hits;
  };
  auto channel = [](uint32_t c, int shift) { return int(c >> shift & 0xFF); };
  EXPECT_GT(count(30, [&](uint32_t c) { return channel(c, 0) > 100 && channel(c, 0) > channel(c, 16) + 20; }), 50)
      << "the church's roof";
  EXPECT_GT(count(64, [&](uint32_t c) { return channel(c, 16) > 120 && channel(c, 8) < 80; }), 50) << "a house's roof";
  EXPECT_GT(count(5, [&](uint32_t c) { return channel(c, 8) > 100 && channel(c, 16) < 120; }), 20) << "a tree's crown";
  EXPECT_GT(count(90, [&](uint32_t c) { return channel(c, 16) > 150 && channel(c, 8) > 130 && channel(c, 0) < 100; }), 10)
      << "a grain field";
}

TEST_F(TownObjectPicture, ProgressEntriesAndTheViewsLeftEdge) {
  View().SetCentre(2000.0f, 1200.0f);
  View().UpdateViewRect();
  CTownObjectGfx record;
  record.type = 12;
  record.height = 40;
  record.construction = std::make_unique<CFrameSet>();
  View().ProgressEntries().clear();
  EXPECT_TRUE(DrawUnderConstruction(View(), 3, 10, true, record, 10, 10, 2));
  EXPECT_TRUE(View().ProgressEntries().empty()) << "types below 30 have no bar";
  record.type = 30;
  EXPECT_TRUE(DrawUnderConstruction(View(), 0, 0, true, record, 10, 10, 0));
  ASSERT_EQ(View().ProgressEntries().size(), 1u);
  EXPECT_EQ(View().ProgressEntries()[0].percent, 100) << "a total of 0 is finished";
  EXPECT_FALSE(DrawUnderConstruction(View(), 10, 10, false, record, 10, 10, 0));
}

// The 2D renderer's calls of one picture: its mode, colour, texture and rectangles.
class CRecordingTarget final : public CRenderer2DState {
 public:
  void DrawRect(const NSkarnel::FRect& d, const NSkarnel::FRect* s) override {
    rects.push_back({d.left, d.top, d.right, d.bottom, s ? s->left : -1, s ? s->top : -1, s ? s->right : -1,
                     s ? s->bottom : -1});
  }
  std::vector<std::array<float, 8>> rects;
};

// The build menu's picture: its foot at the point, the first strip's width per further
// column to the left; what lies outside the view's rectangle is cut from the source too.
TEST(TownObjectPicture2D, ThePictureIsClippedToTheView) {
  CTownObjectGfx record;
  record.mainTexture = 9;
  record.pictureX = 100, record.pictureY = 200, record.width = 68, record.height = 50;
  record.columns = 2, record.rows = 2;
  record.strips = {{0, 0, 34, 50}, {34, 0, 17, 45}, {51, 0, 17, 40}};
  const NPlexa::CRect view = NPlexa::CRect::At(10, 20, 300, 200);
  CRecordingTarget target;
  target.SetDrawMode(0);
  DrawPicture2D(100, 120, target, 0x80FFFFFFu, record, view);
  ASSERT_EQ(target.rects.size(), 1u);
  EXPECT_EQ(target.rects[0], (std::array<float, 8>{66, 70, 134, 120, 100, 200, 168, 250}));
  EXPECT_EQ(target.GetDrawMode(), 7u);
  EXPECT_EQ(target.GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(target.GetTexture(), 9u);
  // Over the view's top-left corner: 14 pixels cut on the left, 20 at the top.
  DrawPicture2D(30, 50, target, 0xFFFFFFFFu, record, view);
  ASSERT_EQ(target.rects.size(), 2u);
  EXPECT_EQ(target.rects[1], (std::array<float, 8>{10, 20, 64, 50, 114, 220, 168, 250}));
  // Wholly outside (the right edge on the view's left edge): nothing.
  DrawPicture2D(-24, 120, target, 0xFFFFFFFFu, record, view);
  DrawPicture2D(400, 500, target, 0xFFFFFFFFu, record, view);
  EXPECT_EQ(target.rects.size(), 2u);
}

// A cannon tower is the harbour scene's model: its nodes follow its build progress. Fire
// anchors go into the fire list under the cell's ids.
TEST_F(TownObjectPicture, TowerNodesAndFireSpots) {
  townview::CRecordingHarbour harbour{log};
  GetTownViewSeams().harbour = &harbour;
  CCannonTowerObject tower;
  struct SCase {
    uint16_t current, total;
    std::vector<std::string> calls;
    int percent;  // -1: no bar
  };
  const SCase cases[] = {
      {3, 10, {"Show Object_5_7_3/GischtShape", "Hide Object_5_7/polySurfaceShape3", "Show Object_5_7_1/polySurfaceShape2",
               "Hide Object_5_7_2/polySurfaceShape1"}, 30},
      {5, 10, {"Show Object_5_7_3/GischtShape", "Hide Object_5_7/polySurfaceShape3", "Hide Object_5_7_1/polySurfaceShape2",
               "Show Object_5_7_2/polySurfaceShape1"}, 50},
      {0, 10, {"Show Object_5_7_3/GischtShape", "Hide Object_5_7/polySurfaceShape3", "Show Object_5_7_1/polySurfaceShape2",
               "Hide Object_5_7_2/polySurfaceShape1"}, -1},
      {10, 10, {"Show Object_5_7_3/GischtShape", "Show Object_5_7/polySurfaceShape3", "Hide Object_5_7_1/polySurfaceShape2",
                "Hide Object_5_7_2/polySurfaceShape1"}, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.total));
    log.calls.clear();
    View().ProgressEntries().clear();
    tower.SetProgress(c.current, c.total);
    tower.Draw(View(), 5, 7);
    EXPECT_EQ(log.calls, c.calls);
    if (c.percent < 0) {
      EXPECT_TRUE(View().ProgressEntries().empty());
    } else {
      ASSERT_EQ(View().ProgressEntries().size(), 1u);
      EXPECT_EQ(View().ProgressEntries()[0].type, 39);
      EXPECT_EQ(View().ProgressEntries()[0].percent, c.percent);
    }
  }

  CTownObjectGfx record;
  record.columns = 2, record.height = 60;
  for (int16_t x : {10, 30}) {
    record.fireAnchors.emplace_back();
    record.fireAnchors.back().push_back(std::make_unique<CFrameSet>());
    record.fireAnchors.back().back()->offsetX = x;
    record.fireAnchors.back().back()->offsetY = 20;
  }
  log.calls.clear();
  AddFireSpots(3, 4, record);
  RemoveFireSpots(3, 4, record);
  // Cell (3, 4) lies at map (119, 53): the picture's left 34 pixels left of it, its top 60 above.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"AddFire 1027 95,13,0 53", "AddFire 66563 115,13,0 53",
                                                 "RemoveFire 1027", "RemoveFire 66563"}));
}
}  // namespace
