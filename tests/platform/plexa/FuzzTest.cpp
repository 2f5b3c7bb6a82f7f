// Damaged content never crashes: screen files, animation scripts and pictures of the game,
// mutated with a fixed seed thousands of times, are parsed, built, laid out and drawn (through
// the engine's null device) or refused with an error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "plexa/AnimFile.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EngineLink.h"
#include "plexa/PlexaFile.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "yor/Yor.h"

using namespace NPlexa;
namespace fs = std::filesystem;

namespace {
const fs::path kData = fs::path(CORVALA_SOURCE_DIR) / "data";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Files(const char* folder, const char* ending) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kData / folder))
    if (e.path().extension() == ending) out.push_back(Read(e.path()));
  std::sort(out.begin(), out.end());
  return out;
}

// One to four damages of a kind that text and binary files suffer.
std::string Mutate(std::string s, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
  const char kBytes[] = {'\t', ' ', '\n', '"', '=', '#', '<', '>', '-', '0', '9', 'x', '\0', '\xFF', ',', '_'};
  const int damages = 1 + int(rng() % 4);
  for (int d = 0; d < damages; ++d) {
    switch (rng() % 7) {
      case 0:
        if (!s.empty()) s[pick(s.size())] = char(rng());
        break;
      case 1: s.insert(pick(s.size() + 1), 1, kBytes[rng() % sizeof kBytes]); break;
      case 2:
        if (!s.empty()) {
          const size_t at = pick(s.size());
          s.erase(at, 1 + pick(16));
        }
        break;
      case 3: {  // a line twice, or a tab more in front of it
        const size_t at = s.find('\n', pick(s.size()));
        if (at != std::string::npos) s.insert(at + 1, rng() % 2 ? "\t" : s.substr(0, std::min<size_t>(at, 40)));
        break;
      }
      case 4: s.resize(pick(s.size() + 1)); break;
      case 5:
        if (!s.empty()) s[pick(s.size())] ^= char(1 << (rng() % 8));
        break;
      default: {  // a number made huge or negative
        const size_t at = s.find_first_of("0123456789", pick(s.size()));
        if (at != std::string::npos) s.insert(at, rng() % 2 ? "-" : "99999999");
        break;
      }
    }
  }
  return s;
}

class DamagedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    NSkarnel::UseNullDevice(true);
    ASSERT_EQ(NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &renderer, &renderer2D, nullptr, &textures, nullptr,
                                     nullptr, 1),
              1);
    NSkarnel::PresentationParameters params;
    params.width = 800;
    params.height = 600;
    ASSERT_TRUE(renderer->CreateDevice(1, nullptr, &params, 0, 0, 0));
    SetEngine(renderer2D, textures);
    g_pArchiveMgr->SetDiscFolder(kData.string());
    g_pArchiveMgr->EnableDiscSearch(true);
    CContextObject::SetContext(&client);
    client.OnSizeChange(800, 600);
  }
  void TearDown() override {
    CContextObject::SetContext(nullptr);
    g_pArchiveMgr->Reset();
    SetEngine(nullptr, nullptr);
    NSkarnel::ExitSkarnel();
    NSkarnel::UseNullDevice(false);
  }
  NSkarnel::IRenderer* renderer = nullptr;
  NSkarnel::IRenderer2D* renderer2D = nullptr;
  NSkarnel::ITextureManager* textures = nullptr;
  CW32SkarnelClient client;
};
}  // namespace

TEST_F(DamagedContent, ScreenFilesAreBuiltOrRefusedWithTheirLine) {
  const std::vector<std::string> seeds = Files("scripts", ".screen");
  ASSERT_GT(seeds.size(), 5u);
  std::mt19937 rng(20240611);
  int built = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = Mutate(seeds[size_t(i) % seeds.size()], rng);
    CPlexaFile file;
    CDrawable* d = file.Parse(text, "damaged.screen") ? g_pDrawableFab->CreateFromFile(nullptr, file) : nullptr;
    if (!d) {
      ++refused;
      EXPECT_EQ(file.LastError().compare(0, 15, "damaged.screen:"), 0) << file.LastError();
      continue;
    }
    ++built;
    d->Create();
    d->Show(true);
    client.Render();
    d->Destroy();
  }
  EXPECT_GT(built, 100);
  EXPECT_GT(refused, 100);
  EXPECT_TRUE(client.GetWindowManager().Root()->Children().empty() ||
              client.GetWindowManager().Root()->Children().size() == 1);  // at most the tooltip window
}

TEST_F(DamagedContent, AnimationScriptsParseOrFail) {
  const std::vector<std::string> seeds = Files("scripts", ".anim");
  ASSERT_GT(seeds.size(), 90u);
  std::mt19937 rng(7);
  int parsed = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = Mutate(seeds[size_t(i * 7) % seeds.size()], rng);
    std::string error;
    auto data = CAnimFile::Parse(text, "damaged.anim", &error);
    if (!data) {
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
  {
    const int w = 7, h = 5, row = (w * 3 + 3) & ~3;
    std::string bmp(54 + size_t(row) * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
      for (int k = 0; k < 4; ++k) bmp[at + size_t(k)] = char(v >> (8 * k));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    bmp[26] = 1;
    bmp[28] = 24;
    for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = char(i * 31);
    seeds.push_back(bmp);
  }
  std::mt19937 rng(99);
  int decoded = 0, refused = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string bytes = Mutate(seeds[size_t(i) % seeds.size()], rng);
    try {
      auto image = NYor::DecodeImage(bytes.data(), bytes.size(), i % 2 ? "?.bmp" : nullptr);
      ASSERT_TRUE(image);
      EXPECT_LE(image->Width(), NYor::kMaxImageSide);
      ++decoded;
    } catch (NYor::IYorException* e) {
      e->Release();
      ++refused;
    }
  }
  EXPECT_GT(refused, 100);
  (void)decoded;
}
