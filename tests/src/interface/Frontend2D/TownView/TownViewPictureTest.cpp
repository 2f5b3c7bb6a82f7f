// The town view drawn for real under the offscreen driver, at every zoom level: a 3D column
// standing on a map point through the camera's matrices, two upright sprites at the depth the
// camera gives them (one standing lower, in front of the column; one higher, behind it), and
// the page's speech bubble above a speaking inhabitant. The picture of zoom 0.5 is written to
// the build folder as town-view-camera.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/SprechBlase.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "Frontend2D/TownView/TownScreen.h"
#include "../InterfaceFixture.h"
#include "TownViewFixture.h"
#include "skarnel/Files.h"
#include "skarnel/Mesh.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"

#include "support/BuildTree.h"

namespace {
// Offsets in map pixels from the column's foot: the sprites stand 12 pixels lower and higher
// on the map, each 24 wide and 24 high, the lower one over the column's right half, the higher
// one over its left half.
constexpr int kSpriteStep = 12, kSpriteSize = 24;
// The column: 24 map pixels wide, 60 world units high, one unit deep.
constexpr float kHalfWidth = 12.0f, kColumnHeight = 60.0f;

// A red box of 2 x 1 x 2 around the origin's vertical axis, standing on y = 0, every face drawn
// both ways round so that no winding hides it.
std::string Column() {
  NSkarnel::CMesh mesh;
  const float x[2] = {-1, 1}, y[2] = {0, 1}, z[2] = {-1, 1};
  auto corner = [&](int i) { return glm::vec3(x[i & 1], y[(i >> 1) & 1], z[(i >> 2) & 1]); };
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& face : faces) {
    const uint16_t base = uint16_t(mesh.Vertices().size());
    for (int i : face) {
      NSkarnel::SMeshVertex v;
      v.position = corner(i);
      v.colour[1] = v.colour[2] = 0;
      mesh.Vertices().push_back(v);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) mesh.Indices().push_back(uint16_t(base + i));
  }
  return mesh.Write();
}

// Draws the two sprites in the object pass, at the camera's depths for their foot points.
class CSpriteGrid : public townview::CRecordingGrid {
 public:
  using CRecordingGrid::CRecordingGrid;
  void Draw(CLightningView& view, ETownPass pass) override {
    if (pass != ETownPass::Objects) return;
    for (const SSprite& s : sprites) Sprite(view, s);
  }
  struct SSprite {
    float x, y;  // foot, map pixels: the left end of the sprite's bottom edge
    NSkarnel::TextureHandle texture;
  };
  std::vector<SSprite> sprites;

 private:
  static void Sprite(CLightningView& view, const SSprite& s) {
    const CLightningView::SViewRect& r = view.GetViewRect();
    const float scale = view.GetPixelScale();
    const int left = int((s.x - r.left) * scale), foot = int((s.y - r.top) * scale);
    const int size = int(float(kSpriteSize) * scale);
    const CViewCamera& camera = GetViewCamera();
    const float top = camera.GetSpriteDepth(float(foot), float(size));
    g_pRenderer2D->SetTexture(s.texture);
    g_pRenderer2D->SetColor(0xFFFFFFFFu);
    g_pRenderer2D->DrawDepthRect(left, foot - size, top, size, size, camera.GetSpriteDepth(float(foot), 0.0f) - top, 0,
                                 0, 1, 1);
  }
};

class TownViewPicture : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    // The whole engine for the view: its 3D renderer and scene as well as the 2D renderer.
    ASSERT_EQ(NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D, &g_pTextureMgr,
                                     &g_pScene, nullptr, 1),
              1);
    NSkarnel::SetFileReader([this](const char* name, std::string& data) {
      auto it = files.find(name);
      if (it == files.end()) return false;
      data = it->second;
      return true;
    });
    files["scenes/column.mesh"] = Column();
    green = Texture("green", 0xFF20C020u);
    blue = Texture("blue", 0xFF2040E0u);
    SetTownKeySource({[](int) { return false; }, [] { return false; }, [] { return false; }});
    GetTownViewSeams().grid = &grid;
    page = std::make_unique<CTownScreen>();
    page->Setup(nullptr);
    ASSERT_NE(page->View(), nullptr);
    ASSERT_NE(page->Bubble(), nullptr);
    page->Show(true);
    page->ActivateTown(0);
  }
  void TearDown() override {
    page->Close();
    page.reset();
    DestroyTownView();
    GetTownViewSeams() = STownViewSeams{};
    SetTownKeySource({});
    for (NSkarnel::TextureHandle t : {green, blue}) g_pTextureMgr->ReleaseTexture(t);
    NSkarnel::SetFileReader({});
    g_pRenderer = nullptr;
    g_pRenderer2D = nullptr;
    g_pRenderer3D = nullptr;
    g_pTextureMgr = nullptr;
    g_pScene = nullptr;
    InterfaceDrawTest::TearDown();
  }
  NSkarnel::TextureHandle Texture(const char* name, uint32_t argb) {
    NSkarnel::TextureDesc desc;
    desc.width = desc.height = 1;
    const NSkarnel::TextureHandle t = g_pTextureMgr->CreateTexture(name, NSkarnel::kTextureKindPicture, desc);
    g_pTextureMgr->WritePixels(t, &argb, 4);
    return t;
  }
  // The column put on the map point, in the engine's world: x as on the map, the map's y as
  // the depth of the ground plane.
  void StandColumnAt(float mapX, float mapY) {
    const CViewCamera& camera = GetViewCamera();
    char node[256];
    std::snprintf(node, sizeof node,
                  R"(<scene><environment sun="0 -1 0" sunColour="0 0 0" ambient="1 1 1"/>
                     <node name="column" mesh="column.mesh" pos="%g 0 %g" scale="%g %g 0.5"/></scene>)",
                  camera.MapToWorldX(mapX), camera.MapToWorldY(mapY), kHalfWidth, kColumnHeight);
    files["scenes/column.xml"] = node;
    if (NSkarnel::INode* old = g_pScene->GetRootNode()->FindNode("column")) g_pScene->DeleteObject(old);
    ASSERT_TRUE(g_pScene->LoadSceneFile("column.xml", g_pScene->GetRootNode()));
  }
  CLightningView& View() { return *page->View(); }
  NPlexa::CPoint Screen(float mapX, float mapY) {
    View().UpdateViewRect();
    const CLightningView::SViewRect& r = View().GetViewRect();
    return NPlexa::CPoint{int((mapX - r.left) * View().GetPixelScale()), int((mapY - r.top) * View().GetPixelScale())};
  }

  std::map<std::string, std::string> files;
  townview::SLog log;
  CSpriteGrid grid{log};
  NSkarnel::TextureHandle green = 0, blue = 0;
  std::unique_ptr<CTownScreen> page;
};

bool Red(uint32_t argb) { return ((argb >> 16) & 0xFF) > 120 && ((argb >> 8) & 0xFF) < 40 && (argb & 0xFF) < 40; }
bool Green(uint32_t argb) { return ((argb >> 8) & 0xFF) > 150 && ((argb >> 16) & 0xFF) < 80; }
bool Blue(uint32_t argb) { return (argb & 0xFF) > 180 && ((argb >> 16) & 0xFF) < 80; }
}  // namespace

TEST_F(TownViewPicture, AColumnStandsOnItsMapPointAndSortsAgainstSpritesAtEveryZoom) {
  for (int level : {0, 1, 2, 3}) {
    SCOPED_TRACE("zoom level " + std::to_string(level));
    // Level 3 belongs to the harbour battle; the other levels show the bubble as well.
    if (level == 3) {
      townview::CRecordingLoading loading{log};
      loading.harbourBattle = true;
      GetTownViewSeams().loading = &loading;
      page->ActivateTown(0);
      GetTownViewSeams().loading = nullptr;
      ASSERT_TRUE(View().IsHarbourBattle());
    }
    View().SetCentre(2000.0f, 1200.0f);
    View().SetTargetZoomLevel(level);
    View().SetFrameSeconds(1.0f);
    View().StepZoom();
    ASSERT_EQ(View().GetZoomLevel(), level);
    const float zoom = CLightningView::kZoomLevels[level], scale = 1.0f / zoom;

    // The foot of the column 40 and 30 map pixels from the centre; the sprites beside it.
    const float px = 2040.0f, py = 1230.0f;
    StandColumnAt(px, py);
    grid.sprites = {{px, py + kSpriteStep, green}, {px - kSpriteSize, py - kSpriteStep, blue}};
    const NPlexa::CPoint foot = Screen(px, py);
    // An inhabitant speaking 100 map pixels left of the column.
    if (level < 3) {
      View().RemoveAll();
      auto* walker = new townview::CTestWalker(9);
      View().AddWalker(int32_t(px - 100.0f) << 16, int32_t(py) << 16, 0, 9, 96, 0, walker);
      const NPlexa::CPoint at = Screen(px - 100.0f, py - 20.0f);
      View().PickAt(float(at.x), float(at.y), true);
      ASSERT_EQ(View().GetSpeakingWalker(), walker);
      page->SetSpeechText(u"Bla, Bla, Bla...");
      page->ShowSpeechBubble(true);
    }
    const std::string name = level == 0 ? "town-view-camera.png" : "";
    std::unique_ptr<NYor::CImage> picture =
        Draw(name.empty() ? "" : BinaryPath("screens/") + name);
    ASSERT_NE(picture, nullptr);
    auto at = [&](float dx, float dy) {
      const NPlexa::CPoint p = Screen(px + dx, py + dy);
      return picture->At(p.x, p.y);
    };

    // The column stands on the foot's pixel: the lowest red pixel a quarter in from its left
    // side lies on the foot's row, and its sides lie 12 map pixels either way.
    const int x = Screen(px - kHalfWidth / 2, py).x;
    int lowest = -1;
    for (int y = 0; y < picture->Height(); ++y)
      if (Red(picture->At(x, y))) lowest = y;
    EXPECT_NEAR(lowest, foot.y, 1);
    const int row = Screen(px, py - 40.0f).y;
    int leftmost = -1, rightmost = -1;
    for (int i = 0; i < picture->Width(); ++i)
      if (Red(picture->At(i, row))) {
        if (leftmost < 0) leftmost = i;
        rightmost = i;
      }
    EXPECT_NEAR(leftmost, foot.x - kHalfWidth * scale, 1);
    EXPECT_NEAR(rightmost + 1, foot.x + kHalfWidth * scale, 1);
    // The sprite standing lower covers the column; the column covers the one standing higher,
    // which shows beside it.
    EXPECT_TRUE(Green(at(kHalfWidth / 2, -kSpriteStep / 2))) << std::hex << at(kHalfWidth / 2, -kSpriteStep / 2);
    EXPECT_TRUE(Red(at(-kHalfWidth / 2, -kSpriteStep - 8))) << std::hex << at(-kHalfWidth / 2, -kSpriteStep - 8);
    EXPECT_TRUE(Blue(at(-kHalfWidth - 6, -kSpriteStep - 8))) << std::hex << at(-kHalfWidth - 6, -kSpriteStep - 8);

    // The bubble sits centred above the speaker, 32 map pixels over its foot.
    if (level < 3) {
      const CSprechBlase& bubble = *page->Bubble();
      ASSERT_TRUE(bubble.IsVisible());
      const NPlexa::CRect box = bubble.AbsRect();
      const NPlexa::CPoint over = Screen(px - 100.0f, py - 32.0f);
      EXPECT_NEAR((box.left + box.right) / 2, over.x, 1);
      EXPECT_NEAR(box.bottom, over.y, 1);
      EXPECT_GT(box.Width(), 40);
      int light = 0;
      for (int y = box.top + 1; y < box.bottom - 1; ++y)
        for (int i = box.left + 1; i < box.right - 1; ++i)
          if ((picture->At(i, y) & 0xFF) > 0x60) ++light;
      EXPECT_GT(light, box.Width() * box.Height() / 3);  // the light box over the dark ground
    }
  }
}
