// The 2D renderer and the texture manager on the OpenGL device under the offscreen driver:
// exact pixels, clipping, lines, blend modes, atlas pages without bleeding, large textures,
// changed pixels and the number of draw calls.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "skarnel/Skarnel.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"
#include "yor/Yor.h"

using namespace NSkarnel;

namespace {
class Renderer2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::StartVideo();
    UseNullDevice(false);
    ASSERT_EQ(EnterSkarnel(1, 2, 1, 0, nullptr, &renderer, &r2d, nullptr, &textures, nullptr, nullptr, 1), 1);
    window = support::CreateHiddenWindow(128, 96);
    ASSERT_TRUE(support::CreateDeviceOn(renderer, window, 128, 96));
  }
  void TearDown() override {
    ExitSkarnel();
    win::DestroyWindow(window);
  }
  TextureHandle Solid(uint32_t w, uint32_t h, uint32_t argb) {
    TextureDesc d;
    d.width = w;
    d.height = h;
    TextureHandle t = textures->CreateTexture("solid", kTextureKindPicture, d);
    std::vector<uint32_t> pixels(size_t(w) * h, argb);
    EXPECT_TRUE(textures->WritePixels(t, pixels.data(), w * 4));
    return t;
  }
  // One frame drawn by `draw` on the background (opaque black); its pixels.
  template <class F>
  std::unique_ptr<NYor::CImage> Frame(F draw, uint32_t background = 0xFF000000u) {
    const float depth = 1.0f;
    renderer->BeginScene();
    renderer->Clear(kClearTarget, 0, nullptr, background, &depth, 0);
    r2d->Begin2D();
    draw();
    r2d->End2D();
    renderer->EndScene();
    const std::string path = PicturePath("r2d");
    EXPECT_TRUE(renderer->GetPictureWriter()->Save(kPicturePng, 100, path.c_str()));
    auto picture = NYor::LoadImageFile(path);
    std::remove(path.c_str());
    return picture;
  }
  uint32_t Rgb(const NYor::CImage& i, int x, int y) { return i.At(x, y) & 0xFFFFFFu; }
  // The picture file of this test in this process: tests of other programs and clones run beside
  // it and write theirs into the same temporary folder.
  static std::string PicturePath(const char* stem) {
    return ::testing::TempDir() + "/" + stem + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + std::to_string(::getpid()) + ".png";
  }

  IRenderer* renderer = nullptr;
  IRenderer2D* r2d = nullptr;
  ITextureManager* textures = nullptr;
  win::HWND window = nullptr;
};
}  // namespace

TEST_F(Renderer2DTest, PicturesLandOnExactPixelsWithoutBleedingFromTheirAtlasNeighbours) {
  const TextureHandle green = Solid(4, 4, 0xFF00FF00u), red = Solid(4, 4, 0xFFFF0000u);
  auto shot = Frame([&] {
    r2d->SetTexture(green);
    r2d->DrawRect(FRect{10, 10, 42, 42});  // 4 x 4 stretched eightfold
    r2d->SetTexture(red);
    r2d->Blit(50, 10);
  });
  for (int i = 10; i < 42; ++i) {
    EXPECT_EQ(Rgb(*shot, i, 10), 0x00FF00u) << i;  // the top and left edges: no neighbour mixed in
    EXPECT_EQ(Rgb(*shot, 41, i), 0x00FF00u) << i;
  }
  EXPECT_EQ(Rgb(*shot, 42, 20), 0u);
  EXPECT_EQ(Rgb(*shot, 50, 10), 0xFF0000u);
  EXPECT_EQ(Rgb(*shot, 53, 13), 0xFF0000u);
  EXPECT_EQ(Rgb(*shot, 54, 13), 0u);
  EXPECT_EQ(r2d->GetFrameStats().batches, 1u);
}

TEST_F(Renderer2DTest, ClippingLinesAndBlendModes) {
  auto shot = Frame([&] {
    r2d->SetDrawMode(kDrawFlat);
    r2d->EnableClipping(true);
    r2d->SetClipRect(win::RECT{20, 20, 30, 30});
    r2d->SetColor(0xFFFFFFFFu);
    r2d->DrawRect(FRect{0, 0, 100, 100});
    r2d->EnableClipping(false);
    const FPoint line[2] = {{40, 50}, {60, 50}};
    r2d->DrawLineList(line, 2, 1.0f);
    r2d->SetColor(0x80FF0000u);
    r2d->DrawRect(FRect{70, 10, 80, 20});  // half red over black
    r2d->SetBlendMode(kBlendCopy);
    r2d->DrawRect(FRect{90, 10, 100, 20});  // red replaces whatever alpha says
    r2d->SetBlendMode(kBlendAdd);
    r2d->SetColor(0xFF0000FFu);
    r2d->DrawRect(FRect{90, 10, 100, 20});  // blue added to it
  });
  EXPECT_EQ(Rgb(*shot, 20, 20), 0xFFFFFFu);
  EXPECT_EQ(Rgb(*shot, 29, 29), 0xFFFFFFu);
  EXPECT_EQ(Rgb(*shot, 30, 25), 0u);  // right and bottom edges are outside the clip
  EXPECT_EQ(Rgb(*shot, 19, 25), 0u);
  EXPECT_EQ(Rgb(*shot, 40, 50), 0xFFFFFFu);
  EXPECT_EQ(Rgb(*shot, 60, 50), 0xFFFFFFu);  // both ends of a line
  EXPECT_EQ(Rgb(*shot, 50, 49), 0u);
  EXPECT_EQ(Rgb(*shot, 50, 51), 0u);
  EXPECT_NEAR(int(Rgb(*shot, 75, 15) >> 16), 128, 2);
  EXPECT_EQ(Rgb(*shot, 95, 15), 0xFF00FFu);
}

TEST_F(Renderer2DTest, LargeTexturesChangedPixelsAndANewDevice) {
  const TextureHandle big = Solid(600, 20, 0xFF3060C0u), small = Solid(8, 8, 0xFF00FF00u);
  auto draw = [&] {
    r2d->SetTexture(big);
    r2d->Blit(0, 0);
    r2d->SetTexture(small);
    r2d->Blit(10, 40);
  };
  auto shot = Frame(draw);
  EXPECT_EQ(Rgb(*shot, 100, 10), 0x3060C0u);
  // Pixels written after the first draw show in the next one.
  const std::vector<uint32_t> white(4, 0xFFFFFFFFu);
  ASSERT_TRUE(textures->WriteRect(small, 2, 2, 2, 2, white.data(), 8));
  ASSERT_TRUE(textures->WriteRect(big, 100, 5, 2, 2, white.data(), 8));
  shot = Frame(draw);
  EXPECT_EQ(Rgb(*shot, 12, 42), 0xFFFFFFu);
  EXPECT_EQ(Rgb(*shot, 11, 41), 0x00FF00u);
  EXPECT_EQ(Rgb(*shot, 100, 5), 0xFFFFFFu);
  // A new device remakes every device copy from the pixels kept in memory.
  PresentationParameters params;
  params.width = 128;
  params.height = 96;
  params.window = window;
  ASSERT_TRUE(renderer->CreateDevice(1, window, &params, 0, 0, 0));
  shot = Frame(draw);
  EXPECT_EQ(Rgb(*shot, 12, 42), 0xFFFFFFu);
  EXPECT_EQ(Rgb(*shot, 50, 10), 0x3060C0u);
  // Refused descriptions and pitches.
  TextureDesc wide;
  wide.width = kMaxTextureSide + 1;
  wide.height = 1;
  bool refused = false;
  try {
    textures->CreateTexture("x", 2, wide);
  } catch (IBaseException* e) {
    e->Release();
    refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_FALSE(textures->WritePixels(small, white.data(), 8 * 4 - 1));
  textures->ReleaseTexture(small);
  EXPECT_FALSE(textures->IsValid(small));
}

TEST_F(Renderer2DTest, SquareTexturesOverlayBlendingLineStripsAndTriangles) {
  // Kind 6 is square, its edge the larger side rounded up to a power of two.
  TextureDesc d;
  d.width = 20;
  d.height = 10;
  const TextureHandle square = textures->CreateTexture("needle", kTextureKindSquare, d);
  EXPECT_EQ(textures->GetWidth(square), 32u);
  EXPECT_EQ(textures->GetHeight(square), 32u);
  EXPECT_EQ(textures->GetEdge(square), 32u);
  const TextureHandle green = Solid(20, 10, 0xFF00FF00u);
  EXPECT_EQ(textures->GetEdge(green), 20u);

  auto shot = Frame(
      [&] {
        r2d->SetDrawMode(kDrawFlat);
        r2d->SetColor(0x80FF0000u);
        r2d->DrawRect(FRect{0, 0, 10, 10});  // blend 1 makes the target half opaque
        r2d->SetBlendMode(kBlendOverlay);
        r2d->DrawRect(FRect{10, 0, 20, 10});  // blend 7 leaves its alpha alone
        r2d->SetBlendMode(kBlendAlpha);
        r2d->SetColor(0xFFFFFFFFu);
        const FPoint strip[3] = {{30, 40}, {50, 40}, {50, 60}};
        r2d->DrawLineStrip(strip, 3, 1.0f);
        // A textured quad as two triangles; a last incomplete triple and a triangle naming a
        // corner that does not exist are left out.
        r2d->SetDrawMode(kDrawPicture);
        r2d->SetTexture(green);
        const FVertex quad[4] = {{60, 40, 0, 0}, {80, 40, 1, 0}, {80, 60, 1, 1}, {60, 60, 0, 1}};
        const uint16_t indices[10] = {0, 1, 2, 0, 2, 3, 0, 1, 9, 2};
        r2d->DrawIndexedTriangles(quad, 4, indices, 10);
        // Each corner in its own colour: a flat triangle fading from white to black.
        r2d->SetTexture(0);
        const FVertex fade[3] = {{90, 10, 0, 0, 0xFFFFFFFFu}, {120, 10, 0, 0, 0xFF000000u}, {90, 40, 0, 0, 0xFFFFFFFFu}};
        const uint16_t one[3] = {0, 1, 2};
        r2d->DrawIndexedTriangles(fade, 3, one, 3);
      },
      0x00000000u);
  EXPECT_NEAR(int(shot->At(5, 5) >> 24), 128, 2);
  EXPECT_NEAR(int((shot->At(5, 5) >> 16) & 0xFF), 128, 2);
  EXPECT_EQ(shot->At(15, 5) >> 24, 0u);
  EXPECT_NEAR(int((shot->At(15, 5) >> 16) & 0xFF), 128, 2);
  for (const auto& [x, y] : {std::pair{30, 40}, {40, 40}, {50, 40}, {50, 50}, {50, 60}})
    EXPECT_EQ(Rgb(*shot, x, y), 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(Rgb(*shot, 40, 50), 0u);
  EXPECT_EQ(Rgb(*shot, 62, 58), 0x00FF00u);
  EXPECT_EQ(Rgb(*shot, 78, 42), 0x00FF00u);
  EXPECT_EQ(Rgb(*shot, 81, 50), 0u);
  EXPECT_GT(Rgb(*shot, 91, 11) & 0xFF, 0xE0u);
  EXPECT_LT(Rgb(*shot, 115, 11) & 0xFF, 0x40u);
  textures->ReleaseTexture(square);
}

TEST_F(Renderer2DTest, SpritesWithDepthSortByDepthWhateverTheOrderAndClearTexelsHideNothing) {
  const TextureHandle red = Solid(8, 8, 0xFFFF0000u), green = Solid(8, 8, 0xFF00FF00u),
                      blue = Solid(8, 8, 0xFF0000FFu);
  EXPECT_STREQ(textures->GetName(red), "solid");
  EXPECT_STREQ(textures->GetName(0), "");
  // A sprite with a clear middle column.
  TextureDesc d;
  d.width = d.height = 8;
  const TextureHandle holed = textures->CreateTexture("holed", kTextureKindPicture, d);
  std::vector<uint32_t> pixels(64, 0xFFFFFF00u);
  for (int y = 0; y < 8; ++y) pixels[size_t(y) * 8 + 3] = pixels[size_t(y) * 8 + 4] = 0;
  ASSERT_TRUE(textures->WritePixels(holed, pixels.data(), 32));

  const float far = 1.0f;
  renderer->BeginScene();
  renderer->Clear(kClearTarget | kClearZBuffer, 0, nullptr, 0xFF000000u, &far, 0);
  r2d->Begin2D();
  // Near first, far second: the far one stays behind where they overlap.
  r2d->SetTexture(red);
  r2d->DrawDepthRect(0, 0, 0.3f, 32, 32, 0.0f, 0, 0, 8, 8);
  r2d->SetTexture(green);
  r2d->DrawDepthRect(16, 0, 0.6f, 32, 32, 0.0f, 0, 0, 8, 8);
  // Through the clear column of the near sprite, what lies behind it shows.
  r2d->SetTexture(holed);
  r2d->DrawDepthRect(64, 0, 0.1f, 32, 32, 0.0f, 0, 0, 8, 8);
  r2d->SetTexture(green);
  r2d->DrawDepthRect(64, 8, 0.5f, 32, 16, 0.0f, 0, 0, 8, 8);
  // A sprite whose depth runs from 0.2 at its top to 0.8 at its bottom crosses one at 0.5.
  r2d->SetTexture(blue);
  r2d->DrawDepthRect(0, 48, 0.5f, 32, 32, 0.0f, 0, 0, 8, 8);
  r2d->SetTexture(red);
  r2d->DrawDepthRect(0, 48, 0.2f, 32, 32, 0.6f, 0, 0, 8, 8);
  // Drawn without depth afterwards, a picture lies over all of them.
  r2d->SetTexture(0);
  r2d->SetDrawMode(kDrawFlat);
  r2d->SetColor(0xFFFFFFFFu);
  r2d->DrawRect(FRect{100, 0, 110, 10});
  r2d->End2D();
  renderer->EndScene();
  const std::string path = PicturePath("r2d_depth");
  ASSERT_TRUE(renderer->GetPictureWriter()->Save(kPicturePng, 100, path.c_str()));
  auto shot = NYor::LoadImageFile(path);
  std::remove(path.c_str());
  ASSERT_TRUE(shot);
  EXPECT_EQ(Rgb(*shot, 20, 10), 0xFF0000u);  // the overlap keeps the near sprite
  EXPECT_EQ(Rgb(*shot, 40, 10), 0x00FF00u);
  EXPECT_EQ(Rgb(*shot, 68, 16), 0xFFFF00u);
  EXPECT_EQ(Rgb(*shot, 80, 16), 0x00FF00u);   // the clear column
  EXPECT_EQ(Rgb(*shot, 16, 52), 0xFF0000u);   // upper part of the slanted sprite in front
  EXPECT_EQ(Rgb(*shot, 16, 76), 0x0000FFu);   // its lower part behind
  EXPECT_EQ(Rgb(*shot, 104, 4), 0xFFFFFFu);
}

TEST_F(Renderer2DTest, ARenderTargetIsDrawnIntoAndThenDrawnUpright) {
  TextureDesc desc;
  desc.width = 64;
  desc.height = 48;
  desc.format = kTextureFormatXRGB;
  const TextureHandle target = textures->CreateTexture("target", kTextureKindTarget, desc);
  ASSERT_TRUE(renderer->CanRenderToTexture());
  // Its pixels live on the device alone.
  std::vector<uint32_t> pixels(64u * 48u, 0xFFFFFFFFu);
  EXPECT_FALSE(textures->WritePixels(target, pixels.data(), 64 * 4));
  EXPECT_FALSE(textures->ReadPixels(target, pixels.data(), 64 * 4));
  // Only a render target takes the colour-only format; a picture is no target.
  bool refused = false;
  try {
    textures->CreateTexture("x", kTextureKindPicture, desc);
  } catch (IBaseException* e) {
    e->Release();
    refused = true;
  }
  EXPECT_TRUE(refused);
  const TextureHandle red = Solid(4, 4, 0xFFFF0000u), green = Solid(4, 4, 0xFF00FF00u);
  EXPECT_FALSE(renderer->SetRenderTarget(red));
  EXPECT_EQ(renderer->GetRenderTarget(), 0u);

  // Red over its top half, green over the bottom; the viewport is the target's whole.
  ASSERT_TRUE(renderer->SetRenderTarget(target));
  EXPECT_EQ(renderer->GetRenderTarget(), target);
  Viewport v;
  renderer->GetViewport(&v);
  EXPECT_EQ(v.width, 64u);
  EXPECT_EQ(v.height, 48u);
  renderer->BeginScene();
  r2d->Begin2D();
  r2d->SetTexture(red);
  r2d->DrawRect(FRect{0, 0, 64, 24});
  r2d->SetTexture(green);
  r2d->DrawRect(FRect{0, 24, 64, 48});
  r2d->End2D();
  renderer->EndScene();
  ASSERT_TRUE(renderer->SetRenderTarget(0));
  renderer->GetViewport(&v);
  EXPECT_EQ(v.width, 128u);

  // Drawn from at (10, 20): upright, and nothing of it went to the back buffer.
  auto shot = Frame([&] {
    r2d->SetTexture(target);
    r2d->Blit(10, 20);
  });
  EXPECT_EQ(Rgb(*shot, 12, 22), 0xFF0000u);
  EXPECT_EQ(Rgb(*shot, 70, 40), 0xFF0000u);
  EXPECT_EQ(Rgb(*shot, 12, 66), 0x00FF00u);
  EXPECT_EQ(Rgb(*shot, 73, 60), 0x00FF00u);
  EXPECT_EQ(Rgb(*shot, 5, 5), 0u);
  EXPECT_EQ(Rgb(*shot, 100, 80), 0u);

  // A target released while bound gives way to the back buffer.
  ASSERT_TRUE(renderer->SetRenderTarget(target));
  textures->ReleaseTexture(target);
  EXPECT_EQ(renderer->GetRenderTarget(), 0u);
  shot = Frame([&] {
    r2d->SetTexture(green);
    r2d->DrawRect(FRect{0, 0, 128, 96});
  });
  EXPECT_EQ(Rgb(*shot, 120, 90), 0x00FF00u);
}
