// The null device: every renderer operation works without a display or a window.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "skarnel/Skarnel.h"
#include "support/TempTree.h"

using namespace NSkarnel;

// Ends by restoring the real device so later tests in the process are not affected.
TEST(NullDevice, WorksWithoutAWindowAndSavesABlackPicture) {
  // Set before EnterSkarnel so the renderer handed back is the null device.
  UseNullDevice(true);
  IRenderer* renderer = nullptr;
  // EnterSkarnel returns 1 on success; here only the renderer is asked for.
  ASSERT_EQ(EnterSkarnel(0, 0, 1, 0, nullptr, &renderer, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 1);
  PresentationParameters params;
  params.width = 40;
  params.height = 30;
  ASSERT_TRUE(renderer->CreateDevice(1, nullptr, &params, 128, 0, 0));
  const float far = 1.0f;
  renderer->BeginScene();
  renderer->Clear(kClearTarget | kClearZBuffer, 0, nullptr, 0xFFFFFFFF, &far, 0);
  renderer->EndScene();
  renderer->Present(nullptr, nullptr, nullptr);
  // Reset to 20 x 10 full screen; the viewport and the saved picture follow the new size.
  params.width = 20;
  params.height = 10;
  params.windowed = 0;
  ASSERT_TRUE(renderer->ResetDevice(&params));
  Viewport v;
  renderer->GetViewport(&v);
  EXPECT_EQ(v.width, 20u);
  EXPECT_EQ(v.height, 10u);
  // It draws into no texture: a render target cannot be bound.
  EXPECT_FALSE(renderer->CanRenderToTexture());
  TextureDesc desc;
  desc.width = desc.height = 16;
  desc.format = kTextureFormatXRGB;
  ITextureManager* textures = nullptr;
  // A second entry, asking only for the texture manager, also returns 1 while the first is active.
  ASSERT_EQ(EnterSkarnel(0, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, &textures, nullptr, nullptr, 1), 1);
  const TextureHandle target = textures->CreateTexture("target", kTextureKindTarget, desc);
  EXPECT_FALSE(renderer->SetRenderTarget(target));
  // The refused bind leaves 0, the back buffer, bound.
  EXPECT_EQ(renderer->GetRenderTarget(), 0u);
  textures->ReleaseTexture(target);

  TempTree files{"null-device"};
  std::string path = files / "frame.jpg";
  // The saved picture is the reset back buffer, hence 20 x 10 when read back.
  ASSERT_TRUE(renderer->GetPictureWriter()->Save(kPictureJpeg, 80, path.c_str()));
  EXPECT_FALSE(renderer->GetPictureWriter()->Save(7, 80, path.c_str())) << "only JPEG is known";
  SDL_Surface* picture = IMG_Load(path.c_str());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->w, 20);
  EXPECT_EQ(picture->h, 10);
  SDL_FreeSurface(picture);
  ExitSkarnel();  // releases the device still held
  UseNullDevice(false);
}

TEST(NullDevice, IsTheOnlyWayToStartWithoutADisplay) {
  // Runs the body in a re-executed child so the environment change and SDL video state stay out of
  // this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the video state is per process
  // The unknown driver makes the plain entry fail with 0; with the null device it returns 1 and a
  // renderer, and only then is the exit code 0.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        IRenderer* renderer = nullptr;
        int withoutNull = EnterSkarnel(0, 0, 1, 0, nullptr, &renderer, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        UseNullDevice(true);
        int withNull = EnterSkarnel(0, 0, 1, 0, nullptr, &renderer, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        ExitSkarnel();
        std::exit(withoutNull == 0 && withNull == 1 && renderer ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
