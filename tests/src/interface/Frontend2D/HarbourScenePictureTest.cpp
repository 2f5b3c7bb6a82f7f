// The harbour drawn for real under the offscreen driver, inside the control's rectangle over
// the painted harbour the screen shows behind it: its pixels checked, and the screenshot for
// docs/screens written to the build folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "support/BuildTree.h"
#include "support/EngineDevice.h"

namespace {
// The test's own painted harbour: a sky over a distant sea, with no geometry in it.
std::vector<uint32_t> PaintedHarbour(int width, int height) {
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  const int horizon = height * 47 / 100;
  auto mix = [](uint32_t a, uint32_t b, float t) {
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
      const float va = static_cast<float>((a >> shift) & 0xFF), vb = static_cast<float>((b >> shift) & 0xFF);
      out |= static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << shift;
    }
    return out;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      argb[static_cast<size_t>(y) * width + x] =
          y < horizon ? mix(0x6FA3D4, 0xE4ECEE, std::pow(static_cast<float>(y) / horizon, 1.6f))
                      : mix(0xA9C3CB, 0x3F7486, std::pow(static_cast<float>(y - horizon) / (height - horizon), 0.7f));
  return argb;
}

class HarbourPicture : public ::testing::Test {
 protected:
  void Build(int width, int height, int left, int top, int controlWidth, int controlHeight) {
    device = std::make_unique<CEngineDevice>(width, height);
    ASSERT_TRUE(device->ready);
    C3DHarbourScene::SetClockSource([this] { return device->now; });
    harbour.SetPos({left, top});
    harbour.SetSize(controlWidth, controlHeight);
    harbour.OnCreate();
    ASSERT_TRUE(harbour.HasScene());
    painted = PaintedHarbour(width, height);
  }
  void TearDown() override {
    harbour.OnDestroy();
    C3DHarbourScene::SetClockSource({});
  }
  // One frame as the start menu draws it: the painted screen, then the control.
  std::vector<uint32_t> Frame(uint32_t advance) {
    device->now += advance;
    device->Paint(painted);
    harbour.OnDraw();
    return device->Read();
  }
  // Where a point of the scene lands in the back buffer.
  glm::ivec2 OnScreen(const glm::vec3& p) const {
    NSkarnel::ICamera* camera = harbour.Camera();
    const glm::vec4 clip = camera->GetProjectionMatrix() * camera->GetViewMatrix(0.1f) * glm::vec4(p, 1.0f);
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(harbour.Rect().Width());
    const float y = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(harbour.Rect().Height());
    return {harbour.AbsPos().x + static_cast<int>(x), harbour.AbsPos().y + static_cast<int>(y)};
  }
  glm::vec3 Beacon() {
    g_pScene->SelectScene(harbour.SceneName().c_str());
    const glm::vec3 at(g_pScene->GetRootNode()->FindNode("leuchtfeuerShape")->GetWorldTransform()[3]);
    g_pScene->SelectScene("Default");
    return at;
  }
  uint32_t At(const std::vector<uint32_t>& p, int x, int y) const { return p[static_cast<size_t>(y) * device->Width() + x]; }
  uint32_t Painted(int x, int y) const { return painted[static_cast<size_t>(y) * device->Width() + x] & 0xFFFFFF; }

  std::unique_ptr<CEngineDevice> device;
  std::vector<uint32_t> painted;
  C3DHarbourScene harbour{"STM_Harbour"};
};

int Red(uint32_t c) { return (c >> 16) & 0xFF; }
int Green(uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(uint32_t c) { return c & 0xFF; }
}  // namespace

TEST_F(HarbourPicture, TheSceneCoversItsRectangleAndThePaintingShowsElsewhere) {
  const int left = 40, top = 30, width = 320, height = 240;
  Build(400, 300, left, top, width, height);
  // Two seconds for the fire to take hold, in frames of 200 ms.
  for (int i = 0; i < 10; ++i) Frame(200);
  const std::vector<uint32_t> first = Frame(200);
  const std::vector<uint32_t> second = Frame(40);

  int outsideChanged = 0, insideChanged = 0, skyChanged = 0;
  for (int y = 0; y < device->Height(); ++y)
    for (int x = 0; x < device->Width(); ++x) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      const bool changed = At(first, x, y) != Painted(x, y);
      if (!inside) outsideChanged += changed;
      if (inside) insideChanged += changed;
      // The sky over the town: nothing of the scene reaches the top rows (the galleon's flag
      // flies lower) before the first gull.
      if (inside && y < top + height * 8 / 100) skyChanged += changed;
    }
  EXPECT_EQ(outsideChanged, 0);
  EXPECT_EQ(skyChanged, 0);
  EXPECT_GT(insideChanged, width * height / 2);

  // Water in front of the quay: a sea colour of the scene's own, not the painting.
  const glm::ivec2 water = OnScreen({0.3f, 0.0f, 0.5f});
  ASSERT_TRUE(water.x > left && water.x < left + width && water.y > top && water.y < top + height);
  const uint32_t sea = At(first, water.x, water.y);
  EXPECT_NE(sea, Painted(water.x, water.y));
  EXPECT_GT(Blue(sea), Red(sea) + 20) << std::hex << sea;
  // The quay stands above the water on the screen.
  const glm::ivec2 quay = OnScreen({-1.0f, 0.14f, -2.4f});
  EXPECT_LT(quay.y, water.y);

  // Fire at the beacon: bright yellow and orange pixels just above the brazier.
  const glm::vec3 beacon = Beacon();
  const glm::ivec2 fire = OnScreen(beacon + glm::vec3(-0.02f, 0.07f, 0.0f));
  int fiery = 0, fireChanged = 0, waterChanged = 0;
  for (int y = fire.y - 6; y <= fire.y + 6; ++y)
    for (int x = fire.x - 6; x <= fire.x + 6; ++x) {
      const uint32_t c = At(first, x, y);
      if (Red(c) > 200 && Green(c) > 90 && Blue(c) < Red(c) - 40) ++fiery;
      fireChanged += At(first, x, y) != At(second, x, y);
    }
  EXPECT_GT(fiery, 3);
  // 40 ms later the waves have moved on and the flames flicker.
  EXPECT_GT(fireChanged, 3);
  for (int y = water.y - 10; y <= water.y + 10; ++y)
    for (int x = water.x - 20; x <= water.x + 20; ++x) waterChanged += At(first, x, y) != At(second, x, y);
  EXPECT_GT(waterChanged, 20);
}

TEST_F(HarbourPicture, Screenshot) {
  Build(1024, 768, 0, 0, 1024, 768);
  // Coarse frames until a gull is well on its way across, then the last seconds at 25 a second
  // for the fire.
  for (int frame = 0; frame < 25; ++frame) Frame(500);
  for (int frame = 0; frame < 24; ++frame) Frame(40);
  const std::vector<uint32_t> shot = Frame(40);
  EXPECT_NE(harbour.Gull(), nullptr);
  EXPECT_TRUE(device->SavePng(shot, BinaryPath("screens/harbour.png")));
}
