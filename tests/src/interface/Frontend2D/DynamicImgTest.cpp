/*
 * Exercises CDynamicImg as a 64 × 64 control at (100, 100), drawn by the offscreen drawing
 * fixture. A texture is built from raw ARGB pixels and named from its size, and a row pitch
 * shorter than the width is refused. Failed file loads keep the previous texture and file name,
 * and a slot can see the decoded image first. Drawing checks that the source rectangle scales the
 * whole picture and that the clip rectangle cuts it. Fading out starts from the alpha the fade-in
 * reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/DynamicImg.h"
#include "InterfaceFixture.h"

namespace {
class DynamicImgTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    image = static_cast<CDynamicImg*>(Load("CDynamicImg Picture 100 100 64 64"));
    ASSERT_NE(image, nullptr);
  }
  CDynamicImg* image = nullptr;
};

// 64 x 64: red and blue quarters.
std::vector<uint32_t> Checker() {
  // Pixels whose x < 32 and y < 32 tests agree are red, the rest blue. This gives red top-left and
  // bottom-right quarters.
  std::vector<uint32_t> pixels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pixels[size_t(y) * 64 + size_t(x)] = ((x < 32) == (y < 32)) ? 0xFFFF0000u : 0xFF0000FFu;
  return pixels;
}
}  // namespace

TEST_F(DynamicImgTest, PixelsMakeANamedTextureAndANarrowPitchIsRefused) {
  std::vector<uint32_t> pixels(256 * 128, 0xFF336699u);
  // The pitch is 256 pixels × 4 bytes per row. The name shows width 256 and height 128 in
  // hexadecimal, as 100 and 80.
  ASSERT_TRUE(image->CreateFromPixels(pixels.data(), 256, 128, 256 * 4));
  EXPECT_EQ(image->TextureName(), "CDynamicImg_100_80");
  // The source rectangle reads top, left, bottom, right and covers the whole 256 × 128 picture.
  EXPECT_EQ(image->SourceRect(), (NPlexa::CRect{0, 0, 128, 256}));
  // A pitch one byte short of a full row is refused, and the earlier texture stays.
  EXPECT_FALSE(image->CreateFromPixels(pixels.data(), 256, 128, 256 * 4 - 1));
  EXPECT_EQ(image->TextureName(), "CDynamicImg_100_80");  // nothing changed
}

TEST_F(DynamicImgTest, AMissingFileKeepsThePictureAndTheFileName) {
  ASSERT_TRUE(image->LoadImage("images/interface/tab_button.yor"));
  EXPECT_EQ(image->FileName(), "images/interface/tab_button.yor");
  EXPECT_EQ(image->SourceRect(), (NPlexa::CRect{0, 0, 176, 44}));
  const NSkarnel::TextureHandle texture = image->Texture();
  // A missing file fails both loads and leaves the texture and file name unchanged.
  EXPECT_FALSE(image->LoadImage("images/interface/no_such_picture.yor"));
  EXPECT_FALSE(image->LoadImageFile("images/interface/no_such_picture.yor"));
  EXPECT_EQ(image->Texture(), texture);
  EXPECT_EQ(image->FileName(), "images/interface/tab_button.yor");
  // A slot sees the decoded pixels before they become the texture.
  int seenWidth = 0;
  ASSERT_TRUE(image->LoadImage("images/interface/caption_bg.yor", [&](NYor::CImage& i) { seenWidth = i.Width(); }));
  EXPECT_EQ(seenWidth, 96);
}

TEST_F(DynamicImgTest, ASmallSourceRectangleShowsTheWholePictureScaledDown) {
  const std::vector<uint32_t> pixels = Checker();
  ASSERT_TRUE(image->CreateFromPixels(pixels.data(), 64, 64, 64 * 4));
  // A 32 × 32 source rectangle draws the whole checker into x and y 100 to 132. Points 8 and 24
  // pixels in therefore fall in the 16-pixel quarters.
  image->SetSourceRect(NPlexa::CRect{0, 0, 32, 32});
  auto shot = Draw();
  ASSERT_TRUE(shot);
  // The whole checker in 32 x 32: red, blue, blue, red quarters of 16 pixels.
  EXPECT_TRUE(ColourNear(shot->At(108, 108), 0xFFFF0000));
  EXPECT_TRUE(ColourNear(shot->At(124, 108), 0xFF0000FF));
  EXPECT_TRUE(ColourNear(shot->At(108, 124), 0xFF0000FF));
  EXPECT_TRUE(ColourNear(shot->At(124, 124), 0xFFFF0000));
  // 0xFF1B2A36 is the colour where nothing is drawn.
  EXPECT_TRUE(ColourNear(shot->At(140, 140), 0xFF1B2A36));  // nothing beyond the 32 pixels
  // A clip rectangle cuts the picture.
  image->SetClipRect(NPlexa::CRect{0, 0, 32, 16});
  shot = Draw();
  EXPECT_TRUE(ColourNear(shot->At(108, 108), 0xFFFF0000));
  EXPECT_TRUE(ColourNear(shot->At(124, 108), 0xFF1B2A36));
}

TEST_F(DynamicImgTest, FadingOutStartsFromTheAlphaReachedSoFar) {
  const std::vector<uint32_t> pixels = Checker();
  ASSERT_TRUE(image->CreateFromPixels(pixels.data(), 64, 64, 64 * 4));
  // After 400 of 1000 ms, alpha is about 0.4 × 255 = 102.
  image->FadeIn(1000);
  Draw();
  now += 400;
  Draw();
  const uint32_t alpha = image->Color() >> 24;
  EXPECT_NEAR(int(alpha), 102, 2);
  // The fade-out begins at the 102 reached so far, not at full alpha.
  image->FadeOut(1000);
  EXPECT_EQ(image->Fader().Current(), int(alpha));
  Draw();  // the first step after a start only starts its clock
  // 2000 ms is past the 1000 ms fade, so alpha ends at 0.
  now += 2000;
  Draw();
  EXPECT_EQ(image->Color() >> 24, 0u);
}
