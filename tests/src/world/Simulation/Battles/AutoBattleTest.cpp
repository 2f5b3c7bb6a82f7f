// The automatic battle on the convoy fixture's chart: plunder without a fight, the choice of
// the plundered ships, rounds, boarding and hits under constants the tests set, captures and
// sinkings after the fight, the player's question, and the record's save and load.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../ConvoyStepFixture.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/PirateChronicle.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"

namespace {

using namespace NGoods;

constexpr CMapPos kSea(1700, 450);

// Adds to the convoy fixture a saved copy of the global auto-battle constants, which tests change
// freely, and helpers that put convoys at sea and step a battle.
class AutoBattleTest : public ConvoyStepFixture {
 protected:
  void SetUp() override {
    ConvoyStepFixture::SetUp();
    // The constants are a shared reference, so a copy is kept for TearDown to put back; without it
    // one test's settings would leak into the next.
    m_Saved = GetBattleConstants().autoBattle;
    // A fixed seed makes the random rolls, and so the rounds, hits and boarding, repeat from run
    // to run.
    GetWelt().GetRandom().Seed(11);
  }
  void TearDown() override {
    GetBattleConstants().autoBattle = m_Saved;
    ConvoyStepFixture::TearDown();
  }
  SAutoBattleConstants& Constants() { return GetBattleConstants().autoBattle; }

  // Armed and crewed convoys at sea, their fighting ships chosen.
  CKonvoi& AtSea(int32_t type, uint8_t nation, std::initializer_list<uint8_t> types) {
    CKonvoi& convoy = world->AddSeaConvoy(type, nation, kSea, types);
    convoy.FullyEquip();
    convoy.ChooseEscortShips();
    return convoy;
  }
  CKonvoi& TraderAtSea(CHaendlerHandle owner, std::initializer_list<uint8_t> types) {
    CKonvoi& convoy = world->AddTraderConvoy(owner, towns[0], types);
    // A trader convoy starts in towns[0]'s harbour, and a battle refuses a docked convoy, so it
    // must sail out first.
    EXPECT_TRUE(convoy.SailTo(kSea));
    EXPECT_TRUE(convoy.IsOnChart());
    return convoy;
  }
  // Null once the battle has removed itself from the array, which the loops below use as their
  // stop signal.
  static CAutoBattle* Battle(CBattleHandle h) { return static_cast<CAutoBattle*>(GetAutoBattle(h)); }
  // Steps the battle until it is gone; the states it passed through, one per step.
  static std::vector<uint32_t> StepToEnd(CBattleHandle h, int limit = 500) {
    std::vector<uint32_t> states;
    // The limit of 500 steps ends a battle that never finishes instead of looping forever.
    for (int i = 0; i < limit && Battle(h); ++i) {
      states.push_back(Battle(h)->GetState());
      Battle(h)->Step();
    }
    return states;
  }

 private:
  SAutoBattleConstants m_Saved{};
};

// NewAutoBattle returns the unset handle both for an unset defender and for one lying in harbour,
// and it adds nothing to the battle array.
TEST_F(AutoBattleTest, NothingStartsForAConvoyThatIsGoneOrInHarbour) {
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, {TYP_KORVETTE});
  CKonvoi& docked = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  EXPECT_EQ(NewAutoBattle(pirates.GetHandle(), CConvoyHandle(), CBattleHandle()), CBattleHandle());
  EXPECT_EQ(NewAutoBattle(pirates.GetHandle(), docked.GetHandle(), CBattleHandle()), CBattleHandle());
  EXPECT_EQ(GetBattleArray()->First(), nullptr);
}

TEST_F(AutoBattleTest, AMerchantWithoutBattleShipsIsPlunderedOfAQuarterByTheShipsThatOutrankIt) {
  // Rated by speed and agility: a pinnace outranks a flute, a galleon no brig.
  struct SCase {
    std::vector<uint8_t> attackers, merchants;
    int plundered;
  };
  const SCase cases[] = {
      {{TYP_PINASSE}, {TYP_FLEUTE}, 1},
      {{TYP_PINASSE}, {TYP_FLEUTE, TYP_FLEUTE}, 1},
      {{TYP_PINASSE, TYP_PINASSE}, {TYP_FLEUTE, TYP_FLEUTE}, 2},
      {{TYP_GALEONE}, {TYP_BRIGG}, 0},            // none outranks the only merchant
      {{TYP_GALEONE}, {TYP_BRIGG, TYP_BRIGG}, 1},  // none outranks: the second-lowest listed
  };
  // The merchants carry no battle ships, so each battle opens in kPlunder rather than kFighting.
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attackers.size() << " attackers, " << c.merchants.size() << " merchants");
    CKonvoi& pirates = world->AddSeaConvoy(CONVOY_PIRATE, 4, kSea, {c.attackers[0]});
    for (size_t i = 1; i < c.attackers.size(); ++i) pirates.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), c.attackers[i]));
    pirates.FullyEquip();
    pirates.ChooseEscortShips();
    CKonvoi& merchant = world->AddTraderConvoy(trader, towns[0], {c.merchants[0]});
    for (size_t i = 1; i < c.merchants.size(); ++i) merchant.TakeShip(CreateSchiff(towns[0], trader, c.merchants[i]));
    merchant.AddGoods(4, 80);
    ASSERT_TRUE(merchant.SailTo(kSea));
    const int32_t carried = merchant.GetGoods(4);
    const CBattleHandle h = NewAutoBattle(pirates.GetHandle(), merchant.GetHandle(), CBattleHandle());
    ASSERT_NE(Battle(h), nullptr);
    EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kPlunder);
    const int32_t pirateGoods = pirates.GetGoods(4);
    Battle(h)->Step();
    // Read after the first step, this is still 0, so the plunder waits at least one step before
    // taking anything.
    const uint8_t counted = Battle(h)->GetCounter(CAutoBattle::kPlundered);
    while (Battle(h) && Battle(h)->GetState() == CAutoBattle::kPlunder) Battle(h)->Step();
    ASSERT_NE(Battle(h), nullptr);
    EXPECT_EQ(Battle(h)->GetCounter(CAutoBattle::kPlundered), c.plundered);
    EXPECT_EQ(counted, 0) << "plundered before the wait was over";
    const int32_t lost = carried - merchant.GetGoods(4);
    EXPECT_EQ(pirates.GetGoods(4) - pirateGoods, lost);
    // Worked case: 80 goods in two flutes is 40 a ship, and a quarter of that is 10, so one
    // plundering pinnace takes 10 and two take 20; integer division rounds each quarter down.
    const int32_t share = carried / static_cast<int32_t>(c.merchants.size());
    EXPECT_EQ(lost, c.plundered * (share / 4));
    EXPECT_EQ(Battle(h)->GetRoundResult(), c.plundered ? 1 : 3);
    StepToEnd(h);
    EXPECT_EQ(Battle(h), nullptr);
    // Both go back to sea, out of the battle.
    EXPECT_TRUE(merchant.IsOnChart());
    EXPECT_EQ(merchant.GetState(), SHIPSTATE_ONSEA);
    EXPECT_EQ(merchant.GetBattle(), CBattleHandle());
    // Both convoys are deleted so that the next case starts from an empty sea at the same
    // position.
    CConvoyCreate::DeleteKonvoi(pirates.GetHandle());
    CConvoyCreate::DeleteKonvoi(merchant.GetHandle());
  }
}

TEST_F(AutoBattleTest, AHighRankedPlayerLosesHalfAndTheBattleWaitsOnHisQuestionWhilePaused) {
  // At rank 5 the player's own convoy loses half instead of the quarter a merchant loses.
  player.Get()->SetRank(5);
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, {TYP_PINASSE});
  CKonvoi& mine = TraderAtSea(player, {TYP_FLEUTE});
  mine.AddGoods(4, 60);
  mine.AddGoods(9, 7);
  const CBattleHandle h = NewAutoBattle(pirates.GetHandle(), mine.GetHandle(), CBattleHandle());
  ASSERT_EQ(Battle(h)->GetState(), CAutoBattle::kPlunder);
  // The battle may announce itself at creation or only after its first step; either one passes.
  EXPECT_TRUE(Battle(h)->IsAnnounced() || (Battle(h)->Step(), Battle(h)->IsAnnounced())) << "the player's battle is shown";
  // Pausing before the plunder lets the test check below that the battle holds the world while the
  // question stays open.
  GetSynchronisation().Pause();
  while (Battle(h) && Battle(h)->GetState() != CAutoBattle::kWaitForPlayer) Battle(h)->Step();
  ASSERT_NE(Battle(h), nullptr);
  // The loss is half: 60 becomes 30, and the 7 of goods 9 lose 3, leaving 4.
  EXPECT_EQ(mine.GetGoods(4), 30);
  EXPECT_EQ(mine.GetGoods(9), 4);  // 7 × 5 ÷ 10, rounded down
  // Exactly one question goes out; it names the battle by its handle value and points at report
  // slot 1, which records 30 for goods 4.
  ASSERT_EQ(world->questions.asked.size(), 1u);
  const convoyfake::SQuestion& q = world->questions.asked[0];
  EXPECT_EQ(q.type, CAutoBattle::kLossQuestion);
  EXPECT_EQ(q.subject, h.GetValue());
  EXPECT_EQ(q.first, 1u);
  EXPECT_EQ(Battle(h)->GetReport(q.first).GetGoods(4), 30);
  EXPECT_EQ(Battle(h)->GetConvoy(1), CConvoyHandle()) << "the convoys are let go";
  // Paused: it holds the world; running: it ends.
  EXPECT_TRUE(Battle(h)->Step());
  EXPECT_TRUE(Battle(h)->Step());
  GetSynchronisation().Resume();
  EXPECT_FALSE(Battle(h)->Step());
  EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kFinished);
  Battle(h)->Step();
  EXPECT_EQ(Battle(h), nullptr);
}

TEST_F(AutoBattleTest, EqualForcesFightOnAndTheWaitIsCountedOnceFromTheStart) {
  // With hull, crew and sail damage all zero no round can decide the fight, so equal corvettes
  // stay in kFighting.
  Constants().hull = Constants().crew = Constants().sail = 0;
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 0, {TYP_KORVETTE});
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, {TYP_KORVETTE});
  const CBattleHandle h = NewAutoBattle(navy.GetHandle(), pirates.GetHandle(), CBattleHandle());
  const CConvoyHandle pirateConvoy = pirates.GetHandle();
  ASSERT_EQ(Battle(h)->GetState(), CAutoBattle::kFighting);
  for (int i = 0; i < 40; ++i) {
    // False each time: a fighting battle does not hold the world, and each step adds one tick.
    EXPECT_FALSE(Battle(h)->Step());
    ASSERT_EQ(Battle(h)->GetState(), CAutoBattle::kFighting) << "round " << i;
  }
  EXPECT_EQ(Battle(h)->GetTicks(), 40);

  // Disarmed, the pirates' ship is sunk by a hit: the victory waits for nothing more, and the
  // plunder comes on the tick after it.
  Constants().hull = 0x7FFFFFFF;
  // With fleeProp at 0 the pirates cannot flee, and a hit of 0x7FFFFFFF hull damage takes their
  // ship's hull down to 0.
  Constants().fleeProp = 0.0f;
  pirates.GetShip(0)->RemoveCannons(pirates.GetShip(0)->GetCannons());
  // The hit leaves it afloat to the end of its round; the round after finds no enemy.
  while (Battle(h)->GetState() == CAutoBattle::kFighting) Battle(h)->Step();
  EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kAttackerWon);
  EXPECT_EQ(pirates.GetShip(0)->GetHull(), 0) << "a hit beyond the hull leaves exactly 0";
  const CSchiffHandle sunk = pirates.GetShipHandle(0);
  // The winner passes through kAttackerWon, kPlunder and kEvaluateVictory one step each; both
  // counters are set by the time evaluation is reached, and the deletions follow one step later.
  Battle(h)->Step();
  EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kPlunder);
  Battle(h)->Step();
  EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kEvaluateVictory);
  EXPECT_EQ(Battle(h)->GetCounter(CAutoBattle::kDefenderSunk), 1);
  EXPECT_EQ(Battle(h)->GetCounter(CAutoBattle::kWithoutHull), 1);
  Battle(h)->Step();
  EXPECT_EQ(sunk.Get(), nullptr) << "the sunk ship is deleted";
  EXPECT_EQ(pirateConvoy.Get(), nullptr) << "a convoy without ships is deleted";
  StepToEnd(h);
  EXPECT_EQ(Battle(h), nullptr);
  EXPECT_TRUE(navy.IsOnChart());
}

TEST_F(AutoBattleTest, AShipWithoutCrewMeetsTheBoardingTestAndANavyThatHoldsSinksBoardedPirates) {
  Constants().hull = Constants().crew = Constants().sail = 0;
  // No boarding chance: it fights on.
  Constants().entProp = 0.0f;
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, {TYP_KORVETTE});
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 0, {TYP_KORVETTE});
  const CBattleHandle h = NewAutoBattle(pirates.GetHandle(), navy.GetHandle(), CBattleHandle());
  const CConvoyHandle pirateConvoy = pirates.GetHandle();
  CSchiff& boarded = *pirates.GetShip(0);
  // With all its sailors removed, the ship faces the boarding test on each step.
  boarded.RemoveCrew(boarded.GetSailors(), 0);
  Battle(h)->Step();
  EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kFighting);
  // A certain chance: boarded at once; the navy held and sinks it.
  Constants().entProp = 100.0f;
  Battle(h)->Step();
  // At entProp 100 the next step boards it: the ship goes to SHIPSTATE_BESIEGT and the battle to
  // kDefenderHeld, which lasts one or more steps before the navy sinks the ship.
  EXPECT_EQ(boarded.GetState(), SHIPSTATE_BESIEGT);
  EXPECT_EQ(Battle(h)->GetState(), CAutoBattle::kDefenderHeld);
  while (Battle(h)->GetState() == CAutoBattle::kDefenderHeld) Battle(h)->Step();
  EXPECT_EQ(boarded.GetHull(), 0);
  EXPECT_EQ(Battle(h)->GetCounter(CAutoBattle::kWithoutHull), 1);
  StepToEnd(h);
  // The boarded corvette was the pirates' only ship, so sinking it deletes their convoy.
  EXPECT_EQ(pirateConvoy.Get(), nullptr);
  EXPECT_TRUE(navy.IsOnChart());
}

TEST_F(AutoBattleTest, ANavyThatWinsTakesThePiratesShipsStillInTheFight) {
  Constants().hull = Constants().crew = Constants().sail = 0;
  Constants().entProp = 100.0f;
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 0, {TYP_FREGATTE});
  // Cannons for one ship: the other stays out of the fight.
  CKonvoi& pirates = world->AddSeaConvoy(CONVOY_PIRATE, 4, kSea, {TYP_KORVETTE, TYP_KORVETTE});
  pirates.AddSailors(pirates.GetMaxCrew());
  pirates.AddArms(NGoods::KANONEN, 10);
  pirates.ChooseEscortShips();
  pirates.AddGoods(4, 10);
  const CBattleHandle h = NewAutoBattle(navy.GetHandle(), pirates.GetHandle(), CBattleHandle());
  const CConvoyHandle pirateConvoy = pirates.GetHandle();
  ASSERT_EQ(pirates.CountBattleShips(), 1);
  // ChooseEscortShips decides which corvette fights, so the test finds that ship through
  // IsBattleShip instead of assuming index 0.
  const uint32_t fighting = pirates.GetShip(0)->IsBattleShip() ? 0 : 1;
  const CSchiffHandle boarded = pirates.GetShipHandle(fighting), idle = pirates.GetShipHandle(1 - fighting);
  boarded.Get()->RemoveCrew(boarded.Get()->GetSailors(), 0);
  Battle(h)->Step();
  // With entProp 100 the crewless battle ship is boarded at once, and the pirates have no other
  // fighter, so the first step already gives kAttackerWon.
  ASSERT_EQ(Battle(h)->GetState(), CAutoBattle::kAttackerWon);
  // The unarmed corvette stays in SHIPSTATE_BATTLE, and the navy still captures it along with the
  // boarded one and the 10 goods.
  EXPECT_EQ(idle.Get()->GetState(), SHIPSTATE_BATTLE);
  StepToEnd(h);
  EXPECT_TRUE(navy.HasShip(boarded));
  EXPECT_TRUE(navy.HasShip(idle));
  EXPECT_EQ(navy.GetGoods(4), 10);
  EXPECT_EQ(pirateConvoy.Get(), nullptr);
}

TEST_F(AutoBattleTest, ABuccaneerThatLosesItsLastShipGoesToTheChronicleWithTheNavysNation) {
  Constants().hull = Constants().crew = Constants().sail = 0;
  Constants().entProp = 100.0f;
  // The letter handler is global, so it is reset before and after to count only this battle's
  // entry.
  GetLetterHandler().Reset();
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 2, {TYP_FREGATTE});
  CKonvoi& buccaneer = world->AddSeaConvoy(CONVOY_MILITARY, 1, kSea, {TYP_KORVETTE});
  // Retyped to CONVOY_BUCCANEER after being created as military; the chronicle entry below is
  // written for that type.
  buccaneer.SetType(CONVOY_BUCCANEER, 1);
  buccaneer.AddSailors(buccaneer.GetMaxCrew());
  buccaneer.AddArms(NGoods::KANONEN, 10);
  buccaneer.ChooseEscortShips();
  const CSchiffHandle boarded = buccaneer.GetShipHandle(0);
  boarded.Get()->RemoveCrew(boarded.Get()->GetSailors(), 0);
  const CConvoyHandle gone = buccaneer.GetHandle();
  StepToEnd(NewAutoBattle(navy.GetHandle(), gone, CBattleHandle()));
  EXPECT_EQ(gone.Get(), nullptr);
  LetterHandler& letters = GetLetterHandler();
  ASSERT_EQ(letters.GetChronicle().GetCount(), 1u);
  const auto* entry = dynamic_cast<const CChronicleBuccaneerDestroyed*>(letters.GetElement(*letters.GetChronicle().begin()));
  ASSERT_NE(entry, nullptr);
  // The winner recorded is the navy's nation 2, not the buccaneer's 1, and the entry marks the win
  // as not the player's.
  EXPECT_EQ(entry->GetWinner(), 2);
  EXPECT_FALSE(entry->IsByPlayer());
  letters.Reset();
}

// A battle the player has seen on the chart is loaded as unseen; its save says so, so that a
// save loaded and saved again gives the same bytes (a year's round trip found the seen bytes
// changed).
TEST_F(AutoBattleTest, ASeenBattleSavesAsTheUnseenOneItLoadsAs) {
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 0, {TYP_KORVETTE});
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, {TYP_KORVETTE});
  const CBattleHandle h = NewAutoBattle(navy.GetHandle(), pirates.GetHandle(), CBattleHandle());
  Battle(h)->GetMarker().MarkVisible();
  ASSERT_NE(Battle(h)->GetMarker().GetSeen(), 0);
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& out) { Battle(h)->Save(out); });
  EXPECT_NE(Battle(h)->GetMarker().GetSeen(), 0) << "saving changes nothing";
  CAutoBattle copy;
  MemStream in(bytes.data(), bytes.size());
  copy.Load(in, 2000);
  EXPECT_EQ(copy.GetMarker().GetSeen(), 0);
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& out) { copy.Save(out); }), bytes);
}

TEST_F(AutoBattleTest, TheRecordSavesAndLoadsAndADamagedOneIsRefused) {
  Constants().hull = Constants().crew = Constants().sail = 0;
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 0, {TYP_KORVETTE});
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, {TYP_KORVETTE});
  const CBattleHandle h = NewAutoBattle(navy.GetHandle(), pirates.GetHandle(), CBattleHandle());
  // Three steps of a zero-damage fight leave it in kFighting with 3 ticks, the values the copy
  // must show.
  for (int i = 0; i < 3; ++i) Battle(h)->Step();
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& out) { Battle(h)->Save(out); });

  CAutoBattle copy;
  MemStream in(bytes.data(), bytes.size());
  copy.Load(in, 2000);
  // No bytes are left over, so Load reads exactly what Save wrote.
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(copy.GetState(), CAutoBattle::kFighting);
  EXPECT_EQ(copy.GetTicks(), 3);
  // The navy sits in convoy slot 0 and the pirates in slot 3; the sea convoys were made without a
  // trader owner, so GetAttacker is unset.
  EXPECT_EQ(copy.GetConvoy(0), navy.GetHandle());
  EXPECT_EQ(copy.GetConvoy(3), pirates.GetHandle());
  EXPECT_EQ(copy.GetAttacker(), CHaendlerHandle());
  EXPECT_EQ(copy.GetCounter(1), 1);
  EXPECT_EQ(copy.GetReport(1).GetConvoy(), pirates.GetHandle());
  EXPECT_FALSE(copy.IsAnnounced());
  EXPECT_EQ(copy.GetMarker().GetSeen(), 0);
  EXPECT_TRUE(copy.GetMarker().IsLinked());
  const std::vector<uint8_t> again = MemStream::SaveTwoPass([&](MemStream& out) { copy.Save(out); });
  EXPECT_EQ(again, bytes);

  // Each seventh cut length from 1 upward is tried, and each shortened image must throw rather
  // than load part of a battle.
  for (size_t cut = 1; cut < bytes.size(); cut += 7) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    CAutoBattle shorter;
    MemStream in2(part.data(), part.size());
    EXPECT_THROW(shorter.Load(in2, 2000), CLoadExeption) << cut;
  }
  // A state the machine does not have.
  // A state the machine does not have: the state follows the marker and six handles.
  std::vector<uint8_t> bad = bytes;
  CAutoBattle probe;
  MemStream head(bad.data(), bad.size());
  // A throwaway load of the marker finds where it ends in the image; the state lies 24 bytes
  // further on, past six 4-byte handles.
  probe.GetMarker().Load(head, 2000);
  bad[head.GetOffset() + 6 * 4] = 9;
  CAutoBattle broken;
  MemStream damaged(bad.data(), bad.size());
  EXPECT_THROW(broken.Load(damaged, 2000), CLoadExeption);
}

}  // namespace
