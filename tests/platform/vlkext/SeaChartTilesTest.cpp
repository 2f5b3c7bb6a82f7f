// The chart's tiles decoded on worker threads: a picture decoder's results go to the keys they
// were asked under, and the chart scrolled and jumped across a whole small chart draws the
// right tile at every point, sea where a tile is missing, damaged or of another size; beyond the
// chart's last column and row no file is asked for and nothing is logged.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "archive/Archive.h"
#include "skarnel/DrawContext.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "vlkext/Features.h"
#include "vlkext/PictureDecoder.h"
#include "yor/Yor.h"

using namespace NVlkExt;

namespace {
constexpr int kColumns = 5, kRows = 4, kTile = ISeaChart::kTileSize;

// The colour of a tile's point: its column and row, and the 32-pixel block it lies in.
uint32_t Pattern(int column, int row, int x, int y) {
  const uint32_t r = 0x10 + column * 32 + x / 64 * 4, g = 0x10 + row * 32 + y / 64 * 4;
  const uint32_t b = 0x80 + (x / 32 % 2) * 0x20 + (y / 32 % 2) * 0x40;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

std::vector<char> PngBytes(const NYor::CImage& image, const std::string& path) {
  EXPECT_TRUE(NYor::SavePng(image, path));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

NYor::CImage Tile(int column, int row, int size = kTile) {
  NYor::CImage image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.At(x, y) = Pattern(column, row, x, y);
  return image;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
  return true;
}
}  // namespace

TEST(PictureDecoder, HandsEachResultToItsKeyAndForgetsWhatIsDropped) {
  TempTree tree("decoder");
  CPictureDecoder decoder(3);
  constexpr int kPictures = 12;
  for (int i = 0; i < kPictures; ++i)
    decoder.Request(uint64_t(i), PngBytes(Tile(i % kColumns, i / kColumns), (tree / "p.png").string()), "p.png",
                    i % 2 == 0);
  decoder.Request(100, {'n', 'o', 't'}, "bad.png", true);
  // Taken in reverse order, waiting: each key gets its own picture.
  for (int i = kPictures - 1; i >= 0; --i) {
    CPictureDecoder::SResult result;
    ASSERT_TRUE(decoder.Take(uint64_t(i), result, true)) << i;
    ASSERT_TRUE(result.picture) << i;
    EXPECT_EQ(result.picture->At(100, 200), Pattern(i % kColumns, i / kColumns, 100, 200)) << i;
    EXPECT_FALSE(decoder.Known(uint64_t(i)));
  }
  CPictureDecoder::SResult bad;
  ASSERT_TRUE(decoder.Take(100, bad, true));
  EXPECT_FALSE(bad.picture);
  EXPECT_FALSE(bad.error.empty());
  CPictureDecoder::SResult none;
  EXPECT_FALSE(decoder.Take(7, none, true));  // taken already: unknown

  const std::vector<char> bytes = PngBytes(Tile(1, 1), (tree / "q.png").string());
  for (uint64_t key = 0; key < 6; ++key) decoder.Request(key, bytes, "q.png", false);
  decoder.Keep([](uint64_t key) { return key % 2 == 0; });
  for (uint64_t key : {1, 3, 5}) {
    // Dropped unless a worker had it in hand when Keep came.
    CPictureDecoder::SResult result;
    if (decoder.Take(key, result, true)) {
      EXPECT_TRUE(result.picture);
    }
  }
  CPictureDecoder::SResult kept;
  EXPECT_TRUE(decoder.Take(4, kept, true));
  decoder.Clear();
  EXPECT_FALSE(decoder.Known(0));
  EXPECT_FALSE(decoder.Known(2));
}

namespace {
class SeaChartTiles : public CExtensionFixture {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  void SetUp() override {
    Enter(kWidth, kHeight);
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const std::string path = (tree / ("tiles/map" + std::to_string(column) + "_" + std::to_string(row) + ".yor")).string();
        if (column == 2 && row == 1) {
          tree.Write("tiles/map2_1.yor", "\x89PNG damaged");
        } else if (column == 3 && row == 0) {
          std::filesystem::create_directories(tree / "tiles");
          ASSERT_TRUE(NYor::SavePng(Tile(column, row, 128), path));
        } else if (!(column == 4 && row == 3)) {
          std::filesystem::create_directories(tree / "tiles");
          ASSERT_TRUE(NYor::SavePng(Tile(column, row), path));
        }
      }
    archive = arc_CreateArchiveSet();
    arc_SetDiscFolder(archive, tree.Root().string().c_str(), true);
    textures->SetArchiveSource([this] { return archive; });
  }
  void TearDown() override {
    CExtensionFixture::TearDown();
    arc_ReleaseArchiveSet(archive);
  }
  // What the chart must show at a map point.
  static uint32_t Expected(int x, int y) {
    if (x < 0 || y < 0) return ISeaChart::kSeaColour;
    const int column = x / kTile, row = y / kTile;
    if (column >= kColumns || row >= kRows || (column == 2 && row == 1) || (column == 3 && row == 0) ||
        (column == 4 && row == 3))
      return ISeaChart::kSeaColour;
    return Pattern(column, row, x % kTile, y % kTile);
  }
  // Draws the view at the origin and checks the middle of every 32-pixel block in it; the
  // number of wrong points.
  int DrawAndCheck(ISeaChart& chart, int originX, int originY) {
    renderer->BeginScene();
    const float far = 1.0f;
    renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF000000u, &far, 0);
    renderer2D->Begin2D();
    chart.Draw(originX, originY, 0, 0);
    renderer2D->End2D();
    renderer->EndScene();
    NSkarnel::FinishDrawing();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    renderer->Present(nullptr, nullptr, nullptr);
    int wrong = 0;
    for (int my = (originY + 64 * 32) / 32 * 32 - 64 * 32 + 16; my < originY + kHeight; my += 32)
      for (int mx = (originX + 64 * 32) / 32 * 32 - 64 * 32 + 16; mx < originX + kWidth; mx += 32) {
        if (mx < originX || my < originY) continue;
        const uint32_t seen = pixels[size_t(kHeight - 1 - (my - originY)) * kWidth + size_t(mx - originX)];
        if (!Near(seen, Expected(mx, my))) {
          if (++wrong <= 3)
            ADD_FAILURE() << "origin " << originX << "," << originY << " point " << mx << "," << my << ": " << std::hex
                          << seen << " for " << Expected(mx, my);
        }
      }
    return wrong;
  }

  TempTree tree{"seachart"};
  ARC_HANDLE archive = nullptr;
};
}  // namespace

TEST_F(SeaChartTiles, ScrollingAndJumpingAcrossTheChartDrawsTheRightTileEverywhere) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
  auto* chart = static_cast<ISeaChart*>(extension->GetFeature(kFeatureSeaChart));
  ASSERT_NE(chart, nullptr);
  chart->Init("tiles/", kWidth, kHeight, 8);
  // Back and forth over every row of the chart, less than a tile a step (the tiles ahead are
  // decoded while the view is still short of them), from beyond its top left corner to beyond
  // its bottom right one.
  int frames = 0, wrong = 0;
  bool forward = true;
  for (int y = -100; y < kRows * kTile + 60; y += 77, forward = !forward)
    for (int i = 0; i <= 20; ++i, ++frames) {
      const int x = -120 + (forward ? i : 20 - i) * (kColumns * kTile + 60) / 20;
      wrong += DrawAndCheck(*chart, x, y);
      EXPECT_LE(chart->CachedTiles(), 8);
    }
  EXPECT_GT(frames, 300);
  // Jumps to views not seen lately, the cache emptied between some of them.
  for (int jump = 0; jump < 24; ++jump) {
    if (jump % 3 == 0) chart->Release();
    wrong += DrawAndCheck(*chart, (jump * 397) % (kColumns * kTile) - 40, (jump * 251) % (kRows * kTile) - 30);
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SeaChartTiles, OnlyATileMissingInsideTheChartIsLogged) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
  auto* chart = static_cast<ISeaChart*>(extension->GetFeature(kFeatureSeaChart));
  ASSERT_NE(chart, nullptr);
  const CLogCapture log;
  chart->Init("tiles/", kWidth, kHeight, 8);
  // The bottom right corner of the chart, whose last tile is missing, with the sea beyond it,
  // and the ring of tiles around the view asked for ahead of need.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(DrawAndCheck(*chart, kColumns * kTile - 200 + 10 * i, kRows * kTile - 120 + 10 * i), 0);
  EXPECT_EQ(log.Count("the chart tile"), 1u) << log.Text();
  EXPECT_EQ(log.Count("map4_3.yor is missing"), 1u) << log.Text();
}
