/*
 * Tests the nations through a fake world. The areas covered are military strength and planning
 * delays, relations changed on both sides with their letters and messages, the daily totals of a
 * nation's towns, and the monthly and yearly roll of transport counters. They also cover the
 * military quota, town sites offered in a new game, annexation with its timer and viceroy moves,
 * and enterprise planning for computer traders. The base fixture clears the message system when it
 * is built and when it is destroyed, so Messages() sees only what one test posts. Annexation adds
 * a war, seats and NPCs on top of it. Planning replaces production rows that its TearDown puts
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Simulation/Account.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/NationServices.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/TownFlags.h"
#include "Synchronisation/Synchronisation.h"
#include "support/NationWorld.h"
#include "support/RealNews.h"
#include "support/WorldFakes.h"

namespace {
class Nations : public ::testing::Test {
 protected:
  Nations() { GetMessageSystem().Clear(); }
  ~Nations() override { GetMessageSystem().Clear(); }
  // The messages posted since the last call, as "kind a b c".
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    MessageSystem& book = GetMessageSystem();
    // Each message is popped after it is read, so a second call returns only messages posted after
    // the first.
    for (; const CMessage* m = book.GetFront(); book.PopFront())
      out.push_back(std::to_string(m->kind) + " " + std::to_string(m->arg1) + " " + std::to_string(m->arg2) + " " +
                    std::to_string(m->arg3));
    return out;
  }

  CNationWorld world;
  // The reference aliases the fake letter seam's record, so a test can clear it between steps.
  std::vector<std::string>& told = world.seams.letters.told;
  CNation& Nation(uint8_t i) { return world.Nation(i); }
};

// A town of the nation whose enterprises may make the kinds of the mask.
CStadt& AddTownAllowing(CTraderWorld& world, uint8_t nation, uint16_t kinds) {
  // The mask has one bit per goods kind, as callers build it with 1u << kind.
  CStadt& town = world.AddTown(nation);
  town.InitRegion(4, 8, kinds);
  return town;
}
}  // namespace

TEST(NationStrength, WeighsTheMilitaryConvoysAgainstTheTowns) {
  // With 10 towns a nation needs 1,817 / 256 convoys, at least 5, for strength 1, and 12 for 2.
  const struct {
    uint32_t convoys, planned;
    uint8_t strength;
  } cases[] = {{0, 0, 0}, {7, 0, 0}, {8, 0, 1}, {11, 0, 1}, {12, 0, 2}, {6, 2, 1}, {0, 12, 2}};
  for (const auto& c : cases) {
    CNation nation(1);
    for (uint16_t t = 0; t < 10; ++t) nation.GetTowns().Append(CStadtHandle::Make(t, 1));
    for (uint16_t m = 0; m < c.convoys; ++m) nation.GetMilitaryConvoys().Append(CConvoyHandle::Make(m, 1));
    nation.SetMilitaryToBuild(c.planned);
    EXPECT_EQ(nation.GetStrength(), c.strength) << c.convoys << " + " << c.planned;
  }
  EXPECT_EQ(CNation(0).GetStrength(), 0) << "no towns and no convoys";
}

TEST(NationPlanning, WaitsLongerInSmallNations) {
  const struct {
    uint32_t population, days;
  } cases[] = {{40000, 20}, {160000, 10}, {1000000, 4}, {0, 10}, {1, 20}, {16000000, 1}, {UINT32_MAX, 1}};
  for (const auto& c : cases) EXPECT_EQ(CNation::GetPlanningDelay(c.population), c.days * 256) << c.population;
}

TEST_F(Nations, RelationsChangeOnBothSidesAndAreToldOnce) {
  CWelt& w = GetWelt();
  // A relation with itself, or with index 4 beyond nations 0..3, is ignored: nothing changes and
  // nothing is told.
  w.SetNationRelation(2, 2, CNation::kWar);
  w.SetNationRelation(2, 4, CNation::kWar);
  EXPECT_EQ(Nation(2).GetRelation(2), CNation::kPeace);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(Messages().empty());

  w.SetNationRelation(1, 2, CNation::kWar);
  // The second call repeats the war from the other side, so only one letter and one message of
  // kind 17 follow.
  w.SetNationRelation(2, 1, CNation::kWar);
  EXPECT_TRUE(Nation(1).IsAtWar(2));
  EXPECT_TRUE(Nation(2).IsAtWar(1));
  EXPECT_EQ(told, (std::vector<std::string>{"relations 1 2"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"17 -1 1 2"}));
  // The mark in the top bit is kept with the relation and changes nothing that is told.
  told.clear();
  // 0x81 is war with the top-bit mark set. It reads as war, and since the relation itself is
  // unchanged, nothing is told.
  w.SetNationRelation(1, 2, 0x81);
  EXPECT_EQ(Nation(2).GetRelationByte(1), 0x81);
  EXPECT_EQ(Nation(2).GetRelation(1), CNation::kWar);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(Messages().empty());
  w.SetNationRelation(1, 2, CNation::kPeace);
  EXPECT_EQ(told, (std::vector<std::string>{"relations 1 2"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"18 -1 1 2"}));

  // Index 4 reads as relation 255 and counts as war.
  EXPECT_TRUE(Nation(0).IsAtWar(4));
  EXPECT_EQ(Nation(0).GetRelation(4), 255);
  EXPECT_FALSE(Nation(0).IsAtWar(3));
}

TEST_F(Nations, PeaceOfTheLastWarForgetsTheTownsLost) {
  CWelt& w = GetWelt();
  w.SetNationRelation(0, 1, CNation::kWar);
  w.SetNationRelation(0, 2, CNation::kWar);
  Nation(0).SetTownsLost(3);
  Nation(1).SetTownsLost(2);
  // A nation's towns lost are forgotten only when its last war ends. Nation 1 has no war left, but
  // nation 0 keeps 3 until it also makes peace with nation 2.
  w.SetNationRelation(0, 1, CNation::kPeace);
  EXPECT_EQ(Nation(1).GetTownsLost(), 0);
  EXPECT_EQ(Nation(0).GetTownsLost(), 3) << "still at war with nation 2";
  w.SetNationRelation(0, 2, CNation::kPeace);
  EXPECT_EQ(Nation(0).GetTownsLost(), 0);
}

TEST_F(Nations, PeaceWithdrawsLettersOfMarqueAgainstTheFormerEnemy) {
  CHaendler& player = world.AddPlayer(10000000);
  GetWelt().SetNationRelation(0, 2, CNation::kWar);
  // The player holds a letter of marque for nation 0 against nation 2, and peace between the two
  // withdraws it.
  player.SetLoM(0, 2, 0);
  ASSERT_TRUE(player.HasLoM(0, 2));
  GetWelt().SetNationRelation(0, 2, CNation::kPeace);
  EXPECT_FALSE(player.HasLoM(0, 2));
}

TEST_F(Nations, TheDailyUpdateSumsTheNationsTowns) {
  CStadt& a = world.AddTown(0);
  CStadt& seat = world.AddTown(0);
  seat.SetStateFlags(NTownFlags::kGovernorSeat);
  CStadt& foreign = world.AddTown(1);
  CStadt& pending = world.AddTown(255);
  // The town owned by 255 is joined to nation 0 while it is still being founded.
  pending.AddToNation(0, true);
  for (CStadt* town : {&a, &seat, &foreign, &pending}) {
    town->AlterGoods(NGoods::RUM, 10);
    town->GetGoods().AddDailyProduction(NGoods::RUM, 1000);
    // The nation is masked with & 3, so the pending town's owner 255 gets a trader of nation 3.
    CKontor& office = *CreateKontor(world.AddTrader(town->GetNation() & 3).GetHandle(), town->GetHandle());
    world.Furnish(office, 1, 2);
    town->RecountHousing();
    town->SetPopulationFromHousing();
  }
  ASSERT_GT(seat.GetPopulation(), 0);
  Nation(0).DailyUpdate();
  // The stock is twice town a's rum: a and the seat count in full, while the foreign and the
  // pending town add none.
  EXPECT_EQ(Nation(0).GetStock(NGoods::RUM), static_cast<uint32_t>(a.GetGoods().GetAmount(NGoods::RUM) * 2));
  // A town being founded counts a quarter of its production, none of its stock or people.
  EXPECT_EQ(Nation(0).GetProduction(NGoods::RUM), 1000u + 1000u + 250u);
  EXPECT_EQ(Nation(0).GetPopulation(), uint32_t{a.GetPopulation()} + seat.GetPopulation());
  EXPECT_EQ(Nation(0).GetSeatPopulation(), seat.GetPopulation());
  // Each nation sums its towns only in its own DailyUpdate.
  EXPECT_EQ(Nation(1).GetStock(NGoods::RUM), 0u) << "nation 1 has not counted yet";
  EXPECT_EQ(Nation(0).GetDemand(20), 0u);
  // The convoys read the same totals.
  const IShipNations::SGoodsTotals totals = GetNationServices().GetGoodsTotals(0, NGoods::RUM);
  EXPECT_EQ(totals.stock, Nation(0).GetStock(NGoods::RUM));
  EXPECT_EQ(totals.production, Nation(0).GetProduction(NGoods::RUM));
  EXPECT_EQ(totals.demand, Nation(0).GetDemand(NGoods::RUM));
  EXPECT_EQ(GetNationServices().GetSeatPopulation(0), seat.GetPopulation());
  // The setter is one-sided: nation 0's entry for nation 2 changes, while nation 2's entry for
  // nation 0 stays 0.
  GetNationServices().SetLastBuccaneerAction(0, 2, 5000);
  EXPECT_EQ(Nation(0).GetLastBuccAction(2), 5000u);
  EXPECT_EQ(Nation(2).GetLastBuccAction(0), 0u);
}

TEST_F(Nations, TheFirstOfJanuaryRollsTheMonthAndTheYear) {
  CWelt& w = GetWelt();
  const uint16_t first[5] = {1, 2, 3, 4, 5}, second[5] = {10, 10, 10, 10, 65535};
  // The clock starts 100 ticks into the last day of a year, so ticking until the day changes
  // crosses into the new year.
  w.SetTime(CWelt::DateToTicks(31, 12, 1600) + 100);
  Nation(3).AddTransportCounts(first);
  while (w.GetDate().day == 31) w.Tick();
  ASSERT_EQ(w.GetDate(), (SDate{1601, 1, 1}));
  for (uint8_t i = 0; i < 5; ++i) {
    // At the new year both periods roll: the counts move into last month and last year, and both
    // current periods start at zero.
    EXPECT_EQ(Nation(3).GetTransportCount(CNation::kLastMonth, i), first[i]);
    EXPECT_EQ(Nation(3).GetTransportCount(CNation::kLastYear, i), first[i]);
    EXPECT_EQ(Nation(3).GetTransportCount(CNation::kThisMonth, i), 0);
    EXPECT_EQ(Nation(3).GetTransportCount(CNation::kThisYear, i), 0);
  }
  // The first of February rolls the month alone; the counters stop at their top.
  Nation(3).AddTransportCounts(second);
  // This month now holds 10 + 1 = 11 for goods 0, while 65535 + 5 stays at 65535.
  Nation(3).AddTransportCounts(first);
  // The clock is set one tick before the first day of the next month, so a single tick rolls the
  // month.
  w.SetTime(CWelt::DateToTicks(1, 2, 1601) - 1);
  w.Tick();
  EXPECT_EQ(Nation(3).GetTransportCount(CNation::kLastMonth, 0), 11);
  EXPECT_EQ(Nation(3).GetTransportCount(CNation::kLastMonth, 4), 65535);
  // This year holds 10 + 2 = 12, and last year keeps the 2 from before.
  EXPECT_EQ(Nation(3).GetTransportCount(CNation::kThisYear, 1), 12);
  EXPECT_EQ(Nation(3).GetTransportCount(CNation::kLastYear, 1), 2);
}

TEST_F(Nations, TheMilitaryQuotaFollowsTheWarsAndThePlayersVictories) {
  for (int i = 0; i < 4; ++i) world.AddTown(2);
  CNation& nation = Nation(2);
  ASSERT_EQ(nation.GetNumTowns(), 4u);
  nation.GetMilitaryConvoys().Append(CConvoyHandle::Make(1, 1));
  nation.UpdateMilitaryQuota(false);
  // With four towns, one convoy and peace the quota is 3. At war with nation 0 it becomes 6.
  EXPECT_EQ(nation.GetMilitaryToBuild(), 3u);
  GetWelt().SetNationRelation(2, 0, CNation::kWar);
  nation.UpdateMilitaryQuota(false);
  EXPECT_EQ(nation.GetMilitaryToBuild(), 6u) << "4 towns and 3 more at war";
  nation.UpdateMilitaryQuota(false);
  // Two build requests are recorded for nation 2, one per rise of the quota. The third update adds
  // none.
  EXPECT_EQ(world.seams.events.builds, (std::vector<uint8_t>{2, 2})) << "enough is planned";

  // With a player the navy grows by the warships he has beaten: one more per ten, per five
  // after a town was lost, and after a lost town by the towns lost.
  world.AddPlayer();
  const struct {
    uint16_t beaten, lost;
    bool townLost;
    uint32_t planned;
  } cases[] = {{0, 0, false, 1}, {25, 0, false, 3}, {25, 3, true, 3}, {25, 2, true, 1}, {25, 9, true, 6}, {5, 9, true, 2}};
  for (const auto& c : cases) {
    CAccount::GetSheet().warshipsDefeated = c.beaten;
    nation.SetTownsLost(c.lost);
    // The quota is zeroed before each case, so each result comes from that case's victories and
    // losses alone.
    nation.SetMilitaryToBuild(0);
    nation.UpdateMilitaryQuota(c.townLost);
    EXPECT_EQ(nation.GetMilitaryToBuild(), c.planned) << c.beaten << " " << c.lost;
  }
  // The account sheet is reset so later tests see no warships defeated.
  CAccount::GetSheet() = {};
}

TEST(NationsNewGame, EveryTownSiteIsOfferedByOneNationAtMost) {
  CFakeWorld fake;
  // Sites of codes 1 to 4; of code 3 one is taken, so three nations get one and one none.
  fake.townCodes = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 0};
  fake.townUses.assign(fake.townCodes.size(), 0);
  // Site 10, of code 3, has a town, which leaves three free code-3 sites (2, 6 and 14) for four
  // nations. Site 17, of code 0, is never offered.
  fake.townUses[10] = 1;
  fake.townNumbers.assign(fake.townCodes.size(), {0, 0});
  CNationSeamsInstaller seams;
  CWelt& w = GetWelt();
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    w.GetRandom().Seed(seed);
    std::set<uint8_t> offered;
    int withoutCode3 = 0;
    for (uint8_t n = 0; n < 4; ++n) {
      CNation& nation = *w.GetNation(n);
      // Each nation is put at war with nation 3 - n before NewGameInit, which must leave it at war
      // with none.
      nation.SetRelationByte(3 - n, CNation::kWar);
      nation.NewGameInit();
      EXPECT_FALSE(nation.IsAtWarWithAny());
      for (uint8_t slot = 0; slot < 4; ++slot) {
        const uint8_t site = nation.GetChosenTown(slot);
        if (site == CNation::kNone) {
          // Only slot 2, for code 3, can be left empty, and in exactly one nation per game.
          EXPECT_EQ(slot, 2);
          ++withoutCode3;
          continue;
        }
        EXPECT_EQ(fake.townCodes[site], slot + 1);
        EXPECT_EQ(fake.townUses[site], 0) << "a site where a town stands";
        EXPECT_TRUE(offered.insert(site).second) << "site " << int(site) << " offered twice, seed " << seed;
      }
    }
    EXPECT_EQ(withoutCode3, 1);
    // Drawing changes no use count: founding a town on a site is what counts.
    EXPECT_EQ(std::count(fake.townUses.begin(), fake.townUses.end(), 1), 1);
    // No use count changed, so validation keeps every slot-0 offer.
    for (uint8_t n = 0; n < 4; ++n) w.GetNation(n)->ValidateChosenTowns();
    for (uint8_t n = 0; n < 4; ++n) EXPECT_NE(w.GetNation(n)->GetChosenTown(0), CNation::kNone);
    w.NewWorld();
  }
  // 160 timers are started, four nations in each of the 40 games.
  EXPECT_EQ(seams.events.timers.size(), 160u);
}

TEST(NationsNewGame, ATownFoundedOnASiteWithdrawsTheNationsOffers) {
  CFakeWorld fake;
  fake.townCodes = {1, 2, 3, 4};
  fake.townUses.assign(4, 0);
  fake.townNumbers.assign(4, {0, 0});
  CNationSeamsInstaller seams;
  CNation& nation = *GetWelt().GetNation(1);
  nation.NewGameInit();
  // With one site per code, slot i is given site i.
  for (uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(nation.GetChosenTown(slot), slot);
  nation.ValidateChosenTowns();
  EXPECT_EQ(nation.GetChosenTown(3), 3);
  // A town on site 2 makes validation withdraw every offer of the nation, not just the one for
  // slot 2.
  fake.townUses[2] = 1;
  nation.ValidateChosenTowns();
  for (uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(nation.GetChosenTown(slot), CNation::kNone);
}

// ---------------------------------------------------------------------------------------
// Annexation

namespace {
class Annexation : public Nations {
 protected:
  // Nation 0 is at war with nation 1. Nation 1 holds a viceroy seat and a governor seat, each with
  // a governor and a wedding NPC, and one plain town; the viceroy sits in the first seat. The
  // letters and messages left over from setup are then discarded.
  void SetUp() override {
    world.AddPlayer();
    GetWelt().SetNationRelation(0, 1, CNation::kWar);
    seat = &AddSeat(true);
    other = &AddSeat(false);
    plain = &world.AddTown(1);
    npcs.Create(CStadt::kWedding, seat->GetHandle());
    npcs.Create(CStadt::kWedding, other->GetHandle());
    viceroy = npcs.Create(CStadt::kViceroy, seat->GetHandle());
    told.clear();
    Messages();
  }
  CStadt& AddSeat(bool viceroySeat) {
    CStadt& town = world.AddTown(1);
    town.SetStateFlags(viceroySeat ? NTownFlags::kSeat : NTownFlags::kGovernorSeat);
    npcs.Create(CStadt::kGovernor, town.GetHandle());
    return town;
  }
  CFakeNpcs& npcs = world.seams.npcs;
  CStadt* seat = nullptr;
  CStadt* other = nullptr;
  CStadt* plain = nullptr;
  CNPCHandle viceroy;
};
}  // namespace

TEST_F(Annexation, TheTimerNeedsAWarAndHoldsItUntilItRuns) {
  CNation& nation = Nation(0);
  // There is no war with nation 2, and 4 is no nation, so both calls throw.
  EXPECT_THROW(nation.StartAnnexationTimer(2), CException);
  EXPECT_THROW(nation.StartAnnexationTimer(4), CException);
  const uint32_t now = GetWelt().GetGameTime() + 100;
  GetWelt().SetTime(now);
  // Time is rounded down to the start of the day, 256 ticks per day.
  const uint32_t today = now & ~255u;
  // The war may change 13055 ticks from now, and the timer falls due at today + 13055. The other
  // side's change date moves to today + 13311, one day after the timer.
  world.seams.events.changeDates[CFakeNationEvents::Pair(0, 1)] = now + 13055;
  nation.StartAnnexationTimer(1);
  ASSERT_NE(nation.GetAnnexationTimer(), nullptr);
  EXPECT_EQ(nation.GetAnnexationTimer()->GetDueTime(), today + 13055);
  EXPECT_EQ(world.seams.events.GetChangeDate(1, 0), today + 13311) << "the war would have ended too soon";
  EXPECT_THROW(nation.StartAnnexationTimer(1), CException) << "a timer runs";
  EXPECT_EQ(Nation(1).SelectNationForAnnexation(), CNation::kNoTarget);

  // A war that lasts long enough is left alone.
  CNation& third = Nation(2);
  GetWelt().SetNationRelation(2, 3, CNation::kWar);
  // Here the change date lies one tick beyond any due time the timer could get, so it is left
  // alone.
  world.seams.events.changeDates[CFakeNationEvents::Pair(2, 3)] = now + 13056;
  third.StartAnnexationTimer(3);
  EXPECT_EQ(world.seams.events.GetChangeDate(2, 3), now + 13056);

  // When it runs out, the nation knows and the player's order for it is over, not achieved;
  // an order of another nation stays open.
  const CHaendlerHandle player = GetPlayerHandle();
  CNationLetters& letters = world.seams.letters;
  const CNationLetter& otherOrder = letters.Order(player, 1, 0);
  const CNationLetter& order = letters.Order(player, 0, 1);
  while (nation.GetAnnexationTimer()) GetWelt().Tick();
  EXPECT_EQ(GetWelt().GetGameTime(), today + 13055);
  EXPECT_EQ(nation.GetFlags(), uint32_t{CNation::kAnnexationExpired});
  EXPECT_EQ(nation.GetAnnexResult(), CNation::kAnnexFailed);
  // Clearing the result also drops the expired flag.
  nation.ClearAnnexResult();
  EXPECT_EQ(nation.GetAnnexResult(), CNation::kAnnexNone);
  EXPECT_EQ(nation.GetFlags(), 0u);
  // Nation 0's order against nation 1 is closed but not achieved. Nation 1's order against nation
  // 0 stays unread.
  EXPECT_TRUE(order.IsRead());
  EXPECT_FALSE(order.achieved);
  EXPECT_FALSE(otherOrder.IsRead());
}

TEST_F(Annexation, AViceroyOffersOnlyAStrongNationsWeakEnemies) {
  for (int i = 0; i < 4; ++i) world.AddTown(0);
  CNation& strong = Nation(0);
  strong.SetMilitaryToBuild(6);
  // Four more towns and six planned convoys make nation 0 strength 2. Nation 1, with three towns,
  // is then its only candidate.
  ASSERT_EQ(strong.GetStrength(), 2);
  EXPECT_EQ(strong.SelectNationForAnnexation(), 1);
  // Without a peace event the viceroy just makes no offer.
  world.seams.events.peace = false;
  EXPECT_EQ(strong.SelectNationForAnnexation(), CNation::kNoTarget);
  world.seams.events.peace = true;
  // An enemy with one town or a strong navy is no candidate; a nation of strength 1 makes no offer.
  Nation(1).SetMilitaryToBuild(3);
  EXPECT_EQ(strong.SelectNationForAnnexation(), CNation::kNoTarget);
  Nation(1).SetMilitaryToBuild(0);
  strong.SetMilitaryToBuild(5);
  ASSERT_EQ(strong.GetStrength(), 1);
  EXPECT_EQ(strong.SelectNationForAnnexation(), CNation::kNoTarget);
  // The candidates are the enemies with two towns or more, whatever the strengths.
  std::vector<uint8_t> candidates{9};
  EXPECT_EQ(strong.SelectNationForAnnexation(candidates), CNation::kNoTarget);
  EXPECT_EQ(candidates, std::vector<uint8_t>{1});
  world.seams.events.peace = false;
  EXPECT_EQ(strong.SelectNationForAnnexation(candidates), CNation::kNoTarget);
  EXPECT_TRUE(candidates.empty());
  world.seams.events.peace = true;
}

TEST_F(Annexation, OnlyTheTargetsTownsMayBeTakenAndNotItsLastSeat) {
  CNation& nation = Nation(0);
  EXPECT_FALSE(nation.CanAnnexTown(plain->GetHandle())) << "no timer";
  nation.StartAnnexationTimer(1);
  EXPECT_TRUE(nation.CanAnnexTown(plain->GetHandle()));
  EXPECT_TRUE(nation.CanAnnexTown(seat->GetHandle()));
  // Towns of nation 0 itself, of nation 2 and a null handle are all refused.
  EXPECT_FALSE(nation.CanAnnexTown(world.AddTown(0).GetHandle()));
  EXPECT_FALSE(nation.CanAnnexTown(world.AddTown(2).GetHandle()));
  EXPECT_FALSE(nation.CanAnnexTown(CStadtHandle()));
  // Without this flag the viceroy's seat becomes nation 1's last seat.
  other->ClearStateFlags(NTownFlags::kGovernorSeat);
  EXPECT_FALSE(nation.CanAnnexTown(seat->GetHandle())) << "the viceroy would have nowhere to go";
  // The refused annexation changes nothing: the seat stays with nation 1.
  EXPECT_FALSE(nation.AnnexTown(seat->GetHandle()));
  EXPECT_EQ(seat->GetNation(), 1);
}

TEST_F(Annexation, TakingTheViceroysSeatMovesHimToAnotherSeat) {
  CNation& nation = Nation(0);
  nation.StartAnnexationTimer(1);
  // The governor of the other seat is recorded to show that he is replaced once the viceroy moves
  // in.
  const CNPCHandle oldGovernor = npcs.InTown(*other, CStadt::kGovernor).at(0);
  const CNationLetter& elsewhere = world.seams.letters.Order(GetPlayerHandle(), 0, 2);
  const CNationLetter& order = world.seams.letters.Order(GetPlayerHandle(), 0, 1);
  told.clear();
  ASSERT_TRUE(nation.AnnexTown(seat->GetHandle()));

  EXPECT_EQ(seat->GetNation(), 0);
  EXPECT_TRUE(Nation(0).GetTowns().Contains(seat->GetHandle()));
  EXPECT_FALSE(Nation(1).GetTowns().Contains(seat->GetHandle()));
  EXPECT_EQ(Nation(1).GetTownsLost(), 1);
  EXPECT_FALSE(seat->HasFlags(NTownFlags::kViceroySeat));
  EXPECT_TRUE(other->HasFlags(NTownFlags::kViceroySeat));
  // The viceroy moves to the other seat, which gets a new governor. The taken seat gets a governor
  // of its own, and the wedding NPCs leave both towns.
  EXPECT_EQ(npcs.GetTown(viceroy), other->GetHandle());
  const std::vector<CNPCHandle> governors = npcs.InTown(*other, CStadt::kGovernor);
  ASSERT_EQ(governors.size(), 1u);
  EXPECT_NE(governors[0], oldGovernor) << "the new seat's governor makes way";
  EXPECT_EQ(npcs.InTown(*seat, CStadt::kGovernor).size(), 1u);
  EXPECT_TRUE(npcs.InTown(*seat, CStadt::kWedding).empty());
  EXPECT_TRUE(npcs.InTown(*other, CStadt::kWedding).empty());

  // The governor letter for the taken seat comes first. The annexation record follows with the
  // town index, target 1, taker 0, the new seat's index, and then the new governor's index and 7.
  const std::string governor = std::to_string(governors[0].GetIndex()) + " 7";
  EXPECT_EQ(told, (std::vector<std::string>{"governor " + std::to_string(seat->GetHandle().GetIndex()),
                                            "annexation " + std::to_string(seat->GetHandle().GetIndex()) + " 1 0 seat " +
                                                std::to_string(other->GetHandle().GetIndex()) + " governor " + governor}));
  EXPECT_TRUE(order.achieved);
  EXPECT_FALSE(elsewhere.IsRead());
  // One message of kind 25 carries the taken town's handle value.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"25 " + std::to_string(seat->GetHandle().GetValue()) + " -1 -1"}));
  EXPECT_EQ(nation.GetFlags(), uint32_t{CNation::kAnnexationSucceeded});
  EXPECT_EQ(nation.GetAnnexResult(), CNation::kAnnexSucceeded);
  EXPECT_EQ(nation.GetAnnexationTimer(), nullptr);
  // The player's annex counter for nation 1 goes up to 1.
  EXPECT_EQ(GetPlayerHandle().Get()->GetPlayerData()->GetAnnexCounter(1), 1);
  // The timer is used up by one success, so a second town is refused.
  EXPECT_FALSE(nation.AnnexTown(plain->GetHandle())) << "the timer is used up";
}

TEST_F(Annexation, APlainTownKeepsItsPeople) {
  CNation& nation = Nation(0);
  nation.StartAnnexationTimer(1);
  // A plain town's governor stays in place, the viceroy keeps his seat, and the record shows 65535
  // as the seat.
  const CNPCHandle governor = npcs.Create(CStadt::kGovernor, plain->GetHandle());
  ASSERT_TRUE(nation.AnnexTown(plain->GetHandle()));
  EXPECT_EQ(plain->GetNation(), 0);
  EXPECT_TRUE(npcs.Exists(governor));
  EXPECT_TRUE(seat->HasFlags(NTownFlags::kViceroySeat));
  EXPECT_EQ(told.at(0), "annexation " + std::to_string(plain->GetHandle().GetIndex()) + " 1 0 seat 65535 governor " +
                            std::to_string(governor.GetIndex()) + " 7");
}

// The nation closes the player's real order letter, not a stand-in: the viceroy's order of
// nation 0 against nation 1 is read and achieved once nation 0 takes a town of nation 1.
TEST_F(Annexation, TakingATownAchievesThePlayersRealOrderLetter) {
  // The class in place before the swap is kept and put back at the end, so later tests find the
  // registration they expect.
  const SLetterClass stand = ReplaceLetterClass(NLetterType::kAnnexationOrder,
                                                {CLetterAnnexationOrder::Create, CLetterAnnexationOrder::Read});
  CStadt& home = world.AddTown(0);
  SAnnexationOrderRecord record;
  record.m_iType = NLetterType::kAnnexationOrder;
  record.npc = npcs.Create(CStadt::kViceroy, home.GetHandle());
  record.target = 1;
  // The cast succeeds only if the handler made the real order class.
  auto* order = dynamic_cast<CLetterAnnexationOrder*>(GetLetterHandler().CreateAndGet(record));
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->GetOrderingNation(), 0);
  CNation& nation = Nation(0);
  nation.StartAnnexationTimer(1);
  ASSERT_TRUE(nation.AnnexTown(plain->GetHandle()));
  EXPECT_TRUE(order->IsRead());
  EXPECT_TRUE(order->IsAchieved());
  ReplaceLetterClass(NLetterType::kAnnexationOrder, stand);
}

// The wife leaves the player whose nation took her town, by letter from that town, which now
// flies the new flag.
TEST_F(Annexation, AWifeInTheTakenTownLeavesThePlayerByLetter) {
  CNation& nation = Nation(0);
  nation.StartAnnexationTimer(1);
  const CNPCHandle wife = npcs.Create(CStadt::kGovernorFamily, plain->GetHandle());
  CHaendler& player = *GetPlayerHandle().Get();
  // The wife is an NPC of the town that is about to be taken.
  player.GetPlayerData()->SetWife(wife);
  CRealNews news;
  ASSERT_TRUE(nation.AnnexTown(plain->GetHandle()));
  const std::vector<const CLetterBase*> mailbox = CRealNews::Mailbox(player.GetHandle());
  // The mailbox holds exactly one wife-leave letter, and its source is the taken town.
  ASSERT_EQ(CRealNews::Types(mailbox), std::vector<int32_t>{NLetterType::kWifeLeave});
  EXPECT_EQ(mailbox[0]->GetSourceValue(), plain->GetHandle().GetValue());
  const auto name = [](CNames::EKind kind, uint32_t index) { return NPlexa::Utf16ToUtf8(GetNames().GetText(kind, index)); };
  // The letter's arguments are the player's first name, nation 0's name and the wife's first name,
  // found by her NPC index.
  EXPECT_EQ(CRealNews::Text(mailbox[0]), "ID_LETTER_WIFE_LEAVE_TEXT_00{" + name(CNames::kFirstName, player.GetFirstNameIndex()) +
                                             "|" + name(CNames::kNation, 0) + "|" +
                                             name(CNames::kFirstName, wife.GetIndex()) + "}");
}

// ---------------------------------------------------------------------------------------
// Enterprise planning

namespace {
// Cotton needs nothing; clothing needs cotton. A tailor abroad wants cotton that nobody grows.
class Planning : public Nations {
 protected:
  void SetUp() override {
    for (uint8_t k : {NGoods::BAUMWOLLE, NGoods::KLEIDUNG})
      m_Saved.push_back({k, NProduction::GetWorkersPerEnterprise(k), NProduction::GetOutputPerWorker(k),
                         NProduction::GetRawPerOutput(k), NProduction::GetRawGoods(k)});
    m_SavedDemand = NProduction::GetDemandFactor(NGoods::KLEIDUNG);
    // Cotton needs no raw goods (255). Clothing turns cotton into cloth at 48000 raw per output.
    NProduction::SetRow(NGoods::BAUMWOLLE, 10, 30000, 0, 255);
    NProduction::SetRow(NGoods::KLEIDUNG, 10, 40000, 48000, NGoods::BAUMWOLLE);
  }
  void TearDown() override {
    // The rows and the demand factor are put back so that later tests see the original tables.
    for (const SRow& r : m_Saved) NProduction::SetRow(r.kind, r.workers, r.perWorker, r.raw, r.rawGoods);
    NProduction::SetDemandFactor(NGoods::KLEIDUNG, m_SavedDemand);
  }
  void AddTailorAbroad() {
    CStadt& abroad = world.AddTown(1);
    // The staffed tailor in nation 1 creates demand for cotton that no cotton grower meets.
    Staff(*CreateKontor(world.AddTrader(1).GetHandle(), abroad.GetHandle()), NGoods::KLEIDUNG);
  }
  void Staff(CKontor& office, uint8_t kind) {
    world.AddHouse(office, kind);
    uint32_t workers = 10;
    // Ten workers are handed to the office, filling the house just added.
    office.DistributeWorkers(workers, 1, 1);
  }

 private:
  struct SRow {
    uint8_t kind, workers;
    uint16_t perWorker, raw;
    uint8_t rawGoods;
  };
  std::vector<SRow> m_Saved;
  CFixed16 m_SavedDemand;
};
}  // namespace

TEST_F(Planning, AComputerTraderBuildsWhatTheWorldLacksInATownOfTheNation) {
  AddTailorAbroad();
  // Both towns allow cotton, but only the second has a computer trader's office.
  CStadt& empty = AddTownAllowing(world, 0, 1u << NGoods::BAUMWOLLE);
  CStadt& town = AddTownAllowing(world, 0, 1u << NGoods::BAUMWOLLE);
  CHaendler& builder = world.AddTrader(0);
  CreateKontor(builder.GetHandle(), town.GetHandle());
  // The player's office makes no builder.
  CreateKontor(world.AddPlayer().GetHandle(), empty.GetHandle());
  // Every seed picks the same town, owner and kind, because only one town qualifies.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    GetSynchronisation().GetRandom().Seed(seed);
    world.builds.clear();
    // The call returns a delay of ten days before the next planning.
    EXPECT_EQ(Nation(0).PlanEnterprise(), 10 * 256u);
    ASSERT_EQ(world.builds.size(), 1u) << "seed " << seed;
    EXPECT_EQ(world.builds[0].town, town.GetHandle());
    EXPECT_EQ(world.builds[0].owner, builder.GetHandle());
    EXPECT_EQ(world.builds[0].type, NGoods::BAUMWOLLE);
  }
  // Another nation has no candidate town, and a kind the towns do not allow is not built.
  world.builds.clear();
  Nation(1).PlanEnterprise();
  town.InitRegion(4, 8, 0);
  EXPECT_TRUE(world.builds.empty());
}

TEST_F(Planning, ATownWithoutAComputerTradersOfficeGetsNothing) {
  AddTailorAbroad();
  AddTownAllowing(world, 0, 1u << NGoods::BAUMWOLLE);
  Nation(0).PlanEnterprise();
  EXPECT_TRUE(world.builds.empty());
}

TEST_F(Planning, AnEnterpriseNeedingRawMaterialWaitsForIt) {
  // Clothing is worn by the people of a town abroad; the builder needs cotton in store.
  CStadt& town = AddTownAllowing(world, 0, 1u << NGoods::KLEIDUNG);
  CKontor& office = *CreateKontor(world.AddTrader(0).GetHandle(), town.GetHandle());
  // The raised demand factor pushes the clothing consumption of the town abroad above one barrel a
  // day.
  NProduction::SetDemandFactor(NGoods::KLEIDUNG, CFixed16::FromInt(30000));
  CStadt& people = world.AddTown(2);
  world.Furnish(*CreateKontor(world.AddTrader(2).GetHandle(), people.GetHandle()), NGoods::HOLZ, NGoods::HOLZ);
  people.RecountHousing();
  people.SetPopulationFromHousing();
  ASSERT_GT(people.GetDailyConsumption(NGoods::KLEIDUNG), NGoods::GetBarrelSize());
  const int64_t required = int64_t{40000} * 10 * 10 * 48000 / NGoods::GetBarrelSize();
  Nation(0).PlanEnterprise();
  EXPECT_TRUE(world.builds.empty()) << "no cotton in the town";
  // The town needs more than 20 × required cotton: at 0 nothing is built, and at 20 × required + 1
  // a clothing enterprise is planned.
  town.GetGoods().AlterAmount(NGoods::BAUMWOLLE, static_cast<int32_t>(required * 20 + 1));
  Nation(0).PlanEnterprise();
  ASSERT_EQ(world.builds.size(), 1u);
  EXPECT_EQ(world.builds[0].type, NGoods::KLEIDUNG);
  // With a tailor of its own the builder needs (size + 1) × 10 times it in his own office.
  world.builds.clear();
  // Once the builder has a tailor of his own, he needs more than 20 × required in his own office.
  // Exactly 20 × required fails, and one unit more succeeds.
  Staff(office, NGoods::KLEIDUNG);
  office.AddGoods(NGoods::BAUMWOLLE, static_cast<int32_t>(required * 20), 0);
  Nation(0).PlanEnterprise();
  EXPECT_TRUE(world.builds.empty());
  office.AddGoods(NGoods::BAUMWOLLE, 1, 0);
  Nation(0).PlanEnterprise();
  EXPECT_EQ(world.builds.size(), 1u);
}

TEST_F(Nations, APlanningWithoutPeopleWaitsTenDays) {
  // Nation 3 has no towns and no people, so planning returns ten days.
  EXPECT_EQ(Nation(3).PlanEnterprise(), 10u * 256);
}

TEST_F(Nations, AWonBattleRaisesTheRankingTimersOfANationOnly) {
  // Only nation 2 is a nation. 4 and 255 lie outside 0..3 and raise nothing.
  for (uint8_t nation : {2, 4, 255}) CNation::RaiseRankingLevel(nation);
  EXPECT_EQ(world.seams.events.rankings, (std::vector<uint8_t>{2}));
}
