// Convoys meeting at sea: pursuits that end in a battle or are given up, pirates choosing prey
// or flight and their raids, the buccaneers' tour of a hunted nation, and distances.

#include <gtest/gtest.h>

#include <set>

#include "ConvoyStepFixture.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/TownFlags.h"
#include "support/RealNews.h"

namespace {

using namespace NGoods;

// A water position that the encounter cases use as their meeting point; the other convoys are
// placed at small offsets from it, so their squared distances can be worked out by hand.
constexpr CMapPos kSea(1800, 1000);

// Adds At(), which puts a convoy on an exact water spot so that distances between convoys are
// known in advance.
class ConvoyEncounterTest : public ConvoyStepFixture {
 protected:
  // A convoy standing exactly at p (which must be water).
  CKonvoi& At(int32_t type, uint8_t nation, CMapPos p, std::initializer_list<uint8_t> ships) {
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a reference; a land position is still reported, and the convoy is still
    // created.
    EXPECT_TRUE(GetNavData()->IsSea(p));
    CKonvoi& convoy = world->AddSeaConvoy(type, nation, p, ships);
    // Pins the convoy to p so that the squared distances asserted by the callers, such as 8*8 =
    // 64, hold exactly.
    convoy.SnapTo(p);
    return convoy;
  }
};

// The boundary case: an offset of (8,0) gives 64, which is still a battle, and (8,1) gives 8*8+1*1
// = 65, one past the limit, so the hunter plans a course instead.
TEST_F(ConvoyEncounterTest, APursuitWithinEightUnitsStartsABattleAndFartherReplans) {
  struct SCase {
    CMapPos offset;
    int32_t distanceSq;
    bool battle;
  };
  for (const SCase& c : {SCase{CMapPos(8, 0), 64, true}, SCase{CMapPos(8, 1), 65, false}}) {
    SCOPED_TRACE(c.distanceSq);
    // chooseBattles collects the battle requests; it is emptied so that each case counts only its
    // own.
    chooseBattles.clear();
    CKonvoi& hunter = At(CONVOY_MILITARY, 0, kSea, {TYP_FREGATTE});
    CMapPos p = kSea;
    p += c.offset;
    CKonvoi& prey = At(CONVOY_MISSION, 1, p, {TYP_BRIGG});
    ASSERT_EQ(hunter.DistanceSqTo(prey.GetHandle()), c.distanceSq);
    // One tick past the hunter's daily tick, so the daily give-up, which fires at exactly that
    // tick, cannot end the pursuit here.
    GetWelt().SetTime(NextDailyTick(hunter.GetHandle(), GetWelt().GetGameTime()) + 1);
    hunter.SetAttackTargetHandle(prey.GetHandle());
    EXPECT_TRUE(hunter.PursueTarget());
    if (c.battle) {
      ASSERT_EQ(chooseBattles.size(), 1u);
      EXPECT_EQ(chooseBattles[0].attacker, hunter.GetHandle());
      EXPECT_EQ(chooseBattles[0].target, prey.GetHandle());
      // Once a battle is requested, the attack target is cleared to the empty handle.
      EXPECT_EQ(hunter.GetAttackTarget(), CConvoyHandle());
    } else {
      EXPECT_TRUE(chooseBattles.empty());
      EXPECT_EQ(hunter.GetAttackTarget(), prey.GetHandle());
      // Out of battle range the target is kept and a course toward it is set.
      EXPECT_NE(hunter.GetCourse(), nullptr);
    }
  }
}

TEST_F(ConvoyEncounterTest, APursuerGivesUpDailyAtItsTickAndAtOnceWhenHunted) {
  CKonvoi& hunter = At(CONVOY_MILITARY, 0, kSea, {TYP_FREGATTE});
  CMapPos p = kSea;
  p += CMapPos(30, 0);
  CKonvoi& prey = At(CONVOY_MISSION, 1, p, {TYP_BRIGG});
  // daily is the hunter's next daily tick; the loop runs the tick before it, where the chase goes
  // on, and the tick itself, where the chase is given up and the target cleared.
  const uint32_t daily = NextDailyTick(hunter.GetHandle(), GetWelt().GetGameTime());
  for (const uint32_t tick : {daily - 1, daily}) {
    GetWelt().SetTime(tick);
    hunter.SetAttackTargetHandle(prey.GetHandle());
    // PursueTarget returns true only while the hunter keeps chasing.
    EXPECT_EQ(hunter.PursueTarget(), tick != daily);
    EXPECT_EQ(hunter.GetAttackTarget() == prey.GetHandle(), tick != daily);
  }
  // Past the daily tick, the hunted flag alone makes the hunter give up at once.
  GetWelt().SetTime(daily + 1);
  hunter.SetAttackTargetHandle(prey.GetHandle());
  hunter.SetConvoyFlags(CKonvoi::kFlagHunted);
  EXPECT_FALSE(hunter.PursueTarget());
  EXPECT_EQ(hunter.GetAttackTarget(), CConvoyHandle());
  // Out of range (more than 101 units), or the prey gone into a town: the course is dropped.
  hunter.ClearConvoyFlags(CKonvoi::kFlagHunted);
  hunter.SetAttackTargetHandle(prey.GetHandle());
  prey.EnterTown(towns[2]);
  EXPECT_FALSE(hunter.PursueTarget());
  EXPECT_EQ(hunter.GetAttackTarget(), CConvoyHandle());
  // A convoy in a town reports kFarAway as its distance to others, and that puts the prey out of
  // range.
  EXPECT_EQ(hunter.DistanceSqTo(prey.GetHandle()), CKonvoi::kFarAway);
}

TEST_F(ConvoyEncounterTest, APirateMeetingTheNavyFleesFourTimesAsFarAndWaits256Ticks) {
  // The island is added before the pirate; the lurking case asserts that a pirate created this way
  // has that island as its owner.
  world->islands.Add(CMapPos(2300, 1700));
  CKonvoi& pirate = At(CONVOY_PIRATE, 4, kSea, {TYP_PIRATENBARKE});
  CMapPos p = kSea;
  p += CMapPos(10, 0);
  // The navy stands 10 units east of the pirate.
  At(CONVOY_MILITARY, 0, p, {TYP_FREGATTE});
  // The pirate gets an ordinary course westward, which the encounter check is expected to replace
  // with a flight.
  ASSERT_TRUE(pirate.SailTo(CMapPos(1700, 1000)));
  // Encounters are checked at the pirate's eighth tick; the clock starts one tick before it, and
  // StepUntil may take at most 10 steps to reach it.
  const uint32_t tick = NextEighthTick(pirate.GetHandle(), GetWelt().GetGameTime() + 1);
  GetWelt().SetTime(tick - 1);
  ASSERT_TRUE(StepUntil(pirate.GetHandle(), [&] { return GetWelt().GetGameTime() == tick; }, 10));
  EXPECT_EQ(pirate.GetNotBefore(), tick + 256);
  ASSERT_NE(pirate.GetCourse(), nullptr);
  // Worked flight point: the navy is 10 units east, so fleeing four times as far the other way
  // gives kSea plus (-40,0) = (1760,1000), moved onto the sea.
  CMapPos away = kSea;
  away += CMapPos(-40, 0);
  CMapPos expected = MoveOntoSea(away);
  EXPECT_EQ(pirate.GetCourse()->Back(), expected);
  // The flight makes it one that is hunted, and it takes no prey.
  EXPECT_FALSE(pirate.GetConvoyFlags() & CKonvoi::kFlagFleeing);
  EXPECT_TRUE(pirate.GetConvoyFlags() & CKonvoi::kFlagHunted);
}

TEST_F(ConvoyEncounterTest, APirateAttacksAPlayerConvoyOnlyWithMoreCannons) {
  world->islands.Add(CMapPos(2300, 1700));
  // The pirate carries 10 cannons; the player's convoy carries 10 and then 9, so an attack is
  // expected only in the 9 case.
  for (const int32_t theirs : {10, 9}) {
    SCOPED_TRACE(theirs);
    CKonvoi& pirate = At(CONVOY_PIRATE, 4, kSea, {TYP_KORVETTE});
    pirate.AddArms(KANONEN, 10);
    CKonvoi& mine = world->AddTraderConvoy(player, towns[1], {TYP_KORVETTE});
    mine.AddSailors(50);
    mine.AddArms(KANONEN, theirs);
    // Only battle ships' cannons count; RedistributeArms moves the cannons onto the battle ship,
    // so GetBattleCannons then equals the amount added.
    mine.GetShip(0)->SetBattleShip(true);
    mine.RedistributeArms();
    ASSERT_EQ(mine.GetBattleCannons(), theirs);
    ASSERT_TRUE(mine.SailTo(kSea));
    // SailTo sends the convoy out of Tampa with a course, and SnapTo then puts it 10 units east of
    // the pirate.
    mine.SnapTo(CMapPos(1810, 1000));
    EXPECT_EQ(pirate.AI_ConsiderTarget(mine.GetHandle()), theirs < 10);
  }
}

TEST_F(ConvoyEncounterTest, APirateAtItsLurkingSpotHidesOrWithoutAHidingPlaceLurksOffTheTown) {
  convoyfake::CIsland& island = world->islands.Add(CMapPos(2300, 1700));
  const CMapPos hidingPlace(1850, 950);
  ASSERT_TRUE(GetNavData()->IsSea(hidingPlace));
  for (const bool table : {true, false}) {
    SCOPED_TRACE(table);
    // The hook is reset in each case; when it is set, the hiding place comes from it, and the seed
    // it receives must be below 32.
    GetConvoyHooks().pickHidingPlace = nullptr;
    if (table)
      GetConvoyHooks().pickHidingPlace = [&](uint32_t seed, CMapPos& p) {
        EXPECT_LT(seed, 32u);
        p = hidingPlace;
        return true;
      };
    // Ready to raid the Florida Keys, standing where the raid would have it lurk.
    CKonvoi& pirate = world->AddSeaConvoy(CONVOY_PIRATE, 4, kSea, {TYP_FREGATTE});
    ASSERT_EQ(pirate.GetOwnerIsland(), island.self);
    pirate.GetShip(0)->SetBattleShip(true);
    pirate.FullyEquip();
    pirate.SetTradeDestTown(towns[2]);
    // RandomSeaPosOnNationRoute draws from the world's random generator; restoring the saved state
    // lets the pirate's own draw in AI_PirateNextOrder arrive at the same lurking spot.
    const CRandom before = GetWelt().GetRandom();
    CStadtHandle raid = towns[2];
    const CMapPos lurk = RandomSeaPosOnNationRoute(raid);
    GetWelt().GetRandom() = before;
    pirate.SnapTo(lurk);
    // The lurking spot lies at least 60 units (3600 = 60*60) from the town.
    ASSERT_GE(lurk.DistanceSq(Town(2).GetPos()), 3600);
    pirate.AI_PirateNextOrder();
    EXPECT_EQ(pirate.GetTradeDestTown(), towns[2]);
    EXPECT_EQ(pirate.GetHarbourPhase(), 3);
    ASSERT_NE(pirate.GetCourse(), nullptr);
    // With the hook, the course ends at the hiding place; without it, the course ends within 140
    // units of the town.
    if (table)
      EXPECT_EQ(pirate.GetCourse()->Back(), hidingPlace);
    else
      EXPECT_LT(pirate.GetCourse()->Back().DistanceSq(Town(2).GetPos()), 140 * 140);
  }
}

TEST_F(ConvoyEncounterTest, ABuccaneerVisitsEachTownOfTheHuntedNationOnceThenServesAgain) {
  // Nations 0 and 1 are at war.
  world->wars.insert({0, 1});
  // France holds the Florida Keys and a second town; the player holds a licence in the Keys,
  // which makes it twice as likely, not twice visited.
  const CStadtHandle second = world->AddTownAt(1, s_pChart->positions[7]).GetHandle();
  world->towns.licences.insert(towns[2].GetValue());
  // A player who fell to rank 0 after the hiring leaves the buccaneer nothing to do: it still
  // sees each town once and returns to service.
  for (const uint8_t rankLater : {uint8_t{4}, uint8_t{0}}) {
    SCOPED_TRACE(int(rankLater));
    // The rank is set back to 4 before each hiring, because the previous round may have left it at
    // 0.
    player.Get()->SetRank(4);
    CKonvoi& navy = *CConvoyCreate::NewKonvoiMilitaryForTown(towns[0]).Get();
    navy.SetOrderTown(towns[0]);
    const CConvoyHandle handle = navy.GetHandle();
    ASSERT_GT(navy.GetShipCount(), 1);
    ASSERT_TRUE(navy.HireAsBuccaneer(1, 1));
    EXPECT_EQ(navy.GetType(), CONVOY_BUCCANEER);
    EXPECT_EQ(navy.GetHuntedNation(), 1);
    EXPECT_TRUE(navy.IsBuccaneerActive());
    EXPECT_NE(world->captains.records.at(navy.GetCaptainHandle().GetValue()).buccaneerName, 255);
    player.Get()->SetRank(rankLater);

    // A multiset records a town struck twice twice, so the comparison below proves that each town
    // was struck exactly once.
    std::multiset<uint32_t> struck;
    const size_t messages = world->CountMessages(43);
    // Phase 3 with no wait lets the tour begin on the next step.
    navy.SetHarbourPhase(3);
    navy.SetHarbourWait(0);
    ASSERT_TRUE(StepUntil(
        handle,
        [&] {
          // The predicate runs after every step; a town is recorded whenever the convoy holds an
          // action in phase 3 with a wait of exactly 10.
          if (navy.GetBuccaneerAction() != 0 && navy.GetHarbourPhase() == 3 && navy.GetHarbourWait() == 10)
            struck.insert(navy.GetBuccaneerTown().GetValue());
          // The run ends when the convoy turns back into a military convoy, within at most 60000
          // steps.
          return navy.GetType() == CONVOY_MILITARY;
        },
        60000));
    if (rankLater > 0) {
      // Both nation-1 towns are struck once; the Keys are not struck twice despite the licence.
      EXPECT_EQ(struck, (std::multiset<uint32_t>{towns[2].GetValue(), second.GetValue()}));
      EXPECT_EQ(world->CountMessages(43) - messages, 2u);
      ASSERT_EQ(world->buccaneerDeeds.size(), 2u);
      for (const SBuccaneerDeed& deed : world->buccaneerDeeds) {
        EXPECT_EQ(deed.convoy, handle);
        EXPECT_GE(deed.kind, 2);
        EXPECT_TRUE(deed.success);
        EXPECT_FALSE(deed.land);
      }
    } else {
      EXPECT_TRUE(struck.empty());
      EXPECT_EQ(world->CountMessages(43), messages);
    }
    // Every bit of the mask is set in both rounds, including the rank-0 round where nothing was
    // struck.
    EXPECT_EQ(navy.GetBuccaneerTownMask(), ~uint64_t{0});
    EXPECT_TRUE(navy.GetConvoyFlags() & CKonvoi::kFlagReturnedToService);
  }
  // Over both rounds two actions are recorded in total, though the rank-0 round struck nothing.
  EXPECT_EQ(world->nations.buccaneerActions.size(), 2u);
}

TEST_F(ConvoyEncounterTest, ABuccaneerChoosesNothingWhenNothingIsAllowed) {
  world->wars.insert({0, 1});
  player.Get()->SetRank(4);
  CKonvoi& navy = *CConvoyCreate::NewKonvoiMilitaryForTown(towns[2]).Get();
  // A navy formed for the Keys belongs to nation 1.
  ASSERT_EQ(navy.GetNationByte(), 1);
  // Hired against England while the player stood high; now he is of rank 0.
  ASSERT_TRUE(navy.HireAsBuccaneer(0, 1));
  player.Get()->SetRank(0);
  navy.EnterTown(towns[0]);
  navy.SetTradeDestTown(towns[0]);
  // The world generator and a copy are seeded alike; if their next values still match after the
  // call, ChooseBuccaneerAction drew no random number.
  const uint32_t draws = GetWelt().GetRandom().Next();
  GetWelt().GetRandom().Seed(draws);
  CRandom expected;
  expected.Seed(draws);
  EXPECT_FALSE(navy.ChooseBuccaneerAction());
  EXPECT_EQ(navy.GetBuccaneerAction(), 0);
  EXPECT_EQ(GetWelt().GetRandom().Next(), expected.Next());  // nothing was drawn
}

// A deed in a town of the hunted nation is news of the buccaneer and the town, whatever the
// deed; the plague or the rats it may bring make no entry of their own.
TEST_F(ConvoyEncounterTest, ABuccaneersDeedIsNewsInTheChronicleButNotTheConditionItBrings) {
  world->wars.insert({0, 1});
  player.Get()->SetRank(4);
  CRealNews news;
  size_t deeds = 0;
  // Eight tries, because ChooseBuccaneerAction may choose nothing; only the deeds actually chosen
  // are executed and counted.
  for (int i = 0; i < 8; ++i) {
    CKonvoi& navy = *CConvoyCreate::NewKonvoiMilitaryForTown(towns[2]).Get();
    ASSERT_TRUE(navy.HireAsBuccaneer(0, 1));
    navy.EnterTown(towns[0]);
    navy.SetTradeDestTown(towns[0]);
    if (!navy.ChooseBuccaneerAction()) continue;
    ++deeds;
    navy.ExecuteBuccaneerAction();
  }
  ASSERT_GT(deeds, 0u);
  const std::vector<const CLetterBase*> entries = CRealNews::Chronicle();
  // Exactly one chronicle entry per deed, each of the attack-town type.
  EXPECT_EQ(CRealNews::Types(entries), std::vector<int32_t>(deeds, NLetterType::kChronicleBuccaneerAttackTown));
  const std::string town = NPlexa::Utf16ToUtf8(GetNames().GetTownName(towns[0]));
  for (const CLetterBase* entry : entries) {
    EXPECT_EQ(CRealNews::Header(entry), "ID_CHRONICLES_BUCC_ATTACK_SUBJECT{" + town + "}");
    // The header names the town whatever the deed; the text is only checked for the shared prefix.
    EXPECT_TRUE(CRealNews::Text(entry).starts_with("ID_CHRONICLES_BUCC_")) << CRealNews::Text(entry);
  }
}

TEST_F(ConvoyEncounterTest, ConvoysInATownAreFarFromEverything) {
  CKonvoi& a = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  CKonvoi& b = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  ASSERT_EQ(a.GetPos(), b.GetPos());
  // Two convoys at the same position in a town are still 0x3FFFFFFF apart, the same value as the
  // distance to the empty handle.
  EXPECT_EQ(a.DistanceSqTo(b.GetHandle()), 0x3FFFFFFF);
  EXPECT_EQ(a.DistanceSqTo(CConvoyHandle()), 0x3FFFFFFF);
}

}  // namespace
