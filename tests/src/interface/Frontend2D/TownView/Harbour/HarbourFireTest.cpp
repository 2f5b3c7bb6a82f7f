// The town's fire list and smoke particles: the order of the fires, the limit, the emission
// clock and flame frames, the particles' fading and death, and the dust of a fallen tower.

#include <gtest/gtest.h>

#include "../TownViewFixture.h"
#include "Frontend2D/TownView/Harbour/HarbourFire.h"
#include "skarnel/Renderer2D.h"

namespace {
using townview::TownViewTest;

class HarbourFire : public TownViewTest {
 protected:
  void TearDown() override {
    NHarbourFire::ClearFires();
    TownViewTest::TearDown();
  }
};

TEST_F(HarbourFire, FiresKeepTheirOrderByYNewestFirstAmongEqualsAndTheThousandAndFirstIsRefused) {
  NHarbourFire::AddFire(1, 0, 50, 0, 50);
  NHarbourFire::AddFire(2, 0, 20, 0, 20);
  NHarbourFire::AddFire(3, 0, 50, 0, 50);
  NHarbourFire::AddFire(4, 0, 90, 0, 90);
  std::vector<uint32_t> ids;
  for (const SFire& f : NHarbourFire::Fires()) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 1, 4}));
  NHarbourFire::RemoveFire(77);
  NHarbourFire::RemoveFire(3);
  EXPECT_EQ(NHarbourFire::Fires().size(), 3u);
  while (NHarbourFire::Fires().size() < NHarbourFire::kMaxFires) NHarbourFire::AddFire(9, 0, 1, 0, 1);
  EXPECT_FALSE(NHarbourFire::AddFire(10, 0, 0, 0, 0));
  EXPECT_EQ(NHarbourFire::Fires().size(), NHarbourFire::kMaxFires);
}

TEST_F(HarbourFire, AFrameOfFourHundredFiftyMillisecondsEmitsTwoPuffsAFireAndTwoFlameFrames) {
  NHarbourFire::AddFire(1, 100, 200, 10, 200);
  NHarbourFire::AddFire(2, 300, 220, 10, 220);
  NHarbourFire::DrawFires(*view, 0.45f);
  EXPECT_EQ(NHarbourFire::Particles().size(), 4u);
  EXPECT_EQ(NHarbourFire::FlameFrame(), 2);
  EXPECT_NEAR(NHarbourFire::EmissionClock(), 0.05f, 1e-6f);
  // The 0.05 s carry over: with 0.1 more no puff is due yet, with another 0.1 one is.
  NHarbourFire::DrawFires(*view, 0.1f);
  EXPECT_EQ(NHarbourFire::Particles().size(), 4u);
  NHarbourFire::DrawFires(*view, 0.1f);
  EXPECT_EQ(NHarbourFire::Particles().size(), 6u);
  EXPECT_EQ(NHarbourFire::FlameFrame(), 3);
  // The smoke rises at least 30 a second, from its fire's point and ground line.
  const SParticle& p = NHarbourFire::Particles().front();
  EXPECT_GE(p.vz, 30.0f);
  EXPECT_EQ(p.base, 200.0f);
  EXPECT_EQ(p.startColour, 0xB4646464u);
}

TEST_F(HarbourFire, AParticleHalfWayThroughItsLifeShowsTheMidpointColourAndDiesAtZero) {
  NHarbourFire::AddSmoke(10, 20, 30, 0xFF000000u, 0x00FFFF00u);
  NHarbourFire::StepParticles(4.0f);
  ASSERT_EQ(NHarbourFire::Particles().size(), 1u);
  const SParticle& p = NHarbourFire::Particles().front();
  EXPECT_EQ(p.colour, 0x80808000u);
  EXPECT_FLOAT_EQ(p.width, 30.0f + 22.0f * 4.0f);
  EXPECT_FLOAT_EQ(p.life, 4.0f);
  NHarbourFire::StepParticles(4.0f);
  EXPECT_TRUE(NHarbourFire::Particles().empty());
}

TEST_F(HarbourFire, AFallenTowerRaisesAHundredAndFifteenPuffsOfDust) {
  NHarbourFire::AddDustCloud(500, 600);
  const auto& dust = NHarbourFire::Particles();
  ASSERT_EQ(dust.size(), 115u);
  EXPECT_EQ(dust[0].startColour, 0x64AAAA96u);
  EXPECT_FLOAT_EQ(dust[99].vx, 99.0f * std::cos(99.0f) * 0.5f);
  EXPECT_EQ(dust[100].startColour, 0xA0AAAA96u);
  EXPECT_FLOAT_EQ(dust[114].z, 20.0f + 5.25f * 14.0f);
  EXPECT_FLOAT_EQ(dust[114].totalLife, 1.5f);
  // Everything is gone after two seconds.
  NHarbourFire::StepParticles(2.0f);
  EXPECT_TRUE(dust.empty());
}

TEST_F(HarbourFire, ClearingEmptiesBothListsAndReleasesTheTextures) {
  NHarbourFire::LoadFireAnimation();
  NHarbourFire::AddFire(1, 0, 0, 0, 0);
  NHarbourFire::AddSmoke(0, 0, 0, 0, 0);
  NHarbourFire::DrawFires(*view, 0.45f);
  NHarbourFire::ClearFires();
  EXPECT_TRUE(NHarbourFire::Fires().empty());
  EXPECT_TRUE(NHarbourFire::Particles().empty());
  EXPECT_EQ(NHarbourFire::FlameFrame(), 0);
  for (int i = 0; i < NHarbourFire::kTextures; ++i) EXPECT_EQ(NHarbourFire::Texture(i), 0u);
}

// Flames add and smoke masks; the interface drawn after the town must keep the blend it had,
// with fires and without, with smoke and without.
TEST_F(HarbourFire, TheBlendModeAfterTheFiresIsTheOneBefore) {
  ASSERT_NE(g_pRenderer2D, nullptr);
  NHarbourFire::LoadFireAnimation();
  for (int fires = 0; fires <= 1; ++fires) {
    if (fires) NHarbourFire::AddFire(1, 100, 200, 10, 200);
    for (const float seconds : {0.0f, 0.45f}) {
      g_pRenderer2D->SetBlendMode(NSkarnel::kBlendAlpha);
      NHarbourFire::DrawFires(*view, seconds);
      EXPECT_EQ(g_pRenderer2D->SetBlendMode(NSkarnel::kBlendAlpha), NSkarnel::kBlendAlpha)
          << fires << " fires, " << NHarbourFire::Particles().size() << " puffs";
    }
  }
}
}  // namespace
