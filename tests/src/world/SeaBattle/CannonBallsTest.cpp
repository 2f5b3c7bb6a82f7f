// The cannon balls: the ranges and launch speeds of the kinds, the shot's scatter and fall, the
// splinters, the water and coast passes with their sounds and effects, the ship pass through
// the colliders, the array's growth and serials, and the damage percentage of each side.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FightFixture.h"
#include "Simulation/Templates/MemStream.h"

namespace {

// Each test starts with range tables computed after the base setup and with the fake presentation
// in place, so the effects and ripples a test causes are recorded in view.
class CannonBalls : public FightFixture {
 protected:
  void SetUp() override {
    FightFixture::SetUp();
    CBulletArray::ComputeRangeTables();
    GetSeaBattleSeams().presentation = &view;
  }
  // Only the horizontal part of the velocity (x and z) is measured; the vertical component vel[1]
  // is left out.
  static float Speed(const CBullet& b) { return std::hypot(b.vel[0], b.vel[2]); }
  CFakePresentation view;
};

TEST_F(CannonBalls, TheRangeOfAKindFollowsItsSpeedAndGravity) {
  const SAmmunitionTables& t = CBulletArray::GetAmmunitionTables();
  EXPECT_NEAR(t.range[1], 1030.6f, 0.1f);
  EXPECT_NEAR(t.speedLoss[1], 1.961f, 0.001f);
  // The squared range is stored next to the range and must equal its square.
  EXPECT_FLOAT_EQ(t.rangeSquared[1], t.range[1] * t.range[1]);
  // Boarding reaches 0.81 of the longest gun.
  EXPECT_FLOAT_EQ(t.range[0], 0.81f * std::max({t.range[2], t.range[3], t.range[4]}));
  // A kind that cannot fly reaches nowhere, and its shots are dropped.
  for (const char* ini : {"[Munition]\nMV3=0\n", "[Munition]\nMGrav3=-0.1\n"}) {
    // Constants replaces the munition entries; a zero muzzle speed or a negative gravity for kind
    // 3 must give range 0, so the tables are computed again right after.
    Constants(ini);
    CBulletArray::ComputeRangeTables();
    EXPECT_EQ(t.range[3], 0.0f) << ini;
    CBulletArray balls;
    // A target 300 units away is still refused when the kind's range is 0, so no ball is added.
    balls.Fire(3, 0, 0, {0, 5, 0}, {300, 5, 0});
    EXPECT_EQ(balls.GetBallCount(), 0) << ini;
  }
}

TEST_F(CannonBalls, AShotLaunchesByItsDistanceAndArrivesAtTheTargetsHeight) {
  const SAmmunitionTables& t = CBulletArray::GetAmmunitionTables();
  CBulletArray balls;
  balls.Fire(2, 1, 0, {0, 5, 0}, {500, 8, 0});
  balls.Fire(2, 1, 0, {0, 5, 0}, {3000, 8, 0});  // beyond the range
  balls.Fire(2, 1, 0, {0, 5, 0}, {0, 8, 0});     // nowhere to go: dropped
  balls.Fire(4, 0, 0, {0, 5, 0}, {40, 400, 0});  // steep
  ASSERT_EQ(balls.GetBallCount(), 3);
  const CBullet* b = balls.GetBalls();
  // The test's launch distance is 500 horizontal plus 1.5 times the height difference of 3, giving
  // 504.5; the launch speed is the muzzle speed less 504.5 / range of that kind's loss.
  const float e = 3 * 1.5f + 500;
  EXPECT_NEAR(Speed(b[0]), t.muzzle[2] - e * t.speedLoss[2] / t.range[2], 1e-4f);
  // A target past the range takes the whole speed loss, as if it stood at full range.
  EXPECT_NEAR(Speed(b[1]), t.muzzle[2] - t.speedLoss[2], 1e-4f);
  EXPECT_FLOAT_EQ(b[2].vel[1], t.muzzle[4] * 0.5f);
  EXPECT_EQ(b[0].kind, 2);
  EXPECT_EQ(b[0].phase, 0u);
  // The steep shot gets phase 2 and half its muzzle speed upward, while flat shots keep phase 0.
  EXPECT_EQ(b[2].phase, 2u);
  EXPECT_EQ(b[1].side, 1);
  // After its flight time the first ball is at the target's height, 500 units on.
  const float ticks = std::trunc(500 / Speed(b[0]) + 0.99f);
  CBullet ball = b[0];
  // Each tick moves the ball by its velocity first and takes gravity off the vertical speed after.
  for (int i = 0; i < static_cast<int>(ticks); ++i) {
    for (int a = 0; a < 3; ++a) ball.pos[a] += ball.vel[a];
    ball.vel[1] -= t.gravity[2];
  }
  EXPECT_NEAR(ball.pos[1], 8 + 0.5f * t.gravity[2] * ticks, 1.0f);
  // Muzzle smoke four times and a ripple for each shot.
  EXPECT_EQ(view.effects, std::vector<uint8_t>(12, 4));
  EXPECT_EQ(view.ripplesAdded, 3);
}

TEST_F(CannonBalls, TheSpreadScattersEachAxisByWholePercents) {
  CBulletArray balls;
  float low = 2, high = 0;
  for (int i = 0; i < 200; ++i) {
    // All shots go into one array; the newest one is read at the end.
    balls.Fire(2, 0, 10, {0, 5, 0}, {600, 5, 0});
    const CBullet& b = balls.GetBalls()[balls.GetBallCount() - 1];
    CBulletArray exact;
    // A shot with spread 0 gives the exact velocity that the scattered one is divided by.
    exact.Fire(2, 0, 0, {0, 5, 0}, {600, 5, 0});
    const float f = b.vel[0] / exact.GetBalls()[0].vel[0];
    low = std::min(low, f);
    high = std::max(high, f);
    EXPECT_NEAR(std::round(f * 100), f * 100, 1e-3f);
  }
  // With 200 draws both ends of the 10 percent band, 0.9 and 1.1, are expected to be reached.
  EXPECT_NEAR(low, 0.9f, 1e-5f);
  EXPECT_NEAR(high, 1.1f, 1e-5f);
}

TEST_F(CannonBalls, SplintersCycleTheirFramesAndFallLikeBalls) {
  CBulletArray balls;
  CBullet* b = balls.AddBall();
  b->pos[1] = 30;
  b->kind = 2;
  b->side = 0;
  balls.SpawnSplinters(0);
  // The ball and its splinters: 1 + 1 + 2 = 4 entries.
  ASSERT_EQ(balls.GetBallCount(), 1 + (1 & 7) + 2);
  for (uint16_t i = 1; i < balls.GetBallCount(); ++i) {
    const CBullet& s = balls.GetBalls()[i];
    EXPECT_GE(s.phase, 8u);
    EXPECT_LT(s.phase, 64u);
    // Splinters belong to side 2, which does no hull damage.
    EXPECT_EQ(s.side, 2);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.serial, 0);
    EXPECT_EQ(s.HullDamage(1), 0u);
  }
  // A splinter of the first group: frames 8..15, one every 4 ticks, round again.
  CBulletArray one;
  CBullet* s = one.AddSplinter();
  s->phase = 14;
  s->side = 2;
  // Set high enough that twelve ticks never bring it down to the water.
  s->pos[1] = 1e6f;
  std::vector<uint32_t> frames;
  for (int tick = 0; tick < 12; ++tick) {
    one.Update(nullptr);
    frames.push_back(one.GetBalls()[0].phase);
  }
  // Frame 14 shows three times before it moves on, then every frame lasts four ticks, and after 15
  // it goes back to 8.
  EXPECT_EQ(frames, (std::vector<uint32_t>{14, 14, 14, 15, 15, 15, 15, 8, 8, 8, 8, 9}));
  // Just above the water and falling, the splinter is gone after one update.
  one.GetBalls()[0].pos[1] = 0.01f;
  one.GetBalls()[0].vel[1] = -1;
  one.Update(nullptr);
  EXPECT_EQ(one.GetBallCount(), 0);
}

TEST_F(CannonBalls, ABallFallingNearTheCoastSplashesOnItOtherwiseInTheWater) {
  CBulletArray balls;
  // A coast along y = 600, land to the south.
  std::vector<float> model;
  const auto put = [&model](float x, float y) { model.insert(model.end(), {x, 0.0f, y}); };
  put(300, 600);
  put(300, 600);
  for (float x : {1500.0f, 2800.0f, 4000.0f}) {
    // The first group takes only two filler vertices, because the start pair fills its first two
    // places.
    for (int k = x == 1500.0f ? 2 : 0; k < 4; ++k) put(-99999, -99999);
    put(x, 600);
    put(x, 600);
  }
  balls.GetCoast().Build(model.data(), 3, static_cast<uint32_t>(model.size() / 3), 0, 0, 0);
  for (float y : {300.0f, 900.0f}) {
    CBullet* b = balls.AddBall();
    b->kind = 2;
    // x 2212 lies 212 east of the sound anchor; the recorded offset is 106, and the ±300 in y
    // comes out as ±150.
    b->pos[0] = 2000 + 212;
    b->pos[2] = y;
    b->pos[1] = 0.5f;
    b->vel[1] = -1;
  }
  balls.GetSoundAnchor().SetAnchor(2000, 600, 2);
  balls.Update(nullptr);
  EXPECT_EQ(balls.GetBallCount(), 0);
  // The ball over land at y 300 comes first and gives 5, 5, 6, 2; the ball over water at y 900
  // gives 5, 5, 1.
  EXPECT_EQ(view.effects, (std::vector<uint8_t>{5, 5, 6, 2, 5, 5, 1}));
  ASSERT_EQ(sounds.size(), 2u);
  for (const SSound& s : sounds) {
    EXPECT_EQ(s.type, NSeaBattleSound::kSplash);
    EXPECT_EQ(s.dx, 106);
    EXPECT_TRUE(s.placed);
  }
  EXPECT_EQ(sounds[0].dy, -150);
  EXPECT_EQ(sounds[1].dy, 150);
}

TEST_F(CannonBalls, TheBallMovedIntoARemovedOnesPlaceIsTestedInTheSamePass) {
  CBulletArray balls;
  // The first and third balls are at the water; removing the first moves the third into its place,
  // and that ball must be tested in the same pass.
  for (float h : {0.5f, 50.0f, 0.5f}) {
    CBullet* b = balls.AddBall();
    b->kind = 2;
    b->pos[1] = h;
    b->vel[1] = -1;
  }
  balls.Update(nullptr);
  ASSERT_EQ(balls.GetBallCount(), 1);
  // Only the second ball added is left, so its serial is 1.
  EXPECT_EQ(balls.GetBalls()[0].serial, 1);
}

TEST_F(CannonBalls, TheArrayGrowsBy96Then32AndSerialsWrap) {
  CBulletArray balls;
  EXPECT_EQ(balls.GetCapacity(), 0);
  // An empty array is saved and loaded back before the first shot, and then it still grows like a
  // new one.
  std::vector<uint8_t> empty = MemStream::SaveTwoPass([&](MemStream& s) { balls.Save(s); });
  MemStream in(empty.data(), empty.size());
  balls.Load(in);
  balls.Fire(2, 0, 0, {0, 5, 0}, {100, 5, 0});
  // The first shot allocates 96 places, and the 97th adds 32 more.
  EXPECT_EQ(balls.GetCapacity(), 96);
  for (int i = 1; i < 97; ++i) balls.Fire(2, 0, 0, {0, 5, 0}, {100, 5, 0});
  EXPECT_EQ(balls.GetCapacity(), 128);
  for (int i = 97; i < 257; ++i) balls.Fire(2, 0, 0, {0, 5, 0}, {100, 5, 0});
  ASSERT_EQ(balls.GetBallCount(), 257);
  EXPECT_EQ(balls.GetBalls()[255].serial, 255);
  // The 257th ball gets serial 0: serials go round after 255.
  EXPECT_EQ(balls.GetBalls()[256].serial, 0);
}

TEST_F(CannonBalls, EachSideTakesThePercentageOfItsDifficulty) {
  struct SCase {
    uint8_t level, attribute, playerSide;
    uint8_t side0, side1;
  };
  // With attribute 1 the side that is not the player's gets 21/20 of its factor, rounded: (120 ×
  // 21 + 10) / 20 = 2530 / 20 = 126.
  const SCase cases[] = {
      {0, 0, 0, 80, 120}, {1, 0, 0, 90, 110}, {2, 0, 1, 100, 100}, {4, 0, 1, 110, 90},
      {0, 1, 0, 80, 126},  // (120 × 21 + 10) / 20
      {1, 1, 1, 116, 90},  // (110 × 21 + 10) / 20
  };
  for (const SCase& c : cases) {
    GetGameInfo().m_uLevel = c.level;
    GetGameInfo().m_uAttribute = c.attribute;
    CBulletArray::SetSideFactors(c.playerSide);
    EXPECT_EQ(CBulletArray::GetAmmunitionTables().sideFactor[0], c.side0) << int(c.level) << int(c.attribute);
    EXPECT_EQ(CBulletArray::GetAmmunitionTables().sideFactor[1], c.side1) << int(c.level) << int(c.attribute);
  }
  // A ball's values are the side's percentage of the table's.
  Constants("[Munition]\nMH2=1000\nMH3=2000\nMS3=500\nMC3=300\nP1=3932\n");
  GetGameInfo().m_uLevel = 1;
  GetGameInfo().m_uAttribute = 0;
  CBulletArray::SetSideFactors(0);
  CBullet b;
  b.kind = 2;
  b.side = 0;
  // At side 0's 90 percent, the table values 1000 and 2000 give 900 and 1800, 500 gives 450 and
  // 300 gives 270, while the knock-out chance stays 3932 without scaling.
  EXPECT_EQ(b.HullDamage(0), 900u);
  EXPECT_EQ(b.HullDamage(1), 1800u);
  EXPECT_EQ(b.SailDamage(1), 450u);
  EXPECT_EQ(b.CrewLoss(1), 270u);
  EXPECT_EQ(b.KnockOutChance(), 3932);
  b.side = 2;
  EXPECT_EQ(b.HullDamage(1), 0u);
}

}  // namespace
