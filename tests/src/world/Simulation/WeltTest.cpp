#include <gtest/gtest.h>

#include "Simulation/Events/EventPlayerPirates.h"
#include "Map/NavTestData.h"
#include "Simulation/Map/DistanceMap.h"
#include "support/WorldFakes.h"

namespace {
// A game-time event that notes when it works, in the fake world's log.
class CNoteEvent : public CEventBase {
 public:
  explicit CNoteEvent(CFakeWorld& world) : m_World(world) {}
  uint8_t GetType() const override { return 40; }
  void Save(MemStream&) const override {}
  void Load(MemStream&, uint32_t) override {}
  uint32_t Work() override {
    m_World.Note("event");
    return 0;
  }

 private:
  CFakeWorld& m_World;
};

class WorldTest : public ::testing::Test {
 protected:
  CFakeWorld fake;
  CWelt& world = GetWelt();
};
}  // namespace

TEST(Calendar, DatesOfTicksAtDayAndYearEnds) {
  struct Case {
    uint32_t ticks;
    SDate date;
  } cases[] = {
      {0, {0, 1, 1}},          {255, {0, 1, 1}},         {256, {0, 2, 1}},          {31 * 256, {0, 1, 2}},
      {58 * 256, {0, 28, 2}},  {59 * 256, {0, 1, 3}},    {93439, {0, 31, 12}},      {93440, {1, 1, 1}},
      {149504000, {1600, 1, 1}}, {149504000 + 364 * 256 + 255, {1600, 31, 12}},
  };
  for (const auto& c : cases) EXPECT_EQ(CWelt::CalcDate(c.ticks), c.date) << c.ticks;
}

TEST(Calendar, DateToTicksTakesUnknownDaysAsTheFirstOfTheMonth) {
  constexpr uint32_t kYear1600 = 1600u * 365;
  struct Case {
    uint32_t day, month, year, days;
  } cases[] = {
      {1, 1, 1600, kYear1600},
      {30, 1, 1600, kYear1600 + 29},
      {31, 4, 1600, kYear1600 + 90},         // April has 30 days: the first of April
      {29, 2, 1600, kYear1600 + 31},         // no leap years
      {0, 3, 1600, kYear1600 + 59},
      {15, 13, 1600, kYear1600 + 365 + 14},  // a month above 12 starts the next year
      {40, 13, 1600, kYear1600 + 365 + 39},  // and takes no length limit
      {20, 0, 1600, kYear1600 + 19},         // month 0 counts as January
      {40, 0, 1600, kYear1600},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CWelt::DateToTicks(c.day, c.month, c.year), c.days * 256) << c.day << "." << c.month;

  // Every day of a year goes there and back.
  for (uint32_t day = 0; day < 365; ++day) {
    const uint32_t ticks = (kYear1600 + day) * 256;
    const SDate date = CWelt::CalcDate(ticks + 100);
    ASSERT_EQ(CWelt::DateToTicks(date.day, date.month, date.year), ticks) << day;
  }
}

TEST(Calendar, MapRegionsTruncateTowardsZero) {
  struct Case {
    int16_t x, y;
    SMapRegion expected;
  } cases[] = {{607, 639, {0, 0}}, {608, 640, {9, 0}}, {1216, 1280, {18, 5}}, {4863, 3839, {47, 11}}, {-607, -1, {0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(GetMapPosDescrIdx(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(WorldTest, NewWorldMakesFourNationsAndResetEmptiesEverything) {
  world.NewWorld();
  for (uint32_t i = 0; i < 4; ++i) ASSERT_NE(world.GetNation(i), nullptr);
  EXPECT_EQ(world.GetNation(4), nullptr);
  world.SetTime(149504000 + 300);
  const CStadtHandle town = fake.AddTown(1, 2);
  world.SetTownByNumber(town, 7);
  world.SetTownByNumber(fake.AddTown(3, 4), 7);  // a filled number keeps its town
  world.SetTownByNumber(town, 60);               // and 60 is no number
  EXPECT_EQ(world.GetTownByNumber(7), town);
  EXPECT_EQ(world.GetTownByNumber(60), CStadtHandle());
  const CConvoyHandle convoy = fake.AddConvoy();
  uint8_t distances[] = {1, 7, 0, 123};  // a table of one town
  MemStream in(distances, sizeof distances);
  GetDistanceMap().Load(in, 2000);
  fake.Take();

  world.Reset();
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"nation deleted 0", "nation deleted 1", "nation deleted 2",
                                                  "nation deleted 3"}));
  EXPECT_EQ(GetDistanceMap().GetSize(), 0);
  EXPECT_EQ(world.GetNation(0), nullptr);
  EXPECT_EQ(world.GetGameTime(), 0u);
  EXPECT_EQ(world.GetTownByNumber(7), CStadtHandle());
  EXPECT_FALSE(world.Towns().IsLive(town));
  EXPECT_FALSE(world.Convoys().IsLive(convoy));
  EXPECT_EQ(world.GetDate().year, 1600);  // kept until the next SetTime
}

TEST_F(WorldTest, TheDailyStepRunsOnEvery256thTickBeforeEventsConvoysAndStorms) {
  world.NewWorld();
  world.SetTime(255);
  fake.AddTrader();
  fake.AddTrader();
  fake.AddConvoy();
  fake.AddConvoy();
  fake.AddStorm();
  // A captain for hire whose trader is gone, in town number 1, which day 1 checks.
  fake.townNumbers = {{0, 0}, {10, 0}};
  fake.AddNpc(fake.AddTown(10, 0), IWorldNpcs::kCaptainForHire, CHaendlerHandle());
  (new CNoteEvent(fake))->Schedule(256);
  (new CNoteEvent(fake))->Schedule(257);
  fake.Take();

  world.Tick();
  EXPECT_EQ(world.GetGameTime(), 256u);
  EXPECT_EQ(world.GetDate(), (SDate{0, 2, 1}));
  EXPECT_EQ(world.GetDayOfYear(), 1);
  // Traders newest first, each told the weekday; the nations see the new date.
  EXPECT_EQ(fake.Take(),
            (std::vector<std::string>{"trader 1 weekday 1", "trader 0 weekday 1", "nation 0 on 2.1", "nation 1 on 2.1",
                                      "nation 2 on 2.1", "nation 3 on 2.1", "npc destroyed 0", "letters", "event",
                                      "convoy 1", "convoy 0", "storm 0"}));
  world.Tick();
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"event", "convoy 1", "convoy 0", "storm 0"}));

  // The weekday is the day number mod 7.
  for (auto [day, weekday] : {std::pair{7u, "0"}, {8u, "1"}, {13u, "6"}}) {
    world.SetTime(day * 256 - 1);
    world.Tick();
    EXPECT_EQ(fake.Take().front(), std::string("trader 1 weekday ") + weekday) << day;
  }
}

TEST_F(WorldTest, AConvoyThatRemovesItselfDoesNotStopTheOthers) {
  const CConvoyHandle a = fake.AddConvoy(), b = fake.AddConvoy(), c = fake.AddConvoy();
  world.SetTime(1000);
  fake.onConvoyStep = [&](CConvoyHandle convoy) {
    if (convoy == b) fake.convoyTable->Remove(b);
  };
  world.Tick();
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"convoy 2", "convoy 1", "convoy 0"}));
  world.Tick();
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"convoy 2", "convoy 0"}));

  // One that removes the convoy that was to come next leaves the rest of the walk for the
  // next tick instead of following a chain that is gone.
  fake.onConvoyStep = [&](CConvoyHandle convoy) {
    if (convoy == c) fake.convoyTable->Remove(a);
  };
  world.Tick();
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"convoy 2"}));
}

TEST_F(WorldTest, TheTownCheckReachesEveryTownNumberOnceInThirtyDays) {
  CHaendlerHandle trader = fake.AddTrader();
  std::vector<CStadtHandle> towns;
  for (int16_t n = 0; n < 60; ++n) {
    fake.townNumbers.emplace_back(n * 10, 5);
    towns.push_back(fake.AddTown(n * 10, 5));
    fake.AddNpc(towns.back(), IWorldNpcs::kCaptainForHire, CHaendlerHandle());
  }
  // Town 31 also holds, before its orphaned captain: a foreign handle, a pirate without
  // trader and a captain whose trader lives; after it a second orphaned captain.
  fake.townData[towns[31].GetValue()].npcs = {CStadtHandle::Make(0, 1).GetValue()};
  const CNPCHandle pirate = fake.AddNpc(towns[31], 13, CHaendlerHandle());
  const CNPCHandle hired = fake.AddNpc(towns[31], IWorldNpcs::kCaptainForHire, trader);
  const CNPCHandle first = fake.AddNpc(towns[31], IWorldNpcs::kCaptainForHire, CHaendlerHandle());
  const CNPCHandle second = fake.AddNpc(towns[31], IWorldNpcs::kCaptainForHire, CHaendlerHandle());

  for (uint32_t day = 30; day < 60; ++day) {
    world.SetTime(day * 256);
    world.DailyTownCheck();
  }
  EXPECT_EQ(fake.Take().size(), 60u);
  EXPECT_FALSE(fake.Exists(first));
  EXPECT_TRUE(fake.Exists(second));
  EXPECT_TRUE(fake.Exists(pirate));
  EXPECT_TRUE(fake.Exists(hired));
  world.SetTime(61 * 256);
  world.DailyTownCheck();
  EXPECT_FALSE(fake.Exists(second));
}

TEST_F(WorldTest, TownNumbersResolveThroughTheirPositions) {
  fake.townNumbers = {{5, 5}, {7, 7}};
  const CStadtHandle older = fake.AddTown(7, 7);
  const CStadtHandle newer = fake.AddTown(7, 7);
  EXPECT_EQ(GetTownHandleByNumber(1), newer);  // the first in table order
  EXPECT_EQ(GetTownHandleByNumber(0), CStadtHandle());
  EXPECT_EQ(GetTownHandleByNumber(2), CStadtHandle());
  fake.towns->Remove(newer);
  EXPECT_EQ(GetTownHandleAtPos(7, 7), older);
}

TEST_F(WorldTest, TravelTimesInDaysRoundedByAHalf) {
  const CStadtHandle a = fake.AddTown(0, 0), b = fake.AddTown(1, 1);
  const CStadtHandle far = fake.AddTown(2, 2), lost = fake.AddTown(3, 3);
  navtest::CTestTownSites sites;
  sites.sites = {{a, 0, {}}, {b, 1, {}}, {far, 70, {}}};  // the last town has no slot at all
  // A table of two towns: 100 map units from a to b, 50 back.
  std::vector<uint8_t> table = {2, 0, 0, 100, 0, 50, 0, 0, 0, CDistanceMap::kEndByte};
  MemStream in(table.data(), table.size());
  GetDistanceMap().Load(in, 2000);
  const CConvoyHandle convoy = fake.AddConvoy({.speed = 10});
  const CConvoyHandle stopped = fake.AddConvoy({.speed = 0});
  EXPECT_EQ(CalcTravelTime(a, b, convoy).GetRaw(), 4301850 + 0x8000);  // 100 * 2^24 / 390
  EXPECT_EQ(CalcTravelTime(b, a, convoy).GetRaw(), 2150925 + 0x8000);
  EXPECT_EQ(CalcTravelTime(a, b, CConvoyHandle()).GetRaw(), 16804 + 0x8000);  // speed term 99,840
  EXPECT_EQ(CalcTravelTime(a, b, stopped).GetRaw(), 16804 + 0x8000);
  EXPECT_EQ(CalcTravelTime(a, CStadtHandle(), convoy).GetRaw(), 0xFF0000);
  // A town outside the table reads 0xFFFF: d = -1.
  EXPECT_EQ(CalcTravelTime(a, far, CConvoyHandle()).GetRaw(), -168 + 0x8000);
  EXPECT_EQ(CalcTravelTime(lost, a, CConvoyHandle()).GetRaw(), -168 + 0x8000);
}

// The travel times follow the sea around a wall: between towns through the distance table,
// which a world that has towns but no table builds from the routes (no table file here),
// and between positions along the route.
TEST_F(WorldTest, TravelTimesFollowTheSea) {
  const navtest::CInstalledChart chart(navtest::WallChart());
  const CMapPos westPos = navtest::Middle(4, 4), eastPos = navtest::Middle(28, 4);
  const CStadtHandle west = fake.AddTown(westPos.x, westPos.y), east = fake.AddTown(eastPos.x, eastPos.y);
  navtest::CTestTownSites sites;
  sites.sites = {{west, 0, westPos}, {east, 1, eastPos}};
  NavData().ResizeTownRouteCache(1);
  ASSERT_EQ(GetDistanceMap().GetSize(), 0);

  const CFixed16 there = CalcTravelTime(west, east, CConvoyHandle());
  ASSERT_EQ(GetDistanceMap().GetSize(), 2);
  const int64_t around = GetDistanceMap().GetDistance(0, 1), back = GetDistanceMap().GetDistance(1, 0);
  EXPECT_GT(around, 24 * 4);  // longer than the straight line through the wall
  EXPECT_EQ(there.GetRaw(), (around << 32) / 99840 / 256 + 0x8000);
  EXPECT_EQ(CalcTravelTime(east, west, CConvoyHandle()).GetRaw(), (back << 32) / 99840 / 256 + 0x8000);

  EXPECT_EQ(CalcTravelTimeBetweenPositions(westPos.x, westPos.y, eastPos.x, eastPos.y, 10), around * 65536 / 390);
  // Two points at sea on either side of the wall, at speed 0 (the term 9984).
  const CMapPos p = navtest::Middle(2, 8), q = navtest::Middle(30, 8);
  const uint32_t route = *NavData().GetRouteLength(p, q);
  EXPECT_GT(route, NMapMath::Length(p, q));
  EXPECT_EQ(CalcTravelTimeBetweenPositions(p.x, p.y, q.x, q.y, 0), uint64_t{route} * 65536 / 9984);
  // Without navigation data the straight line counts.
  NavData_Release();
  EXPECT_EQ(CalcTravelTimeBetweenPositions(p.x, p.y, q.x, q.y, 0), uint64_t{NMapMath::Length(p, q)} * 65536 / 9984);
}

TEST_F(WorldTest, SavingNeedsAGameAndNoRefusingBattle) {
  EXPECT_FALSE(world.CanSaveGame());
  world.SetTime(5);
  EXPECT_TRUE(world.CanSaveGame());
  fake.AddBattle();
  EXPECT_TRUE(world.CanSaveGame());
  fake.AddBattle({.allowsSave = false});
  EXPECT_FALSE(world.CanSaveGame());
}

TEST_F(WorldTest, ANewLevelKeepsEachTownsShareOfItsTradeLimit) {
  const CStadtHandle small = fake.AddTown(0, 0), large = fake.AddTown(1, 1);
  fake.townData[small.GetValue()].counter = CFixed16::FromRaw(3 * 65536 / 2);  // half of 3
  fake.townData[large.GetValue()].rank = 1;
  fake.townData[large.GetValue()].counter = CFixed16::FromInt(5);  // all of 5
  world.SetLevel(0);
  EXPECT_EQ(fake.townData[small.GetValue()].counter.GetRaw(), 3 * 65536 / 2);
  world.SetLevel(1);
  EXPECT_EQ(fake.level, 1);
  EXPECT_EQ(fake.townData[small.GetValue()].counter, CFixed16::FromInt(3));
  EXPECT_EQ(fake.townData[large.GetValue()].counter, CFixed16::FromInt(10));
}

namespace {
// Twelve towns, the larger the lower their number; the smallest is a governor's seat and
// never gets a pirate. The player has rank 2.
class PiratesTest : public WorldTest {
 protected:
  PiratesTest() {
    fake.player = fake.AddTrader();
    fake.ranks[fake.player.GetValue()] = 2;
    for (int16_t i = 0; i < 12; ++i) {
      towns.push_back(fake.AddTown(i, i));
      fake.townData[towns.back().GetValue()].population = 1200 - 100 * i;
    }
    fake.townData[towns[11].GetValue()].flags = IWorldTowns::kGovernorsSeat;
    world.SetTime(1000);
  }
  CNPCHandle Pirate(int town, bool engaged, CHaendlerHandle trader = {}) {
    return fake.AddNpc(towns[town], IWorldNpcs::kPirate, trader, engaged);
  }
  static uint32_t ScheduledAt() {
    CEventBase* event = CEventIterator(CEventPlayerPirates::kClass).Next();
    return event ? event->GetDueTime() : 0;
  }
  std::vector<CStadtHandle> towns;
};
}  // namespace

TEST_F(PiratesTest, MissingPiratesAreMadeInTheSmallestTownsUpToFive) {
  fake.ranks[fake.player.GetValue()] = 1;
  world.UpdatePlayerPirates(false);
  EXPECT_TRUE(fake.Take().empty());
  EXPECT_EQ(ScheduledAt(), 0u);

  fake.ranks[fake.player.GetValue()] = 2;
  Pirate(0, true);
  Pirate(1, true);
  world.UpdatePlayerPirates(false);
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"npc 2 made in 10", "npc 3 made in 9", "npc 4 made in 8"}));
  EXPECT_EQ(ScheduledAt(), 1000u + 7680);
  // A periodic run with one free and one engaged pirate fills up to five and moves nobody.
  fake.npcData.clear();
  for (CStadtHandle town : towns) fake.townData[town.GetValue()].npcs.clear();
  Pirate(0, false);
  Pirate(1, true);
  world.UpdatePlayerPirates(true);
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"npc 7 made in 10", "npc 8 made in 9", "npc 9 made in 8"}));
  world.UpdatePlayerPirates(false);  // five are there
  EXPECT_TRUE(fake.Take().empty());
  // The event is scheduled once.
  GetEventSystem().RunDue(1000 + 7680);
  EXPECT_EQ(ScheduledAt(), 1000u + 2 * 7680);
}

TEST_F(PiratesTest, ThreeEngagedPiratesSendTheFreeOnesAway) {
  for (int i = 0; i < 3; ++i) Pirate(i, true);
  const CNPCHandle a = Pirate(3, false), b = Pirate(4, false);
  world.UpdatePlayerPirates(true);
  EXPECT_FALSE(fake.Exists(a));
  EXPECT_FALSE(fake.Exists(b));
  const CNPCHandle c = Pirate(5, false);
  world.UpdatePlayerPirates(false);
  EXPECT_FALSE(fake.Exists(c));
}

TEST_F(PiratesTest, APeriodicRunMovesTwoFreePiratesUnlessTheyWorkForATrader) {
  const CNPCHandle loose = Pirate(0, false);
  Pirate(1, false, fake.AddTrader());
  world.UpdatePlayerPirates(true);
  const auto log = fake.Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("npc 0 to ", 0), 0u);
  const CStadtHandle now = fake.npcData[loose.GetValue()].town;
  EXPECT_NE(now, towns[0]);
  EXPECT_NE(now, towns[1]);
  EXPECT_NE(now, towns[11]);
}

TEST_F(PiratesTest, TooFewTownsWithoutAPirateChangeNothing) {
  for (int i = 0; i < 7; ++i) Pirate(i, false);  // towns 7 to 10 are left
  world.UpdatePlayerPirates(false);
  world.UpdatePlayerPirates(true);
  EXPECT_TRUE(fake.Take().empty());
  EXPECT_EQ(ScheduledAt(), 0u);
  EXPECT_EQ(world.CountMarkedTowns(), 1);
}
