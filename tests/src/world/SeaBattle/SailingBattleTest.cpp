// Ships that sail in a whole battle: where they enter, how the steerings and the collision pass
// move them, and headless battles of thousands of ticks at sea and before a coast, run twice
// from one image to the same saves.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../Simulation/ConvoyFixture.h"
#include "SeaBattle/ArenaEntry.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/ShipSteering.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/IniFile.h"
#include "support/SeaBattleWorld.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

class SailingBattle : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    m_Previous = CBaseElement::ReplaceFactory(BATTLE_OCEAN, &CTestSeaBattle::Make);
    GetBattleConstants().Load(NPlexa::CIniFile());
    GetSynchronisation().GetRandom().Seed(5);
  }
  void TearDown() override {
    CBaseElement::ReplaceFactory(BATTLE_OCEAN, m_Previous);
    ConvoyFixture::TearDown();
  }
  CKonvoi& Fleet(bool players, int n) { return BattleFleet(*world, players ? player : CHaendlerHandle(), towns[0], n); }
  // n of the player's ships against n pirates at sea, the player's ships escorting (state 9).
  CTestSeaBattle& Battle(int n, uint8_t variant) {
    CKonvoi& mine = Fleet(true, n);
    CKonvoi& theirs = Fleet(false, n);
    CTestSeaBattle& element = NewSeaBattle(mine, theirs, variant);
    AddConvoyShips(element.battle, mine);
    AddConvoyShips(element.battle, theirs);
    for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
      CShipLocal* ship = element.battle.GetShip(i);
      if (!ship || !ship->IsPlayers()) continue;
      element.battle.TakeControl(ship->GetShipHandle());
      ship->EndCommand();
    }
    return element;
  }
  static std::vector<uint8_t> Saved(const CSeaBattle& battle) {
    return MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  }

 private:
  CBaseElement::Factory m_Previous = nullptr;
};

TEST_F(SailingBattle, ShipsStartInFormationAndThePlayersWaitOutside) {
  CTestSeaBattle& element = NewSeaBattle(Fleet(true, 2), Fleet(false, 5), 10);
  AddConvoyShips(element.battle, *element.convoys[1].Get());
  AddConvoyShips(element.battle, *element.convoys[0].Get());
  const CSeaBattle& battle = element.battle;
  const CShipLocal& first = *battle.GetShip(0);
  const float a = (first.GetHomeDirection() & 15) * kPi / 8, s = std::sin(a), c = std::cos(a);
  const float bx = 4000 - 700 * s, by = 4000 - 700 * c;
  EXPECT_NEAR(first.GetX(), bx, 1e-2);
  EXPECT_NEAR(first.GetY(), by, 1e-2);
  EXPECT_NEAR(first.GetHeading(), a, 1e-5);
  struct SPlace {
    uint8_t slot;
    float aside, in;
  };
  for (const SPlace& p : {SPlace{1, -800, 200}, {2, 800, 200}, {3, -1600, 480.00003f}, {4, 1600, 480.00003f}}) {
    const CShipLocal& ship = *battle.GetShip(p.slot);
    EXPECT_NEAR(ship.GetX(), bx + c * p.aside + s * p.in, 1e-2) << int(p.slot);
    EXPECT_NEAR(ship.GetY(), by - s * p.aside + c * p.in, 1e-2) << int(p.slot);
  }
  // The player's second ship waits at negative coordinates (the first took command).
  EXPECT_EQ(battle.GetShip(6)->GetState(), SEASHIP_WAITING);
  EXPECT_LT(battle.GetShip(6)->GetX(), 0);
  EXPECT_LT(battle.GetShip(6)->GetY(), 0);
}

TEST_F(SailingBattle, ThePlacementGridPicksTheNearestFreeCell) {
  CPlacementGrid grid;
  grid.BuildSeaGrid();
  EXPECT_EQ(grid.CountFree(), 36u * 36u);
  float x, y;
  // Ties go to the lower row, then the lower column.
  ASSERT_TRUE(grid.NearestFreeCell(4000, 4000, x, y));
  EXPECT_EQ(x, 3900);
  EXPECT_EQ(y, 3900);
  grid.BlockRect(0, 0, 8000, 8000);
  EXPECT_FALSE(grid.NearestFreeCell(4000, 4000, x, y));
  CPlacementGrid coast;
  coast.BuildCoastGrid();
  EXPECT_EQ(coast.CountFree(), 16u * 15u);

  // With every cell blocked (the town view's land over the whole arena) an entering ship takes
  // its mirrored waiting place.
  struct SLand : ISeaBattleTownView {
    void SetObjectHealth(uint8_t, uint8_t, float) override {}
    int GetCoastBlocks(float (&rects)[2][4]) override {
      const float all[4] = {0, 0, 4352, 3842};
      std::copy(all, all + 4, rects[0]);
      return 1;
    }
  } land;
  CTestSeaBattle& element = Battle(2, 10);
  element.battle.Step();
  CShipLocal& ship = *element.battle.GetShip(1);
  ship.SetKindFlags(ship.GetKindFlags() | CShipBase::kCoastArena);
  ship.Body().Place(-1234, -2345, 0);
  float ex = 1234, ey = 2345;
  NArenaEntry::PlaceEnteringShip(element.battle, ship, false, ex, ey);
  EXPECT_NE(ex, 1234);  // the coast grid without a town view: the cell nearest its place
  GetSeaBattleSeams().townView = &land;
  ex = 1234, ey = 2345;
  NArenaEntry::PlaceEnteringShip(element.battle, ship, false, ex, ey);
  GetSeaBattleSeams().townView = nullptr;
  EXPECT_EQ(ex, 1234);
  EXPECT_EQ(ey, 2345);
}

TEST_F(SailingBattle, TheSeaTargetPointWeighsTheEnemiesFrontsAndThePlayersShips) {
  CTestSeaBattle& element = Battle(2, 10);
  CSeaBattle& battle = element.battle;
  // Slots 0, 1 the player's (escorting), 2, 3 the pirates'.
  const auto put = [&](uint8_t slot, int32_t state, float x, float y) {
    battle.GetShip(slot)->SetState(state);
    battle.GetShip(slot)->Body().Place(x, y, 0);  // heading north: forward (0, 1)
  };
  CShipLocal& entering = *battle.GetShip(0);
  put(0, SEASHIP_WAITING, -100, -100);
  put(1, SEASHIP_ESCORTING, 1000, 1000);
  put(2, SEASHIP_ATTACKING, 3000, 3000);
  put(3, SEASHIP_RETREATING, 5000, 5000);
  float x, y;
  NArenaEntry::SeaTargetPoint(entering, x, y);
  // The escort 2 × (p + 600 f), no commanded ship: 5 × (p + 800 f); the attacker p + 600 f, the
  // retreating ship p − 600 f; over a weight of 9.
  EXPECT_NEAR(x, (2 * 1000 + 5 * 1000 + 3000 + 5000) / 9.0f, 1e-2);
  EXPECT_NEAR(y, (2 * 1600 + 5 * 1800 + 3600 + 4400) / 9.0f, 1e-2);
  // Nobody to weigh: the arena's centre.
  put(1, SEASHIP_ESCAPED, 1000, 1000);
  put(2, SEASHIP_ESCAPED, 1000, 1000);
  put(3, SEASHIP_ESCAPED, 1000, 1000);
  NArenaEntry::SeaTargetPoint(entering, x, y);
  EXPECT_EQ(x, 4000);
  EXPECT_EQ(y, 4000);
}

TEST_F(SailingBattle, SteeringsGiveTheirStates) {
  CTestSeaBattle& element = Battle(2, 10);
  CSeaBattle& battle = element.battle;
  CShipLocal& pirate = *battle.GetShip(2);
  // Seek sends slots 0..3 to four points around the centre when no ship is commanded.
  std::vector<std::pair<float, float>> aims;
  for (uint8_t slot = 0; slot < 4; ++slot) {
    CShipLocal& ship = *battle.GetShip(slot);
    ship.SetState(SEASHIP_SEEKING);
    ship.Body().Place(4000, 4000, 0);
    float wanted = 0;
    EXPECT_EQ(NShipSteering::Steer(ship, ESteering::kSeek, wanted), SEASHIP_SEEKING);
    aims.push_back({std::sin(wanted), std::cos(wanted)});
  }
  for (size_t i = 0; i < aims.size(); ++i)
    for (size_t j = i + 1; j < aims.size(); ++j)
      EXPECT_GT(std::hypot(aims[i].first - aims[j].first, aims[i].second - aims[j].second), 0.1f);

  // A target that sinks ends every steering after it with state 14.
  CShipLocal& target = *battle.GetShip(0);
  for (ESteering steering : {ESteering::kClosing, ESteering::kEvade, ESteering::kTurnAway, ESteering::kAttack,
                             ESteering::kBroadsideRun, ESteering::kChase, ESteering::kBoardingApproach, ESteering::kShadow}) {
    pirate.Order().SetTarget(0, 0);
    target.SetState(SEASHIP_SINKING);
    float wanted = 1;
    EXPECT_EQ(NShipSteering::Steer(pirate, steering, wanted), SEASHIP_SEEKING);
    EXPECT_EQ(pirate.GetTargetSlot(), CShipOrder::kNoTarget);
    EXPECT_EQ(wanted, pirate.GetHeading());
  }

  // A ship past the west edge in a combat state ends its command; near it a wall stands.
  pirate.SetState(SEASHIP_ATTACKING);
  pirate.Body().Place(-1, 4000, 0);
  float wanted = 0;
  EXPECT_EQ(NShipSteering::Steer(pirate, ESteering::kEdgeAvoidance, wanted), SEASHIP_RETREATING);
  pirate.SetState(SEASHIP_ATTACKING);
  pirate.Avoid().Clear();
  pirate.Body().Place(20, 4000, 0);
  NShipSteering::Steer(pirate, ESteering::kEdgeAvoidance, wanted);
  EXPECT_EQ(pirate.GetAvoid().weights[192], 255);
  EXPECT_EQ(pirate.GetAvoid().weights[0], 0);

  // The wind limit turns a heading into the wind aside to the nearer side.
  const float limited = NShipSteering::WindLimit(NShipMotion::ByteAngle(128), 0, 100);
  EXPECT_EQ(NShipMotion::HeadingByte(limited), 110);
}

TEST_F(SailingBattle, ShoalsRefuseCrowdingAndTheCollisionPassPushesTouchingHullsApart) {
  CArenaShoals shoals;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(shoals.Place(200.0f * i, 0));
  EXPECT_FALSE(shoals.Place(5000, 5000));
  CArenaShoals spaced;
  EXPECT_TRUE(spaced.Place(0, 0));
  EXPECT_FALSE(spaced.Place(149, 0));

  CTestSeaBattle& element = Battle(2, 10);
  CSeaBattle& battle = element.battle;
  CShipLocal& a = *battle.GetShip(0);
  CShipLocal& b = *battle.GetShip(2);
  a.SetState(SEASHIP_ESCORTING);
  b.SetState(SEASHIP_SEEKING);
  a.Body().Place(4000, 4000, 0);
  b.Body().Place(4030, 4000, 0.5f);
  battle.GetShip(1)->Body().Place(100, 100, 0);
  battle.GetShip(3)->Body().Place(7000, 7000, 0);
  battle.PrepareShips();
  EXPECT_TRUE(CArenaShoals::Contact(a, b));
  EXPECT_GT(std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()), 30);
  EXPECT_LE(std::fabs(NShipMotion::Wrap(a.GetHeading())), 0.15f + 1e-5f);
  // A pair is resolved once, from its lower slot.
  EXPECT_FALSE(CArenaShoals::Contact(b, a));

  // Running onto a ship ahead brakes the one behind; the one ahead takes the shove.
  a.Body().Place(2000, 2000, 0);
  b.Body().Place(2000, 2150, 0);
  a.Body().speed = 3;
  b.Body().speed = 0;
  battle.PrepareShips();
  ASSERT_TRUE(CArenaShoals::Contact(a, b));
  EXPECT_LT(a.Body().brake, 1.0f);
  EXPECT_EQ(b.Body().brake, 1.0f);
}

TEST_F(SailingBattle, EachSteeringGivesTheStateItsSituationCallsFor) {
  CTestSeaBattle& element = Battle(2, 10);
  CSeaBattle& battle = element.battle;
  CShipLocal& pirate = *battle.GetShip(2);
  CShipLocal& target = *battle.GetShip(0);
  const float round = CBulletArray::GetAmmunitionTables().range[NAmmunition::kRoundShot];
  ASSERT_GT(round, 0);
  struct SCase {
    const char* name;
    ESteering steering;
    int32_t state;
    float distance;        // the target due north of the pirate
    int32_t targetState;
    uint16_t counter;
    int32_t expect;
  };
  const SCase cases[] = {
      {"closing on a target beyond chain shot asks for a plan", ESteering::kClosing, SEASHIP_CLOSING, 4 * round,
       SEASHIP_ESCORTING, 0, SEASHIP_ATTACKING},
      {"closing on a boarding target approaches to board", ESteering::kClosing, SEASHIP_CLOSING, 300, SEASHIP_BOARDING,
       0, SEASHIP_BOARD_APPROACH},
      {"closing on a target that cannot fight seeks", ESteering::kClosing, SEASHIP_CLOSING, 300, SEASHIP_FLEEING_OUT, 0,
       SEASHIP_SEEKING},
      {"evading a weaker target attacks again", ESteering::kEvade, SEASHIP_EVADING, 300, SEASHIP_ESCORTING, 0,
       SEASHIP_ATTACKING},
      {"turning away goes on", ESteering::kTurnAway, SEASHIP_TURNING_AWAY, 300, SEASHIP_ESCORTING, 3,
       SEASHIP_TURNING_AWAY},
      {"turning away ends on the 32nd tick", ESteering::kTurnAway, SEASHIP_TURNING_AWAY, 300, SEASHIP_ESCORTING, 31,
       SEASHIP_ATTACKING},
      {"chasing a far target", ESteering::kChase, SEASHIP_CHASING, 2 * round, SEASHIP_ESCORTING, 0, SEASHIP_CHASING},
      {"chasing a near target approaches to board", ESteering::kChase, SEASHIP_CHASING, round, SEASHIP_ESCORTING, 0,
       SEASHIP_BOARD_APPROACH},
      {"a boarding approach to a far target chases", ESteering::kBoardingApproach, SEASHIP_BOARD_APPROACH, 3 * round,
       SEASHIP_ESCORTING, 0, SEASHIP_CHASING},
      {"shadowing past ten seconds approaches to board", ESteering::kShadow, SEASHIP_SHADOWING, 300, SEASHIP_ESCORTING,
       400, SEASHIP_BOARD_APPROACH},
      // Out of range, the target sailing away: its bow (point 18) lies nearer than where it will be
      // (point 10), so the run goes on.
      {"a broadside run out of range follows a target sailing away", ESteering::kBroadsideRun,
       SEASHIP_BROADSIDE_PORT, 6 * round, SEASHIP_ESCORTING, 0, SEASHIP_BROADSIDE_PORT},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    pirate.SetState(c.state);
    pirate.Body().Place(4000, 2000, 0);
    target.SetState(c.targetState);
    target.Body().Place(4000, 2000 + c.distance, 0);
    pirate.Order().SetTarget(target.GetSlot(), 0);
    pirate.Order().counter = c.counter;
    float wanted = pirate.GetHeading();
    EXPECT_EQ(NShipSteering::Steer(pirate, c.steering, wanted), c.expect);
    EXPECT_TRUE(std::isfinite(wanted));
  }
}

TEST_F(SailingBattle, EdgeWallsStandAlongTheSidesAndAcrossTheCorners) {
  CTestSeaBattle& element = Battle(2, 10);
  CShipLocal& pirate = *element.battle.GetShip(2);
  struct SCase {
    float x, y;
    uint8_t direction;
    uint8_t free;  // a direction the walls leave open
  };
  for (const SCase& c : {SCase{20, 4000, 192, 64}, {7980, 4000, 64, 192}, {4000, 7980, 0, 128}, {4000, 20, 128, 0},
                         {20, 7980, 224, 96}, {7980, 7980, 32, 160}, {20, 20, 160, 32}, {7980, 20, 96, 224}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    pirate.SetState(SEASHIP_ATTACKING);
    pirate.Avoid().Clear();
    pirate.Body().Place(c.x, c.y, 0);
    float wanted = 0;
    EXPECT_EQ(NShipSteering::Steer(pirate, ESteering::kEdgeAvoidance, wanted), SEASHIP_ATTACKING);
    EXPECT_EQ(pirate.GetAvoid().weights[c.direction], 255);
    EXPECT_EQ(pirate.GetAvoid().weights[c.free], 0);
  }
}

TEST_F(SailingBattle, CloseShipsBumpTheirMapsAndATowerEndsTheCollisionPass) {
  CTestSeaBattle& element = Battle(2, 10);
  CSeaBattle& battle = element.battle;
  CShipLocal& a = *battle.GetShip(0);
  CShipLocal& b = *battle.GetShip(2);
  for (uint8_t i = 0; i < 4; ++i) battle.GetShip(i)->Body().Place(500.0f + 2000 * i, 500, 0);
  a.SetState(SEASHIP_ESCORTING);
  b.SetState(SEASHIP_SEEKING);
  // Side by side, 70 apart: within the contact distance, the hulls apart.
  a.Body().Place(4000, 4000, 0);
  b.Body().Place(4070, 4000, 0);
  a.Body().speed = b.Body().speed = 0;
  battle.PrepareShips();
  battle.GetShoals().Collide(battle.GetSlots());
  const float m = NShipGeometry::ContactDistanceSq(a.GetShipType(), b.GetShipType());
  const int c = std::min(32, static_cast<int>(4900 / m * 32));
  EXPECT_EQ(a.GetAvoid().weights[64], 64 - c);  // towards b, due east
  EXPECT_EQ(a.GetAvoid().weights[static_cast<uint8_t>(64 + 95 - c)], 1);
  EXPECT_EQ(a.GetAvoid().weights[static_cast<uint8_t>(64 + 96 - c + 1)], 0);
  EXPECT_EQ(b.GetAvoid().weights[192], 64 - c);
  EXPECT_EQ(a.GetX(), 4000);  // not touching: not moved

  // Overlapping hulls behind a tower are not tested at all; ahead of it they are pushed apart.
  CSeaBattle& arena = Battle(3, 10).battle;
  for (uint8_t i = 0; i < 6; ++i) {
    arena.GetShip(i)->SetState(SEASHIP_SEEKING);
    arena.GetShip(i)->Body().Place(500.0f + 1200 * i, 7000, 0);
  }
  arena.GetShip(2)->SetState(SEASHIP_TOWER);
  arena.GetShip(3)->Body().Place(2000, 2000, 0);
  arena.GetShip(4)->Body().Place(2010, 2000, 0);
  arena.PrepareShips();
  arena.GetShoals().Collide(arena.GetSlots());
  EXPECT_EQ(arena.GetShip(3)->GetX(), 2000);
  EXPECT_TRUE(arena.GetShip(3)->GetAvoid().cleared);
  arena.GetShip(2)->SetState(SEASHIP_SEEKING);
  arena.GetShoals().Collide(arena.GetSlots());
  EXPECT_NE(arena.GetShip(3)->GetX(), 2000);
}

TEST_F(SailingBattle, OnlyHullsWithADraughtScrapeShoals) {
  CTestSeaBattle& element = Battle(2, 10);
  CSeaBattle& battle = element.battle;
  ASSERT_TRUE(battle.GetShoals().Place(3000, 3000));
  // Slot 0 a frigate (draught 1), slot 1 a corvette (none).
  ASSERT_EQ(ShipTypes().tief[battle.GetShip(0)->GetShipType()], 1);
  ASSERT_EQ(ShipTypes().tief[battle.GetShip(1)->GetShipType()], 0);
  for (uint8_t near : {0, 1}) {
    SCOPED_TRACE(int(near));
    for (uint8_t i = 0; i < 4; ++i) {
      battle.GetShip(i)->SetState(SEASHIP_SEEKING);
      battle.GetShip(i)->Body().Place(500.0f + 2000 * i, 7000, 0);
    }
    CShipLocal& ship = *battle.GetShip(near);
    ship.Body().Place(3030, 3000, 0);
    const uint32_t hull = ship.Body().hull;
    battle.PrepareShips();
    battle.GetShoals().Collide(battle.GetSlots());
    EXPECT_EQ(ship.GetAvoid().cleared, near == 1);
    // 30 from the shoal: the closeness (30 / 75)² takes (1 − 0.16) × 256 of the hull, and the
    // first tick of the contact counts four bumps.
    EXPECT_EQ(hull - ship.Body().hull, near == 0 ? 215u : 0u);
    EXPECT_EQ(ship.Body().bumpCount, near == 0 ? 4 : 0);
  }
}

// Every tick: positions finite, headings within −π..π, no fighting ship on land.
void ExpectSound(const CSeaBattle& battle, uint32_t tick) {
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* ship = battle.GetShip(i);
    if (!ship) break;
    ASSERT_TRUE(std::isfinite(ship->GetX()) && std::isfinite(ship->GetY())) << tick << " slot " << int(i);
    ASSERT_LE(std::fabs(ship->GetHeading()), kPi + 1e-4f) << tick << " slot " << int(i);
    if (ship->GetState() > SEASHIP_ESCORTING) {
      ASSERT_FALSE(battle.GetCoast().IsOnLand(ship->GetX(), ship->GetY())) << tick << " slot " << int(i);
    }
  }
}

// Runs a loaded image 5,000 ticks; the saves at ticks 1,000 and 5,000.
std::vector<std::vector<uint8_t>> RunBattle(std::vector<uint8_t> image) {
  CSeaBattle battle;
  MemStream in(image.data(), image.size());
  battle.Load(in, CSynchronisation::kSaveVersion);
  GetSynchronisation().GetRandom().Seed(77);
  GetWelt().GetRandom().Seed(78);
  std::vector<std::vector<uint8_t>> saves;
  // The fighting pirates sail: each moves from where it started.
  std::vector<std::pair<float, float>> start;
  std::vector<bool> fighting;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && battle.GetShip(i); ++i) {
    start.push_back({battle.GetShip(i)->GetX(), battle.GetShip(i)->GetY()});
    fighting.push_back(NSeaShipStates::In(battle.GetShip(i)->GetState(), NSeaShipStates::kCombat));
  }
  for (uint32_t tick = 1; tick <= 5000; ++tick) {
    battle.Step();
    ExpectSound(battle, tick);
    if (::testing::Test::HasFatalFailure()) return saves;
    if (tick == 100) {
      for (uint8_t i = 0; i < start.size(); ++i) {
        if (!fighting[i]) continue;
        const CShipLocal& ship = *battle.GetShip(i);
        EXPECT_GT(std::hypot(ship.GetX() - start[i].first, ship.GetY() - start[i].second), 50) << int(i);
      }
    }
    if (tick == 1000 || tick == 5000) saves.push_back(MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); }));
  }
  return saves;
}

TEST_F(SailingBattle, FiveAgainstFiveAtSeaAndBeforeACoastRunTheSameTwice) {
  CTestSeaBattle& sea = Battle(5, 0);
  const std::vector<uint8_t> seaImage = Saved(sea.battle);

  // The same fleets before a synthetic coast along the south of a coast arena.
  CTestSeaBattle& harbour = Battle(5, 10);
  harbour.battle.SetupArena(true, 0, 255);
  std::vector<float> model;
  for (float x : {300.0f, 300.0f, -1.0f, -1.0f, 1500.0f, 1500.0f, -1.0f, -1.0f, -1.0f, -1.0f, 3000.0f, 3000.0f, -1.0f,
                  -1.0f, -1.0f, -1.0f, 4000.0f, 4000.0f})
    model.insert(model.end(), {x, 0.0f, x < 0 ? -99999.0f : 600.0f});
  harbour.battle.GetCoast().Build(model.data(), 3, static_cast<uint32_t>(model.size() / 3), 0, 0, 0);
  ASSERT_TRUE(harbour.battle.GetCoast().IsOnLand(2000, 300));
  // The pirates start just off the coast, heading for it.
  for (uint8_t slot = 5; slot < 10; ++slot) harbour.battle.GetShip(slot)->Body().Place(600.0f + 700 * (slot - 5), 760, kPi);
  const std::vector<uint8_t> coastImage = Saved(harbour.battle);

  for (const std::vector<uint8_t>* image : {&seaImage, &coastImage}) {
    SCOPED_TRACE(image == &seaImage ? "at sea" : "before a coast");
    const auto first = RunBattle(*image);
    ASSERT_FALSE(HasFatalFailure());
    const auto second = RunBattle(*image);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, second);

    // A loaded battle saves its image but for the sails' change flags.
    CSeaBattle loaded;
    std::vector<uint8_t> at1000 = first[0];
    MemStream in(at1000.data(), at1000.size());
    loaded.Load(in, CSynchronisation::kSaveVersion);
    const std::vector<uint8_t> again = Saved(loaded);
    ASSERT_EQ(again.size(), at1000.size());
    int differing = 0;
    for (size_t i = 0; i < again.size(); ++i)
      if (again[i] != at1000[i]) {
        ++differing;
        EXPECT_EQ(again[i], 1);
      }
    EXPECT_LE(differing, CSeaBattle::kSlots);
  }
}
}  // namespace
