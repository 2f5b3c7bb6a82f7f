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
#include "SeaBattle/SeaBattleRules.h"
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
    GetSeaBattleRules() = SailingRules();
    GetSynchronisation().GetRandom().Seed(5);
  }
  void TearDown() override {
    GetSeaBattleRules() = SailingRules();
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

  // With every cell blocked an entering ship takes its mirrored waiting place.
  CTestSeaBattle& element = Battle(2, 10);
  CShipLocal& ship = *element.battle.GetShip(0);
  ship.SetState(SEASHIP_WAITING);
  ship.Body().Place(-1234, -2345, 0);
  for (uint8_t i = 1; i < 4; ++i) element.battle.GetShip(i)->Body().Place(100.0f * i, 7900, 0);
  float ex = 1234, ey = 2345;
  NArenaEntry::PlaceEnteringShip(element.battle, ship, true, ex, ey);
  EXPECT_EQ(ex, 1234);
  float tx, ty;
  NArenaEntry::SeaTargetPoint(ship, tx, ty);
  EXPECT_TRUE(std::isfinite(tx) && std::isfinite(ty));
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
  // A tower ends the pass: ships after it are not tested.
  EXPECT_FALSE(CArenaShoals::Contact(b, a));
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
  for (uint32_t tick = 1; tick <= 5000; ++tick) {
    battle.Step();
    ExpectSound(battle, tick);
    if (::testing::Test::HasFatalFailure()) return saves;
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
