// A seeded world of thirty towns on the real chart, computer traders, the player and 200
// convoys of every kind runs sixty days through the world tick, with two storms at a time
// crossing the chart. Every day each convoy is in exactly one place, its ships are its own,
// its cargo and crew fit, and no list or field names anything that is gone; the towns' goods
// under way can always be counted. A convoy a storm sank in the day's last tick is nowhere
// and is gone after its next step.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "ConvoyStepFixture.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"
#include "Synchronisation/Synchronisation.h"

namespace {

using namespace NGoods;

// Builds the seeded world once in SetUp and checks it with CheckWorld. CheckWorld keeps state
// between calls: sunk carries the convoys emptied in one check over to the next, and seen adds up
// convoy types over every check for the test's last assertions.
class ConvoyWorldRunTest : public ConvoyStepFixture {
 protected:
  // The count includes the fixture's five towns, so 30 - 5 = 25 chart towns are added.
  static constexpr int kTowns = 30;
  // The same count is passed to KeepStorms at setup and after every day, so the chart is topped
  // back up to two storms each time.
  static constexpr size_t kStorms = 2;

  void SetUp() override {
    ConvoyStepFixture::SetUp();
    // Both generators get fixed seeds so that a failing day repeats on every run.
    GetWelt().GetRandom().Seed(2024);
    GetSynchronisation().GetRandom().Seed(77);
    world->wars.insert({0, 1});
    world->wars.insert({2, 3});
    world->nations.strength[0] = 1;
    for (const CMapPos island : {CMapPos(1900, 1700), CMapPos(3000, 1500), CMapPos(1000, 1400)})
      world->islands.Add(island);
    // Beside the fixture's five (chart harbours 1, 2, 3, 5 and 6), from harbour 7 on.
    all = world->AddChartTowns(*s_pChart, 7, kTowns - 5);
    // The fixture's towns get market goods and settlers and are appended after the chart towns, so
    // indices into all reach chart towns first.
    for (CStadtHandle town : towns) {
      for (uint8_t g = 0; g < kMarketGoods; ++g) town.Get()->AlterGoods(g, 80);
      town.Get()->AlterGoods(SIEDLER, 200);
      all.push_back(town);
    }
    player.Get()->SetRank(5);

    world->UseComputerTrading();

    // Wraps the index: with 30 towns, town(31) is all[1].
    const auto town = [this](size_t i) { return all[i % all.size()]; };
    // Picks the i-th town, wrapping, among those whose nation matches. Every nation 0 to 3 used
    // below must own at least one town, or the modulo divides by zero.
    const auto townOf = [this](uint8_t nation, size_t i) {
      std::vector<CStadtHandle> own;
      for (CStadtHandle t : all)
        if (t.Get()->GetNation() == nation) own.push_back(t);
      return own[i % own.size()];
    };
    const CMapPos sea[] = {CMapPos(1000, 1000), CMapPos(1800, 1000), CMapPos(2400, 2400), CMapPos(3200, 2200),
                           CMapPos(3600, 1400), CMapPos(1500, 2200)};
    // Counts every convoy made below: 40 + 8 + 30 + 30 + 25 + 15 + 20 + 32 = 200, checked after
    // the last loop.
    size_t n = 0;
    // Sixteen traders spread over nations 0 to 3, each with a home town taken in turn.
    for (int i = 0; i < 16; ++i) {
      CHaendler& t = world->AddTrader(static_cast<uint8_t>(i % 4));
      t.SetHomeTown(town(static_cast<size_t>(i)));
      traders.push_back(t.GetHandle());
    }
    // Convoy i goes to trader i % 16, so traders 0 to 7 get three convoys and traders 8 to 15 get
    // two.
    for (size_t i = 0; i < 40; ++i, ++n)
      world->AddTraderConvoy(traders[i % traders.size()], town(i), {TYP_BRIGG, TYP_HANDELSFLEUTE});
    // The player's convoys start in towns 0, 3, 6 and so on up to 21, and each sails to the next
    // town in all.
    for (size_t i = 0; i < 8; ++i, ++n) {
      CKonvoi& mine = world->AddTraderConvoy(player, town(i * 3), {TYP_KORVETTE});
      mine.StarteFahrtZu(town(i * 3 + 1));
    }
    // Every fifth pirate convoy (i = 0, 5, ..., 25, six in all) is an island pirate. Each has a
    // battle ship first, and the even ones are fully equipped.
    for (size_t i = 0; i < 30; ++i, ++n) {
      CKonvoi& pirates = world->AddSeaConvoy(i % 5 == 0 ? CONVOY_ISLAND_PIRATE : CONVOY_PIRATE, 4, sea[i % 6],
                                             {TYP_KORVETTE, TYP_PIRATENBARKE});
      pirates.GetShip(0)->SetBattleShip(true);
      if (i % 2 == 0) pirates.FullyEquip();
    }
    for (size_t i = 0; i < 30; ++i, ++n) {
      const uint8_t nation = static_cast<uint8_t>(i % 4);
      // Even i gives a military convoy made for a town; odd i places it at a sea position with
      // that town's handle value.
      if (i % 2 == 0)
        CConvoyCreate::NewKonvoiMilitaryForTown(townOf(nation, i));
      else
        CConvoyCreate::NewKonvoiMilitary(nation, sea[i % 6], townOf(nation, i).GetValue());
    }
    for (size_t i = 0; i < 25; ++i, ++n) {
      const uint8_t nation = static_cast<uint8_t>(i % 4);
      // Transports start at x 4862, with y stepping by 40 from 100 to 1060 for i = 24, and each
      // carries 20 settlers to a town of its nation.
      CKonvoi& transport = world->AddSeaConvoy(CONVOY_TRANSPORT, nation, CMapPos(4862, static_cast<int16_t>(100 + 40 * i)),
                                               {TYP_FLEUTE, TYP_FLEUTE});
      transport.AddGoods(SIEDLER, 20);
      transport.StarteFahrtZu(townOf(nation, i));
    }
    for (size_t i = 0; i < 15; ++i, ++n) {
      const uint8_t nation = static_cast<uint8_t>(i % 4);
      CKonvoi& fleet = world->AddSeaConvoy(CONVOY_TREASURE, nation, sea[i % 6], {TYP_GALEONE, TYP_GALEONE});
      fleet.StarteFahrtZu(townOf(nation, i + 1));
    }
    for (size_t i = 0; i < 20; ++i, ++n) {
      // Missions come in three kinds by i % 3: leave the chart, circle for twenty days, or sail to
      // a town.
      CKonvoi& mission = world->AddSeaConvoy(CONVOY_MISSION, static_cast<uint8_t>(i % 4), sea[i % 6], {TYP_BRIGG});
      if (i % 3 == 0) mission.SetConvoyFlags(CONVOY_FLAG_LEAVE_MAP);
      if (i % 3 == 1) mission.SetMTaskCircle(mission.GetPos(), 60, CConvoyHandle(), 4, GetWelt().GetGameTime() + 20 * CWelt::kTicksPerDay);
      if (i % 3 == 2) mission.StarteFahrtZu(town(i));
    }
    for (size_t i = 0; i < 32; ++i, ++n) {
      const uint8_t nation = static_cast<uint8_t>(i % 4);
      CKonvoi& navy = *CConvoyCreate::NewKonvoiMilitaryForTown(townOf(nation, i + 2)).Get();
      navy.SetOrderTown(navy.GetTownHandle());
      // nation ^ 1 pairs 0 with 1 and 2 with 3, the same pairs inserted into wars above.
      EXPECT_TRUE(navy.HireAsBuccaneer(static_cast<uint8_t>(nation ^ 1), 1));
    }
    EXPECT_EQ(n, 200u);
    // The world itself must hold all 200 convoys, not just the local count.
    EXPECT_EQ(world->CountConvoys(), 200u);
    stormRandom.Seed(99);
    world->KeepStorms(kStorms, stormRandom);
  }

  // Every convoy in one place and whole, and nothing that names what is gone.
  void CheckWorld() {
    // These handles were emptied by a storm at the previous check and must be gone after one more
    // step.
    for (CConvoyHandle h : sunk) EXPECT_EQ(h.Get(), nullptr) << "a convoy sunk by a storm is still there";
    sunk.clear();
    std::map<uint32_t, int> lying;  // convoy → the harbour lists that hold it
    // Counts each town's harbour listings. Every listed convoy must name that town back, and
    // counting the goods under way must not throw.
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle t) {
      const CStadt& town = *t.Get();
      for (CConvoyHandle c : town.GetConvoys()) {
        ASSERT_NE(c.Get(), nullptr) << "a town lists a convoy that is gone";
        EXPECT_EQ(c.Get()->GetTownHandle(), t);
        ++lying[c.GetValue()];
      }
      for (CConvoyHandle c : town.GetIncomingConvoys()) ASSERT_NE(c.Get(), nullptr) << "a gone convoy is under way";
      EXPECT_NO_THROW(t.Get()->UpdateTransAmounts());
    });
    // Island listings count toward the same total, so a convoy in both a harbour and on an island
    // gives 2 and fails.
    for (const auto& [value, island] : world->islands.islands)
      for (CConvoyHandle c : island->GetConvoys()) {
        ASSERT_NE(c.Get(), nullptr);
        EXPECT_EQ(c.Get()->GetIsland(), island->self);
        ++lying[c.GetValue()];
      }
    // Trader and nation lists may hold only convoys that still exist.
    for (CHaendlerHandle t : traders)
      for (CConvoyHandle c : t.Get()->GetConvoys()) EXPECT_NE(c.Get(), nullptr);
    for (const auto& [nation, list] : world->nations.lists)
      for (const auto& [kind, c] : list) EXPECT_NE(c.Get(), nullptr);

    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
      const CKonvoi& c = *h.Get();
      SCOPED_TRACE("convoy type " + std::to_string(c.GetType()) + " state " + std::to_string(c.GetState()));
      const int places = lying.count(h.GetValue()) ? lying[h.GetValue()] : 0;
      // A convoy with no ships is one a storm sank in the day's last tick. It is checked here and
      // handed to the next call through sunk.
      if (c.GetShipCount() == 0) {
        // Sunk by a storm in this tick: off the chart and out of every harbour until its step.
        EXPECT_EQ(c.GetState(), SHIPSTATE_ONSEA);
        EXPECT_EQ(c.GetLastStormTick(), GetWelt().GetGameTime());
        EXPECT_FALSE(c.IsOnChart());
        EXPECT_EQ(places, 0);
        sunk.push_back(h);
        return;
      }
      // The state decides where the convoy must be. At sea it is on the chart with no listing; in
      // the town states and the island states it is off the chart with exactly one listing.
      switch (c.GetState()) {
        case SHIPSTATE_ONSEA:
          EXPECT_TRUE(c.IsOnChart());
          EXPECT_EQ(places, 0);
          break;
        case SHIPSTATE_TOWN:
        case SHIPSTATE_TOWNREP:
        case SHIPSTATE_LANDUNG:
        case SHIPSTATE_GUARD:
          EXPECT_NE(c.GetTown(), nullptr);
          EXPECT_FALSE(c.IsOnChart());
          EXPECT_EQ(places, 1);
          break;
        case SHIPSTATE_ISLAND:
        case SHIPSTATE_ISLANDREP:
          EXPECT_FALSE(c.IsOnChart());
          EXPECT_EQ(places, 1);
          break;
        default:
          ADD_FAILURE() << "a state no convoy of this world takes";
      }
      EXPECT_GT(c.GetShipCount(), 0);
      for (uint32_t i = 0; i < c.GetShipCount(); ++i) {
        const CSchiff* ship = c.GetShip(i);
        ASSERT_NE(ship, nullptr);
        // Each ship must point back to this convoy, so no ship is shared between convoys.
        EXPECT_EQ(ship->GetConvoy(), h);
      }
      EXPECT_LE(c.GetLoad(), c.GetCargoCapacity());
      EXPECT_LE(c.GetCrew(), c.GetMaxCrew());
      for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) EXPECT_GE(c.GetArmsAmount(k), 0);
      const CConvoyHandle target = c.GetAttackTarget();
      // A handle with no index means no target; any other handle must still resolve.
      EXPECT_TRUE(target.GetIndex() == NHandle::kNoIndex || target.Get()) << "a target that is gone";
      const CStadtHandle dest = c.GetTradeDestTown();
      EXPECT_TRUE(dest.GetIndex() == NHandle::kNoIndex || dest.Get());
      // A present owner must list the convoy among its own.
      if (const CHaendler* owner = c.GetPresentOwner().Get()) {
        const auto& mine = owner->GetConvoys();
        EXPECT_NE(std::find(mine.begin(), mine.end(), h), mine.end());
      }
      // Tallied on every check, so a type counts if it showed up on any day.
      ++seen[c.GetType()];
    });
  }

  std::vector<CStadtHandle> all;
  std::vector<CHaendlerHandle> traders;
  // Filled by one CheckWorld call and emptied by the next.
  std::vector<CConvoyHandle> sunk;
  CRandom stormRandom;
  std::map<int32_t, int> seen;
};

// Checks the fresh world, then for each of 60 days runs a full day of ticks, tops up the storms
// and checks again. The test stops at the first day with a failure.
TEST_F(ConvoyWorldRunTest, SixtyDaysKeepEveryConvoyWholeAndInOnePlace) {
  CheckWorld();
  ASSERT_FALSE(HasFailure());
  for (int day = 1; day <= 60; ++day) {
    for (uint32_t t = 0; t < CWelt::kTicksPerDay; ++t) GetWelt().Tick();
    SCOPED_TRACE("day " + std::to_string(day));
    // Storms are topped up before the check, so a sinking in the day's last tick is still seen as
    // an empty convoy.
    world->KeepStorms(kStorms, stormRandom);
    CheckWorld();
    ASSERT_FALSE(HasFailure());
  }
  // The world lived: convoys arrived, left the chart, struck and were struck.
  size_t arrivals = 0;
  // Counts the mission events named "enter", which must come to more than 100.
  for (const convoyfake::SMissionEvent& e : world->missions.events) arrivals += e.name == "enter";
  EXPECT_GT(arrivals, 100u);
  EXPECT_FALSE(world->nations.delivered.empty());
  EXPECT_FALSE(world->nations.buccaneerActions.empty());
  // Fewer than 200 convoys means some left the chart or were destroyed.
  EXPECT_LT(world->CountConvoys(), 200u);
  size_t weathered = 0;
  // A non-zero last storm tick marks a convoy that met a storm and survived.
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) { weathered += h.Get()->GetLastStormTick() != 0; });
  EXPECT_GT(weathered, 0u);
  // Each of these five types must have appeared in at least one check.
  for (int32_t type : {CONVOY_PLAYER, CONVOY_AI_TRADER, CONVOY_PIRATE, CONVOY_MILITARY, CONVOY_MISSION})
    EXPECT_GT(seen[type], 0) << type;
}

}  // namespace
