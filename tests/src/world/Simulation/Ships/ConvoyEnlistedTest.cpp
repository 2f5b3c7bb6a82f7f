/*
 * Tests convoy enlistment on CShipFixture: admission to a town by convoy type, the lists that
 * owners, nations and pirate islands keep, the town guard election, the repair, landing and
 * vanishing states, captains, and a town's incoming trade convoys, plus CMorale arithmetic. SetUp
 * connects to the town-convoy signal and counts each emission in signals, which the admission
 * table checks case by case. TearDown disconnects before the base teardown so that no callback
 * outlives the fixture.
 */
#include <gtest/gtest.h>

#include "ShipFixture.h"
#include "Simulation/Ships/Morale.h"

namespace {

class ConvoyEnlisted : public CShipFixture {
 protected:
  void SetUp() override {
    CShipFixture::SetUp();
    // The connection is made after the base SetUp because the lambda captures this and reads
    // nothing beyond the counter.
    m_Connection = GetTownConvoySignal().connect([this](CStadtHandle, CConvoyHandle) { ++signals; });
  }
  void TearDown() override {
    // Disconnecting first stops the base teardown from calling into a fixture that is being
    // destroyed.
    m_Connection.disconnect();
    CShipFixture::TearDown();
  }
  // A convoy with a fighting ship lying in the town.
  CTestConvoy& GuardCandidate(CStadt& town) {
    // A military convoy of the town's own nation holding a korvette marked as a battle ship, which
    // is the shape the guard tests elect.
    CTestConvoy& convoy = NewConvoy({TYP_KORVETTE});
    convoy.SetType(CONVOY_MILITARY, town.GetNation());
    convoy.EnterTown(town.GetHandle());
    convoy.GetShip(0)->SetBattleShip(true);
    return convoy;
  }
  int signals = 0;

 private:
  sigc::connection m_Connection;
};

// Who is let into a town, by convoy type.
TEST_F(ConvoyEnlisted, AdmissionTable) {
  // One row per convoy type: state is the state of the convoy and of its ship after EnterTown,
  // admitted is the kFlagAdmitted bit, and signal is the number of emissions. Only player and
  // AI-trader rows whose owner is present raise the signal, whether admitted or not. Refused
  // convoys land in SHIPSTATE_LANDUNG, except the temporary one, which stays at sea.
  struct Case {
    const char* what;
    int32_t type;
    uint8_t nation;
    bool mayTrade;
    bool ownerPresent;
    int32_t state;
    bool admitted;
    int signal;
  } cases[] = {
      {"player, may trade", CONVOY_PLAYER, 5, true, true, SHIPSTATE_TOWN, true, 1},
      {"player, may not trade", CONVOY_PLAYER, 5, false, true, SHIPSTATE_LANDUNG, false, 1},
      {"trader, may trade", CONVOY_AI_TRADER, 1, true, true, SHIPSTATE_TOWN, true, 1},
      {"trader gone", CONVOY_AI_TRADER, 1, true, false, SHIPSTATE_LANDUNG, false, 0},
      {"military at home", CONVOY_MILITARY, 2, true, true, SHIPSTATE_TOWN, true, 0},
      {"military abroad", CONVOY_MILITARY, 1, true, true, SHIPSTATE_LANDUNG, false, 0},
      {"transport abroad", CONVOY_TRANSPORT, 3, true, true, SHIPSTATE_LANDUNG, false, 0},
      {"treasure at home", CONVOY_TREASURE, 2, true, true, SHIPSTATE_TOWN, true, 0},
      {"buccaneer at home", CONVOY_BUCCANEER, 2, true, true, SHIPSTATE_TOWN, true, 0},
      {"pirates", CONVOY_PIRATE, 4, true, true, SHIPSTATE_LANDUNG, false, 0},
      {"mission", CONVOY_MISSION, 0, true, true, SHIPSTATE_TOWN, true, 0},
      {"temporary", CONVOY_TEMPORARY, 0, true, true, SHIPSTATE_ONSEA, false, 0},
  };
  CStadt& town = HarbourTown(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTestConvoy& convoy = NewConvoy({TYP_BRIGG});
    // Player and trader types come from SetTrader with an owner and pirates from a pirate island;
    // every other type is set directly.
    if (c.type == CONVOY_PLAYER || c.type == CONVOY_AI_TRADER) {
      const CHaendlerHandle owner = c.type == CONVOY_PLAYER ? AddPlayer() : AddOwner(c.nation);
      Owner(owner).mayTrade = c.mayTrade;
      convoy.SetTrader(owner);
      // present is set after SetTrader, so it acts only on the EnterTown below.
      Trader(owner)->present = c.ownerPresent;
    } else if (c.type == CONVOY_PIRATE) {
      convoy.SetPirateIsland(NewIsland().m_Self);
    } else {
      convoy.SetType(c.type, c.nation);
    }
    EXPECT_EQ(convoy.GetType(), c.type);
    // Reset for each row, so each row counts only its own EnterTown.
    signals = 0;
    convoy.EnterTown(town.GetHandle());
    EXPECT_EQ(convoy.GetState(), c.state);
    EXPECT_EQ(convoy.GetShip(0)->GetState(), c.state);
    EXPECT_EQ((convoy.GetConvoyFlags() & CConvoyShips::kFlagAdmitted) != 0, c.admitted);
    EXPECT_EQ(signals, c.signal);
    // Even a refused convoy is listed in the town and points to it; SetAtSea unlists it, so the
    // cases do not pile up in the town.
    EXPECT_TRUE(town.GetConvoys().Contains(convoy.GetConvoyHandle()));
    EXPECT_EQ(convoy.GetTownHandle(), town.GetHandle());
    convoy.SetAtSea();
    EXPECT_FALSE(town.GetConvoys().Contains(convoy.GetConvoyHandle()));
  }
  // A dead town changes nothing.
  CTestConvoy& convoy = NewConvoy();
  // A handle to a dead town leaves the convoy with no town handle.
  convoy.EnterTown(CStadtHandle::Make(50, 1));
  EXPECT_EQ(convoy.GetTownHandle(), CStadtHandle());
}

TEST_F(ConvoyEnlisted, OwnersAndNationsKeepTheirLists) {
  const CHaendlerHandle trader = AddOwner(3);
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_BARKE});
  // Joining a trader lists the convoy and both of its ships under that owner; moving it to the
  // player clears the trader's lists and sets SPIELER_NATION.
  convoy.SetTrader(trader);
  EXPECT_EQ(convoy.GetType(), CONVOY_AI_TRADER);
  EXPECT_EQ(convoy.GetNationByte(), 3);
  EXPECT_EQ(convoy.GetOwner(), trader);
  EXPECT_EQ(Owner(trader).convoys, std::vector<CConvoyHandle>{convoy.GetConvoyHandle()});
  EXPECT_EQ(Owner(trader).ships.size(), 2u);

  convoy.SetTrader(AddPlayer());
  EXPECT_EQ(convoy.GetType(), CONVOY_PLAYER);
  EXPECT_EQ(convoy.GetNationByte(), SPIELER_NATION);
  EXPECT_TRUE(Owner(trader).convoys.empty());
  EXPECT_TRUE(Owner(trader).ships.empty());
  EXPECT_EQ(Owner(player).ships.size(), 2u);

  // Making the convoy military drops its owner and the player's ship list, and lists it under
  // nation 2.
  convoy.SetType(CONVOY_MILITARY, 2);
  EXPECT_EQ(convoy.GetOwner(), CHaendlerHandle());
  EXPECT_EQ(convoy.GetOwnerValue(), CConvoyEnlisted::kNoOwner);
  EXPECT_TRUE(Owner(player).ships.empty());
  EXPECT_EQ(nationLists[2].size(), 1u);
  convoy.SetType(CONVOY_TREASURE, 9);  // no such nation: pirates, in no list
  EXPECT_TRUE(nationLists[2].empty());
  EXPECT_EQ(convoy.GetNationByte(), PIRATEN_NATION);
  EXPECT_EQ(convoy.GetType(), CONVOY_TREASURE);
  // A transport enters nation 1's list under the kTransports key.
  convoy.SetType(CONVOY_TRANSPORT, 1);
  EXPECT_EQ(nationLists[1], (std::vector<std::pair<int, CConvoyHandle>>{{IShipNations::kTransports, convoy.GetConvoyHandle()}}));
  convoy.SetType(CONVOY_PIRATE, 0);  // not a type SetType gives
  EXPECT_EQ(convoy.GetType(), CONVOY_NONE);
  EXPECT_EQ(convoy.GetNationByte(), NO_NATION);
  EXPECT_TRUE(nationLists[1].empty());

  // SetTypeFromShip with a trader handle yields CONVOY_ISLAND_PIRATE and keeps that trader as the
  // ship trader.
  convoy.SetTypeFromShip(trader);
  EXPECT_EQ(convoy.GetType(), CONVOY_ISLAND_PIRATE);
  EXPECT_EQ(convoy.GetShipTrader(), trader);
}

TEST_F(ConvoyEnlisted, PiratesBelongToTheirIsland) {
  CTestIsland& island = NewIsland();
  island.pos = {100, 100};
  CTestIsland& inactive = NewIsland();
  inactive.flags = IShipIslands::kInactive;
  inactive.pos = {2000, 2000};
  CTestConvoy& convoy = NewConvoy({TYP_PIRATENBARKE});
  // An active island makes the convoy CONVOY_PIRATE with name index 7 and adds it to ownConvoys;
  // the inactive island turns it into CONVOY_ISLAND_PIRATE and removes it again.
  convoy.SetPirateIsland(island.m_Self);
  EXPECT_EQ(convoy.GetType(), CONVOY_PIRATE);
  EXPECT_EQ(convoy.GetOwnerIsland(), island.m_Self);
  EXPECT_EQ(convoy.GetPirateNameIndex(), 7);
  EXPECT_EQ(island.ownConvoys.count(convoy.GetConvoyHandle().GetValue()), 1u);
  convoy.SetPirateIsland(inactive.m_Self);
  EXPECT_EQ(convoy.GetType(), CONVOY_ISLAND_PIRATE);
  EXPECT_TRUE(island.ownConvoys.empty());
  EXPECT_EQ(convoy.GetPirateNameIndex(), 255);  // only pirates of type 3 carry the name

  // A pirate convoy whose island is gone takes the nearest one.
  convoy.SetPirateIsland(island.m_Self);
  convoy.SetPirateIsland(CIslandHandle::Make(40, 1));  // a dead island changes nothing
  EXPECT_EQ(convoy.GetOwnerIsland(), island.m_Self);
  convoy.EnsurePirateIsland({1900, 1900});
  EXPECT_EQ(convoy.GetOwnerIsland(), island.m_Self);  // still there: kept

  // Entering the island lists the convoy there and sets its ship's island; SetBattle takes it off
  // the island list, and SetBesieged then clears the battle handle.
  convoy.EnterIsland(island.m_Self);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ISLAND);
  EXPECT_TRUE(island.GetConvoys().Contains(convoy.GetConvoyHandle()));
  EXPECT_EQ(convoy.GetShip(0)->GetIsland(), island.m_Self);
  convoy.StartRepair();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ISLANDREP);
  convoy.SetBattle(CBattleHandle::Make(2, 1));
  EXPECT_FALSE(island.GetConvoys().Contains(convoy.GetConvoyHandle()));
  EXPECT_EQ(GetConvoyBattle(convoy.GetConvoyHandle()), CBattleHandle::Make(2, 1));
  // An empty convoy handle gives an empty battle handle.
  EXPECT_EQ(GetConvoyBattle(CConvoyHandle()), CBattleHandle());
  convoy.SetBesieged();
  EXPECT_EQ(convoy.GetBattle(), CBattleHandle());
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_BESIEGT);
}

TEST_F(ConvoyEnlisted, TheGuardElection) {
  CStadt& town = HarbourTown(1);
  CTestConvoy& first = GuardCandidate(town);
  CTestConvoy& second = GuardCandidate(town);
  // A town has one guard: once first holds the post, the second candidate's SetGuard is refused
  // and it stays in town state.
  first.SetGuard(true);
  EXPECT_EQ(first.GetState(), SHIPSTATE_GUARD);
  EXPECT_EQ(town.GetGuard(), first.GetConvoyHandle());
  EXPECT_FALSE(second.CanGuardTown());  // the post is taken
  second.SetGuard(true);
  EXPECT_EQ(second.GetState(), SHIPSTATE_TOWN);

  // Two in state 5: the guard stays, the other returns to state 2.
  second.SetState(SHIPSTATE_GUARD);
  // ElectGuard keeps the sitting guard and sends the extra guard-state convoy back to town state.
  town.ElectGuard();
  EXPECT_EQ(town.GetGuard(), first.GetConvoyHandle());
  EXPECT_EQ(second.GetState(), SHIPSTATE_TOWN);

  // A guard that starts a repair leaves the post to another candidate.
  second.SetState(SHIPSTATE_GUARD);
  // When the guard starts a repair, the post passes to the other convoy in guard state.
  first.StartRepair();
  EXPECT_EQ(first.GetState(), SHIPSTATE_TOWNREP);
  EXPECT_EQ(town.GetGuard(), second.GetConvoyHandle());
  first.StopRepair();
  EXPECT_EQ(first.GetState(), SHIPSTATE_TOWN);

  // A guard that loses its last fighting ship gives up the post; no candidate is left.
  second.GetShip(0)->SetBattleShip(false);
  EXPECT_EQ(second.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(town.GetGuard(), CConvoyHandle());

  // An owner without standing in the town's nation may not guard.
  CTestConvoy& trader = NewConvoy({TYP_KORVETTE});
  trader.SetTrader(AddOwner(1, 1000, 0));
  trader.EnterTown(town.GetHandle());
  trader.GetShip(0)->SetBattleShip(true);
  // At repLevel 0 the trader may not guard; at 2 it may.
  EXPECT_FALSE(trader.CanGuardTown());
  Trader(trader.GetOwner())->repLevel = 2;
  EXPECT_TRUE(trader.CanGuardTown());
  trader.SetGuard(true);
  EXPECT_EQ(town.GetGuard(), trader.GetConvoyHandle());
  Trader(trader.GetOwner())->repLevel = 0;
  // CheckGuardPost tests the standing again: after repLevel falls to 0 the trader leaves the post.
  trader.CheckGuardPost();
  EXPECT_EQ(trader.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(town.GetGuard(), CConvoyHandle());

  // A guard that leaves, or vanishes, frees the post.
  first.SetGuard(true);
  // SetAtSea frees the post. Vanish frees it too, and for this non-player convoy it records the
  // deletion.
  first.SetAtSea();
  EXPECT_EQ(town.GetGuard(), CConvoyHandle());
  second.GetShip(0)->SetBattleShip(true);
  second.SetGuard(true);
  second.Vanish();
  EXPECT_EQ(town.GetGuard(), CConvoyHandle());
  EXPECT_EQ(deletedConvoys, std::vector<CConvoyHandle>{second.GetConvoyHandle()});
}

TEST_F(ConvoyEnlisted, StatesOfRepairLandingAndVanishing) {
  CStadt& town = HarbourTown(0);
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG});
  convoy.SetTrader(AddPlayer());
  convoy.EnterTown(town.GetHandle());
  convoy.StartRepair();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWNREP);
  // No ship joins a player convoy while it repairs in a town.
  const CSchiffHandle ship = CreateSchiff(town.GetHandle(), player, TYP_PINASSE);
  // While a player convoy repairs in town, AddShip fails and the ship stays in the town; after
  // StopRepair it joins and leaves the town's list.
  EXPECT_FALSE(convoy.AddShip(ship));
  EXPECT_TRUE(town.GetShips().Contains(ship));
  convoy.StopRepair();
  EXPECT_TRUE(convoy.AddShip(ship));
  EXPECT_FALSE(town.GetShips().Contains(ship));

  // SendOutsideTown gives the landing state; the nation-1 military convoy lands on entry too,
  // until AdmitMilitary brings it in.
  convoy.SendOutsideTown();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
  CTestConvoy& military = NewConvoy({TYP_BRIGG});
  military.SetType(CONVOY_MILITARY, 1);
  military.EnterTown(town.GetHandle());
  EXPECT_EQ(military.GetState(), SHIPSTATE_LANDUNG);
  military.AdmitMilitary();
  EXPECT_EQ(military.GetState(), SHIPSTATE_TOWN);

  // The player's convoy sinks; any other is deleted.
  convoy.Vanish();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_SUNKEN);
  EXPECT_FALSE(town.GetConvoys().Contains(convoy.GetConvoyHandle()));
  EXPECT_TRUE(deletedConvoys.empty());
  military.Vanish();
  EXPECT_EQ(deletedConvoys.size(), 1u);
}

TEST_F(ConvoyEnlisted, CaptainsAndTradeConvoys) {
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG});
  const CCaptainHandle first = CCaptainHandle::Make(1, 1), second = CCaptainHandle::Make(2, 1);
  // captains maps each captain handle to the convoy it names; SetCaptain accepts only a captain
  // mapped to this convoy.
  captains[first.GetValue()] = convoy.GetConvoyHandle();
  captains[second.GetValue()] = CConvoyHandle::Make(60, 1);
  convoy.SetCaptain(second);  // names another convoy: refused
  EXPECT_FALSE(convoy.HasCaptain());
  convoy.SetCaptain(first);
  EXPECT_TRUE(convoy.HasCaptain());
  convoy.SetCaptain(first);  // the same captain again is kept
  EXPECT_TRUE(destroyedCaptains.empty());
  // With a captain set, the ship reports captain skill 3.
  EXPECT_EQ(convoy.GetShip(0)->GetCaptainSkill(), 3);
  captains[second.GetValue()] = convoy.GetConvoyHandle();
  // Replacing the captain destroys the previous one, first.
  convoy.SetCaptain(second);
  EXPECT_EQ(destroyedCaptains, std::vector<uint32_t>{first.GetValue()});
  captains[second.GetValue()] = CConvoyHandle::Make(60, 1);
  // CheckCaptain drops a captain that now names another convoy.
  convoy.CheckCaptain();
  EXPECT_EQ(convoy.GetCaptainHandle(), CCaptainHandle());

  CStadt& town = HarbourTown();
  convoy.SetTrader(AddOwner());
  // The convoy is listed as incoming; a second add throws a CException, and so does removing it
  // twice.
  convoy.AddToTradeConvoys(town.GetHandle());
  EXPECT_TRUE(town.GetIncomingConvoys().Contains(convoy.GetConvoyHandle()));
  try {
    convoy.AddToTradeConvoys(town.GetHandle());
    ADD_FAILURE();
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CConvoyEnlisted::AddToTradeConvoys - Convoy already in list");
  }
  convoy.RemoveFromTradeConvoys(town.GetHandle());
  try {
    convoy.RemoveFromTradeConvoys(town.GetHandle());
    ADD_FAILURE();
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CConvoyEnlisted::RemoveFromTradeConvoys - Convoy is not in list");
  }
  CTestConvoy& mission = NewConvoy();
  mission.SetType(CONVOY_MISSION, 0);
  // A mission convoy is not added, so the incoming list stays empty.
  mission.AddToTradeConvoys(town.GetHandle());
  EXPECT_EQ(town.GetIncomingConvoys().GetCount(), 0u);
}

TEST(Morale, EveryCase) {
  const auto value = [](auto step) {
    CMorale morale;
    step(morale);
    return morale.Get().GetRaw();
  };
  // Raw morale is 16.16 fixed point, so kOne is 1.0. The default is 5.0 and Reset gives 5.5. One
  // RecoverTick from 5.5 returns to 5.0, and one DecayTick takes off 9 raw units.
  constexpr int32_t kOne = 65536;
  EXPECT_EQ(value([](CMorale&) {}), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.Reset(); }), 5 * kOne + kOne / 2);
  EXPECT_EQ(value([](CMorale& m) { m.Reset(); m.RecoverTick(); }), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.Reset(); m.DecayTick(); }), 5 * kOne + kOne / 2 - 9);
  // 256 decay ticks from 5.0 take off 2304, which is 256 × 9.
  EXPECT_EQ(value([](CMorale& m) { for (int i = 0; i < 256; ++i) m.DecayTick(); }), 5 * kOne - 2304);
  // From 3.0, 256 recover ticks reach 4.0, a gain of 256 raw units per tick.
  EXPECT_EQ(value([](CMorale& m) { m.Set(CFixed16::FromInt(3)); for (int i = 0; i < 256; ++i) m.RecoverTick(); }), 4 * kOne);
  // Decay stops at 0 and does not go negative.
  EXPECT_EQ(value([](CMorale& m) { m.Set(CFixed16::FromRaw(5)); m.DecayTick(); }), 0);
  // Set caps 9 at 5.0; Increase adds 1.0, and from 5.0 it stays at 5.0.
  EXPECT_EQ(value([](CMorale& m) { m.Set(CFixed16::FromInt(9)); }), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.Set(CFixed16::FromInt(2)); m.Increase(); }), 3 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.Increase(); }), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.Set(CFixed16::FromInt(1)); m.DropTwo(); }), 0);
  // A loss of 3 of 10 takes off 1.5. Losing all 10, none, or 1 of 4 leaves 5.0, and 90 of 100 from
  // 2.0 ends at 0.
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByLoss(3, 10); }), 5 * kOne - 3 * kOne / 2);
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByLoss(10, 10); }), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByLoss(0, 10); }), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByLoss(1, 4); }), 5 * kOne);  // no fifth of 4 to count by
  EXPECT_EQ(value([](CMorale& m) { m.Set(CFixed16::FromInt(2)); m.DecreaseByLoss(90, 100); }), 0);
  // 5 of 110 takes off 50/110 of a point, 100 of 10 ends at 0, and a zero second argument changes
  // nothing.
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByRatio(5, 110); }), 5 * kOne - 50 * kOne / 110);
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByRatio(100, 10); }), 0);
  EXPECT_EQ(value([](CMorale& m) { m.DecreaseByRatio(3, 0); }), 5 * kOne);
  // Weights 30 and 10 of 5.0 and 1.0 give (150 + 10) / 40 = 4.0. After Reset, weights 1 and 0 give
  // 5.0, and both weights 0 leave 5.0.
  EXPECT_EQ(value([](CMorale& m) { m.MergeWeighted(30, 10, CFixed16::FromInt(1)); }), 4 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.Reset(); m.MergeWeighted(1, 0, CFixed16()); }), 5 * kOne);
  EXPECT_EQ(value([](CMorale& m) { m.MergeWeighted(0, 0, CFixed16()); }), 5 * kOne);

  struct Factor {
    int32_t raw;
    float factor;
  } factors[] = {{5 * kOne, 1.0f}, {5 * kOne / 2, 1.0f}, {0, 1.5f}, {kOne, 1.3f}, {2 * kOne, 1.1f}};
  for (const Factor& f : factors) {
    CMorale morale;
    morale.Set(CFixed16::FromRaw(f.raw));
    EXPECT_FLOAT_EQ(morale.GetBattleFactor(), f.factor) << f.raw;
  }
}

}  // namespace
