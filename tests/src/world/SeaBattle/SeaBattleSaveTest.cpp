// A sea battle in a save: written and read back byte for byte (but for the sails' change flag,
// which loading sets), its records' sizes, and damaged images refused with CLoadExeption at the
// value that would have indexed the battle's tables, never a crash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeaBattleFixture.h"
#include "Simulation/Random.h"
#include "support/DamagedImages.h"

namespace {

// Fixture for the save tests: Rich builds a crowded battle, and the helpers compare whole saved
// images byte by byte, using the Saved and LoadFailure helpers the tests call.
class SeaBattleSave : public SeaBattleFixture {
 protected:
  // Gives every field of the ship's parts a value of its own.
  static void Fill(CShipLocal& ship, uint32_t seed) {
    CRandom r;
    r.Seed(seed);
    // Each call yields Next() % 100000 divided by 7, so values run from 0 to about 14285.57; a
    // draw of 700 gives 100.0f. Because of this spread, a field loaded into the wrong place shows
    // up as a byte difference.
    const auto f = [&] { return static_cast<float>(r.Next() % 100000) / 7.0f; };
    CShipBody& body = ship.Body();
    body.sails.setting = f();
    body.sails.hundred = 100;
    body.sails.nation = r.Next();
    body.sails.look = 9;
    body.sails.speedFactor = f();
    body.sails.sideForce = f();
    // Negated so that brakeForce is stored as a negative value.
    body.sails.brakeForce = -f();
    body.sails.fade = f();
    body.sails.sailAngle = f();
    body.sails.shipIndex = static_cast<uint16_t>(r.Next());
    // Walks pointers to ten loose float fields so each gets its own draw without a line apiece.
    for (float* v : {&body.heading.roll, &body.heading.pitch, &body.heading.maxTurn, &body.heading.turnLimit,
                     &body.minSpeed, &body.maxSpeed, &body.floorSpeed, &body.accel, &body.hullFactor, &body.speed})
      *v = f();
    for (float& v : body.transform) v = f();
    body.wakeCounter = r.Next();
    body.windByte = static_cast<uint8_t>(r.Next());
    body.bumpCount = 7;
    body.hitCountdown = 3;
    body.shipBodyFlag = 1;
    CCannonDeck& deck = ship.Deck();
    deck.deckHeight = f();
    deck.lastAmmo = NAmmunition::kGrapeShot;
    // Only side 1 gets chain shot, so the two sides' ammunition differ in the image.
    deck.sideAmmo[1] = NAmmunition::kChainShot;
    deck.spread = 6;
    for (auto& side : deck.firePoint)
      for (float& v : side) v = f();
    deck.hullHeight = f();
    deck.rigHeight = f();
    deck.topHeight = f();
    deck.nextCannon[0] = 4;
    deck.reload[0] = CCannonDeck::kRippleReload;
    // A negative reload next to kRippleReload on side 0 puts unusual values into both reload
    // fields.
    deck.reload[1] = -40;
    deck.reloadTotal[1] = 200;
    deck.heldAmmo[0] = NAmmunition::kRoundShot;
    // Every cannon gets three floats, its own index, i % 2 and whether i is a multiple of 3;
    // cannon 3, for example, gets 3, 1 and 1.
    for (uint8_t i = 0; i < deck.count; ++i) {
      CCannon& c = deck.GetCannons()[i];
      c = {f(), f(), f(), i, static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i % 3 == 0)};
    }
    // Target slot 0 to 14 and second value 0 to 4, both drawn from the ship's own seed.
    ship.Order().SetTarget(static_cast<uint8_t>(r.Next() % 15), static_cast<uint8_t>(r.Next() % 5));
  }

  // Ships waiting, commanded, escorting, boarding, sinking, captured and fighting, two towers,
  // balls, a splinter and shoals.
  CSeaBattle& Rich() {
    CKonvoi& mine = Fleet(true, 4);
    CKonvoi& theirs = Fleet(false, 4);
    CTestSeaBattle& element = NewBattle(mine, theirs, 0);
    CSeaBattle& battle = element.battle;
    // The shoals must already exist after NewBattle, or the image would carry no shoal data to
    // check.
    EXPECT_GT(battle.GetShoals().GetCount(), 0);
    AddShips(battle, mine);
    AddShips(battle, theirs);
    SCannonTower towers[2] = {{2, 3}, {5, 6}};
    for (SCannonTower& tower : towers) battle.AddTower(tower);
    battle.Step();  // the wind turns and the counters run
    // States go to slots 0 to 9 in order, so slot 3 is boarding, slot 5 sinking and slot 7
    // seeking; later lines and tests pick ships by these slots.
    const int32_t states[10] = {SEASHIP_PLAYER,       SEASHIP_WAITING, SEASHIP_ESCORTING, SEASHIP_BOARDING,
                                SEASHIP_BOARDING_ALT, SEASHIP_SINKING, SEASHIP_CAPTURED,  SEASHIP_SEEKING,
                                SEASHIP_TOWER,        SEASHIP_TOWER_DESTROYED};
    for (uint8_t slot = 0; slot < 10; ++slot) {
      CShipLocal& ship = *battle.GetShip(slot);
      ship.SetState(states[slot]);
      Fill(ship, 100 + slot);
    }
    battle.GetShip(3)->SetWasPlayerControlled(1);
    PlaceAt(*battle.GetShip(2), 2000, 3000, 0.3f);  // escorting inside the arena
    battle.GetShip(5)->Body().sinkDepth = -12.5f;
    // With cleared at 0, ship 7 saves its full avoidance table (257 bytes instead of 1, as the
    // size test shows), and weight 17 gives that table a non-zero entry.
    battle.GetShip(7)->Avoid().cleared = 0;
    battle.GetShip(7)->Avoid().weights[17] = 200;
    battle.GetShip(4)->AddCrewLoss(CFixed16::FromRaw(0x4000));
    for (int i = 0; i < 3; ++i) {
      CBullet& ball = *battle.AddBall();
      // The last member is set to the ball's own serial, so the serial AddBall gave it survives
      // the aggregate assignment.
      ball = {static_cast<uint32_t>(i), 5u + i, {100.0f + i, 20, 300}, {1, -0.5f, 2}, 1, uint8_t(2 + i), 0, ball.serial};
    }
    CBullet& splinter = *battle.AddSplinter();
    splinter.phase = 13;
    splinter.side = 2;
    return battle;
  }
  // Sets the sails' change flag on every occupied slot before saving; GetShip is null for empty
  // slots, which the if skips.
  static std::vector<uint8_t> SavedWithChangeFlags(CSeaBattle& battle, uint8_t changed) {
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot)
      if (CShipLocal* ship = battle.GetShip(slot)) ship->Body().sails.changed = changed;
    return Saved(battle);
  }
  // Counts differing bytes over the shorter length only, so callers check the sizes first.
  static int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
};

TEST_F(SeaBattleSave, ALoadedBattleSavesTheImageItWasLoadedFromButForTheSailsChangeFlag) {
  CSeaBattle& battle = Rich();
  // Both images come from the same battle and differ only in the change flags.
  const std::vector<uint8_t> unchanged = SavedWithChangeFlags(battle, 0);
  const std::vector<uint8_t> changed = SavedWithChangeFlags(battle, 1);
  ASSERT_EQ(unchanged.size(), changed.size());
  EXPECT_EQ(Differences(unchanged, changed), 10);  // one flag per ship and tower

  CSeaBattle loaded;
  // An empty failure string means the image loaded.
  EXPECT_EQ(LoadFailure(loaded, unchanged), "");
  // The reloaded battle saves the image with flag 1, so loading set each flag while everything
  // else came back byte for byte.
  EXPECT_EQ(Saved(loaded), changed);
  // Loading also rebinds each ship to the new battle and resets runtime state: no target mark,
  // order counter 0 and brake 1.0.
  for (uint8_t slot = 0; slot < 10; ++slot) {
    const CShipLocal& ship = *loaded.GetShip(slot);
    EXPECT_EQ(ship.GetSeaBattle(), &loaded);
    EXPECT_TRUE(ship.IsContained());
    EXPECT_EQ(ship.GetTargetMarked(), 0u);
    EXPECT_EQ(ship.Order().counter, 0);
    EXPECT_EQ(ship.Body().brake, 1.0f);
  }
  // Ship 7's link to slot 3 resolves to the loaded battle's ship, not the original's.
  EXPECT_EQ(loaded.GetShip(7)->GetSlotShip(3), loaded.GetShip(3));
  // One tick from the Step in Rich; the wind turn restarts at 0, and the angle is rebuilt from the
  // saved wind byte.
  EXPECT_EQ(loaded.GetBattleTicks(), 1u);
  EXPECT_EQ(loaded.GetWindTurn(), 0);
  EXPECT_FLOAT_EQ(loaded.GetWindAngle(), loaded.GetWindByte() * CSeaBattle::kByteAngle);
  // Capacity matches the four saved entries, the three balls and the splinter.
  EXPECT_EQ(loaded.GetCapacity(), 4);

  // Loading over a battle with ships replaces them.
  EXPECT_EQ(LoadFailure(battle, unchanged), "");
  // Loading into the battle that produced the image replaces its ships and yields the same image.
  EXPECT_EQ(Saved(battle), changed);
}

TEST_F(SeaBattleSave, TheRecordsHaveTheirSizes) {
  EXPECT_EQ(MemStream::SaveTwoPass([](MemStream& s) { CSailModel().Save(s); }).size(), CSailModel::kSaveSize);

  // An unused ship record is its slot byte alone, and loading it changes nothing.
  CShipLocal unused;
  // 255 is the slot byte of an unused record.
  std::vector<uint8_t> one = MemStream::SaveTwoPass([&](MemStream& s) { unused.Save(s); });
  EXPECT_EQ(one, std::vector<uint8_t>{255});
  MemStream in(one.data(), one.size());
  // Loading that one byte consumes exactly it and leaves the ship unused and gone.
  unused.Load(in, CSynchronisation::kSaveVersion);
  EXPECT_EQ(in.GetOffset(), 1u);
  EXPECT_EQ(unused.GetSlot(), CShipLocal::kUnused);
  EXPECT_EQ(unused.GetState(), SEASHIP_GONE);

  // A bound ship: slot, binding 26, body 188, deck 64 and 15 a cannon, avoidance 1 or 257,
  // order 6, strength, command mark and state 9.
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& ship = *element.battle.GetShip(1);
  const uint8_t cannons = ship.Deck().count;
  ASSERT_GT(cannons, 0);
  const auto size = [&] { return MemStream::SaveTwoPass([&](MemStream& s) { ship.Save(s); }).size(); };
  // With 10 cannons this is 1 + 26 + 188 + 64 + 150 + 1 + 6 + 9 = 445 bytes.
  EXPECT_EQ(size(), 1u + 26 + 188 + 64 + 15u * cannons + 1 + 6 + 9);
  ship.Avoid().cleared = 0;
  // Clearing the flag swaps the 1-byte avoidance record for the full 257-byte one.
  EXPECT_EQ(size(), 1u + 26 + 188 + 64 + 15u * cannons + 257 + 6 + 9);
  // The battle: coast 61, balls 3 and 35 each, shoals 65, slots, 20 bytes of counters.
  ship.Avoid().cleared = 1;
  // The extra 1 per ship is its presence byte in the battle's slot list; avoidance is 1 byte again
  // because cleared was restored.
  const size_t ships = 2 * (1 + 1 + 26 + 188 + 64 + 1 + 6 + 9) + 15 * (element.battle.GetShip(0)->Deck().count + cannons);
  // 61 coast, 3 ball header with no balls, 65 shoals and 13 further slot bytes, then the two ship
  // records and 20 counter bytes.
  EXPECT_EQ(Saved(element.battle).size(), 61 + 3 + 65 + 13 + ships + 20);
}

// A small battle (the player's frigate, a pirate frigate, one ball) damaged at one value.
TEST_F(SeaBattleSave, DamagedValuesThatWouldIndexTheTablesAreRefused) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  element.battle.AddBall()->kind = NAmmunition::kRoundShot;
  const std::vector<uint8_t> valid = Saved(element.battle);
  // Balls start after the 61 coast bytes and the 3-byte ball header.
  const size_t ball = 64;
  // Skips the single 35-byte ball and 64 shoal bytes to reach the shoal count.
  const size_t shoalCount = ball + 35 + 64;
  const size_t presence0 = shoalCount + 1;
  const size_t record0 = presence0 + 1;
  // A record's slot byte plus 26 binding bytes is 27, and the 188-byte body follows, so deck0 is
  // the start of ship 0's deck.
  const size_t deck0 = record0 + 27 + 188;
  struct SCase {
    const char* name;
    size_t offset;
    uint8_t value;
    const char* failure;
  };
  const std::string battle = ".\\SeaBattle\\SeaBattle:";
  const SCase cases[] = {
      // The balls that follow are no segment pool.
      {"a coast line where none was saved", 60, 1, "simulation/templates/SimuArrayLocal:86"},
      {"a coast presence of 2", 60, 2, ".\\SeaBattle\\Coast\\CoastLine:103"},
      {"more balls than the stream holds", 62, 0x40, "Templates/MemStream:111"},
      {"a ball of kind 5", ball + 32, 5, "288"},
      {"a ball for side 3", ball + 33, 3, "288"},
      {"nine shoals", shoalCount, 9, "290"},
      {"a presence of 2", presence0, 2, "284"},
      {"a record of another slot", record0, 1, "289"},
      {"ship type 18", record0 + 13, 18, "286"},
      {"ammunition 5", deck0 + 5, 5, "287"},
      {"a side's ammunition 5", deck0 + 8, 5, "287"},
      {"a held kind 7", deck0 + 62, 7, "287"},
      {"side counts beyond the cannons", deck0 + 48, 200, "291"},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<uint8_t> image = valid;
    ASSERT_LT(t.offset, image.size());
    // Each case damages exactly one byte of an otherwise valid image.
    image[t.offset] = t.value;
    // Failures starting with '.', 'T' or 's' are full source locations; the rest are line numbers
    // in SeaBattle, so the prefix is added.
    const std::string failure = t.failure[0] == '.' || t.failure[0] == 'T' || t.failure[0] == 's' ? t.failure : battle + t.failure;
    CSeaBattle loaded;
    EXPECT_EQ(LoadFailure(loaded, image), failure);
  }
  // A held kind of 255 is none held; the image loads.
  std::vector<uint8_t> none = valid;
  // 255 is the "none held" marker, so this value must be accepted.
  none[deck0 + 62] = 255;
  CSeaBattle loaded;
  EXPECT_EQ(LoadFailure(loaded, none), "");
  // Cut anywhere: the stream's own refusal.
  for (size_t cut : {size_t{10}, record0 + 100, valid.size() - 1}) {
    std::vector<uint8_t> shorter(valid.begin(), valid.begin() + static_cast<long>(cut));
    CSeaBattle cutOff;
    EXPECT_EQ(LoadFailure(cutOff, shorter), "Templates/MemStream:111");
  }
}

TEST_F(SeaBattleSave, TheBallArrayGrowsBy32FromItsFirst96AndDropsShotsBeyond65535) {
  CSeaBattle battle;
  // A battle with no balls saves and reloads with capacity 0, so growth starts from nothing.
  std::vector<uint8_t> noBalls = Saved(battle);
  EXPECT_EQ(LoadFailure(battle, noBalls), "");
  EXPECT_EQ(battle.GetCapacity(), 0);
  std::vector<uint16_t> capacities;
  uint8_t serial257 = 1;
  for (uint32_t n = 1; n <= CBulletArray::kMaxBalls; ++n) {
    CBullet* ball = battle.AddBall();
    ASSERT_NE(ball, nullptr);
    if (n == 257) serial257 = ball->serial;
    // Capacity is sampled after the 1st, 97th and 129th ball, which are the points where the array
    // must have grown.
    if (n == 1 || n == 97 || n == 129) capacities.push_back(battle.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint16_t>{96, 128, 160}));
  EXPECT_EQ(serial257, 0);
  EXPECT_EQ(battle.GetCapacity(), CBulletArray::kMaxBalls);
  // Once full, balls and splinters are both refused with null.
  EXPECT_EQ(battle.AddBall(), nullptr);
  EXPECT_EQ(battle.AddSplinter(), nullptr);
  // A removed ball's place goes to the last one.
  battle.GetBalls()[battle.GetBallCount() - 1].phase = 33;
  battle.RemoveBall(5);
  EXPECT_EQ(battle.GetBalls()[5].phase, 33u);
  EXPECT_EQ(battle.GetBallCount(), CBulletArray::kMaxBalls - 1);
}

TEST_F(SeaBattleSave, DamagedImagesLoadOrAreRefusedAndALoadedBattleRuns) {
  const std::vector<uint8_t> valid = Saved(Rich());
  CRandom random;
  random.Seed(20240917);
  // Once Load returns, the callback steps three ticks, queries the result and saves again; a
  // refused image throws out of Load before any of that.
  ExpectDamagedImagesLoadOrAreRefused(valid, 3000, random, [](std::vector<uint8_t>& image) {
    CSeaBattle battle;
    MemStream in(image.data(), image.size());
    battle.Load(in, CSynchronisation::kSaveVersion);
    for (int tick = 0; tick < 3; ++tick) battle.Step();
    battle.GetPlayerShip();
    battle.GetWinnerSide();
    Saved(battle);
  });
}

}  // namespace
