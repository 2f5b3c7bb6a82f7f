// Damaged content never crashes: screen files, animation scripts and pictures of the game,
// mutated with a fixed seed thousands of times, are parsed, built, laid out and drawn (through
// the engine's null device) or refused with an error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "plexa/AnimFile.h"
#include "plexa/VideoSKS.h"
#include "support/BmpFile.h"
#include "support/BuildTree.h"
#include "support/DamagedScreen.h"
#include "support/DamagedText.h"
#include "support/NullEngineWindow.h"
#include "yor/Yor.h"

using namespace NPlexa;
namespace fs = std::filesystem;

namespace {
// Every seed is read from the game's data folder beside the sources.
const fs::path kData = SourceDir() / "data";

std::string Read(const fs::path& p) {
  // Reads in binary, so a picture or clip keeps every byte unchanged.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ending must include its dot, as in ".screen". Sorting by content fixes the seed order
// whatever order the directory lists, so each fixed random seed gives the same mutations on every
// run.
std::vector<std::string> Files(const char* folder, const char* ending) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kData / folder))
    if (e.path().extension() == ending) out.push_back(Read(e.path()));
  std::sort(out.begin(), out.end());
  return out;
}

// The window is kept in an optional so that it is built in SetUp, where ASSERT may stop the test.
// It is dropped in TearDown, so each test gets a fresh window.
class DamagedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    window.emplace(kData.string());
    ASSERT_TRUE(window->Ready());
  }
  void TearDown() override { window.reset(); }
  std::optional<NullEngineWindow> window;
};
}  // namespace

TEST_F(DamagedContent, ScreenFilesAreBuiltOrRefusedWithTheirLine) {
  const std::vector<std::string> seeds = Files("scripts", ".screen");
  ASSERT_GT(seeds.size(), 5u);
  // With a fixed seed, any crash reproduces with the same damaged text.
  std::mt19937 rng(20240611);
  int built = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    // Cycles through the seeds: with six seeds, pass 7 uses seed 1.
    const std::string text = Mutate(seeds[size_t(i) % seeds.size()], rng);
    CDrawable* d = BuildDamagedScreen(text);
    if (!d) {
      ++refused;
      continue;
    }
    ++built;
    // Each tree that builds is drawn once and destroyed before the next one.
    window->Client().Render();
    d->Destroy();
  }
  // Both counts must pass 100, so the mutations are neither so mild that every tree builds nor so
  // harsh that every tree is refused.
  EXPECT_GT(built, 100);
  EXPECT_GT(refused, 100);
  EXPECT_TRUE(window->Client().GetWindowManager().Root()->Children().empty() ||
              window->Client().GetWindowManager().Root()->Children().size() == 1);  // at most the tooltip window
}

TEST_F(DamagedContent, AnimationScriptsParseOrFail) {
  const std::vector<std::string> seeds = Files("scripts", ".anim");
  ASSERT_GT(seeds.size(), 90u);
  std::mt19937 rng(7);
  int parsed = 0;
  for (int i = 0; i < 4000; ++i) {
    // Steps through the seeds seven at a time: with 91 seeds, pass 2 uses seed 14.
    const std::string text = Mutate(seeds[size_t(i * 7) % seeds.size()], rng);
    std::string error;
    auto data = CAnimFile::Parse(text, "damaged.anim", &error);
    if (!data) {
      // The 13 characters are "damaged.anim:", so every error must begin with the file name and a
      // colon.
      EXPECT_EQ(error.compare(0, 13, "damaged.anim:"), 0) << error;
      continue;
    }
    ++parsed;
    EXPECT_FALSE(data->frames.empty());
    for (const SAnimFrame& f : data->frames) {
      EXPECT_GT(f.source.Width(), 0);
      EXPECT_LE(f.source.right, CAnimFile::kMaxSide);
    }
  }
  EXPECT_GT(parsed, 500);
}

TEST_F(DamagedContent, PicturesDecodeOrThrow) {
  std::vector<std::string> seeds;
  for (const char* name : {"images/interface/button_short.yor", "images/interface/caption_bg.yor"})
    seeds.push_back(Read(kData / name));
  // A small 24-bit BMP as well, the other format the game reads.
  seeds.push_back(Bmp24(7, 5, [](int x, int y) { return uint32_t((x * 7 + y * 13) * 0x10305); }));
  std::mt19937 rng(99);
  int decoded = 0, refused = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string bytes = Mutate(seeds[size_t(i) % seeds.size()], rng);
    try {
      auto image = NYor::DecodeImage(bytes.data(), bytes.size(), i % 2 ? "?.bmp" : nullptr);
      // A decode that throws nothing must give an image; damage may only be refused by throwing.
      ASSERT_TRUE(image);
      EXPECT_LE(image->Width(), NYor::kMaxImageSide);
      ++decoded;
    } catch (NYor::IYorException* e) {
      // The error arrives as a pointer and is given back with Release.
      e->Release();
      ++refused;
    }
  }
  EXPECT_GT(refused, 100);
  (void)decoded;
}

TEST_F(DamagedContent, VideosLoadOrAreRefused) {
  const std::vector<std::string> seeds = Files("videos", ".wmv");
  ASSERT_GT(seeds.size(), 10u);
  std::mt19937 rng(73);
  int loaded = 0, refused = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string& seed = seeds[size_t(i) % seeds.size()];
    // Every other copy is damaged in its header and frame table only, the rest anywhere.
    const size_t table = CVideoClip::kHeaderSize + 12;
    // Odd passes mutate only that prefix and append the rest of the clip untouched; even passes
    // mutate the whole clip.
    const std::string bytes = i % 2 ? Mutate(seed.substr(0, table), rng) + seed.substr(table) : Mutate(seed, rng);
    CVideoClip clip;
    if (!clip.Parse(bytes)) {
      EXPECT_TRUE(clip.Empty());
      ++refused;
      continue;
    }
    ++loaded;
    EXPECT_LE(clip.Width(), CVideoClip::kMaxSide);
    EXPECT_LE(clip.FrameCount(), CVideoClip::kMaxFrames);
    // The last frame must hold one pixel per position: an 8 x 6 clip gives 48.
    EXPECT_EQ(clip.Frame(clip.FrameCount() - 1).size(), size_t(clip.Width()) * clip.Height());
  }
  EXPECT_GT(refused, 1000);
  (void)loaded;
}
