#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventConvoyTimer.h"
#include "Simulation/Events/EventExpropriation.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventNationTimers.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Events/EventShipRepair.h"
#include "Simulation/Events/EventStorm.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownCalamities.h"
#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Events/EventTownOffice.h"
#include "Simulation/Events/EventTownState.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Nation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "support/ProgramWorld.h"

namespace {

void NewGame(uint32_t seed) {
  CGameInfo& info = GetGameInfo();
  info.Reset();
  info.m_sFirstName = u"Anne";
  info.m_sSurname = u"Bonny";
  CProgramWorld::RunStages(seed);
}

// The scheduled events of each class.
std::map<uint8_t, std::vector<const CEventBase*>> EventsByClass() {
  std::map<uint8_t, std::vector<const CEventBase*>> events;
  for (CEventIterator it; const CEventBase* event = it.Next();) events[event->GetType()].push_back(event);
  return events;
}

uint8_t ReverseBits(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((v >> i) & 1) << (7 - i)));
  return r;
}

// Runs the world's ticks up to the time.
void RunTo(uint32_t until) {
  while (GetWelt().GetGameTime() < until) GetSynchronisation().DoTick(false);
}

}  // namespace

TEST(WorldEvents, ANewGameHoldsTheStandingEventsAndThePlayerBringsHis) {
  CProgramWorld program;
  NewGame(31);
  const uint32_t now = GetWelt().GetGameTime();
  auto events = EventsByClass();
  // One of each standing event, four local traders by region, a town day per town and the
  // four nations' timers.
  for (uint8_t id : {9, 10, 15, 20, 34}) EXPECT_EQ(events[id].size(), 1u) << int(id);
  ASSERT_EQ(events[12].size(), 4u);
  for (const CEventBase* event : events[12]) {
    const uint32_t region = (event->GetDueTime() - now - 1) / 512;
    EXPECT_EQ(event->GetDueTime(), now + 512 * region + 1);
  }
  EXPECT_EQ(events[5].size(), 4u);
  EXPECT_EQ(events[34].front()->GetDueTime(), now + 93440);
  EXPECT_EQ(events[9].front()->GetDueTime(), now + 1);
  size_t towns = 0;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle town) {
    ++towns;
    const CEventTownDay* day = CEventTownDay::Find(town);
    ASSERT_NE(day, nullptr);
    // The towns' days spread over the day by their slots, bits reversed.
    EXPECT_EQ(day->GetDueTime() % 256, ReverseBits(static_cast<uint8_t>(town.GetIndex())));
    // A second request gives the first.
    EXPECT_EQ(CEventTownDay::Create(town), CEventHandle());
  });
  EXPECT_EQ(events[7].size(), towns);
  // The peace event's dates lie 50 to 300 days on, in steps of 25 days.
  const CEventPeace& peace = *CEventPeace::Find();
  for (uint8_t a = 0; a < 4; ++a)
    for (uint8_t b = a + 1; b < 4; ++b) {
      const uint32_t date = peace.ChangeDate(a, b);
      EXPECT_EQ((date - now) % 6400, 0u);
      EXPECT_GE(date - now, 2u * 6400);
      EXPECT_LE(date - now, 12u * 6400);
    }
  EXPECT_EQ(peace.ChangeDate(4, 1), 0u);
  EXPECT_THROW(peace.ChangeDate(2, 2), std::exception);

  CProgramWorld::PreRunAndStart();
  events = EventsByClass();
  for (uint8_t id : {21, 27, 30}) EXPECT_EQ(events[id].size(), 1u) << int(id);
  // The running game saves, loads and saves the same with all of them.
  const std::vector<uint8_t> image = CProgramWorld::SaveImage();
  std::vector<uint8_t> copy = image;
  MemStream in(copy.data(), copy.size());
  GetSynchronisation().LoadFromStream(in, false);
  EXPECT_TRUE(CProgramWorld::SaveImage() == image);
}

TEST(WorldEvents, NationsRaidTheirRivalsOnceInFourteenDaysAndSendTreasureFleets) {
  CProgramWorld program;
  NewGame(32);
  CProgramWorld::PreRunAndStart();
  CWelt& world = GetWelt();
  CHaendler& player = *GetPlayerHandle().Get();
  player.SetRank(6);
  CEventPeace& peace = *CEventPeace::Find();
  // The player has no office in the towns of nations 1 and 2: both weights are 0 and the
  // second nation raids. Their war lasts beyond the fourteen days below, whatever the world's
  // own date for their next peace.
  peace.SetRelation(1, 2, CNation::kWar, world.GetGameTime() + 30 * CWelt::kTicksPerDay);
  const uint32_t before = peace.GetLastRaid();
  peace.SendRaid(1, 2);
  const CConvoyHandle raider = peace.GetLastRaider();
  // The seed's world has a convoy to send: a raid that makes none would leave this test empty.
  ASSERT_NE(raider.Get(), nullptr);
  EXPECT_NE(peace.GetLastRaid(), before);
  EXPECT_EQ(raider.Get()->GetNationByte(), 2);
  EXPECT_EQ(raider.Get()->CConvoyEnlisted::GetType(), CONVOY_BUCCANEER);
  EXPECT_EQ(peace.GetLastRaid(), world.GetGameTime());
  // Within fourteen days nothing more; after them the buccaneer at sea stops another raid.
  world.SetNationRelation(0, 3, CNation::kWar);
  peace.SendRaid(0, 3);
  EXPECT_EQ(peace.GetLastRaider(), raider);
  RunTo(world.GetGameTime() + 3585);
  ASSERT_NE(raider.Get(), nullptr);
  ASSERT_EQ(raider.Get()->CConvoyEnlisted::GetType(), CONVOY_BUCCANEER);
  world.SetNationRelation(1, 2, CNation::kWar);
  peace.SendRaid(1, 2);
  EXPECT_EQ(peace.GetLastRaider(), raider);

  // Spain's fleet: none of the other nations sends one; while one sails the step retries.
  CEventNationTimers& england = *CEventNationTimers::Find(0);
  EXPECT_EQ(england.TreasureFleetStep(), CEventNationTimers::kNoFleetDelay);
  CEventNationTimers& spain = *CEventNationTimers::Find(3);
  CNation& nation = *world.GetNation(3);
  bool atSea = false;
  for (CConvoyHandle fleet : nation.GetTreasureFleets()) atSea = atSea || fleet.Get();
  if (!atSea) {
    const uint32_t delay = spain.TreasureFleetStep();
    EXPECT_GE(delay, 38400u);
    EXPECT_LT(delay, 64000u);
    for (CConvoyHandle fleet : nation.GetTreasureFleets()) atSea = atSea || fleet.Get();
  }
  ASSERT_TRUE(atSea);
  const uint16_t strength = spain.GetFleetStrength();
  EXPECT_EQ(spain.TreasureFleetStep(), CEventNationTimers::kFleetAtSeaDelay);
  EXPECT_EQ(spain.GetFleetStrength(), strength);
  // The fleet's types reach the strength with the largest ships first.
  const std::vector<uint8_t> types = CEventNationTimers::ChooseFleetTypes(3, 5, 250);
  EXPECT_EQ(types.size(), 5u);
  EXPECT_EQ(CEventNationTimers::ChooseFleetTypes(3, 2, 0).size(), 2u);
}

TEST(WorldEvents, TownAndWorldEventsKeepTheirRules) {
  CProgramWorld program;
  NewGame(33);
  CWelt& world = GetWelt();
  // Without a player the rats strike nowhere.
  CEventTownCalamities& calamities = *CEventTownCalamities::GetInstance();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(calamities.ChooseRatsTown(4), CStadtHandle());
  CProgramWorld::PreRunAndStart();
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  CHaendler& player = *playerHandle.Get();
  const CStadtHandle home = player.GetHomeTown();
  // The player's store holds little food: in 21 of 100 cases a random town is struck.
  int struck = 0;
  for (int i = 0; i < 2000; ++i) struck += calamities.ChooseRatsTown(4).Get() ? 1 : 0;
  EXPECT_GT(struck, 2000 * 15 / 100);
  EXPECT_LT(struck, 2000 * 27 / 100);

  // Town-state events: delay 0 comes at the next tick, the longest stays at the last tick.
  const uint32_t now = world.GetGameTime();
  EXPECT_EQ(GetEventSystem().GetDueTime(CEventTownState::CreateTownStateEvent(home, 0, 3)), now + 1);
  EXPECT_EQ(GetEventSystem().GetDueTime(CEventTownState::CreateTownStateEvent(home, 0xFFFFFFFF, 3)), 0xFFFFFFFFu);
  EXPECT_EQ(CEventTownState::CreateTownStateEvent(home, 5, 9), CEventHandle());
  EXPECT_EQ(CEventTownState::CreateTownFlagsEvent(home, 5, 0, 0), CEventHandle());

  // Supply convoys: one to five transports, as many escorts.
  EXPECT_EQ(CEventTownDay::SupplyShips(0, 0), 1u);
  EXPECT_EQ(CEventTownDay::SupplyShips(400, 0), 2u);
  EXPECT_EQ(CEventTownDay::SupplyShips(UINT32_MAX, UINT32_MAX), 5u);
  const CConvoyHandle supply = CEventTownDay::SendSupplyConvoy(home);
  ASSERT_TRUE(supply.Get());
  EXPECT_EQ(supply.Get()->CConvoyEnlisted::GetType(), CONVOY_TRANSPORT);
  EXPECT_EQ(supply.Get()->GetShipCount() % 2, 0);
  EXPECT_GE(supply.Get()->GetShipCount(), 2);
  EXPECT_EQ(supply.Get()->CountBattleShips(), supply.Get()->GetShipCount() / 2);
  // The nation's luxury shortage, which scripts switch, leaves the goods out as the town's own
  // shortage does.
  const auto cargo = [](CConvoyHandle convoy) {
    int32_t sum = 0;
    for (uint8_t g = NGoods::GEWUERZE; g <= NGoods::SIEDLER; ++g) sum += convoy.Get()->GetGoods(g);
    return sum;
  };
  EXPECT_GT(cargo(supply), 0);
  CNation& supplier = *world.GetNation(home->GetNation());
  supplier.SetLuxuryShortage(true);
  const CConvoyHandle bare = CEventTownDay::SendSupplyConvoy(home);
  supplier.SetLuxuryShortage(false);
  ASSERT_TRUE(bare.Get());
  EXPECT_EQ(cargo(bare), 0);

  // Loans: a day's offers are equal in every town, also 256 days on; an equal one is raised.
  CStadtHandle other;
  world.Towns().WalkTakingNextFirst([&](CStadtHandle town) {
    if (!(town == home)) other = town;
  });
  LoanOffer a, b;
  const int32_t amount = CEventLoan::MakeBorrowOffer(a, 1, home, 0);
  EXPECT_EQ(CEventLoan::MakeBorrowOffer(b, 1, other, 0), amount);
  EXPECT_EQ(a.repayment, b.repayment);
  EXPECT_EQ(CEventLoan::MakeBorrowOffer(b, 1, other, amount), amount + 1000);
  // The day seeds the draw: 256 days on the offer comes again, the next day it is another.
  const uint32_t today = world.GetGameTime();
  world.SetTime(today + 256 * CWelt::kTicksPerDay);
  EXPECT_EQ(CEventLoan::MakeBorrowOffer(b, 1, other, 0), amount);
  world.SetTime(today + CWelt::kTicksPerDay);
  EXPECT_NE(CEventLoan::MakeBorrowOffer(b, 1, other, 0), amount);
  world.SetTime(today);
  // A tenth of three or four times the gold: nothing below 3 gold, whatever the day's draw.
  player.GetAccount().Init(2, true);
  EXPECT_EQ(CEventLoan::MakeLendRequest(a, home, false), 0);
  player.GetAccount().Init(50000, true);
  EXPECT_EQ(CEventLoan::MakeLendRequest(a, home, false), 1);
  EXPECT_EQ(a.creditor, playerHandle);

  // The town-office check visits the towns 128 to 191 ticks apart.
  CEventTownOffice& office = *static_cast<CEventTownOffice*>(CEventIterator(CEventTownOffice::kClassId).Next());
  for (int i = 0; i < 70; ++i) {
    const uint32_t delay = office.Work();
    ASSERT_GE(delay, 128u);
    ASSERT_LE(delay, 191u);
  }

  // A repair of no time mends the whole hull at its first run, 8 ticks on.
  const CSchiffHandle ship = CreateSchiff(home, playerHandle, TYP_FLEUTE);
  // The record looked up anew at each use: ships the runs make move the table.
  const auto record = [&]() -> CSchiff& { return *ship.Get(); };
  record().SetHull(record().GetMaxHull() / 3);
  ASSERT_TRUE(record().StartRepair(0));
  const CEventShipRepair& repair = *CEventShipRepair::Find(ship);
  EXPECT_EQ(repair.GetHullPerStep(), 0xFFFF);
  EXPECT_EQ(repair.GetDueTime(), world.GetGameTime() + 8);
  RunTo(world.GetGameTime() + 8);
  EXPECT_EQ(record().GetHull(), record().GetMaxHull());
  EXPECT_EQ(record().GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(CEventShipRepair::Find(ship), nullptr);

  // A missing hull of exactly 65,536 per step keeps the field's largest step, not the 0 that
  // showed no progress and read back from a save as 2,048.
  ASSERT_GE(record().GetMaxHull(), 2 * 65536);
  record().SetHull(record().GetMaxHull() - 2 * 65536);
  ASSERT_TRUE(record().StartRepair(16));
  const CEventShipRepair& exact = *CEventShipRepair::Find(ship);
  EXPECT_EQ(exact.GetHullPerStep(), 0xFFFF);
  std::vector<uint8_t> saved = MemStream::SaveTwoPass([&](MemStream& s) { exact.Write(s); });
  MemStream savedIn(saved.data(), saved.size());
  const std::unique_ptr<CEventBase> read = CEventBase::Read(savedIn, CSynchronisation::kSaveVersion);
  EXPECT_EQ(static_cast<const CEventShipRepair&>(*read).GetHullPerStep(), 0xFFFF);
  RunTo(world.GetGameTime() + 8);
  EXPECT_EQ(record().GetHull(), record().GetMaxHull() - 65537);
  RunTo(world.GetGameTime() + 8);
  EXPECT_EQ(record().GetHull(), record().GetMaxHull());
  EXPECT_EQ(CEventShipRepair::Find(ship), nullptr);

  // Expropriation: six runs without regard, then one office; counters of nations with regard
  // stay 0.
  CEventExpropriation& expropriation = *CEventExpropriation::GetInstance();
  player.SetReputation(0, 0);
  ASSERT_EQ(player.GetRepLevel(0), 0);
  for (uint8_t run = 1; run <= 5; ++run) {
    expropriation.Work();
    EXPECT_EQ(expropriation.GetCounter(0), run);
  }
  expropriation.Work();
  EXPECT_EQ(expropriation.GetCounter(0), 0);

  // Storms go from the west or south edge to the north or east edge, and back.
  for (uint8_t start = 0; start < 4; ++start)
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CEventStorm::TargetEdge(start) >= 2, start < 2);
  for (int i = 0; i < 50; ++i) {
    const CMapPos west = CEventStorm::PointOnEdge(CEventStorm::kWest);
    EXPECT_EQ(west.x, -300);
    EXPECT_GE(west.y, 2650);
    EXPECT_LT(west.y, 3600);
  }

  // A patrol order that ends hands over to an expired pursuit order: the convoy leaves the
  // chart by its north-east corner.
  // A computer convoy lying in a town: the home town's when one lies there.
  CConvoyHandle lying;
  CStadtHandle place;
  const auto findIn = [&](CStadtHandle town) {
    if (lying.Get()) return;
    for (CConvoyHandle convoy : town.Get()->GetConvoys())
      if (convoy.Get() && !(convoy.Get()->GetOwner() == playerHandle)) lying = convoy, place = town;
  };
  findIn(home);
  world.Towns().WalkTakingNextAfter(findIn);
  ASSERT_NE(lying.Get(), nullptr) << "no computer convoy lies in a town";
  CKonvoi& convoy = *lying.Get();
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) {
    s.WriteU8(0);
    s.WriteU32(0);
    lying.MemoryWrite(s);
    place.MemoryWrite(s);
    s.WriteU32(0);
    for (uint8_t v : {0, 0, 0, 0}) s.WriteU8(v);
    s.WriteU8(CEventBase::kEndByte);
  });
  MemStream in(image.data(), image.size());
  CEventBase::Read(in, 2000).release()->Schedule(world.GetGameTime() + 1);
  RunTo(world.GetGameTime() + 2);
  EXPECT_TRUE(convoy.GetConvoyFlags() & CONVOY_FLAG_LEAVE_MAP);
  EXPECT_EQ(convoy.GetDestination(), CMapPos(CEventConvoyTimer::kExitX, CEventConvoyTimer::kExitY));
}
