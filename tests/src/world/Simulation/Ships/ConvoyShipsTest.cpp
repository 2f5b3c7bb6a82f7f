#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "ShipFixture.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/ConvoyShipIterator.h"
#include "Simulation/Ships/Morale.h"
#include "support/DamagedImages.h"

namespace {

class ConvoyShips : public CShipFixture {
 protected:
  static void Flag(CTestConvoy& convoy, std::initializer_list<uint32_t> places) {
    for (uint32_t i : places) convoy.GetShip(i)->SetBattleShip(true);
  }
  static std::vector<int> Per(const CTestConvoy& convoy, int (*value)(const CSchiff&)) {
    std::vector<int> out;
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (const CSchiff* ship = convoy.GetShip(i)) out.push_back(value(*ship));
    return out;
  }
  static int Sailors(const CSchiff& s) { return s.GetSailors(); }
  static int Cannons(const CSchiff& s) { return s.GetCannons(); }
  static int Cutlasses(const CSchiff& s) { return s.GetCutlasses(); }
};

TEST_F(ConvoyShips, TenShipsAtMostAndRemovalClosesTheGap) {
  CTestConvoy& convoy = NewConvoy({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_TRUE(convoy.IsFull());
  EXPECT_EQ(convoy.GetShipCount(), 10);
  const CSchiffHandle eleventh = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_GALEONE);
  EXPECT_FALSE(convoy.AddShip(eleventh));
  EXPECT_EQ(Ship(eleventh).GetPlace(), CSchiff::kNowhere);
  EXPECT_FALSE(convoy.AddShip(convoy.GetShipHandle(4)));  // one place per ship

  CSchiffHandle before[CConvoyShips::kMaxShips];
  convoy.GetShipHandles(before);
  const CSchiffHandle third = before[2];
  EXPECT_TRUE(convoy.RemoveShip(third));
  EXPECT_FALSE(convoy.RemoveShip(third));
  for (uint32_t i = 2; i < 9; ++i) EXPECT_EQ(convoy.GetShipHandle(i), before[i + 1]) << i;
  EXPECT_EQ(convoy.GetShipHandle(9), CSchiffHandle());
  EXPECT_EQ(convoy.GetShipCount(), 9);
  EXPECT_EQ(Ship(third).GetPlace(), CSchiff::kNowhere);
  EXPECT_TRUE(convoy.AddShip(eleventh));
  EXPECT_EQ(convoy.GetShipHandle(9), eleventh);

  // Totals: the bonus ship is the largest; the speed is the slowest ship's.
  convoy.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BONUSSCHIFF));
  EXPECT_EQ(convoy.GetLargestType(), TYP_GALEONE);  // it did not fit
  convoy.RemoveShip(eleventh);
  convoy.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BONUSSCHIFF));
  EXPECT_EQ(convoy.GetLargestType(), TYP_BONUSSCHIFF);
  EXPECT_EQ(convoy.GetSpeed(), 10u);
  EXPECT_EQ(convoy.GetCondition(), 100);
  int gspt = 0;
  for (uint32_t i = 0; i < 10; ++i) gspt += ShipTypes().gspt[convoy.GetShip(i)->GetType()];
  EXPECT_EQ(convoy.GetGSpTSum(), gspt);
}

TEST_F(ConvoyShips, SailorsCannonsAndCutlassesGoToTheBattleShipsFirst) {
  // Brigs: Crew 50, Guns 16. Places 1 and 3 fight.
  CTestConvoy& convoy = NewConvoy({2, 2, 2, 2});
  Flag(convoy, {1, 3});
  convoy.RecountBattleTotals();
  EXPECT_EQ(convoy.GetBattleCrewCapacity(), 100);
  convoy.AddSailors(0);
  EXPECT_EQ(Per(convoy, Sailors), (std::vector<int>{0, 0, 0, 0}));
  convoy.AddSailors(500);
  EXPECT_EQ(convoy.GetCrew(), 200);
  EXPECT_EQ(Per(convoy, Sailors), (std::vector<int>{50, 50, 50, 50}));
  convoy.RemoveSailors(130);  // 70 left: fewer than the battle ships hold
  EXPECT_EQ(Per(convoy, Sailors), (std::vector<int>{0, 35, 0, 35}));
  convoy.AddSailors(55);  // 125: battle ships full, 25 for the others
  EXPECT_EQ(Per(convoy, Sailors), (std::vector<int>{13, 50, 12, 50}));

  convoy.AddArms(NGoods::KANONEN, 32);  // the battle ships' capacity
  EXPECT_EQ(Per(convoy, Cannons), (std::vector<int>{0, 16, 0, 16}));
  EXPECT_EQ(convoy.GetBattleCannons(), 32);
  convoy.AddArms(NGoods::KANONEN, 5);
  EXPECT_EQ(Per(convoy, Cannons), (std::vector<int>{3, 16, 2, 16}));
  convoy.RemoveArms(NGoods::KANONEN, 20);
  EXPECT_EQ(Per(convoy, Cannons), (std::vector<int>{0, 9, 0, 8}));

  convoy.DistributeCutlasses(90);
  EXPECT_EQ(Per(convoy, Cutlasses), (std::vector<int>{0, 45, 0, 45}));
  convoy.DistributeCutlasses(110);
  EXPECT_EQ(Per(convoy, Cutlasses), (std::vector<int>{6, 50, 4, 50}));
  convoy.DistributeCutlasses(1000);
  EXPECT_EQ(Per(convoy, Cutlasses), (std::vector<int>{13, 50, 12, 50}));
  EXPECT_EQ(convoy.GetPending(), -1);
}

// A ship of no cannon capacity whose share comes when the capacity left has run down to 0.
TEST_F(ConvoyShips, AShipWithoutGunsGetsNoCannons) {
  CTestConvoy& fighting = NewConvoy({TYP_BRIGG, TYP_KANONENSCHIFF, TYP_KANONENSCHIFF});
  Flag(fighting, {0, 1});
  fighting.AddArms(NGoods::KANONEN, 10);  // fewer than the battle ships' 16
  EXPECT_EQ(Per(fighting, Cannons), (std::vector<int>{10, 0, 0}));
  CTestConvoy& others = NewConvoy({TYP_BRIGG, TYP_BRIGG, TYP_KANONENSCHIFF});
  Flag(others, {0});
  others.AddArms(NGoods::KANONEN, 21);  // five for the other ships
  EXPECT_EQ(Per(others, Cannons), (std::vector<int>{16, 5, 0}));
}

// Random convoys, fighting ships and amounts: no ship holds more than it can, and everything
// that fits is on board.
TEST_F(ConvoyShips, DistributionsFillWithinCapacitiesProperty) {
  CRandom random;
  random.Seed(4112);
  for (int round = 0; round < 400; ++round) {
    CTestConvoy& convoy = NewConvoy();
    const uint32_t count = 1 + random.Next() % 10;
    for (uint32_t i = 0; i < count; ++i)
      convoy.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), static_cast<uint8_t>(random.Next() % CARDKLASSEN)));
    for (uint32_t i = 0; i < count; ++i)
      if (random.Next() % 3 == 0) convoy.GetShip(i)->SetBattleShip(true);
    convoy.AddSailors(static_cast<int32_t>(random.Next() % 1500));
    const int32_t cannons = static_cast<int32_t>(random.Next() % 400);
    convoy.DistributeCannons(cannons);
    const int32_t cutlasses = static_cast<int32_t>(random.Next() % 1500);
    convoy.DistributeCutlasses(cutlasses);

    int sailors = 0, mounted = 0, armed = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const CSchiff& ship = *convoy.GetShip(i);
      ASSERT_LE(ship.GetSailors(), ship.GetCrew());
      ASSERT_LE(ship.GetCannons(), ship.GetGuns());
      ASSERT_LE(ship.GetCutlasses(), ship.GetSailors());
      sailors += ship.GetSailors();
      mounted += ship.GetCannons();
      armed += ship.GetCutlasses();
    }
    ASSERT_EQ(sailors, convoy.GetCrew()) << round;
    ASSERT_EQ(mounted, std::min(cannons, convoy.SumCannonCapacity(CConvoyShips::kAllShips))) << round;
    ASSERT_EQ(armed, std::min(cutlasses, sailors)) << round;
  }
}

TEST_F(ConvoyShips, ADamageOfOneTakesHalfTheHeal) {
  for (uint8_t type = 0; type < CARDKLASSEN; ++type) {
    CTestConvoy& convoy = NewConvoy({type});
    const int32_t before = convoy.GetShip(0)->GetHull();
    EXPECT_EQ(convoy.DamageShips(1), 0);
    EXPECT_EQ(before - convoy.GetShip(0)->GetHull(), ShipTypes().heal[type] / 2) << int{type};
  }
  // A damage that would wrap in 32 bits sinks the ship; so does one with the top bit set, which
  // taken as signed would have been a negative loss raising the hull.
  for (const uint32_t damage : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    CTestConvoy& convoy = NewConvoy({TYP_LINIENSCHIFF, TYP_BRIGG});
    EXPECT_EQ(convoy.DamageShips(damage), 2) << damage;
    EXPECT_EQ(convoy.GetCondition(), 0) << damage;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(convoy.GetShip(i)->GetHull(), 0) << damage;
  }
}

// The wear tries the last condition before dividing: whatever set the hulls or the condition
// since (a repair, which rounds another way, or hulls set directly), the condition after each
// tick is the hulls' sum in hundredths of the maximum.
TEST_F(ConvoyShips, WornConditionIsTheQuotientOfTheHullsEveryTick) {
  CTestConvoy& convoy = NewConvoy({TYP_LINIENSCHIFF, TYP_BRIGG, TYP_PINASSE});
  const auto expected = [&] {
    int64_t hull = 0, max = 0;
    for (uint32_t i = 0; i < convoy.GetShipCount(); ++i) {
      const CSchiff& ship = *convoy.GetShip(i);
      if (ship.GetHull() <= 0) continue;  // sunk: counted no more
      hull += ship.GetHull();
      max += ship.GetMaxHull();
    }
    return max >= 100 ? static_cast<int>(std::min<int64_t>(hull / (max / 100), 255)) : 0;
  };
  for (int tick = 0; tick < 200000 && convoy.GetShipCount() > 0; ++tick) {
    if (tick % 40000 == 20000) convoy.RepairStep(3);
    if (tick == 50000) convoy.GetShip(0)->SetHull(std::numeric_limits<int32_t>::max());  // far above: saturates
    if (tick == 60000) convoy.GetShip(0)->SetHull(1);  // sinks: the maximum shrinks
    convoy.DamageShips(1);
    ASSERT_EQ(convoy.GetCondition(), expected()) << tick;
  }
}

// The wear keeps the ships it found while neither the places nor the pool change; each
// change below must make it find them again, or the wear would land on records that are
// no longer the convoy's (or, after the pool grew, on freed memory).
TEST_F(ConvoyShips, WearFollowsTheShipsThroughEveryChange) {
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_PINASSE, TYP_FLEUTE});
  const CSchiffHandle a = convoy.GetShipHandle(0), b = convoy.GetShipHandle(1), c = convoy.GetShipHandle(2);
  // Which of the ships one tick's wear reaches.
  const auto worn = [&](std::vector<CSchiffHandle> watched) {
    std::vector<int32_t> before;
    for (CSchiffHandle s : watched) before.push_back(Ship(s).GetHull());
    convoy.DamageShips(1);
    std::vector<bool> out;
    for (size_t i = 0; i < watched.size(); ++i) out.push_back(Ship(watched[i]).GetHull() < before[i]);
    return out;
  };
  using V = std::vector<bool>;
  EXPECT_EQ(worn({a, b, c}), (V{true, true, true}));

  convoy.RemoveShip(b);
  EXPECT_EQ(worn({a, b, c}), (V{true, false, true}));
  const CSchiffHandle d = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG);
  convoy.AddShip(d);
  EXPECT_EQ(worn({a, b, c, d}), (V{true, false, true, true}));

  // The pool grows for ships of no convoy: every record moves.
  std::vector<CSchiffHandle> loose;
  for (int i = 0; i < 80; ++i) loose.push_back(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_PINASSE));
  EXPECT_EQ(worn({a, c, d, loose.front(), loose.back()}), (V{true, true, true, false, false}));

  // A convoy read back holds its places as saved.
  std::vector<uint8_t> threeShips = MemStream::SaveTwoPass([&](MemStream& s) { convoy.Save(s); });
  convoy.RemoveShip(c);
  EXPECT_EQ(worn({a, c, d}), (V{true, false, true}));
  MemStream convoyIn(threeShips.data(), threeShips.size());
  convoy.Load(convoyIn, 2000);
  EXPECT_EQ(worn({a, c, d}), (V{true, true, true}));

  // The pool read back: the same handles, its records in new memory.
  std::vector<uint8_t> pool = MemStream::SaveTwoPass([&](MemStream& s) { ships.Save(s); });
  MemStream poolIn(pool.data(), pool.size());
  ships.Load(poolIn, 2000);
  const int32_t afterLoad = Ship(d).GetHull();
  EXPECT_EQ(worn({a, c, d}), (V{true, true, true}));
  EXPECT_EQ(Ship(d).GetHull(), afterLoad - Ship(d).GetMaxHull() / 1024 / 256);

  // A ship deleted while its place still names it ends the ships there, as a walk by handle
  // does; its slot taken by a new ship (a new serial) does not bring the place back.
  DeleteSchiff(c);
  EXPECT_EQ(worn({a, d}), (V{true, false}));
  const CSchiffHandle reuse = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG);
  ASSERT_EQ(reuse.GetIndex(), c.GetIndex());
  EXPECT_EQ(worn({a, d, reuse}), (V{true, false, false}));
}

TEST_F(ConvoyShips, SunkShipsLeaveWithTheirShareAndThePlayerHearsOfIt) {
  AddPlayer();
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_BRIGG, TYP_PINASSE});
  convoy.SetTrader(player);
  convoy.AddSailors(130);
  convoy.AddGoods(NGoods::RUM, 40);
  convoy.AddArms(NGoods::KANONEN, 10);
  // Two brigs and a pinnace, hull 40 and 25 Heal: damage 1 takes 20 and 12 of the brig's 5,242,880.
  convoy.GetShip(2)->SetHull(12);
  convoy.ApplyHullDamage(1);
  ASSERT_EQ(lostLetters.size(), 1u);
  EXPECT_EQ(lostLetters[0].shipType, TYP_PINASSE);
  EXPECT_EQ(lostLetters[0].sailorsLost, 30);
  EXPECT_EQ(convoy.GetShipCount(), 2);
  EXPECT_EQ(messages.back().kind, 7);
  EXPECT_EQ(convoy.compositionUpdates, 1);
  EXPECT_EQ(convoy.clamps, 1);
  EXPECT_EQ(convoy.GetCrew(), 100);
  EXPECT_EQ(Owner(player).ships.size(), 2u);

  // Every ship sinks: one letter each and the convoy's end.
  lostLetters.clear();
  convoy.ApplyHullDamage(1 << 20);
  EXPECT_EQ(lostLetters.size(), 2u);
  EXPECT_EQ(messages.back(), (townfake::SMessage{37, static_cast<int32_t>(convoy.GetConvoyHandle().GetValue()), -1, -1}));
  EXPECT_EQ(convoy.GetShipCount(), 0);
  EXPECT_EQ(convoy.GetLoad(), 0);
  EXPECT_TRUE(Owner(player).ships.empty());
  EXPECT_EQ(ships.First(), nullptr);  // deleted

  // In a battle, or for another owner, nothing is written.
  lostLetters.clear();
  CTestConvoy& fighting = NewConvoy({TYP_BRIGG});
  fighting.SetTrader(player);
  fighting.SetBattle(CBattleHandle::Make(3, 1));
  fighting.ApplyHullDamage(1 << 20);
  CTestConvoy& trader = NewConvoy({TYP_BRIGG});
  trader.SetTrader(AddOwner());
  trader.ApplyHullDamage(1 << 20);
  EXPECT_TRUE(lostLetters.empty());
  EXPECT_EQ(fighting.GetShipCount() + trader.GetShipCount(), 0);
}

TEST_F(ConvoyShips, PickingBattleShipsByConvoyType) {
  CTestConvoy& transport = NewConvoy({5, 5, 5, 5, 5});
  transport.SetType(CONVOY_TRANSPORT, 0);
  transport.AddArms(NGoods::KANONEN, 200);
  transport.PickBattleShips();
  EXPECT_EQ(transport.CountBattleShips(), 3);

  CTestConvoy& pirates = NewConvoy({1, 2});
  pirates.SetPirateIsland(NewIsland().m_Self);
  EXPECT_EQ(pirates.GetType(), CONVOY_PIRATE);
  pirates.AddArms(NGoods::KANONEN, 200);
  pirates.PickBattleShips();
  EXPECT_EQ(pirates.CountBattleShips(), 2);

  // Enough cannons are covered by the strongest ship alone.
  CTestConvoy& military = NewConvoy({0, 15, 3});
  military.SetType(CONVOY_MILITARY, 1);
  military.AddArms(NGoods::KANONEN, 30);
  military.PickBattleShips();
  EXPECT_EQ(military.CountBattleShips(), 1);
  EXPECT_TRUE(military.GetShip(1)->IsBattleShip());

  // A convoy in battle keeps its choice.
  military.SetState(SHIPSTATE_BATTLE);
  military.MarkBattleShipsByCannons(1000, 0);
  EXPECT_TRUE(military.GetShip(1)->IsBattleShip());
  EXPECT_EQ(military.CountBattleShips(), 1);
}

TEST_F(ConvoyShips, TraderAndEscortChoices) {
  // In town a third of the ships, most cannons first.
  CTestConvoy& trader = NewConvoy({0, 15, 3, 14, 1, 2, 6});
  trader.SetState(SHIPSTATE_TOWN);
  trader.ChooseTraderBattleShips();
  EXPECT_EQ(trader.CountBattleShips(), 3);
  EXPECT_TRUE(trader.GetShip(1)->IsBattleShip() && trader.GetShip(3)->IsBattleShip() && trader.GetShip(2)->IsBattleShip());
  // At sea an unmanned fighting ship gives way to the fastest ship.
  trader.SetState(SHIPSTATE_ONSEA);
  trader.ChooseTraderBattleShips();
  EXPECT_EQ(trader.CountBattleShips(), 1);
  EXPECT_TRUE(trader.GetShip(1)->IsBattleShip());  // Vmax 14

  CTestConvoy& escort = NewConvoy({0, 2, 3, 5, 7, 8, 9, 10});
  escort.MarkBattleShipsByCannons(60, 2);
  EXPECT_EQ(escort.CountBattleShips(), 2);  // 40 + 32 guns cover 60
  EXPECT_TRUE(escort.GetShip(7)->IsBattleShip() && escort.GetShip(6)->IsBattleShip());
  escort.MarkBattleShipsByCannons(1000, 5);
  EXPECT_EQ(escort.CountBattleShips(), 3);  // stops with five unmarked ships left
  for (uint32_t i = 0; i < 8; ++i) escort.GetShip(i)->SetBattleShip(false);
  escort.EnsureBattleShip();
  EXPECT_TRUE(escort.GetShip(7)->IsBattleShip());
  escort.SetType(CONVOY_TEMPORARY, 0);
  for (uint32_t i = 0; i < 8; ++i) escort.GetShip(i)->SetBattleShip(true);
  escort.LimitBattleShips();
  EXPECT_EQ(escort.CountBattleShips(), 5);
  EXPECT_FALSE(escort.GetShip(5)->IsBattleShip());
}

TEST_F(ConvoyShips, RepairsCountDownToTheFullHull) {
  CStadt& town = HarbourTown();
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_FREGATTE});
  convoy.EnterTown(town.GetHandle());
  convoy.SetState(SHIPSTATE_TOWNREP);
  convoy.SetConvoyFlags(CConvoyShips::kFlagRepairOrdered);
  convoy.GetShip(0)->SetHull(1000);
  convoy.GetShip(1)->SetHull(convoy.GetShip(1)->GetMaxHull() / 2);
  int32_t ticks = 3;
  EXPECT_FALSE(convoy.StepRepair(ticks));
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(convoy.StepRepair(ticks));
  EXPECT_TRUE(convoy.StepRepair(ticks));
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(convoy.GetShip(0)->GetHull(), convoy.GetShip(0)->GetMaxHull());
  EXPECT_EQ(convoy.GetCondition(), 100);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(convoy.GetShip(1)->GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(convoy.GetConvoyFlags() & CConvoyShips::kFlagRepairOrdered, 0u);
}

TEST_F(ConvoyShips, IteratorSortsFightingShipsFastestFirst) {
  CTestConvoy& convoy = NewConvoy({TYP_GALEONE, TYP_LINIENSCHIFF, TYP_PINASSE, TYP_KRIEGSGALEONE});
  Flag(convoy, {0, 1, 3});
  convoy.GetShip(3)->SetHull(0);  // sunk: dropped
  CConvoyShipIterator it(convoy.GetConvoyHandle());
  it.SortBy(CConvoyShipIterator::kBySpeed, true);
  EXPECT_EQ(it.Next(), convoy.GetShip(1));  // Vmax 14
  EXPECT_EQ(it.Next(), convoy.GetShip(0));  // 10
  EXPECT_EQ(it.Next(), nullptr);
  for (uint32_t i = 2; i < CConvoyShips::kMaxShips; ++i) EXPECT_EQ(it.GetHandle(i), CSchiffHandle()) << i;

  it.SortBy(CConvoyShipIterator::kByCargo, false);
  EXPECT_EQ(it.Next(), convoy.GetShip(1));
  EXPECT_EQ(it.Next(), convoy.GetShip(0));
  EXPECT_EQ(it.Next(), convoy.GetShip(2));
  EXPECT_EQ(CConvoyShipIterator().Next(), nullptr);
  EXPECT_EQ(CConvoyShipIterator(CConvoyHandle::Make(90, 1)).GetConvoy(), CConvoyHandle());
}

TEST_F(ConvoyShips, CompositionSavesLoadsAndSavesTheSameImage) {
  CStadt& town = HarbourTown();
  AddPlayer();
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_FLEUTE, TYP_KORVETTE});
  convoy.SetTrader(player);
  convoy.EnterTown(town.GetHandle());
  convoy.AddSailors(100);
  convoy.AddGoods(NGoods::TABAK, 33);
  convoy.AddGoodsAtPrice(NGoods::RUM, 10, 455);
  convoy.AddArmsAtPrice(NGoods::KANONEN, 12, 1200);
  convoy.InitAmmunition(true);
  convoy.GetShip(1)->SetBattleShip(true);
  convoy.SetConvoyFlags(CONVOY_FLAG_SMUGGLE);
  ExpectSameImageAfterLoad([&](MemStream& s) { convoy.Save(s); }, [&](MemStream& s) { convoy.Load(s, 2000); });
  CMorale morale;
  morale.Reset();
  morale.DecayTick();
  ExpectSameImageAfterLoad([&](MemStream& s) { morale.Save(s); }, [&](MemStream& s) { morale.Load(s, 2000); });
  EXPECT_EQ(morale.Get().GetRaw(), 5 * 65536 + 32768 - 9);

  // A route byte above 1, a count below zero, and a type, state or ship count out of range are
  // refused.
  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { convoy.Save(s); });
  const auto refusedAt = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> image = valid;
    image[at] = value;
    MemStream in(image.data(), image.size());
    try {
      NewConvoy().Load(in, 2000);
    } catch (const CLoadExeption& e) {
      return e.GetLine();
    }
    return 0;
  };
  // The ship part: ten handles, the totals and the state (at 56) and the ship count (at 61);
  // the membership from 71; the cargo from 100, the goods from 102.
  const size_t state = 56, count = 61, type = 71, goods = 102;
  EXPECT_EQ(refusedAt(valid.size() - 1, 2), CConvoyGoods::kLineRoute);
  // A route announced but missing is short data.
  EXPECT_EQ(refusedAt(valid.size() - 1, 1), MemStream::kLineShort);
  EXPECT_EQ(refusedAt(count, 11), CConvoyShips::kLineBadCount);
  EXPECT_EQ(refusedAt(state, 13), CConvoyShips::kLineBadState);
  EXPECT_EQ(refusedAt(type, 11), CConvoyEnlisted::kLineBadType);
  EXPECT_EQ(refusedAt(goods + 1, 0x80), CConvoyGoods::kLineBadCount);
  EXPECT_EQ(refusedAt(valid.size() - 2, 0), 0);
}

TEST_F(ConvoyShips, DamagedCompositionImagesFailOnlyWithLoadErrors) {
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_FLEUTE});
  convoy.AddGoods(NGoods::TABAK, 33);
  convoy.AddArms(NGoods::KANONEN, 9);
  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { convoy.Save(s); });
  CRandom random;
  random.Seed(4113);
  ExpectDamagedImagesLoadOrAreRefused(valid, 3000, random, [&](std::vector<uint8_t>& image) {
    MemStream in(image.data(), image.size());
    NewConvoy().Load(in, 2000);
  });
}

}  // namespace
