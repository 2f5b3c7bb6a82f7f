// The convoy object and its orders: packets, what it shows, the departure check, sailing to
// towns and positions, mission tasks, the military convoys' next order, battles taking
// convoys in and out, and its save record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "ConvoyFixture.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"

namespace {

// ConvoyFixture supplies world, towns, trader and player. Military() adds a convoy at sea with a
// single frigate.
class KonvoiTest : public ConvoyFixture {
 protected:
  // A military convoy of nation 0 at sea, off Pensacola.
  CKonvoi& Military() { return world->AddSeaConvoy(CONVOY_MILITARY, 0, Town(0).GetPos(), {TYP_FREGATTE}); }
};

// Uniqueness is keyed by destination and byte only. After 102 is removed, a second packet for 101
// with byte 7 is refused even though its type differs, while byte 8 makes it a new packet, so the
// count is back at five.
TEST_F(KonvoiTest, PacketsAreAtMostFiveAndUniqueByDestinationAndByte) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  for (uint8_t i = 0; i < 5; ++i) EXPECT_TRUE(convoy.AddPacket({nullptr, 100u + i, PACKET_CHEST, 7}));
  EXPECT_FALSE(convoy.AddPacket({nullptr, 200, PACKET_DOG, 7}));  // a sixth
  EXPECT_TRUE(convoy.RemovePacket(102, 7));
  EXPECT_FALSE(convoy.AddPacket({nullptr, 101, PACKET_DOG, 7}));  // the same destination and byte, another type
  EXPECT_TRUE(convoy.AddPacket({nullptr, 101, PACKET_DOG, 8}));
  EXPECT_TRUE(convoy.HasPacket(101, PACKET_DOG, 8));
  EXPECT_FALSE(convoy.HasPacket(101, PACKET_CHEST, 8));
  // Removing a packet that is already gone reports false instead of throwing.
  EXPECT_FALSE(convoy.RemovePacket(102, 7));
  EXPECT_EQ(convoy.GetPacketCount(), 5);
}

// The pirate flag changes only what GetType reports: the enlisted base type stays the AI trader. A
// player's convoy reports its owner's nation, even though its nation byte is SPIELER_NATION.
TEST_F(KonvoiTest, ShowsItsTypeNationAndSpeedAsTheGameSeesThem) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  EXPECT_GT(convoy.GetSpeed(), 0);
  EXPECT_EQ(convoy.GetDisplaySpeed(), 0);  // lying in town
  convoy.SetConvoyFlags(CONVOY_FLAG_PIRATE);
  EXPECT_EQ(convoy.GetType(), CONVOY_PIRATE);
  EXPECT_EQ(convoy.CConvoyEnlisted::GetType(), CONVOY_AI_TRADER);
  convoy.ClearConvoyFlags(CONVOY_FLAG_PIRATE);
  EXPECT_EQ(convoy.GetNation(), 0);

  CKonvoi& mine = world->AddTraderConvoy(player, towns[1], {TYP_BRIGG});
  EXPECT_EQ(mine.GetNationByte(), SPIELER_NATION);
  EXPECT_EQ(mine.GetNation(), player.Get()->GetNation());  // the owner's
  EXPECT_TRUE(mine.SailTo(Town(2).GetPos()));
  mine.MoveStep();
  EXPECT_GT(mine.GetDisplaySpeed(), 0);
  // The displayed speed is the internal speed in 1/256 units, rounded to the nearest whole unit.
  // For example, 640 gives (640+128)/256 = 3.
  EXPECT_EQ(mine.GetDisplaySpeed(), (mine.GetSpeed() + 128) / 256);

  // A military convoy hunting the player shows no nation.
  CKonvoi& military = Military();
  EXPECT_EQ(military.GetNation(), 0);
  // As soon as its attack target is the player's convoy, the military convoy reports
  // PIRATEN_NATION instead of nation 0.
  military.SetAttackTargetHandle(mine.GetHandle());
  EXPECT_EQ(military.GetNation(), PIRATEN_NATION);
}

// Sailing to the town the convoy already lies in returns false, resets the harbour phase from 3 to
// 0 and leaves the convoy docked there. An unset town handle throws CException instead.
TEST_F(KonvoiTest, SailingToItsOwnTownReentersIt) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  convoy.SetHarbourPhase(3);
  EXPECT_FALSE(convoy.StarteFahrtZu(towns[0]));
  EXPECT_EQ(convoy.GetHarbourPhase(), 0);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(convoy.GetTownHandle(), towns[0]);
  EXPECT_THROW(convoy.StarteFahrtZu(CStadtHandle()), CException);
}

// A departure starts at the home town's own position, with a course whose last point is the
// destination town. It also sets an arrival tick later than now, removes the convoy from the
// town's list, posts exactly one "leave" event and counts one departure for the captain.
TEST_F(KonvoiTest, LeavingATownSetsOutFromItOnACourseAndTellsTheMissions) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  ASSERT_FALSE(convoy.IsOnChart());
  ASSERT_TRUE(convoy.StarteFahrtZu(towns[1]));
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_TRUE(convoy.IsOnChart());
  EXPECT_EQ(convoy.GetPos(), Town(0).GetPos());
  ASSERT_NE(convoy.GetCourse(), nullptr);
  EXPECT_EQ(convoy.GetCourse()->Back(), Town(1).GetPos());
  EXPECT_GT(convoy.GetArrivalTick(), GetWelt().GetGameTime());
  EXPECT_FALSE(Town(0).GetConvoys().Contains(convoy.GetHandle()));
  ASSERT_EQ(world->missions.events.size(), 1u);
  EXPECT_EQ(world->missions.events[0].name, "leave");
  EXPECT_EQ(world->missions.events[0].town, towns[0]);
  EXPECT_EQ(world->captains.records.at(convoy.GetCaptainHandle().GetValue()).departures, 1);
}

// A pirate convoy created at an island leaves it through SailTo. Its leave event carries an unset
// town handle, because no town was left.
TEST_F(KonvoiTest, LeavingAnIslandFiresTheLeaveEventWithTheUnsetTown) {
  convoyfake::CIsland& island = world->islands.Add(CMapPos(1500, 300));
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_PIRATENBARKE);
  ship.Get()->LieAtIsland(island.self);
  CKonvoi& pirates = *CConvoyCreate::NewKonvoiAtIsland(island.self, ship).Get();
  pirates.EnterIsland(island.self);
  ASSERT_EQ(pirates.GetState(), SHIPSTATE_ISLAND);
  // Events from creating the convoy and entering the island are cleared, so only the departure's
  // event is counted.
  world->missions.events.clear();
  EXPECT_TRUE(pirates.SailTo(Town(1).GetPos()));
  ASSERT_EQ(world->missions.events.size(), 1u);
  EXPECT_EQ(world->missions.events[0].town, CStadtHandle());
  EXPECT_EQ(island.convoys.count(pirates.GetHandle().GetValue()), 1u);  // still the island's
  EXPECT_FALSE(island.GetConvoys().Contains(pirates.GetHandle()));     // but no longer lying there
}

// The first N of three brigs are damaged. One damaged ship sets bit 0x8, and two or more add 0x10,
// so three ships give the same 0x18 as two.
TEST_F(KonvoiTest, TheDepartureCheckNamesItsProblemsAndAsksThePlayer) {
  struct SCase {
    int damagedShips;
    uint32_t bits;
  };
  for (const SCase& c : {SCase{0, 0}, SCase{1, 0x8}, SCase{2, 0x18}, SCase{3, 0x18}}) {
    SCOPED_TRACE(c.damagedShips);
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_BRIGG, TYP_BRIGG});
    for (int i = 0; i < c.damagedShips; ++i) {
      CSchiff& ship = *convoy.GetShip(static_cast<uint32_t>(i));
      // Sets the hull one below 26 units per 256 of maximum. A maximum of 2560, for example, gives
      // 10×26−1 = 259.
      ship.SetHull((ship.GetMaxHull() / 256) * 26 - 1);
    }
    world->questions.asked.clear();
    // The check passes only when no bit is set. Otherwise the player is asked exactly one type-19
    // question about this convoy with the bits and 0xFFFFFFFF, and SailTo is then refused, so the
    // convoy stays in town.
    EXPECT_EQ(convoy.CheckReadyToSail(), c.bits == 0);
    if (c.bits == 0) {
      EXPECT_TRUE(world->questions.asked.empty());
    } else {
      ASSERT_EQ(world->questions.asked.size(), 1u);
      EXPECT_EQ(world->questions.asked[0].type, 19);
      EXPECT_EQ(world->questions.asked[0].subject, convoy.GetHandle().GetValue());
      EXPECT_EQ(world->questions.asked[0].first, c.bits);
      EXPECT_EQ(world->questions.asked[0].second, 0xFFFFFFFFu);
      EXPECT_FALSE(convoy.SailTo(Town(1).GetPos()));
      EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
    }
  }
  // Too many sailors and too much cargo; a computer trader is not asked.
  CKonvoi& other = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  other.AddSailors(10);
  other.AddGoods(NGoods::HOLZ, 10);
  // With its only brig removed, the convoy is left with ten sailors and ten wood but no ship, so
  // the check fails. Nobody is asked, because the owner is a computer trader.
  other.RemoveShip(other.GetShipHandle(0));
  world->questions.asked.clear();
  EXPECT_FALSE(other.CheckReadyToSail());
  EXPECT_TRUE(world->questions.asked.empty());
}

// A radius of 0 is replaced by 75. The looping course's farthest point must lie between 70 and 76
// units from the centre. The expiry check returns true while the task runs, and false once the
// time passes the end tick, clearing both the task and the course.
TEST_F(KonvoiTest, ACircleTaskWithoutRadiusCirclesAtSeventyFive) {
  CKonvoi& convoy = Military();
  const CMapPos centre = convoy.GetPos();
  convoy.SetMTaskCircle(centre, 0, CConvoyHandle(), 2, GetWelt().GetGameTime() + 100);
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskCircle);
  EXPECT_EQ(convoy.GetTaskRadius(), 75);
  ASSERT_NE(convoy.GetCourse(), nullptr);
  EXPECT_TRUE(convoy.GetFlags() & CMoveableMapObject::kFlagLoop);
  int32_t farthest = 0;
  for (uint16_t i = 0; i < convoy.GetCourse()->GetCount(); ++i)
    farthest = std::max(farthest, (*convoy.GetCourse())[i].DistanceSq(centre));
  EXPECT_GE(farthest, 70 * 70);
  EXPECT_LE(farthest, 76 * 76);
  EXPECT_TRUE(convoy.CheckMTaskExpired());
  GetWelt().SetTime(GetWelt().GetGameTime() + 101);
  EXPECT_FALSE(convoy.CheckMTaskExpired());
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskNone);
  EXPECT_EQ(convoy.GetCourse(), nullptr);
}

TEST_F(KonvoiTest, AnAttackTaskTakesOnlyATargetWithinAHundredUnits) {
  CKonvoi& hunter = Military();
  // The prey is placed straight along y. SnapTo keeps it at exactly 100 or 101 units, so the limit
  // is tested at its edge.
  for (const int16_t distance : {int16_t{100}, int16_t{101}}) {
    SCOPED_TRACE(distance);
    const CMapPos at(hunter.GetPos().x, static_cast<int16_t>(hunter.GetPos().y + distance));
    CKonvoi& prey = world->AddSeaConvoy(CONVOY_MISSION, 1, at, {TYP_BRIGG});
    prey.SnapTo(at);  // exactly there, water or not
    // The previous round's target is cleared, so each distance starts with no target.
    hunter.SetAttackTargetHandle(CConvoyHandle());
    hunter.SetMTaskAttack(prey.GetHandle());
    EXPECT_EQ(hunter.GetTaskKind(), CKonvoi::kTaskAttack);
    const bool taken = distance <= 100;
    EXPECT_EQ(hunter.GetAttackTarget() == prey.GetHandle(), taken);
    // At 101 units the task kind is set, but no target is taken, and the first expiry check ends
    // the task.
    EXPECT_EQ(hunter.CheckMTaskExpired(), taken);
    EXPECT_EQ(hunter.GetTaskKind(), taken ? CKonvoi::kTaskAttack : CKonvoi::kTaskNone);
    hunter.SetMTaskNone();
  }
}

// Each return home is followed by AI_MilitaryNextOrder, which sends the convoy to sea. With nation
// strength 1, the fifth order aims just off the enemy town; with strength 0, every order patrols
// towns[1]. Both strengths end with the patrol count at zero.
TEST_F(KonvoiTest, AMilitaryConvoyAttacksOnItsFifthReturnHomeWhenItsNationIsStrong) {
  world->wars.insert({0, 1});  // England (Pensacola, Tampa) against France (the Florida Keys)
  for (const uint8_t strength : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(int(strength));
    world->nations.strength[0] = strength;
    const CConvoyHandle handle = CConvoyCreate::NewKonvoiMilitaryForTown(towns[0]);
    CKonvoi& convoy = Convoy(handle);
    convoy.SetOrderTown(towns[0]);
    for (int home = 1; home <= 5; ++home) {
      SCOPED_TRACE(home);
      // Each round starts with no trade destination, so the destination checked below is the one
      // this order chose.
      convoy.SetTradeDestTown(CStadtHandle());
      convoy.EnterTown(towns[0]);
      ASSERT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
      convoy.AI_MilitaryNextOrder();
      ASSERT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
      ASSERT_NE(convoy.GetCourse(), nullptr);
      if (strength != 0 && home == 5) {
        // Off the enemy town, 40 units short of its harbour; the count starts again.
        const int32_t off = convoy.GetCourse()->Back().DistanceSq(Town(2).GetPos());
        EXPECT_GT(off, 30 * 30);
        EXPECT_LT(off, 45 * 45);
        EXPECT_EQ(convoy.GetConvoyFlags() & CKonvoi::kPatrolMask, 0u);
      } else {
        // Patrolling the nearest town of its own nation.
        EXPECT_EQ(convoy.GetTradeDestTown(), towns[1]);
        EXPECT_EQ(convoy.GetCourse()->Back(), Town(1).GetPos());
      }
      // The course is dropped, so the next EnterTown starts from a convoy without a route.
      convoy.ClearCourse();
    }
    EXPECT_EQ(convoy.GetConvoyFlags() & CKonvoi::kPatrolMask, 0u);  // weak: reset at five as well
    CConvoyCreate::DeleteKonvoi(handle);
  }
}

// EnterBattle takes the convoy off the chart and ignores a second battle while it is already in
// one. ReturnToSea sets a not-before time 512 ticks ahead. ReturnToTown with an unset handle puts
// the convoy back at sea, while a real town docks it at harbour phase 0 with no battle left.
TEST_F(KonvoiTest, BattlesTakeConvoysOffTheChartAndGiveThemBack) {
  CKonvoi& convoy = world->AddSeaConvoy(CONVOY_MISSION, 1, Town(1).GetPos(), {TYP_BRIGG});
  convoy.AddSailors(5);
  const CBattleHandle battle = CBattleHandle::Make(3, 1);
  convoy.EnterBattle(battle);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_BATTLE);
  EXPECT_EQ(convoy.GetBattle(), battle);
  EXPECT_FALSE(convoy.IsOnChart());
  convoy.EnterBattle(CBattleHandle::Make(4, 1));  // in one battle at a time
  EXPECT_EQ(convoy.GetBattle(), battle);
  convoy.ReturnToSea();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_TRUE(convoy.IsOnChart());
  EXPECT_EQ(convoy.GetNotBefore(), GetWelt().GetGameTime() + 512);
  convoy.EnterBattle(battle);
  convoy.ReturnToTown(CStadtHandle());  // a town that is gone: back to sea
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  convoy.EnterBattle(battle);
  convoy.ReturnToTown(towns[3]);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(convoy.GetHarbourPhase(), 0);
  EXPECT_EQ(convoy.GetBattle(), CBattleHandle());
}

// ---------------------------------------------------------------------------------------
// The save record

std::vector<uint8_t> Record(CKonvoi& convoy) {
  // Returns the bytes that Save writes, so records can be compared whole.
  return MemStream::SaveTwoPass([&](MemStream& s) { convoy.Save(s); });
}

// AddPacket puts each packet at the head, so the list reads 3, 2, 1. Load reverses that, giving 1,
// 2, 3, so the copy's record differs from the first. Saving and loading once more restores 3, 2, 1
// and an image identical to the first.
TEST_F(KonvoiTest, ARecordLoadsBackWithItsPacketsReversed) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  for (uint32_t d : {1u, 2u, 3u}) convoy.AddPacket({nullptr, d, PACKET_TRAVELER, 0});
  convoy.AccessTradeOrder().SetTown(towns[1]);
  convoy.AccessTradeOrder().SetAmount(4, 9);
  convoy.SetMTaskStay(Town(1).GetPos(), CConvoyHandle(), 1, 5000);
  const std::vector<uint8_t> first = Record(convoy);

  // The copy is built with the original's handle, because a record holding another slot's handle
  // is refused (see the slot case below).
  CKonvoi copy(convoy.GetHandle());
  std::vector<uint8_t> image = first;
  MemStream in(image.data(), image.size());
  copy.Load(in, 2000);
  // Every byte must be consumed: the record leaves nothing unread.
  EXPECT_EQ(in.GetRemaining(), 0u);
  std::vector<uint32_t> order;
  for (const CMissionPacket* p = copy.GetFirstPacket(); p; p = p->next.get()) order.push_back(p->destination);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3}));  // saved 3, 2, 1 from the head
  EXPECT_EQ(copy.GetTradeOrder()->GetAmount(4), 9);
  EXPECT_EQ(copy.GetTaskKind(), CKonvoi::kTaskStay);
  EXPECT_NE(Record(copy), first);

  // Once more: the order turns back.
  CKonvoi again(convoy.GetHandle());
  std::vector<uint8_t> second = Record(copy);
  MemStream in2(second.data(), second.size());
  again.Load(in2, 2000);
  EXPECT_EQ(Record(again), first);
  copy.TakeOffChart();
  again.TakeOffChart();
}

TEST_F(KonvoiTest, DamagedRecordsAreRefused) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  // With itself as attack target, the convoy's handle appears twice in a row in the record. The
  // first match of its four bytes is therefore the own handle, and the next four bytes are the
  // target.
  convoy.SetAttackTargetHandle(convoy.GetHandle());
  const std::vector<uint8_t> valid = Record(convoy);
  const uint32_t self = convoy.GetHandle().GetValue();
  uint8_t selfBytes[4];
  std::memcpy(selfBytes, &self, 4);
  // The own handle, then the attack target (here the own handle too).
  const auto at = std::search(valid.begin(), valid.end(), selfBytes, selfBytes + 4);
  ASSERT_NE(at, valid.end());
  const size_t own = size_t(at - valid.begin());
  ASSERT_EQ(std::memcmp(&valid[own + 4], selfBytes, 4), 0);

  const auto load = [&](std::vector<uint8_t> image) {
    CKonvoi copy(convoy.GetHandle());
    MemStream in(image.data(), image.size());
    copy.Load(in, 2000);
    return copy.GetAttackTarget();
  };
  // A town handle where the attack target stands reads as no target.
  std::vector<uint8_t> foreign = valid;
  // A town's handle in the target field is not refused; it loads as no target.
  const uint32_t town = towns[1].GetValue();
  std::memcpy(&foreign[own + 4], &town, 4);
  EXPECT_EQ(load(foreign), CConvoyHandle());
  // Another slot's handle, six packets, a trade-order byte of 2, a short record.
  std::vector<uint8_t> other = valid;
  // Flipping the lowest bit of the own handle turns it into another slot's handle.
  other[own] ^= 1;
  std::vector<uint8_t> packets = valid;
  // The packet count sits after the own handle and target (8 bytes), then 4, then five 4-byte
  // fields, then 2, 4 and 2 bytes. The assertion confirms that this offset holds 0 for a convoy
  // without packets.
  const size_t packetCount = own + 8 + 4 + 4 * 5 + 2 + 4 + 2;
  ASSERT_EQ(packets[packetCount], 0);
  packets[packetCount] = 6;
  // 36 zero bytes follow the count of six, so the refusal comes from the count, not from the
  // record running short.
  packets.insert(packets.begin() + long(packetCount) + 1, 36, 0);
  std::vector<uint8_t> order = valid;
  // The byte after the packet count is the trade-order byte, and a value of 2 there is refused.
  order[packetCount + 1] = 2;
  std::vector<uint8_t> shortRecord(valid.begin(), valid.end() - 1);
  // Each damaged image must throw CLoadExeption with its own expected GetLine value. Any image
  // that loads without throwing fails the test.
  for (const auto& [name, image, line] :
       {std::tuple{"slot", other, 226}, std::tuple{"packets", packets, 231}, std::tuple{"order", order, 241},
        std::tuple{"short", shortRecord, 111}}) {
    SCOPED_TRACE(name);
    try {
      load(image);
      ADD_FAILURE() << "loaded";
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(e.GetLine(), line);
    }
  }
}

}  // namespace
