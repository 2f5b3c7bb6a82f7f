// The sea battle's features on a real device with the committed content: the ship scene draws
// each ship as its hull at its damage level with its markers, items and flashes; the balls,
// whitecaps, seas, gulls and coast; the render states of the reflection pass; and the coast
// file's checks.

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Files.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Skarnel.h"
#include "support/BuildTree.h"
#include "support/DeviceWindow.h"
#include "support/EngineSettings.h"
#include "vlkext/Coast.h"
#include "vlkext/Extension.h"
#include "vlkext/Features.h"
#include "vlkext/SeaFeatures.h"
#include "vlkext/ShipScene.h"
#include "vlkext/WaterSurface.h"
#include "win/Window.h"

using namespace NVlkExt;

namespace {
constexpr int kSize = 256;
constexpr uint32_t kSea = 0x203040;

class CShips final : public IShipList {
 public:
  void ForEachShip(void (*visit)(const SShipPose&, void*), void* context) override {
    for (const SShipPose& pose : poses) visit(pose, context);
  }
  std::vector<SShipPose> poses;
};

SShipPose ShipAt(int type, float x, float y) {
  SShipPose pose;
  pose.type = type;
  const float scale = 6.0104074f;
  for (int i = 0; i < 16; ++i) pose.transform[i] = 0;
  pose.transform[0] = pose.transform[5] = pose.transform[10] = scale;
  pose.transform[12] = x;
  pose.transform[14] = y;
  pose.transform[15] = 1;
  pose.x = x;
  pose.y = y;
  pose.sailRatio = 1;
  return pose;
}

class SeaBattleFeatures : public CExtensionFixture {
 protected:
  void SetUp() override {
    NSkarnel::SetFileReader([](const char* name, std::string& data) {
      data = ReadWholeFile(SourcePath("data/") + name);
      return !data.empty();
    });
    Enter(kSize, kSize);
    ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
    ASSERT_NE(Start(), nullptr);
    ships = static_cast<CShipScene*>(static_cast<IShipScene*>(extension->GetFeature(kFeatureShipScene)));
  }
  void TearDown() override {
    CExtensionFixture::TearDown();
    NSkarnel::SetFileReader({});
  }
  // Looking down at (x, y) of the arena from above, 400 units across.
  void LookAt(float x, float y) {
    renderer3D->SetTransform(NSkarnel::kTransformView,
                             glm::lookAt(glm::vec3(x, 600.0f, y + 350.0f), glm::vec3(x, 0.0f, y), glm::vec3(0, 1, 0)));
    renderer3D->SetTransform(NSkarnel::kTransformProjection, glm::ortho(-200.0f, 200.0f, -200.0f, 200.0f, 1.0f, 3000.0f));
  }
  void Clear() {
    renderer->BeginScene();
    const float far = 1.0f;
    renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer | NSkarnel::kClearStencil, 0, nullptr,
                    0xFF000000u | kSea, &far, 0);
  }
  // Pixels of the picture that are not the sea.
  int Drawn() {
    NSkarnel::FinishDrawing();
    std::vector<uint32_t> pixels(kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) != kSea;
    return n;
  }

  CShipScene* ships = nullptr;
  CShips list;
};

TEST_F(SeaBattleFeatures, TheShipSceneDrawsTheShipsInTheArenaButNotThoseWaitingOrGone) {
  ASSERT_NE(ships, nullptr);
  list.poses = {ShipAt(5, 4000, 4000), ShipAt(9, 4100, 4000), ShipAt(17, 3900, 4000)};
  list.poses[1].stateClass = 1;  // waiting to be placed
  list.poses[2].stateClass = 1;  // a tower is drawn all the same
  list.poses[0].damageLevel = 4;
  ships->SetShips(&list);
  LookAt(4000, 4000);
  Clear();
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_EQ(ships->ShownShips(), 2);
  const int twoShips = Drawn();
  EXPECT_GT(twoShips, 200);
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");

  // Without ships nothing is drawn; the markers are a pass of their own.
  list.poses[0].marker = 2;
  list.poses[0].hasCourse = true;
  list.poses[0].courseX = 4050;
  list.poses[0].courseY = 4050;
  Clear();
  ships->RenderPass(IShipScene::kPassMarkers, 0);
  EXPECT_GT(Drawn(), 100);
  ships->SetShips(nullptr);
  Clear();
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_EQ(Drawn(), 0);
  // A hostile pose (a type out of range, a transform not finite) is left out.
  list.poses = {ShipAt(18, 4000, 4000), ShipAt(-1, 4000, 4000), ShipAt(3, 4000, 4000)};
  list.poses[2].transform[0] = std::numeric_limits<float>::quiet_NaN();
  ships->SetShips(&list);
  Clear();
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_EQ(ships->ShownShips(), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(SeaBattleFeatures, ObstacleItemsShowWhereTheyAreToldAndFlashesFadeOverFourTicks) {
  LookAt(1000, 1000);
  Clear();
  // A rock and a cannon position's foot; beyond the items: ignored.
  ships->SetItem(3, true, 1000, 0, 1000);
  ships->SetItem(IShipScene::kFirstCannonItem + IShipScene::kCannonItems - 1, true, 1000, 0, 1000);
  ships->SetItem(IShipScene::kItems, true, 1000, 0, 1000);
  ships->SetItem(-1, true, 1000, 0, 1000);
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_GT(Drawn(), 100);
  ships->SetItem(3, false, 0, 0, 0);
  Clear();
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_GT(Drawn(), 50);
  ships->SetItem(IShipScene::kFirstCannonItem + IShipScene::kCannonItems - 1, false, 0, 0, 0);
  Clear();
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_EQ(Drawn(), 0);

  SShipPose pose = ShipAt(5, 8000, 8000);
  pose.flashCount = 2;
  pose.flashes[0][0] = 1000, pose.flashes[0][1] = 5, pose.flashes[0][2] = 1000;
  pose.flashes[1][0] = std::numeric_limits<float>::infinity();
  list.poses = {pose};
  ships->SetShips(&list);
  ships->StepBattle();
  ASSERT_EQ(ships->Flashes().size(), 1u);
  list.poses[0].flashCount = 0;
  Clear();
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_GT(Drawn(), 10);
  for (int i = 0; i < CShipScene::kFlashTicks; ++i) ships->StepBattle();
  EXPECT_TRUE(ships->Flashes().empty());
  ships->ReleaseScene();
  EXPECT_EQ(ships->Ships(), nullptr);
}

TEST_F(SeaBattleFeatures, RenderStatesKeepWhatIsValidAndTheStencilMasksTheSecondDraw) {
  struct Case {
    uint32_t state, value, expected;
  };
  const Case cases[] = {
      {NSkarnel::kStateZFunc, NSkarnel::kCmpGreaterEqual, NSkarnel::kCmpGreaterEqual},
      {NSkarnel::kStateZFunc, 9, NSkarnel::kCmpGreaterEqual},
      {NSkarnel::kStateCullMode, NSkarnel::kCullClockwise, NSkarnel::kCullClockwise},
      {NSkarnel::kStateCullMode, 0, NSkarnel::kCullClockwise},
      {NSkarnel::kStateStencilEnable, 5, 1},
      {NSkarnel::kStateStencilPass, NSkarnel::kStencilReplace, NSkarnel::kStencilReplace},
      {NSkarnel::kStateStencilRef, 0x101, 1},
      {NSkarnel::kStateStencilFunc, NSkarnel::kCmpEqual, NSkarnel::kCmpEqual},
      {999, 1, 0},
  };
  EXPECT_EQ(renderer3D->GetRenderState(NSkarnel::kStateZFunc), NSkarnel::kCmpLessEqual);
  for (const Case& c : cases) {
    renderer3D->SetRenderState(c.state, c.value);
    EXPECT_EQ(renderer3D->GetRenderState(c.state), c.expected) << c.state << " " << c.value;
  }
  // A ship drawn with the stencil set to 1, then a second time where the stencil is 2: nothing.
  list.poses = {ShipAt(5, 4000, 4000)};
  ships->SetShips(&list);
  LookAt(4000, 4000);
  Clear();
  renderer3D->SetRenderState(NSkarnel::kStateZFunc, NSkarnel::kCmpLessEqual);
  renderer3D->SetRenderState(NSkarnel::kStateCullMode, NSkarnel::kCullCounterClockwise);
  renderer3D->SetRenderState(NSkarnel::kStateStencilFunc, NSkarnel::kCmpNotEqual);
  renderer3D->SetRenderState(NSkarnel::kStateStencilRef, 0);
  ships->RenderPass(IShipScene::kPassShips, 0);  // the stencil is 0 everywhere: nothing passes
  EXPECT_EQ(Drawn(), 0);
  renderer3D->SetRenderState(NSkarnel::kStateStencilFunc, NSkarnel::kCmpAlways);
  ships->RenderPass(IShipScene::kPassShips, 0);
  EXPECT_GT(Drawn(), 100);
  renderer3D->SetRenderState(NSkarnel::kStateStencilEnable, 0);
}

TEST_F(SeaBattleFeatures, EveryShippedSeaAndTheHarbourLoadAndOthersAreRefused) {
  auto* environment = static_cast<CSeaEnvironment*>(static_cast<ISeaEnvironment*>(extension->GetFeature(kFeatureSeaEnvironment)));
  ASSERT_NE(environment, nullptr);
  for (int v = 0; v < ISeaEnvironment::kSeaVariants; ++v) EXPECT_TRUE(environment->Init(v, -1, 0, 0, 0, 0)) << v;
  EXPECT_TRUE(environment->Init(ISeaEnvironment::kHarbour, 3, 27, 24, -6, 20));
  EXPECT_FALSE(environment->Init(15, -1, 0, 0, 0, 0));
  EXPECT_FALSE(environment->Exists());
  EXPECT_FALSE(environment->Init(-1, -1, 0, 0, 0, 0));
  EXPECT_TRUE(environment->Init(0, -1, 0, 0, 0, 0));
  LookAt(-80, 4000);
  environment->Release();
  EXPECT_FALSE(environment->Exists());

  auto* fly = static_cast<CFlyObject*>(static_cast<IFlyObject*>(extension->GetFeature(kFeatureFly)));
  fly->Start();
  EXPECT_TRUE(fly->Exists());
  fly->Step();
  fly->Render();
  fly->Release();
  EXPECT_FALSE(fly->Exists());
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");
}

TEST_F(SeaBattleFeatures, BallsAndWhitecapsAreDrawnAsBillboards) {
  auto* particles = static_cast<IParticleRenderer*>(extension->GetFeature(kFeatureParticles));
  auto* balls = static_cast<CBallRenderer*>(static_cast<IBallRenderer*>(extension->GetFeature(kFeatureBallRenderer)));
  particles->Init();
  struct CBalls : IBallList {
    int BallCount() override { return 3; }
    bool GetBall(int i, float (&p)[3]) override {
      p[0] = 4000 + 40.0f * i, p[1] = i == 2 ? std::numeric_limits<float>::quiet_NaN() : 20, p[2] = 4000;
      return true;
    }
  } flying;
  EXPECT_FALSE(balls->Init("CV2Particle/Missing.txt", &flying));
  ASSERT_TRUE(balls->Init("CV2Particle/CannonBall.txt", &flying));
  LookAt(4000, 4000);
  Clear();
  balls->Render();
  EXPECT_EQ(balls->Drawn(), 2u);
  EXPECT_GT(Drawn(), 0);
  balls->Release();

  auto* caps = static_cast<CWhitecaps*>(static_cast<IWhitecaps*>(extension->GetFeature(kFeatureWhitecaps)));
  EXPECT_FALSE(caps->Init(0, 15, 5));
  EXPECT_FALSE(caps->Init(5, 1000, 5));
  ASSERT_TRUE(caps->Init(5, 15, 5));
  EXPECT_EQ(caps->Count(), 5u * 15 * 15);
  for (int i = 0; i < 60; ++i) caps->Step();
  Clear();
  caps->Render();
  EXPECT_GT(Drawn(), 0);
  // Only the caps in the picture (400 units of the 8000) reach the device.
  const size_t shown = static_cast<CParticleRenderer*>(particles)->Billboards();
  EXPECT_GT(shown, 0u);
  EXPECT_LT(shown, caps->Count() / 20);
}

// The low and normal water detail (a coarse grid, the detail switch off) draw the cheap way,
// worked out at the vertices of a grid over what the camera sees: it still covers the view,
// its swell moves from step to step, and a ripple shows as a ring of lighter water.
TEST_F(SeaBattleFeatures, TheCheapWaterCoversTheViewMovesAndShowsRipples) {
  auto* water = static_cast<CWaterSurface*>(static_cast<IWaterSurface*>(extension->GetFeature(kFeatureWater)));
  struct SCase {
    int grid, flag;
    bool detail, cheap;
  } const cases[] = {{8, 0, false, true}, {8, 0, true, false}, {128, 0, false, false}, {16, 1, false, false}};
  for (const SCase& c : cases) {
    ASSERT_TRUE(water->Setup(8192, c.grid, c.grid, "CV2Water/SeaBattleView.dat", c.flag));
    water->SetDetail(c.detail);
    EXPECT_EQ(water->Cheap(), c.cheap) << c.grid << " " << c.flag << " " << c.detail;
  }
  ASSERT_TRUE(water->Setup(8192, 8, 8, "CV2Water/SeaBattleView.dat", 0));
  water->SetCentre(4096, 4096);
  water->SetDetail(false);
  LookAt(4000, 4000);
  const auto picture = [&] {
    Clear();
    water->Render();
    NSkarnel::FinishDrawing();
    std::vector<uint32_t> pixels(kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  const auto brightness = [](uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
  // It says so, and the view may leave its colour uncleared.
  EXPECT_TRUE(water->CoversView());
  const std::vector<uint32_t> first = picture();
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](uint32_t p) { return (p & 0xFFFFFF) == kSea; }), 0);
  for (int i = 0; i < 10; ++i) water->Step();
  const std::vector<uint32_t> later = picture();
  int moved = 0;
  for (size_t i = 0; i < first.size(); ++i) moved += first[i] != later[i];
  EXPECT_GT(moved, kSize * kSize / 4) << "the swell moves";
  // A ripple 20 units out from its point (full strength: 8 units, fading: further): the ring
  // lighter than the same water without it, the middle not.
  water->SetRipple(0, 4000, 0, 4000, 1.0f);
  const std::vector<uint32_t> rippled = picture();
  const auto at = [&](const std::vector<uint32_t>& p, float x, float y) {
    // LookAt shows 400 units over the picture's 256 pixels, the looked-at point in its middle.
    const int px = kSize / 2 + int((x - 4000) * kSize / 400), py = kSize / 2 - int((y - 4000) * kSize / 400 * 0.5f);
    return p[size_t(std::clamp(py, 0, kSize - 1)) * kSize + std::clamp(px, 0, kSize - 1)];
  };
  EXPECT_GT(brightness(at(rippled, 4008, 4000)), brightness(at(later, 4008, 4000)) + 20);
  EXPECT_LE(std::abs(brightness(at(rippled, 4060, 4000)) - brightness(at(later, 4060, 4000))), 3);
  // Where the cleared colour could show, the water does not claim the view: at the plane's
  // edge, with the horizon in sight, with the detail switch on, and once released.
  LookAt(150, 150);
  EXPECT_FALSE(water->CoversView()) << "the plane's edge";
  renderer3D->SetTransform(NSkarnel::kTransformView,
                           glm::lookAt(glm::vec3(4000, 30, 4000), glm::vec3(4000, 20, 3000), glm::vec3(0, 1, 0)));
  renderer3D->SetTransform(NSkarnel::kTransformProjection, glm::perspective(0.8f, 1.0f, 1.0f, 20000.0f));
  EXPECT_FALSE(water->CoversView()) << "the horizon";
  LookAt(4000, 4000);
  water->SetDetail(true);
  EXPECT_FALSE(water->CoversView()) << "per pixel";
  water->SetDetail(false);
  EXPECT_TRUE(water->CoversView());
  water->Release();
  EXPECT_FALSE(water->CoversView()) << "released";
}

// A picture of the battle's parts together, as the sea-battle view puts them: water, ships in
// their headings with sails, the commanded ship's ring, a rock, a flash and smoke.
TEST_F(SeaBattleFeatures, ABattlePictureShowsWaterShipsAndEffects) {
  auto* water = static_cast<IWaterSurface*>(extension->GetFeature(kFeatureWater));
  auto* particles = static_cast<IParticleRenderer*>(extension->GetFeature(kFeatureParticles));
  auto* loader = static_cast<IParticleLoader*>(extension->GetFeature(kFeatureParticleLoader));
  ASSERT_TRUE(water->Setup(8192, 128, 128, "CV2Water/SeaBattleView.dat", 0));
  water->SetCentre(4096, 4096);
  particles->Init();
  IParticleDefinition* smoke = loader->Load("CV2Particle/Smoke.txt");
  ASSERT_NE(smoke, nullptr);
  smoke->CreateEmitter(4000, 20, 3900, 1.0f);
  for (int i = 0; i < 10; ++i) particles->Step();
  const float kHeadings[] = {0.0f, 1.2f, 2.6f, 4.0f};
  list.poses.clear();
  for (int i = 0; i < 4; ++i) {
    SShipPose pose = ShipAt(4 * i + 1, 3880.0f + 90.0f * i, 3960.0f + 40.0f * (i % 2));
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), kHeadings[i], glm::vec3(0, 1, 0));
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(pose.x, 0, pose.y)) * turn * glm::scale(glm::mat4(1.0f), glm::vec3(6.0104074f));
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) pose.transform[c * 4 + r] = world[c][r];
    pose.damageLevel = static_cast<uint32_t>(i);
    pose.sailRatio = i == 3 ? 0.0f : 1.0f;
    list.poses.push_back(pose);
  }
  list.poses[0].marker = 2;
  ships->SetShips(&list);
  ships->SetItem(0, true, 4100, 0, 4080);
  LookAt(4000, 4000);
  Clear();
  water->Step();
  ships->RenderPass(IShipScene::kPassMarkers, 0);
  water->Render();
  ships->RenderPass(IShipScene::kPassShips, 0);
  particles->Render();
  NSkarnel::FinishDrawing();
  std::vector<uint32_t> pixels(kSize * kSize);
  glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  int sea = 0;
  for (uint32_t p : pixels) sea += (p & 0xFFFFFF) == kSea;
  EXPECT_LT(sea, kSize * kSize / 20) << "the water covers the picture";
  EXPECT_EQ(ships->ShownShips(), 4);
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* upright = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kSize; ++y)
    std::memcpy(static_cast<uint8_t*>(upright->pixels) + y * upright->pitch,
                static_cast<uint8_t*>(sheet->pixels) + (kSize - 1 - y) * sheet->pitch, kSize * 4);
  std::filesystem::create_directories(BinaryPath("screens"));
  IMG_SavePNG(upright, BinaryPath("screens/sea-battle-parts.png").c_str());
  SDL_FreeSurface(upright);
  SDL_FreeSurface(sheet);
  water->Release();
}

// The coast file: each damage named by its offset; the shipped writer's bytes read back.
TEST(CoastFile, ReadsWhatItWritesAndNamesTheOffsetOfEachFault) {
  SCoastFile coast;
  for (int i = 0; i < 6 * 5; ++i) coast.vertices.push_back(static_cast<float>(i));
  const std::string good = coast.Write();
  SCoastFile read;
  std::string error;
  ASSERT_TRUE(read.Parse("a.coa", good, &error)) << error;
  EXPECT_EQ(read.vertices, coast.vertices);
  struct Case {
    std::string bytes, error;
  };
  std::string badMagic = good, badVersion = good, badCount = good, badValue = good, notMultiple = good;
  badMagic[0] = 'X';
  badVersion[4] = 2;
  badCount[8] = 7;
  notMultiple[8] = 5;
  const float inf = std::numeric_limits<float>::infinity();
  std::memcpy(&badValue[12 + 4 * 7], &inf, 4);
  const Case cases[] = {
      {good.substr(0, 10), "a.coa: offset 10: file ends before its header"},
      {badMagic, "a.coa: offset 0: not a coast file"},
      {badVersion, "a.coa: offset 4: unknown version"},
      {notMultiple, "a.coa: offset 8: vertex count not a positive multiple of 6"},
      {badCount, "a.coa: offset 8: vertex count not a positive multiple of 6"},
      {good.substr(0, good.size() - 1), "a.coa: offset 131: size does not match the vertex count"},
      {good + "x", "a.coa: offset 132: size does not match the vertex count"},
      {badValue, "a.coa: offset 40: value not finite or beyond 100000"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read.Parse("a.coa", c.bytes, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(read.vertices.empty());
  }
}

}  // namespace
