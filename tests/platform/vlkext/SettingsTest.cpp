// The water and particle settings files: the game's own files read as written, damaged ones
// refused with their file and line.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <iterator>
#include <string>

#include "vlkext/ParticleDefinition.h"
#include "vlkext/WaterSettings.h"

#include "support/BuildTree.h"

using namespace NVlkExt;

namespace {
std::string Content(const char* name) {
  std::ifstream in(SourcePath("data/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(WaterSettings, TheMainMenusWaterReadsAsWritten) {
  SWaterSettings s;
  std::string error;
  ASSERT_TRUE(s.Parse("CV2Water/MainMenue.dat", Content("CV2Water/MainMenue.dat"), &error)) << error;
  EXPECT_EQ(s.waveCount, 4);
  EXPECT_NEAR(s.deepColour.g, 0x55 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s.fadeStart, 0.78f);
  EXPECT_NEAR(glm::length(s.sunDirection), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(s.waves[2].direction), 1.0f, 1e-5f);
}

TEST(WaterSettings, FaultsAreToldWithTheirLineAndChangeNothing) {
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {"[Water]\nOpacity = 2\n", "w.dat:2:"},
      {"[Water]\n\nDeepColour = blue\n", "w.dat:3:"},
      {"[Water]\nFade = 0.5\n", "w.dat:2:"},
      {"[Water]\nFade = 0.9 0.5\n", "w.dat:1:"},
      {"[Water]\nWaveHeight = 3\n", "w.dat:2:"},
      {"[Water]\n[Water]\n", "w.dat:2:"},
      {"[Wave1]\nLength = 0\n", "w.dat:2:"},
      {"[Wave9]\nLength = 2\n", "w.dat:2:"},
      {"[Water\n", "w.dat:1:"},
      {"just words\n", "w.dat:1:"},
      {"[Water]\nOpacity = 0.5 0.5\n", "w.dat:2:"},
      {"[Water]\nOpacity = 1e999\n", "w.dat:2:"},
  };
  for (const Case& c : cases) {
    SWaterSettings s;
    const float opacity = s.opacity;
    std::string error;
    EXPECT_FALSE(s.Parse("w.dat", c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
    EXPECT_EQ(s.opacity, opacity);
  }
}

TEST(ParticleDefinition, TheBeaconFireReadsAsWritten) {
  CParticleDefinition fire;
  std::string error;
  ASSERT_TRUE(fire.Parse("CV2Particle/MainMenueFire.txt", Content("CV2Particle/MainMenueFire.txt"), &error)) << error;
  ASSERT_EQ(fire.Layers().size(), 4u);
  EXPECT_EQ(fire.Layers()[0].name, "Smoke");
  EXPECT_FALSE(fire.Layers()[0].additive);
  EXPECT_TRUE(fire.Layers()[2].additive);
  EXPECT_EQ(fire.Layers()[1].colourCount, 3);
}

TEST(ParticleDefinition, EmittersRunOnUntilRemovedAndBurstsEndByThemselves) {
  CParticleDefinition steady, burst;
  std::string error;
  ASSERT_TRUE(steady.Parse("s", "[A]\nRate = 50\nLife = 0.5 0.5\nMax = 10\n", &error)) << error;
  ASSERT_TRUE(burst.Parse("b", "[A]\nRate = 100\nLife = 0.2 0.2\nDuration = 0.1\n", &error)) << error;
  IParticleEmitter* s = steady.CreateEmitter(1, 2, 3, 2.0f);
  IParticleEmitter* b = burst.CreateEmitter(0, 0, 0, 1.0f);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(steady.HasEmitter(b));
  for (int i = 0; i < 100; ++i) {
    steady.Step(0.04f);
    burst.Step(0.04f);
  }
  // The steady one is held at its maximum; the burst is gone.
  ASSERT_TRUE(steady.HasEmitter(s));
  EXPECT_EQ(steady.Emitters().front()->LiveParticles(), 10u);
  EXPECT_FALSE(burst.HasEmitter(b));
  steady.RemoveEmitter(s);
  EXPECT_FALSE(steady.HasEmitter(s));
  // Scales and positions out of range make no emitter.
  EXPECT_EQ(steady.CreateEmitter(0, 0, 0, 0.0f), nullptr);
  EXPECT_EQ(steady.CreateEmitter(std::nanf(""), 0, 0, 1.0f), nullptr);
}

TEST(ParticleDefinition, ColoursBlendEvenlyOverTheLife) {
  CParticleDefinition d;
  std::string error;
  ASSERT_TRUE(d.Parse("c", "[A]\nColours = 0xFF000000 0x80FFFFFF 0x00FF0000\n", &error)) << error;
  const SParticleLayer& l = d.Layers()[0];
  EXPECT_FLOAT_EQ(ColourAt(l, 0.0f).a, 1.0f);
  EXPECT_NEAR(ColourAt(l, 0.5f).g, 1.0f, 1e-6f);
  EXPECT_NEAR(ColourAt(l, 0.25f).r, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(ColourAt(l, 2.0f).a, 0.0f);
  const char* bad[] = {"", "[A]\nColours =\n", "[A]\nColours = 0x12\n", "[A]\nBlend = Glow\n", "[A]\nMax = 0\n",
                       "[A]\nLife = 1\n", "[A]\nUnknown = 1\n"};
  for (const char* text : bad) EXPECT_FALSE(d.Parse("c", text, &error)) << text;
}
