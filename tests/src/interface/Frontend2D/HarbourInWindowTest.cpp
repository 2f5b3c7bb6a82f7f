// The harbour as the start menu holds it: built by the drawable factory from a screen file,
// created and destroyed with its screen, and drawn by the window between the 2D drawables
// behind it and those in front of it.

#include <gtest/gtest.h>

#include <string>

#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "support/EngineDevice.h"
#include "support/OffscreenEngine.h"

namespace {
constexpr uint32_t kBackdrop = 0xFF204060, kPanel = 0xFFC08020;

bool Near(uint32_t rgb, uint32_t argb) { return ColourNear(rgb, argb, 4); }
}  // namespace

TEST(HarbourInWindow, DrawsBetweenThe2DBehindItAndThe2DInFrontOfIt) {
  CEngineDevice device(400, 300);
  ASSERT_TRUE(device.ready);
  C3DHarbourScene::SetClockSource([&device] { return device.now; });
  RegisterStartMenuDrawables();
  TestClient client(400, 300);

  NPlexa::CPlexaFile file;
  ASSERT_TRUE(file.Parse("CScreen MENU 0 0 400 300 color=0xFF204060\n"
                         "\tC3DHarbourScene MainMenuHarbourScene 40 30 320 240\n"
                         "\tCStatic Panel 300 200 100 100 color=0xFFC08020\n",
                         "test.screen"))
      << file.LastError();
  NPlexa::CDrawable* screen = NPlexa::g_pDrawableFab->CreateFromFile(nullptr, file);
  ASSERT_TRUE(screen);
  screen->Create();
  auto* harbour = dynamic_cast<C3DHarbourScene*>(screen->FindChild("MainMenuHarbourScene"));
  ASSERT_TRUE(harbour);
  EXPECT_STREQ(harbour->ClassName(), "C3DHarbourScene");
  EXPECT_TRUE(harbour->HasScene());

  for (int frame = 0; frame < 3; ++frame) {
    device.now += 200;
    const float depth = 1.0f;
    g_pRenderer->BeginScene();
    g_pRenderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF000000u, &depth, 0);
    client.Render();
    g_pRenderer->EndScene();
  }
  const std::vector<uint32_t> shot = device.Read();
  auto at = [&](int x, int y) { return shot[size_t(y) * 400 + size_t(x)]; };
  // Outside the control and in its sky (no geometry there) the backdrop drawn before it shows.
  EXPECT_TRUE(Near(at(10, 10), kBackdrop));
  EXPECT_TRUE(Near(at(200, 33), kBackdrop));
  // The scene covers most of its rectangle.
  int covered = 0;
  for (int y = 30; y < 200; y += 4)
    for (int x = 40; x < 300; x += 4) covered += !Near(at(x, y), kBackdrop);
  EXPECT_GT(covered, 65 * 43 / 3);
  // The panel drawn after it lies over the scene, on the viewport of the whole screen.
  EXPECT_TRUE(Near(at(310, 210), kPanel));
  EXPECT_TRUE(Near(at(395, 295), kPanel));

  // The scene goes with the screen.
  const std::string scene = harbour->SceneName();
  screen->Destroy();
  EXPECT_FALSE(g_pScene->SelectScene(scene.c_str()));
  C3DHarbourScene::SetClockSource({});
}
