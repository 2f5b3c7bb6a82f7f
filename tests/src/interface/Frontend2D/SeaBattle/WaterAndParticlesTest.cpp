// The sea's water surface and particle set over a recording engine extension: what each
// creation sets up, the order of release before a new one, the ripple records, the effect
// kinds and the range ring.

#include <gtest/gtest.h>

#include <cmath>

#include "FakeExtension.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/SeaBattle/ParticleSet.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "SeaBattle/BulletArray.h"
#include "Simulation/Battles/BattleConst.h"
#include "win/Rand.h"

namespace {
using seatest::Log;

// Fixture over the recording extension; its destructor releases the global water surface, so no
// test leaves a surface for the next one to find.
class WaterSurface : public seatest::CFakeExtensionTest {
 protected:
  ~WaterSurface() override { ReleaseWaterSurface(); }
};

// The three cases show how the flags split: seaBattle picks the SeaBattleView or TownView file,
// high alone picks the 128 x 128 grid over the 8 x 8 one, and only the all-true case switches
// detail on.
TEST_F(WaterSurface, CreationSetsUpTheEngineWaterForTheSceneAndQuality) {
  // The colour set here before creation reaches the extension unchanged as the last call,
  // SetColour 0.5 0.75 1.
  GetBattleConstants().water.red = 0.5f;
  GetBattleConstants().water.green = 0.75f;
  GetBattleConstants().water.blue = 1.0f;
  struct Case {
    bool seaBattle, detail, high;
    Log expected;
  };
  const Case cases[] = {
      // Low and normal water detail both give the coarse grid; the detail switch needs both.
      {true, true, false,
       {"water.Setup 8192 8 8 CV2Water/SeaBattleView.dat 0", "water.SetDetail 0", "water.SetColour 0.5 0.75 1"}},
      {true, true, true,
       {"water.Setup 8192 128 128 CV2Water/SeaBattleView.dat 0", "water.SetDetail 1", "water.SetColour 0.5 0.75 1"}},
      {false, false, true,
       {"water.Setup 8192 128 128 CV2Water/TownView.dat 0", "water.SetDetail 0", "water.SetColour 0.5 0.75 1"}},
  };
  for (const Case& c : cases) {
    // Releasing first means every case starts with no surface, so the log holds only this
    // creation's calls and not the previous surface's release.
    ReleaseWaterSurface();
    ext.log.clear();
    CreateWaterSurface(c.seaBattle, c.detail, c.high);
    EXPECT_EQ(ext.log, c.expected) << c.seaBattle << c.detail << c.high;
  }
}

// The old water is first switched to low detail, then released, and only after that is the new one
// set up; the log's first three entries check that order.
TEST_F(WaterSurface, ASecondCreationSwitchesTheFirstOffAndReleasesItFirst) {
  CreateWaterSurface(true, true, true);
  CWaterSurface* first = GetWaterSurface();
  ext.log.clear();
  CreateWaterSurface(false, false, false);
  ASSERT_GE(ext.log.size(), 3u);
  EXPECT_EQ(ext.log[0], "water.SetDetail 0");
  EXPECT_EQ(ext.log[1], "water.Release");
  EXPECT_EQ(ext.log[2], "water.Setup 8192 8 8 CV2Water/TownView.dat 0");
  EXPECT_NE(GetWaterSurface(), nullptr);
  (void)first;
  // Releasing on its own logs the same two steps and clears the global pointer.
  ext.log.clear();
  ReleaseWaterSurface();
  EXPECT_EQ(ext.log, (Log{"water.SetDetail 0", "water.Release"}));
  EXPECT_EQ(GetWaterSurface(), nullptr);
}

// With the feature absent or the fake's Setup failing, a surface object still exists but holds no
// water.
TEST_F(WaterSurface, WithoutTheFeatureOrWithADamagedFileTheSurfaceKeepsNoWater) {
  ext.absent[NVlkExt::kFeatureWater] = true;
  CreateWaterSurface(true, true, true);
  ASSERT_NE(GetWaterSurface(), nullptr);
  EXPECT_EQ(GetWaterSurface()->GetWater(), nullptr);
  ext.absent[NVlkExt::kFeatureWater] = false;
  ext.water.setupResult = false;
  CreateWaterSurface(true, true, true);
  EXPECT_EQ(GetWaterSurface()->GetWater(), nullptr);
  ext.log.clear();
  // Each of these calls on a surface without water must reach nothing in the extension, so the
  // cleared log stays empty.
  GetWaterSurface()->Step();
  GetWaterSurface()->Draw(nullptr);
  GetWaterSurface()->AddRipple(1, 0, 2);
  GetWaterSurface()->StepRipples();
  EXPECT_TRUE(ext.log.empty());
}

// With init 1 and delta 0.52, the records fade 1, 0.48, -0.04 over two steps. 21 adds fill every
// record, and the 22nd finds none free and sends nothing.
TEST_F(WaterSurface, RipplesTakeTheFirstFreeRecordFadeByTheirStepAndTheTwentySecondIsDropped) {
  GetBattleConstants().water.init = 1.0f;
  GetBattleConstants().water.delta = 0.52f;
  CreateWaterSurface(true, true, true);
  CWaterSurface& water = *GetWaterSurface();
  ext.log.clear();
  water.AddRipple(10, 0, 20);
  EXPECT_EQ(ext.log, (Log{"water.SetRipple 0 10 0 20 1.000"}));
  for (int i = 1; i < CWaterSurface::kRipples; ++i) water.AddRipple(static_cast<float>(i), 0, 0);
  EXPECT_EQ(water.GetRippleCount(), 21);
  ext.log.clear();
  water.AddRipple(99, 0, 99);
  EXPECT_TRUE(ext.log.empty());

  // One step: 1 - 0.52 = 0.48, and each of the 21 live records sends one SetRipple.
  water.StepRipples();
  EXPECT_NEAR(water.GetRipple(0).strength, 0.48f, 1e-6f);
  EXPECT_EQ(ext.log.size(), 21u);
  water.StepRipples();
  // The last step may leave a ripple below 0; it is then free.
  EXPECT_NEAR(water.GetRipple(20).strength, -0.04f, 1e-6f);
  EXPECT_EQ(water.GetRippleCount(), 21);
  ext.log.clear();
  // Every record is now below 0, so this step sends nothing and the count falls to 0.
  water.StepRipples();
  EXPECT_TRUE(ext.log.empty());
  EXPECT_EQ(water.GetRippleCount(), 0);
  // A freed record is the first taken again; the count is one past the highest in use.
  water.AddRipple(5, 0, 5);
  water.AddRipple(6, 0, 6);
  EXPECT_EQ(water.GetRippleCount(), 2);
}

// A reflection picture is passed by its number (7 in the fake) and none as 0; each Draw sets it
// before rendering.
TEST_F(WaterSurface, DrawingHandsTheReflectionsPictureToTheWaterOrNone) {
  CreateWaterSurface(true, true, true);
  ext.log.clear();
  GetWaterSurface()->Draw(&ext.reflection);
  GetWaterSurface()->Draw(nullptr);
  EXPECT_EQ(ext.log, (Log{"water.SetReflection 7", "water.Render", "water.SetReflection 0", "water.Render"}));
}

// Fixture over the recording extension; its destructor releases the particle systems. Emit fires
// one effect at x 100, z 200 with the given height and scale.
class ParticleSet : public seatest::CFakeExtensionTest {
 protected:
  ~ParticleSet() override { ReleaseParticleSystems(); }
  static void Emit(uint8_t kind, float height = 5.0f, float scale = 0.25f) {
    const float position[3] = {100.0f, height, 200.0f};
    EmitEffect(position, kind, scale);
  }
};

// The ball renderer is made right after the particle system, then the 18 effect files load in this
// order. The release order in the next test differs: SinkSplash goes before RocketSmoke.
const Log kLoadOrder = {
    "particles.Init",
    "balls.Init CV2Particle/CannonBall.txt",
    "loader.Load CV2Particle/Explosion1.txt",
    "loader.Load CV2Particle/Explosion2.txt",
    "loader.Load CV2Particle/Explosion3.txt",
    "loader.Load CV2Particle/Explosion4.txt",
    "loader.Load CV2Particle/Explosion5.txt",
    "loader.Load CV2Particle/Splash1.txt",
    "loader.Load CV2Particle/Splash2.txt",
    "loader.Load CV2Particle/Splash3.txt",
    "loader.Load CV2Particle/CoastHit.txt",
    "loader.Load CV2Particle/SailShred1.txt",
    "loader.Load CV2Particle/SailShred2.txt",
    "loader.Load CV2Particle/Smoke.txt",
    "loader.Load CV2Particle/Tail.txt",
    "loader.Load CV2Particle/Range.txt",
    "loader.Load CV2Particle/Chimney.txt",
    "loader.Load CV2Particle/RocketSmoke.txt",
    "loader.Load CV2Particle/SinkSplash.txt",
    "loader.Load CV2Particle/Fire.txt",
};

// The ball renderer is given the battle's own ball list, checked here to be the empty one passed
// in.
TEST_F(ParticleSet, LoadingTakesTheFilesInOrderAndASecondLoadReleasesTheFirstSetFirst) {
  CBulletArray balls;
  LoadParticleSystems(&balls);
  EXPECT_EQ(ext.log, kLoadOrder);
  // The renderer reads the balls in flight through the list it was given.
  ASSERT_NE(ext.balls.balls, nullptr);
  EXPECT_EQ(ext.balls.balls->BallCount(), 0);

  ext.log.clear();
  // Loading again first releases all 18 effects, the balls and the particle system, then starts
  // over. Since no list is given, no balls.Init follows.
  LoadParticleSystems(nullptr);
  const Log released = {"loader.Release Explosion1", "loader.Release Explosion2", "loader.Release Explosion3",
                        "loader.Release Explosion4", "loader.Release Explosion5", "loader.Release Splash1",
                        "loader.Release Splash2",    "loader.Release Splash3",    "loader.Release CoastHit",
                        "loader.Release SailShred1", "loader.Release SailShred2", "loader.Release Smoke",
                        "loader.Release Tail",       "loader.Release Range",      "loader.Release Chimney",
                        "loader.Release SinkSplash", "loader.Release RocketSmoke", "loader.Release Fire",
                        "balls.Release",             "particles.Release",         "particles.Init"};
  ASSERT_GE(ext.log.size(), released.size());
  // Only the prefix as long as the release list is compared; the rest is the new load.
  EXPECT_EQ(Log(ext.log.begin(), ext.log.begin() + static_cast<long>(released.size())), released);
  // Without balls there is no ball renderer.
  EXPECT_EQ(ext.log[released.size()], "loader.Load CV2Particle/Explosion1.txt");
}

// Without the particle feature nothing reaches the extension, not even the step or the render.
TEST_F(ParticleSet, MissingFeaturesAndFilesLeaveOnlyTheirEffectsOut) {
  ext.absent[NVlkExt::kFeatureParticles] = true;
  LoadParticleSystems(nullptr);
  EXPECT_TRUE(ext.log.empty());
  Emit(PARTICLE_SMOKE);
  StepParticles();
  DrawParticles();
  EXPECT_TRUE(ext.log.empty());

  ext.absent[NVlkExt::kFeatureParticles] = false;
  ext.loader.missing = "CV2Particle/Smoke.txt";
  LoadParticleSystems(nullptr);
  ext.log.clear();
  Emit(PARTICLE_SMOKE);
  EmitRangeRing(0, 0, 100);
  // The 48 lines are the range ring's alone: smoke emits nothing while its file is missing, yet
  // stepping and drawing still go on.
  EXPECT_EQ(ext.log.size(), 48u);
  ext.log.clear();
  StepParticles();
  DrawParticles();
  EXPECT_EQ(ext.log, (Log{"particles.Step", "particles.Render"}));
}

// Smoke alone keeps the scale it is given (0.25); every other kind here is sent with 1. Kinds 9
// and 255 match no system and log nothing.
TEST_F(ParticleSet, EachKindEmitsFromItsSystemWithScaleOneButSmokeAndNothingAboveEight) {
  LoadParticleSystems(nullptr);
  struct Case {
    uint8_t kind;
    std::string expected;  // empty: nothing
  };
  const Case cases[] = {
      {PARTICLE_COAST_HIT, "CoastHit.Emit 100 5 200 1"},   {PARTICLE_SMOKE, "Smoke.Emit 100 5 200 0.25"},
      {PARTICLE_TAIL, "Tail.Emit 100 5 200 1"},            {PARTICLE_CHIMNEY, "Chimney.Emit 100 5 200 1"},
      {PARTICLE_ROCKET_SMOKE, "RocketSmoke.Emit 100 5 200 1"}, {9, ""}, {255, ""},
  };
  for (const Case& c : cases) {
    ext.log.clear();
    Emit(c.kind);
    EXPECT_EQ(ext.log, c.expected.empty() ? Log{} : Log{c.expected}) << int(c.kind);
  }
}

// shared is the first value of the game's generator after seeding 77. It is reseeded to 77 so that
// value comes next again, and copy, seeded like the interface generator, predicts its draws.
TEST_F(ParticleSet, VariantsAndTheSinkingSprayDrawOnTheInterfacesGeneratorNeverTheGames) {
  LoadParticleSystems(nullptr);
  const int shared = (win::srand(77), win::rand());
  win::srand(77);
  win::CRand& random = InterfaceRandom();
  random.Seed(5);
  win::CRand copy(5);
  ext.log.clear();
  Emit(PARTICLE_EXPLOSION);
  Emit(PARTICLE_SPLASH);
  Emit(PARTICLE_SAIL_SHRED);
  // One draw per emit, in order: an explosion of 1 to 5, a splash of 1 to 3, a sail shred of 1 or
  // 2.
  const int e = copy.Next() % 5 + 1, s = copy.Next() % 3 + 1, t = (copy.Next() & 1) + 1;
  EXPECT_EQ(ext.log, (Log{seatest::Format("Explosion%g.Emit 100 5 200 1", e), seatest::Format("Splash%g.Emit 100 5 200 1", s),
                          seatest::Format("SailShred%g.Emit 100 5 200 1", t)}));

  // Kind 8 lies on the water whatever height it is given, and its spray is thrown out by
  // three draws taken as radians, the first for the sideways part.
  ext.log.clear();
  // The height 42 is sent as 0 and the scale 3 as 1. The motion's vertical part is -100 |cos r2|,
  // so the spray is never thrown upward.
  Emit(PARTICLE_SINK_SPLASH, 42.0f, 3.0f);
  const float r1 = float(copy.Next()), r2 = float(copy.Next()), r3 = float(copy.Next());
  EXPECT_EQ(ext.log, (Log{"SinkSplash.Emit 100 0 200 1",
                          seatest::Format("SinkSplash.AddMotion %.3f %.3f %.3f", 50 * std::cos(r3),
                                          -100 * std::fabs(std::cos(r2)), 50 * std::sin(r1))}));
  // The game's shared sequence is where it was.
  EXPECT_EQ(win::rand(), shared);
}

// EmitRangeRing(x, y, r) sends 48 points on the ring of radius r around (x, y), each at height 1
// with scale 1.
TEST_F(ParticleSet, TheRangeRingIsFortyEightPointsAtHeightOnePairedWithTheSineOfElevenLessI) {
  LoadParticleSystems(nullptr);
  ext.log.clear();
  EmitRangeRing(1000, 2000, 100);
  ASSERT_EQ(ext.log.size(), 48u);
  for (const std::string& line : ext.log) {
    float x, h, y, scale;
    ASSERT_EQ(std::sscanf(line.c_str(), "Range.Emit %f %f %f %f", &x, &h, &y, &scale), 4) << line;
    EXPECT_EQ(h, 1.0f);
    EXPECT_EQ(scale, 1.0f);
  }
  // i = 0: dx = 0 and dy = r s(11), not r s(12) = r: the ring never reaches the axes.
  const float dy = 100.0f * std::sin(11 * 0.1308997f);
  // The first two points mirror each other: the same x, with y at +dy and then -dy.
  EXPECT_EQ(ext.log[0], seatest::Format("Range.Emit %g 1 %g 1", 1000, 2000 + dy));
  EXPECT_EQ(ext.log[1], seatest::Format("Range.Emit %g 1 %g 1", 1000, 2000 - dy));
  EXPECT_LT(dy, 99.2f);
}

}  // namespace
