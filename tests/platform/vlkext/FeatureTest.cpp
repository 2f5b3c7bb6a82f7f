// The extension's feature slots on a real device: present when a device draws, absent when the
// options switch them off, and set-ups that cannot succeed refused.

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include <string>

#include "ExtensionFixture.h"
#include "skarnel/DrawContext.h"
#include "skarnel/SceneDrawable.h"
#include "skarnel/Skarnel.h"
#include "support/BuildTree.h"
#include "support/DeviceWindow.h"
#include "support/EngineSettings.h"
#include "vlkext/Extension.h"
#include "vlkext/Features.h"
#include "win/Window.h"

using namespace NVlkExt;

namespace {
class Features : public CExtensionFixture {
 protected:
  // No device is made here; each test makes it when it needs one.
  void SetUp() override { Enter(64, 64); }
};
}  // namespace

TEST_F(Features, AreThereOnlyWhileADeviceDraws) {
  ASSERT_NE(Start(), nullptr);
  // With no device yet, the slots are empty.
  EXPECT_EQ(extension->GetFeature(kFeatureWater), nullptr);
  ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
  for (int index : {kFeatureSeaChart, kFeatureShipScene, kFeatureWater, kFeatureCoast, kFeatureFly, kFeatureReflection,
                    kFeatureSeaEnvironment, kFeatureParticles, kFeatureBallRenderer, kFeatureWhitecaps, kFeatureParticleLoader})
    EXPECT_NE(extension->GetFeature(index), nullptr) << index;
  // These indices stay empty even with a device.
  for (int index : {6, 12, 13, 14}) EXPECT_EQ(extension->GetFeature(index), nullptr) << index;
}

TEST_F(Features, ReflectionIsAbsentWhileTheOptionIsOff) {
  // Written before Start, which is when the extension reads its options.
  settings.WriteOptions("[Options]\nREFLECTION=0\n");
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
  EXPECT_EQ(extension->GetFeature(kFeatureReflection), nullptr);
  // Only reflection goes; water stays.
  EXPECT_NE(extension->GetFeature(kFeatureWater), nullptr);
}

TEST_F(Features, SetUpsThatCannotSucceedAreRefused) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
  auto* water = static_cast<IWaterSurface*>(extension->GetFeature(kFeatureWater));
  auto* reflection = static_cast<IReflectionTarget*>(extension->GetFeature(kFeatureReflection));
  auto* ships = static_cast<IShipScene*>(extension->GetFeature(kFeatureShipScene));
  auto* loader = static_cast<IParticleLoader*>(extension->GetFeature(kFeatureParticleLoader));
  // No file reader: no settings file, no particle file, no ship model.
  EXPECT_FALSE(water->Setup(12.0f, 8, 8, "CV2Water/MainMenue.dat", 0));
  // A grid of 0 and a negative size are refused as well.
  EXPECT_FALSE(water->Setup(12.0f, 0, 8, "CV2Water/MainMenue.dat", 0));
  EXPECT_FALSE(water->Setup(-1.0f, 8, 8, "CV2Water/MainMenue.dat", 0));
  EXPECT_EQ(loader->Load("CV2Particle/MainMenueFire.txt"), nullptr);
  EXPECT_FALSE(ships->DrawShipPicture(3, 0, NSkarnel::Viewport{0, 0, 32, 32, 0.0f, 1.0f}));
  EXPECT_FALSE(ships->DrawShipPicture(18, 0, NSkarnel::Viewport{0, 0, 32, 32, 0.0f, 1.0f}));
  // Both too small a target and too large one are refused; 1024 by 512 is accepted.
  EXPECT_FALSE(reflection->Setup(8, 512));
  EXPECT_FALSE(reflection->Setup(1024, 100000));
  ASSERT_TRUE(reflection->Setup(1024, 512));
  EXPECT_NE(reflection->GetTexture(), 0u);
  // Its pass mirrors the view in the plane and gives it back.
  renderer3D->SetTransform(NSkarnel::kTransformView, glm::mat4(1.0f));
  reflection->BeginPass(glm::vec3(0.0f), glm::vec3(0, 1, 0));
  EXPECT_EQ(renderer3D->GetPassFlags() & NSkarnel::kPassReflection, NSkarnel::kPassReflection);
  EXPECT_FLOAT_EQ(renderer3D->GetTransform(NSkarnel::kTransformView)[1][1], -1.0f);
  reflection->EndPass();
  // EndPass clears the pass flags and puts back the view it was given.
  EXPECT_EQ(renderer3D->GetPassFlags(), 0u);
  EXPECT_EQ(renderer3D->GetTransform(NSkarnel::kTransformView), glm::mat4(1.0f));
  // A new device leaves the old target's texture behind.
  renderer->ReleaseDevice();
  // Releasing the device empties the target's texture.
  EXPECT_EQ(reflection->GetTexture(), 0u);
  reflection->Release();
}

TEST_F(Features, TheShipPictureDrawsIntoItsViewportOnly) {
  NSkarnel::SetFileReader([](const char* name, std::string& data) {
    data = ReadWholeFile(SourcePath("data/") + name);
    return !data.empty();
  });
  // Six by three cells of 128 pixels: 768 by 384.
  params.width = 6 * 128;
  params.height = 3 * 128;
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
  auto* ships = static_cast<IShipScene*>(extension->GetFeature(kFeatureShipScene));
  renderer->BeginScene();
  const float far = 1.0f;
  // Cleared to 0xFF203040 with depth 1, the colour the gaps are checked against.
  renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF203040, &far, 0);
  // Every type, each under another nation's flag, in a sheet of 6 x 3 pictures.
  for (int type = 0; type < IShipScene::kShipTypes; ++type)
    EXPECT_TRUE(ships->DrawShipPicture(type, type % 5,
                                       NSkarnel::Viewport{static_cast<uint32_t>(type % 6 * 128),
                                                          static_cast<uint32_t>(type / 6 * 128), 120, 120, 0.0f, 1.0f}))
        << type;
  // Drawing is finished before the pixels are read back.
  NSkarnel::FinishDrawing();
  std::vector<uint32_t> pixels(params.width * params.height);
  // BGRA bytes read into uint32 give 0xAARRGGBB on little-endian machines, so the low 24 bits
  // compare with the clear colour.
  glReadPixels(0, 0, params.width, params.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  // Each picture holds a ship; the gaps between them keep the cleared colour.
  for (int type = 0; type < IShipScene::kShipTypes; ++type) {
    int ship = 0, gap = 0;
    for (uint32_t y = 0; y < 128; ++y)
      for (uint32_t x = 0; x < 128; ++x) {
        const uint32_t gx = type % 6 * 128 + x, gy = type / 6 * 128 + y;
        // Viewport rows count from the top and GL rows from the bottom, hence height - 1 - gy.
        const uint32_t c = pixels[(params.height - 1 - gy) * params.width + gx] & 0xFFFFFF;
        if (x < 120 && y < 120) ship += c != 0x203040;
        else gap += c != 0x203040;
      }
    // More than a tenth of the 14400 pixels must differ from the clear colour.
    EXPECT_GT(ship, 120 * 120 / 10) << type;
    EXPECT_EQ(gap, 0) << type;
  }
  // The engine's scene is the one it was.
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");
  // Made opaque before saving.
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), params.width, params.height, 32, params.width * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* upright = SDL_CreateRGBSurfaceWithFormat(0, params.width, params.height, 32, SDL_PIXELFORMAT_ARGB8888);
  // Rows are turned top-down for the PNG.
  for (uint32_t y = 0; y < params.height; ++y)
    std::memcpy(static_cast<uint8_t*>(upright->pixels) + y * upright->pitch,
                static_cast<uint8_t*>(sheet->pixels) + (params.height - 1 - y) * sheet->pitch, params.width * 4);
  std::filesystem::create_directories(BinaryPath("screens"));
  IMG_SavePNG(upright, BinaryPath("screens/ships.png").c_str());
  SDL_FreeSurface(upright);
  SDL_FreeSurface(sheet);
  NSkarnel::SetFileReader({});
}
