// The town minimap drawn for real under the offscreen driver, hosted in a test screen the way
// the map panel hosts it: a drawable laid over it whose filter hands the mouse to the minimap.
// A harbour town on the coast (sand, grass, streets over the water picture), its houses, the
// warehouse, the square, walls, trees and fields, two ships' markers and the pulsing frame.
// The player presses and drags on it with real mouse messages and the view follows. The
// picture is written to the build folder as town-minimap.png (docs/screens/ keeps it).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "../InterfaceFixture.h"
#include "TownViewFixture.h"
#include "plexa/Object.h"
#include "support/BuildTree.h"
#include "win/Window.h"

namespace {
// What the map panel's filter does for the town map: the mouse over the drawable laid on it
// goes to the minimap with the town page's codes; the event is never consumed.
class CMinimapHost : public NPlexa::CObject {
 public:
  explicit CMinimapHost(CTownMap* map) : NPlexa::CObject("MinimapHost"), m_map(map) {}
  bool EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) override {
    auto* mouse = dynamic_cast<NPlexa::CMouseEvent*>(event);
    if (!mouse) return false;
    const bool left = (mouse->Buttons() & NPlexa::MOUSE_LEFT) != 0;
    switch (event->Type()) {
      case NPlexa::EVENT_MOUSE_MOVE: m_map->OnMouse(mouse->Point(), CLightningView::kMove); break;
      case NPlexa::EVENT_MOUSE_DOWN: m_map->OnMouse(mouse->Point(), left ? 0 : 2); break;
      case NPlexa::EVENT_MOUSE_UP: m_map->OnMouse(mouse->Point(), left ? 1 : 3); break;
      default: break;
    }
    return false;
  }

 private:
  CTownMap* m_map;
};

constexpr int kMapLeft = 256, kMapTop = 150, kMapWidth = 512, kMapHeight = 452;

class TownMapPicture : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    g_pTextureMgr = engine->Textures();
    GetTownViewSeams().loading = &loading;
    GetTownViewSeams().grid = &grid;
    view = std::make_unique<CLightningView>("CLightningView");
    view->Initialized(true);
    view->Resize(1024, 768);
    SetLightningView(view.get());
    screen = Load("CScreen TOWNMAP_TEST 0 0 1024 768\n"
                  "\tCTownMap MAP_TownMap 256 150 512 452\n"
                  "\tCDrawable MAP_EventFilter_Drwbl 256 150 512 452\n");
    ASSERT_NE(screen, nullptr);
    map = dynamic_cast<CTownMap*>(Window().FindDrawable("MAP_TownMap"));
    ASSERT_NE(map, nullptr);
    host = std::make_unique<CMinimapHost>(map);
    Window().FindDrawable("MAP_EventFilter_Drwbl")->InstallEventFilter(host.get());
    GetTownViewSeams().minimap = map;
  }
  void TearDown() override {
    if (screen) screen->Destroy();
    host.reset();
    SetLightningView(nullptr);
    view.reset();
    for (uint32_t t : loading.tiles) g_pTextureMgr->ReleaseTexture(t);
    GetTownViewSeams() = STownViewSeams{};
    g_pTextureMgr = nullptr;
    InterfaceDrawTest::TearDown();
  }
  // A ground layer over the whole grid: `cover` gives the alpha of a texel (x, y), in one colour.
  uint32_t Layer(const char* name, uint32_t rgb, const std::function<uint32_t(int, int)>& cover) {
    NSkarnel::TextureDesc desc;
    desc.width = desc.height = 256;
    const uint32_t t = g_pTextureMgr->CreateTexture(name, NSkarnel::kTextureKindPicture, desc);
    std::vector<uint32_t> texels(256 * 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) texels[size_t(y) * 256 + size_t(x)] = std::min(255u, cover(x, y)) << 24 | rgb;
    g_pTextureMgr->WritePixels(t, texels.data(), 256 * 4);
    return t;
  }
  // A placed object of a record type with its footprint.
  void Place(uint16_t index, uint8_t column, uint8_t row, uint8_t type, uint8_t columns, uint8_t rows, int32_t state = 0) {
    auto object = std::make_unique<townview::CTestObject>();
    object->type = type;
    object->displayState = state;
    NSkarnel::TextureDesc desc;
    desc.width = desc.height = 1;
    object->gfx.mainTexture = g_pTextureMgr->CreateTexture("object", NSkarnel::kTextureKindPicture, desc);
    object->gfx.type = type;
    object->gfx.columns = columns;
    object->gfx.rows = rows;
    ASSERT_TRUE(view->PutAt(std::move(object), index));
    grid.Place(column, row, index, type);
  }
  // The screen pixel of a minimap texel (x, y) of the 256 x 226 picture.
  static NPlexa::CPoint Texel(int x, int y) { return NPlexa::CPoint{kMapLeft + x * 2 + 1, kMapTop + y * 2 + 1}; }

  townview::SLog log;
  townview::CRecordingLoading loading{log};
  townview::CRecordingGrid grid{log};
  std::unique_ptr<CLightningView> view;
  NPlexa::CDrawable* screen = nullptr;
  CTownMap* map = nullptr;
  std::unique_ptr<CMinimapHost> host;
};

bool Bluish(uint32_t argb) { return (argb & 0xFF) > ((argb >> 16) & 0xFF) + 40; }
}  // namespace

TEST_F(TownMapPicture, AHarbourTownOnItsMinimapAndThePlayerMovesTheViewByPressAndDrag) {
  // The coast runs down at texel x 150 to 170: land to the left, the bay to the right.
  auto coast = [](int y) { return 150 + (y % 40 < 20 ? y % 20 : 20 - y % 20); };
  loading.tiles[0] = Layer("sand", 0xC8C0A0, [&](int x, int y) { return x < coast(y) ? 255u : 0u; });
  loading.tiles[1] = Layer("grass", 0x70A040, [&](int x, int y) {
    return x < coast(y) - 30 && (x / 24 + y / 24) % 3 == 0 ? 200u : 0u;
  });
  loading.tiles[3] = Layer("streets", 0x807060, [&](int x, int y) {
    return x < coast(y) - 8 && (y % 34 < 3 || x % 46 < 3) ? 255u : 0u;
  });
  // Houses of 6 x 6 cells in blocks between the streets, the warehouse (lit by its display
  // state), the church, the town square, a wall along the land side, trees and fields.
  uint16_t index = 1;
  for (int block = 0; block < 12; ++block) {
    const uint8_t column = uint8_t(10 + (block % 4) * 14), row = uint8_t(40 + (block / 4) * 40);
    Place(index++, column, row, uint8_t(63 + block % 6), 6, 6);
    Place(index++, uint8_t(column + 6), uint8_t(row + 14), uint8_t(71 + block % 5), 6, 6, block % 3 == 0 ? 2 : 0);
  }
  Place(index++, 66, 120, 60, 6, 6, 2);
  Place(index++, 40, 160, 59, 6, 6);
  Place(index++, 30, 110, 62, 4, 4);
  for (int row = 20; row < 210; row += 2) Place(index++, 3, uint8_t(row), 38, 1, 1);
  for (int i = 0; i < 40; ++i) Place(index++, uint8_t(6 + i * 3 % 50), uint8_t(12 + i * 37 % 190), 5, 1, 1);
  for (int i = 0; i < 16; ++i) Place(index++, uint8_t(20 + i % 4), uint8_t(196 + i / 4 * 2), 90, 1, 1, i % 2 ? 2 : 0);
  view->Activate(CStadtHandle());
  // Two ships in the bay: a large one (blue) and a small one (white).
  view->AddMapMarker(1);
  view->AddMapMarker(2);
  view->SetMapMarker(1, 3600, 800, 2);
  view->SetMapMarker(2, 3800, 1500, 1);
  map->BuildMarkers(*view);

  // A press on the minimap centres the view there; a drag carries it; the release far outside
  // ends the drag and a later move changes nothing.
  const NPlexa::CPoint press = Texel(90, 100);
  client->MsgMouseMove(press.x, press.y, 0);
  client->MsgLButtonDown(press.x, press.y, win::MK_LBUTTON);
  EXPECT_TRUE(map->IsDragging());
  EXPECT_FLOAT_EQ(view->GetCentreX(), float((press.x - kMapLeft) * 4352 / kMapWidth));
  EXPECT_FLOAT_EQ(view->GetCentreY(), float((press.y - kMapTop) * 2373 / kMapHeight));
  const NPlexa::CPoint drag = Texel(100, 110);
  client->MsgMouseMove(drag.x, drag.y, win::MK_LBUTTON);
  const float x = float((drag.x - kMapLeft) * 4352 / kMapWidth), y = float((drag.y - kMapTop) * 2373 / kMapHeight);
  EXPECT_FLOAT_EQ(view->GetCentreX(), x);
  EXPECT_FLOAT_EQ(view->GetCentreY(), y);
  client->MsgLButtonUp(20, 20, 0);
  EXPECT_FALSE(map->IsDragging());
  client->MsgMouseMove(press.x, press.y, 0);
  EXPECT_FLOAT_EQ(view->GetCentreX(), x);

  // Ten frames of 40 ms, one pulse step each: 30, 60 ... 240, 255, 225.
  view->UpdateViewRect();
  std::unique_ptr<NYor::CImage> picture = DrawFrames([] {}, 10, BinaryPath("screens/town-minimap.png"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(map->GetBrightness(), 225);
  auto at = [&](NPlexa::CPoint p) { return picture->At(p.x, p.y); };

  // The bay shows the water's blue; the sand its tint; inside their footprints a house white,
  // the town square dark, the lit warehouse's translucent green over the ground; the ships'
  // dots blue and white.
  EXPECT_TRUE(Bluish(at(Texel(230, 60)))) << std::hex << at(Texel(230, 60));
  const uint32_t sand = at(Texel(60, 6));
  EXPECT_GT((sand >> 16) & 0xFF, sand & 0xFF);
  EXPECT_TRUE(ColourNear(at(Texel(20, 35)), 0xFFFFFFFFu));
  EXPECT_TRUE(ColourNear(at(Texel(60, 107)), 0xFF282828u));
  const uint32_t warehouse = at(Texel(132, 115));
  EXPECT_GT((warehouse >> 8) & 0xFF, (warehouse >> 16) & 0xFF);
  EXPECT_TRUE(ColourNear(at(Texel(3600 * 256 / 4352 + 1, 800 * 226 / 2373 + 1)), 0xFF0000FFu));
  EXPECT_TRUE(ColourNear(at(Texel(3800 * 256 / 4352 + 1, 1500 * 226 / 2373 + 1)), 0xFFFFFFFFu));

  // The frame: grey at the brightness, its left edge where the view's left side maps.
  const CLightningView::SViewRect& v = view->GetViewRect();
  const int left = kMapLeft + int(v.left * kMapWidth / 4352), mid = kMapTop + int(y * kMapHeight / 2373);
  const uint32_t edge = at(NPlexa::CPoint{left, mid});
  const int grey = map->GetBrightness();
  EXPECT_TRUE(ColourNear(edge, 0xFF000000u | uint32_t(grey) * 0x010101u, 12)) << std::hex << edge;
}
