// The parts of a sailing ship on their own: sails in the wind, the hull's motion, the sea's
// waves and the matrices of the drawn attitude, and the avoidance map's choice of heading.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "Base/Matrix4.h"
#include "SeaBattle/DirectionMap.h"
#include "SeaBattle/ShipBody.h"
#include "SeaBattle/WaveMotion.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Templates/MemStream.h"
#include "plexa/IniFile.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

class Sailing : public ::testing::Test {
 protected:
  void SetUp() override { GetBattleConstants().Load(NPlexa::CIniFile()); }

  // A brig at (1000, 1000) heading north at its top speed, upright, its sails set.
  static CShipBody Brig() {
    CShipBody body;
    body.sails.Setup(1000, 1, 0);
    body.hull = 1000;
    body.SetTypeSpeeds(2);
    body.heading.Init(0, 2, 0);
    body.ApplyHullCondition();
    body.Place(1000, 1000, 0);
    return body;
  }
};

TEST_F(Sailing, TheWindFillsTheSailsByItsAngleToTheHeading) {
  CSailModel sails;
  sails.Setup(100, 3, 1);
  // Wind from dead ahead and from behind.
  EXPECT_NEAR(sails.Update(128, 0), 0.0f, 1e-6);
  EXPECT_NEAR(sails.setting, 1.0f - 0.005f, 1e-6);  // heading for efficiency 0.1
  EXPECT_EQ(sails.brakeForce, 0.0f);
  sails.SetSetting(1.0f);
  EXPECT_FLOAT_EQ(sails.Update(7, 7), 1.0f);
  EXPECT_FLOAT_EQ(sails.brakeForce, -GetBattleConstants().battle.s2);
  EXPECT_FLOAT_EQ(sails.setting, 1.0f);

  // From a setting of 0.2 the sails come to 1 in 160 ticks at 0.005 a tick.
  sails.SetSetting(0.2f);
  sails.SetTarget(1.0f);
  int ticks = 0;
  while (sails.setting < 1.0f && ticks < 1000) sails.Update(0, 0), ++ticks;
  EXPECT_NEAR(ticks, 160, 1);

  // Efficiency falls from 1 at 33/256 of a turn to 0.1 with the wind dead ahead.
  for (const auto& [relative, efficiency] : {std::pair{33, 1.0f}, {34, 0.98125f}, {128, 0.1f}}) {
    CSailModel s;
    s.Setup(100, 0, 0);
    s.setting = efficiency;
    s.Update(static_cast<uint8_t>(relative), 0);
    EXPECT_NEAR(s.setting, efficiency, 1e-5) << relative;
  }
}

TEST_F(Sailing, DamageStagesSpeedFactorsAndTheFadeOfLostSails) {
  CSailModel sails;
  sails.Setup(100, 0, 0);
  sails.Hit(74);
  EXPECT_EQ(sails.points, 26u);
  EXPECT_EQ(sails.GetDamageStage(), 2u);
  EXPECT_FLOAT_EQ(sails.speedFactor, GetBattleConstants().battle.speedFactor[2]);
  sails.Hit(26);
  EXPECT_TRUE(sails.IsDestroyed());
  EXPECT_EQ(sails.GetDamageStage(), 4u);
  EXPECT_FLOAT_EQ(sails.speedFactor, 0.5f);
  int updates = 0;
  while (sails.fade > 0 && updates < 100) sails.Update(0, 0), ++updates;
  EXPECT_NEAR(updates, 60, 1);

  // Sails measured against no points count as gone, and no division happens.
  CSailModel none;
  none.Setup(0, 0, 0);
  EXPECT_EQ(none.GetDamageStage(), 4u);
  EXPECT_FLOAT_EQ(none.speedFactor, GetBattleConstants().battle.speedFactor[0]);
  none.Hit(5);
  EXPECT_FLOAT_EQ(none.speedFactor, 0.5f);

  // The record is 47 bytes and a loaded one is marked changed.
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { sails.Save(s); }).size(), CSailModel::kSaveSize);
}

TEST_F(Sailing, WithoutWindBenefitAShipSailsAtItsFloorSpeedTimesTheBrake) {
  CShipBody body = Brig();
  // A hull at a fifth of its points: the top speed it could reach stays below the floor.
  body.hull = 150;
  body.ApplyHullCondition();
  body.floorSpeed = body.maxSpeed;  // no wind can add anything
  body.brake = 0.5f;
  body.accel = 100;
  body.Step(0);
  EXPECT_FLOAT_EQ(body.speed, body.floorSpeed * 0.5f);
  EXPECT_FLOAT_EQ(body.y, 1000 + body.speed);
}

TEST_F(Sailing, TurningPushingNudgingAndTheBorder) {
  // A heading half a turn away turns by the full rate, to starboard.
  CShipBody body = Brig();
  const float m = body.TurnPerTick();
  body.TurnTowards(kPi, 0, 0, body.speed / body.maxSpeed);
  EXPECT_NEAR(body.heading.angle, m, 1e-6);
  EXPECT_GT(m, 0);

  // Pushing back by the whole speed brakes to 0.2, not to a standstill; a stopped ship too.
  body.Push(-body.speed, 0);
  EXPECT_FLOAT_EQ(body.brake, 0.2f);
  body.brake = 1;
  body.speed = 0;
  body.Push(-1, 0);
  EXPECT_FLOAT_EQ(body.brake, 0.2f);

  // Bumps count to 24 at most; only the first reports itself.
  EXPECT_TRUE(body.Nudge(1, 0, 0));
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(body.Nudge(0, 0, 0));
  EXPECT_EQ(body.bumpCount, CShipBody::kMaxBumps);

  // A boarding ship is kept 30 units inside the arena.
  struct SCase {
    float x, y, ex, ey;
  };
  for (const SCase& c : {SCase{10, 500, 30, 500}, {7980, 500, 7970, 500}, {500, 10, 500, 30}, {500, 7980, 500, 7970},
                         {500, 500, 500, 500}}) {
    CShipBody b = Brig();
    b.x = c.x;
    b.y = c.y;
    b.PushInsideBorder(8000, 8000);
    EXPECT_FLOAT_EQ(b.x, c.ex);
    EXPECT_FLOAT_EQ(b.y, c.ey);
  }
}

TEST_F(Sailing, ShipCoordinatesTurnBackIntoSeaCoordinates) {
  CShipBody body = Brig();
  for (float heading : {0.0f, 0.7f, -2.5f, 3.1f}) {
    body.Place(300, -40, heading);
    float lateral, ahead, x, y;
    body.ToShip(350, 10, lateral, ahead);
    body.ToSea(lateral, ahead, x, y);
    EXPECT_NEAR(x, 350, 1e-3);
    EXPECT_NEAR(y, 10, 1e-3);
  }
  // Heading north, a point to the east lies to starboard.
  body.Place(0, 0, 0);
  float lateral, ahead;
  body.ToShip(10, 0, lateral, ahead);
  EXPECT_FLOAT_EQ(lateral, 10);
  EXPECT_FLOAT_EQ(ahead, 0);
}

TEST_F(Sailing, TheSeaRisesWithinOneAndRepeatsAndItsAttitudeStaysUpright) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-100000, 100000);
  std::uniform_int_distribution<int32_t> time(0, 2000000000);
  for (int i = 0; i < 2000; ++i) {
    const float x = place(random), y = place(random);
    const int32_t t = time(random);
    const float h = NWaveMotion::WaveHeight(x, y, t);
    ASSERT_GE(h, -1.0f);
    ASSERT_LE(h, 1.0f);
    if (t < 2000000000 - 10000000) {
      ASSERT_EQ(h, NWaveMotion::WaveHeight(x, y, t + 10000000));
    }
  }
  // The waves' and the flat sea's attitudes taken together are each the one taken alone.
  for (int i = 0; i < 200; ++i) {
    const NWaveMotion::SSeaPoint p0{place(random), place(random)}, p1{p0.x - 0.6f, p0.y - 0.8f}, p2{p0.x - 0.8f, p0.y + 0.6f};
    const int32_t t = time(random);
    CMatrix4 waves, flat;
    NWaveMotion::WaveAndFlatAttitudes(p0, p1, p2, 0.5f, t, waves, flat);
    ASSERT_TRUE(waves == NWaveMotion::WaveAttitude(p0, p1, p2, 0.5f, t, 1));
    ASSERT_TRUE(flat == NWaveMotion::WaveAttitude(p0, p1, p2, 0.5f, t, 0));
  }
  // A flat sea (amplitude 0) gives the upright attitude at the points' centre.
  const CMatrix4 a = NWaveMotion::WaveAttitude({0, 0}, {0, -3}, {-3, 0}, 0.5f, 12345, 0);
  EXPECT_NEAR(a.At(1, 1), 1, 1e-6);
  EXPECT_NEAR(a.At(3, 0), -1, 1e-4);
  EXPECT_NEAR(a.At(3, 1), 0, 1e-6);
  EXPECT_NEAR(a.At(3, 2), -1, 1e-4);
  // Points that span no plane give the upright attitude at their centre, no NaN.
  const CMatrix4 flat = NWaveMotion::WaveAttitude({5, 5}, {5, 5}, {5, 5}, 0.5f, 99, 1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(flat.At(r, c)));
  EXPECT_EQ(flat.At(0, 0), 1);
  EXPECT_NEAR(flat.At(3, 0), 5, 1e-3);
}

TEST_F(Sailing, TheAffineInverseUndoesATransformAndASingularBlockGivesTheIdentity) {
  const CMatrix4 m = CMatrix4::Scale(2)
                         .MultiplyAffine(CMatrix4::Rotation(0.3f, 1))
                         .MultiplyAffine(CMatrix4::Rotation(-0.2f, 2))
                         .MultiplyAffine(CMatrix4::Translation(5, -7, 11));
  const CMatrix4 back = m.MultiplyAffine(m.InverseAffine());
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back.At(r, c), r == c ? 1.0f : 0.0f, 1e-5) << r << c;
  float v[4] = {1, 2, 3, 1};
  m.Transform(v);
  m.InverseAffine().Transform(v);
  EXPECT_NEAR(v[0], 1, 1e-5);
  EXPECT_NEAR(v[2], 3, 1e-5);

  const float zeros[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6};
  const CMatrix4 singular = CMatrix4::Affine(zeros).InverseAffine();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(singular.At(r, c), r == c ? 1.0f : 0.0f);
}

TEST_F(Sailing, TheDrawnTransformStaysFiniteAndCountsTheWake) {
  CShipBody body = Brig();
  const uint32_t wake = body.wakeCounter;
  body.sinkDepth = -20;
  body.UpdateTransform();
  EXPECT_EQ(body.wakeCounter, wake + 1);
  for (float v : body.transform) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(body.transform[12], 1000, 1);
  EXPECT_NEAR(body.transform[13], -20, 3);  // the sink depth and the swell
}

// ---------------------------------------------------------------------------------------
// The avoidance map

float Byte(uint8_t b) { return NShipMotion::ByteAngle(b); }

TEST_F(Sailing, BumpsAreTrianglesThatSaturateAndWallsFallFromTheCentre) {
  CDirectionMap map;
  map.AddBump(10, 6, 3);
  EXPECT_EQ(map.cleared, 0);
  // v_k = max(0, 6 − (⌈6k/3⌉ − 1)): 6, 5, 3, 1.
  const uint8_t expect[] = {1, 3, 5, 6, 5, 3, 1};
  for (int k = -3; k <= 3; ++k) EXPECT_EQ(map.weights[10 + k], expect[k + 3]) << k;
  EXPECT_EQ(map.weights[6], 0);
  map.AddBump(10, 250, 2);
  EXPECT_EQ(map.weights[10], 255);

  // The flanks wrap past byte 255; strength 0 still lays 1 across its width; at the widest the
  // two flanks meet half a turn round and both add there; width 0 is the centre alone.
  struct SCase {
    uint8_t centre, strength;
    uint32_t width;
    std::vector<std::pair<uint8_t, uint8_t>> bytes;  // byte, weight
  };
  const SCase cases[] = {
      {254, 6, 3, {{250, 0}, {251, 1}, {252, 3}, {253, 5}, {254, 6}, {255, 5}, {0, 3}, {1, 1}, {2, 0}}},
      {0, 0, 4, {{251, 0}, {252, 1}, {255, 1}, {0, 0}, {1, 1}, {4, 1}, {5, 0}}},
      // v_k = 200 − (⌈200k / 300⌉ − 1): 200 at k = 1, 116 at k = 127, 115 at k = 128 from both sides.
      {100, 200, 300, {{100, 200}, {101, 200}, {99, 200}, {227, 116}, {228, 230}, {229, 116}}},
      {50, 9, 0, {{49, 0}, {50, 9}, {51, 0}}},
  };
  for (const SCase& t : cases) {
    CDirectionMap bump;
    bump.AddBump(t.centre, t.strength, t.width);
    for (const auto& [byte, weight] : t.bytes) EXPECT_EQ(bump.weights[byte], weight) << int(t.centre) << " byte " << int(byte);
  }

  CDirectionMap wall;
  wall.AddWall(0, 3);
  EXPECT_EQ(wall.weights[0], 255);
  EXPECT_EQ(wall.weights[2], 253);
  EXPECT_EQ(wall.weights[254], 253);
  EXPECT_EQ(wall.weights[3], 0);
  wall.Clear();
  EXPECT_EQ(wall.weights[0], 0);
}

TEST_F(Sailing, BlockedTowardsFollowsRisingWeights) {
  CDirectionMap map;
  map.AddBump(20, 100, 10);  // rises from 10 to 20, falls to 30
  EXPECT_TRUE(map.BlockedTowards(12, 1));
  EXPECT_FALSE(map.BlockedTowards(12, -1));  // falls towards 10
  EXPECT_FALSE(map.BlockedTowards(28, 1));
  EXPECT_FALSE(map.BlockedTowards(40, 1));  // a free neighbour
}

TEST_F(Sailing, ChoosingAHeadingBendsTheWantedOneToTheNearestAllowed) {
  struct SCase {
    const char* name;
    void (*fill)(CDirectionMap&);
    uint8_t current;
    uint8_t wanted;
    float expect;  // radians; NAN: unchanged
  };
  const SCase cases[] = {
      {"a cleared map changes nothing", [](CDirectionMap&) {}, 0, 3, NAN},
      {"a clear way reaches the wanted byte", [](CDirectionMap& m) { m.AddBump(100, 10, 1); }, 0, 10, Byte(10)},
      {"a way blocked two bytes away turns one byte", [](CDirectionMap& m) { m.weights[2] = 255, m.cleared = 0; }, 0, 10,
       Byte(1)},
      {"blocked downwards too", [](CDirectionMap& m) { m.weights[254] = 255, m.cleared = 0; }, 0, 240, Byte(255)},
      {"127 equal steps leave the heading as it is",
       [](CDirectionMap& m) {
         for (uint8_t& w : m.weights) w = 100;
         m.cleared = 0;
       },
       0, 3, NAN},
      {"descends to a free byte on the lower side",
       [](CDirectionMap& m) {
         m.AddBump(0, 50, 20);
         m.weights[3] = 60;
       },
       0, 0, Byte(235)},
      {"then on towards the wanted byte while free",
       [](CDirectionMap& m) { m.AddBump(0, 40, 10); }, 0, 30, Byte(30)},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDirectionMap map;
    c.fill(map);
    const float wanted = Byte(c.wanted) + 0.001f;
    float chosen = wanted;
    map.ChooseHeading(chosen, c.current);
    if (std::isnan(c.expect)) {
      EXPECT_EQ(chosen, wanted);
    } else {
      EXPECT_NEAR(NShipMotion::Wrap(chosen - c.expect), 0, 1e-5);
    }
  }
}
}  // namespace
