// Captains: wages, training, skills and names, the captains for hire and those of new convoys,
// moving between convoys and taverns, captivity and the end of a captain.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Konvoi.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"
#include "support/NationWorld.h"

namespace {
// Each test gets a fresh captain world with one town and one trader of nation 1. The
// synchronisation generator is seeded with 99, so drawn skills and names repeat from run to run.
class Captains : public ::testing::Test {
 protected:
  void SetUp() override {
    town = world.AddTown(2).GetHandle();
    trader = world.AddTrader(1).GetHandle();
    GetSynchronisation().GetRandom().Seed(99);
  }
  CKonvoi& AddConvoy() { return world.AddTraderConvoy(trader, town, {TYP_BRIGG}); }
  // Dereferences the convoy's captain handle without a check, so it may only be used on convoys
  // that have a captain.
  CCaptain& Of(const CKonvoi& convoy) { return *convoy.GetCaptainHandle().Get(); }
  // Counts the live captains by walking the world's captain table.
  size_t CountCaptains() {
    size_t n = 0;
    GetWelt().Captains().WalkTakingNextAfter([&](CCaptainHandle) { ++n; });
    return n;
  }

  CCaptainWorld world;
  CStadtHandle town;
  CHaendlerHandle trader;
};

// Sums the three skills; with each skill at 0 to 5, the sum lies between 0 and 15.
uint32_t Levels(const CCaptain& c) {
  return c.GetSkill(CCaptain::CSKILL_NAVIGATION) + c.GetSkill(CCaptain::CSKILL_BARTER) + c.GetSkill(CCaptain::CSKILL_COMBAT);
}
}  // namespace

TEST_F(Captains, ANewConvoyGetsACaptainOfItsOwnersNation) {
  CKonvoi& convoy = AddConvoy();
  ASSERT_TRUE(convoy.HasCaptain());
  const CCaptain& captain = Of(convoy);
  EXPECT_EQ(captain.GetConvoyHandle(), convoy.GetConvoyHandle());
  EXPECT_EQ(captain.GetNation(), 1);
  EXPECT_LT(captain.GetFirstName(), 130);
  EXPECT_LT(captain.GetLastName(), 100);
  // A new convoy's captain draws at most three levels in all, and its time mark is the game time
  // at its creation.
  EXPECT_LE(Levels(captain), 3u);
  EXPECT_EQ(captain.GetTimeMark(), GetWelt().GetGameTime());
}

TEST_F(Captains, TheConvoysTypeShapesItsCaptain) {
  const CMapPos sea(1000, 1000);
  // Military: the nation's, without name, every skill at 3; a pirate has no nation either.
  const CCaptain& military = Of(world.AddSeaConvoy(CONVOY_MILITARY, 3, sea, {TYP_BRIGG}));
  EXPECT_EQ(military.GetNation(), 3);
  EXPECT_EQ(military.GetKindFlags(), CCaptain::kPirateOrMilitary);
  EXPECT_EQ(military.GetFirstName(), CCaptain::kNone);
  // Three skills at 3 each give 9.
  EXPECT_EQ(Levels(military), 9u);
  CKonvoi& pirate = AddConvoy();
  pirate.SetConvoyFlags(CONVOY_FLAG_PIRATE);
  pirate.CreateCaptain();
  EXPECT_EQ(Of(pirate).GetNation(), CCaptain::kNone);
  EXPECT_EQ(Of(pirate).GetKindFlags(), CCaptain::kPirateOrMilitary);
  // CreateCaptain on the pirate replaced its first captain instead of adding one, so the table
  // holds only the military captain and the pirate's.
  EXPECT_EQ(CountCaptains(), 2u) << "the pirate's first captain made way";
  // A buccaneer has none, and nothing is taken from the table for it.
  CKonvoi& buccaneer = world.AddSeaConvoy(CONVOY_MILITARY, 0, sea, {TYP_BRIGG});
  buccaneer.SetType(CONVOY_BUCCANEER, 0);
  EXPECT_EQ(CreateConvoyCaptain(buccaneer.GetConvoyHandle()), nullptr);
  EXPECT_EQ(CreateConvoyCaptain(CConvoyHandle()), nullptr);
  // The count reaches 3 only because the buccaneer convoy got a captain while it was still
  // military, before SetType. Neither CreateConvoyCaptain call adds one, whether for the buccaneer
  // or for an empty handle.
  EXPECT_EQ(CountCaptains(), 3u);
}

TEST_F(Captains, WagesFollowTheLevels) {
  CCaptain& captain = Of(AddConvoy());
  captain.SetLevels(5, 5, 5);
  // Levels of 5, 5 and 5 give wages of 80, and the service reports the same figure. An empty
  // handle gives 0, and a tavern captain drawn from 0 points is paid 5.
  EXPECT_EQ(captain.GetWages(), 80);
  EXPECT_EQ(GetCaptainServices().GetWages(captain.GetHandle()), 80);
  EXPECT_EQ(GetCaptainServices().GetWages(CCaptainHandle()), 0);
  CCaptain* fresh = CreateTavernCaptain(town, 0, 2, CCaptain::kDrawNames);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetWages(), 5);
}

TEST_F(Captains, NavigationTrainsEveryTickAtSeaMoreSlowlyAtHigherLevels) {
  CCaptain& captain = Of(AddConvoy());
  captain.SetLevels(0, 0, 0);
  captain.TrainNavigation();
  // At level 0 one tick adds 771 experience. After 8,500 ticks the level is still 0, and the
  // 8,501st tick raises it to 1 and empties the experience.
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_NAVIGATION), 771);
  for (int tick = 2; tick <= 8500; ++tick) captain.TrainNavigation();
  EXPECT_EQ(captain.GetSkill(CCaptain::CSKILL_NAVIGATION), 0);
  captain.TrainNavigation();
  EXPECT_EQ(captain.GetSkill(CCaptain::CSKILL_NAVIGATION), 1) << "on the 8,501st tick";
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_NAVIGATION), 0);
  captain.SetLevels(4, 0, 0);
  captain.TrainNavigation();
  // At level 4 a tick adds only 45.
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_NAVIGATION), 45);
  // Level 5 and a captive's marked byte train no more.
  captain.SetLevels(5, 0, 0);
  captain.TrainNavigation();
  captain.SetLevels(CCaptain::kCaptiveMark, 0, 0);
  captain.TrainNavigation();
  // The experience stays at 45, since neither level 5 nor the captive mark trains.
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_NAVIGATION), 45);
  // Combat: 458,752 / (l² + 1) a round.
  captain.TrainSkill();
  captain.TrainSkill();
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_COMBAT), 2 * 458752);
}

TEST_F(Captains, BarterTrainsOnceIn768Ticks) {
  CCaptain& captain = Of(AddConvoy());
  captain.SetLevels(0, 1, 0);
  CWelt& w = GetWelt();
  const uint32_t start = w.GetGameTime();
  w.SetTime(start + 768);
  captain.TrainBarter();
  // Barter trains only when more than 768 ticks have passed since the time mark. At start + 768
  // nothing is added, and at start + 769 a round is added.
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_BARTER), 0) << "not more than 768 ticks after its creation";
  w.SetTime(start + 769);
  captain.TrainBarter();
  w.SetTime(start + 900);
  GetCaptainServices().TrainDeparture(captain.GetHandle());
  // After the departure at start + 900, the experience is 327,680 and the mark sits at start +
  // 769.
  EXPECT_EQ(captain.GetExperience(CCaptain::CSKILL_BARTER), 327680);
  EXPECT_EQ(captain.GetTimeMark(), start + 769);
  w.SetTime(start + 769 + 769);
  // Nineteen more rounds, each 769 ticks apart, take barter from level 1 to level 2.
  for (int i = 0; i < 19; ++i) {
    captain.TrainBarter();
    w.SetTime(w.GetGameTime() + 769);
  }
  EXPECT_EQ(captain.GetSkill(CCaptain::CSKILL_BARTER), 2);
}

TEST_F(Captains, SkillsAndNamesStayInTheirRanges) {
  CCaptain& captain = Of(AddConvoy());
  const struct {
    uint8_t skill;
    int8_t delta;
    uint8_t navigation, barter, combat;
  } cases[] = {{0, -9, 3, 0, 3}, {0, 9, 3, 5, 3}, {2, 9, 5, 3, 3}, {1, -1, 3, 3, 2}, {3, 1, 3, 3, 3}};
  for (const auto& c : cases) {
    captain.SetLevels(3, 3, 3);
    captain.AlterSkill(c.skill, c.delta);
    EXPECT_EQ(captain.GetSkill(CCaptain::CSKILL_NAVIGATION), c.navigation) << int(c.skill) << " " << int(c.delta);
    EXPECT_EQ(captain.GetSkill(CCaptain::CSKILL_BARTER), c.barter);
    EXPECT_EQ(captain.GetSkill(CCaptain::CSKILL_COMBAT), c.combat);
  }
  // The captive mark shares the navigation byte. AlterSkill raises the level from 2 to 3 and
  // leaves the mark set.
  captain.SetLevels(CCaptain::kCaptiveMark | 2, 0, 0);
  captain.AlterSkill(CCaptain::CSKILL_NAVIGATION, 1);
  EXPECT_EQ(captain.GetNavigationByte(), CCaptain::kCaptiveMark | 3) << "the mark is kept";

  const struct {
    uint16_t packed;
    uint8_t first, last;
  } names[] = {{0x6400, 0, 0}, {0x0164, 1, 0}, {0x6363, 99, 99}, {0x0A05, 10, 5}};
  for (const auto& n : names) {
    captain.SetNames(n.packed);
    EXPECT_EQ(captain.GetFirstName(), n.first) << n.packed;
    EXPECT_EQ(captain.GetLastName(), n.last) << n.packed;
  }
}

TEST_F(Captains, TavernCaptainsGetTheirPointsUpToFifteen) {
  const struct {
    uint8_t points;
    uint32_t levels;
  } cases[] = {{20, 15}, {15, 15}, {7, 7}, {0, 0}};
  for (uint32_t seed = 1; seed <= 10; ++seed)
    for (const auto& c : cases) {
      GetSynchronisation().GetRandom().Seed(seed);
      CCaptain* captain = CreateTavernCaptain(town, c.points, 7, CCaptain::kDrawNames);
      ASSERT_NE(captain, nullptr);
      EXPECT_EQ(Levels(*captain), c.levels) << int(c.points);
      EXPECT_LE(captain->GetSkill(CCaptain::CSKILL_BARTER), 5);
      // Nation 7 falls back to 0, and drawn names stay below 25.
      EXPECT_EQ(captain->GetNation(), 0) << "no nation 7";
      EXPECT_LT(captain->GetFirstName(), 25);
      EXPECT_LT(captain->GetLastName(), 25);
    }
  // Explicit packed names replace drawing: 0x1234 gives first name 0x12 and last name 0x34.
  CCaptain* named = CreateTavernCaptain(town, 1, 3, 0x1234);
  EXPECT_EQ(named->GetFirstName(), 0x12);
  EXPECT_EQ(named->GetLastName(), 0x34);
  // The character offers him in the town's tavern.
  const CNPCHandle npc = named->GetTavernNpc();
  EXPECT_EQ(world.npcs.GetTown(npc), town);
  EXPECT_EQ(world.npcs.GetCaptain(npc), named->GetHandle());
  // Without a town, no tavern captain is made.
  EXPECT_EQ(CreateTavernCaptain(CStadtHandle(), 3, 0, 0), nullptr);
}

TEST_F(Captains, WithoutACharacterToOfferHimThereIsNoCaptainForHire) {
  world.npcs.makesCaptains = false;
  const size_t before = CountCaptains();
  // When the character service makes no captains, both ways of creation leave the table unchanged.
  // So does losing the service altogether.
  EXPECT_EQ(CreateTavernCaptain(town, 4, 1, CCaptain::kDrawNames), nullptr);
  GetCaptainServices().CreateTavernCaptain(town, 4, 1);
  EXPECT_EQ(CountCaptains(), before);
  GetWorldServices().npcs = nullptr;
  EXPECT_EQ(CreateTavernCaptain(town, 4, 1, CCaptain::kDrawNames), nullptr);
  EXPECT_EQ(CountCaptains(), before);
}

TEST_F(Captains, PuttingACaptainOnAnotherConvoySwapsThem) {
  CKonvoi& first = AddConvoy();
  CKonvoi& second = AddConvoy();
  const CCaptainHandle a = first.GetCaptainHandle(), b = second.GetCaptainHandle();
  // Moving captain a onto the second convoy sends that convoy's captain b onto the first convoy.
  a.Get()->SetConvoy(second.GetConvoyHandle());
  EXPECT_EQ(second.GetCaptainHandle(), a);
  EXPECT_EQ(first.GetCaptainHandle(), b);
  EXPECT_EQ(a.Get()->GetConvoyHandle(), second.GetConvoyHandle());
  EXPECT_EQ(b.Get()->GetConvoyHandle(), first.GetConvoyHandle());
  // From a tavern, the displaced captain goes to that tavern's town.
  CCaptain* hired = CreateTavernCaptain(world.AddTown(0).GetHandle(), 3, 0, CCaptain::kDrawNames);
  const CNPCHandle npc = hired->GetTavernNpc();
  const CStadtHandle tavern = world.npcs.GetTown(npc);
  // SetConvoy throws while a character still offers the hired captain. Clearing that character's
  // captain link lets the move proceed.
  EXPECT_THROW(hired->SetConvoy(first.GetConvoyHandle()), CException) << "his character still offers him";
  world.npcs.npcs.at(npc.GetValue()).captain = CCaptainHandle();
  hired->SetConvoy(first.GetConvoyHandle());
  EXPECT_EQ(first.GetCaptainHandle(), hired->GetHandle());
  ASSERT_NE(b.Get(), nullptr);
  // The displaced captain b is left without a convoy and is offered in the tavern's town.
  EXPECT_EQ(b.Get()->GetConvoyHandle(), CConvoyHandle());
  EXPECT_EQ(world.npcs.GetTown(b.Get()->GetTavernNpc()), tavern);
  // From nowhere, the displaced captain is gone.
  CCaptain* loose = CreateTavernCaptain(town, 3, 0, CCaptain::kDrawNames);
  // Once the hired captain's character is destroyed, the captain he displaces, a, is destroyed as
  // well.
  world.npcs.Destroy(loose->GetTavernNpc());
  loose->SetConvoy(second.GetConvoyHandle());
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(second.GetCaptainHandle(), loose->GetHandle());
}

TEST_F(Captains, ABeatenConvoysCaptainBecomesThePlayersCaptive) {
  CHaendler& player = world.AddPlayer();
  CKonvoi& convoy = world.AddSeaConvoy(CONVOY_MILITARY, 2, CMapPos(900, 900), {TYP_BRIGG});
  CCaptain& captain = Of(convoy);
  const CCaptainHandle handle = captain.GetHandle();
  const uint32_t now = GetWelt().GetGameTime();
  GetCaptainServices().TakeCaptive(handle);
  EXPECT_TRUE(captain.IsCaptive());
  EXPECT_FALSE(convoy.HasCaptain());
  EXPECT_EQ(captain.GetConvoyHandle(), CConvoyHandle());
  EXPECT_EQ(captain.GetNation(), 2);
  // Captivity sets the time mark between 30 × 256 and 49 × 256 ticks after now. The captain keeps
  // his nation and enters the player's captain list.
  EXPECT_GE(captain.GetTimeMark(), now + 30 * 256);
  EXPECT_LE(captain.GetTimeMark(), now + 49 * 256);
  EXPECT_TRUE(player.GetPlayerData()->GetCaptains().Contains(handle));
  // Released from captivity by his end, he leaves the player's list.
  captain.Destroy();
  EXPECT_FALSE(player.GetPlayerData()->GetCaptains().Contains(handle));
  EXPECT_FALSE(GetWelt().Captains().IsLive(handle));
  // A captain offered in a tavern cannot be taken, nor destroyed while offered.
  CCaptain* hired = CreateTavernCaptain(town, 3, 0, CCaptain::kDrawNames);
  // A captain offered in a tavern can be neither taken captive nor destroyed, and he stays live.
  EXPECT_THROW(hired->SetCaptive(), CException);
  EXPECT_THROW(hired->Destroy(), CException);
  EXPECT_TRUE(GetWelt().Captains().IsLive(hired->GetHandle()));
}

TEST_F(Captains, AReleasedCaptainGoesToTheTavernOrIsGone) {
  CKonvoi& first = AddConvoy();
  const CCaptainHandle a = first.GetCaptainHandle();
  // A released captain goes to the town's tavern when a character can offer him. Otherwise he is
  // destroyed, and dissolving a convoy destroys its captain too.
  GetCaptainServices().Release(a, town);
  EXPECT_FALSE(first.HasCaptain());
  ASSERT_TRUE(GetWelt().Captains().IsLive(a));
  EXPECT_EQ(world.npcs.GetTown(a.Get()->GetTavernNpc()), town);
  world.npcs.makesCaptains = false;
  CKonvoi& second = AddConvoy();
  const CCaptainHandle b = second.GetCaptainHandle();
  GetCaptainServices().Release(b, town);
  EXPECT_FALSE(GetWelt().Captains().IsLive(b)) << "no character offers him";
  // A dissolved convoy's captain is gone.
  CKonvoi& third = AddConvoy();
  const CCaptainHandle c = third.GetCaptainHandle();
  third.Dissolve(nullptr);
  EXPECT_FALSE(GetWelt().Captains().IsLive(c));
}

TEST_F(Captains, BuccaneersTakeTheirNationsNamesInTurn) {
  const CMapPos sea(1000, 1000);
  CCaptain& captain = Of(world.AddSeaConvoy(CONVOY_MILITARY, 3, sea, {TYP_BRIGG}));
  // Nation 3 has the last twenty of the fifty names, the others ten each.
  const struct {
    uint8_t nation, first, count;
  } cases[] = {{3, 30, 20}, {0, 0, 10}, {2, 20, 10}};
  for (const auto& c : cases) {
    std::vector<bool> seen(c.count);
    for (uint32_t i = 0; i < 2u * c.count; ++i) {
      captain.TakeBuccaneerName(c.nation);
      const uint8_t name = captain.GetLastName();
      ASSERT_GE(name, c.first);
      ASSERT_LT(name, c.first + c.count);
      seen[name - c.first] = true;
      EXPECT_EQ(captain.GetNation(), c.nation);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), c.count) << int(c.nation);
  }
  // A nation above 3 is ignored, so the nation stays at 2 from the last case.
  GetCaptainServices().TakeBuccaneerName(captain.GetHandle(), 4);
  EXPECT_EQ(captain.GetNation(), 2) << "no buccaneers of a nation above 3";
  // A rotation left half-way by one game starts again at the first name in the next.
  for (int i = 0; i < 3; ++i) captain.TakeBuccaneerName(0);
  // Resetting the rotation makes the next nation-0 name 0 again.
  CCaptain::ResetBuccaneerNames();
  captain.TakeBuccaneerName(0);
  EXPECT_EQ(captain.GetLastName(), 0);
}

// A nation's military build, with the real convoys: one convoy a run, from the chart's edge,
// for a town of the nation.
TEST(NationNavy, EachBuildMakesOneMilitaryConvoyForATownOfTheNation) {
  CCaptainWorld world;
  CNationSeamsInstaller seams;
  CStadt& town = world.AddTown(1);
  town.SetPosition(3000, 1200);
  CNation& nation = *GetWelt().GetNation(1);
  nation.SetMilitaryToBuild(2);
  // Each build makes one convoy and lowers the number still to build, here from 2 to 1.
  nation.BuildMilitaryConvoy();
  EXPECT_EQ(nation.GetMilitaryToBuild(), 1u);
  ASSERT_EQ(nation.GetNumMilitaryConvoys(), 1u);
  const CKonvoi& convoy = *nation.GetMilitaryConvoys().begin()->Get();
  EXPECT_EQ(convoy.GetNationByte(), 1);
  EXPECT_EQ(convoy.GetType(), CONVOY_MILITARY);
  EXPECT_EQ(convoy.GetOrderTown(), town.GetHandle());
  // The convoy is military, of nation 1, ordered to the nation's town, and starts at the chart's
  // edge with a captain of the same nation.
  EXPECT_TRUE(convoy.IsAtMapEdge());
  EXPECT_EQ(convoy.GetCaptainHandle().Get()->GetNation(), 1);
  nation.SetMilitaryToBuild(0);
  // With nothing left to build, the call makes no convoy.
  nation.BuildMilitaryConvoy();
  EXPECT_EQ(nation.GetNumMilitaryConvoys(), 1u);
}
