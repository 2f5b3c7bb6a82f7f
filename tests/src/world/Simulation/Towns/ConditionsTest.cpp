/*
 * Tests for town conditions: plague, rats, strike, gold rush, blockade, famine, quality of life,
 * wealth levels, battles, storms, celebrations and the save record of the state part. The fixture
 * builds on CTownFixture with the simple economy and counts each emission of the town-changed
 * signal in `changes`. Town() sets the count back to zero, so each check sees only what the test
 * itself caused. Tests read the fixture's recorded state events, chronicles, messages and rats
 * letters. The signal is disconnected before the base teardown, so the lambda that captures this
 * cannot outlive the fixture.
 */
#include <gtest/gtest.h>

#include "Simulation/Towns/TownSignals.h"
#include "TownFixture.h"

namespace {
using namespace NGoods;
using namespace NTownState;
// Quality of life in fixed point, 256 per whole unit; for example Alq(41) = 10496.
constexpr int16_t Alq(int whole) { return static_cast<int16_t>(whole * 256); }

class Conditions : public CTownFixture {
 protected:
  void SetUp() override {
    CTownFixture::SetUp();
    UseSimpleEconomy();
    // The connection is kept so TearDown can disconnect it. The slot ignores which town changed.
    m_Connection = GetTownChangedSignal().connect([this](CStadtHandle) { ++changes; });
  }
  void TearDown() override {
    m_Connection.disconnect();
    CTownFixture::TearDown();
  }
  // A town of 1200 people (in an office of the player when asked) with the quality of life
  // given.
  CStadt& Town(int alq, bool playerOffice = false) {
    // 300 worker units at four people each make 1200 people.
    CStadt& town = PeopledTown(300, playerOffice, 12);
    // AlterAlq takes a difference, so subtracting the current value sets the exact one asked for.
    town.AlterAlq(Alq(alq) - town.GetAlq());
    changes = 0;
    return town;
  }
  int changes = 0;

 private:
  sigc::connection m_Connection;
};

TEST_F(Conditions, PlagueStartCourseAndEnd) {
  CStadt& town = Town(50, true);
  town.SetPlague(true);
  EXPECT_TRUE(town.HasState(kPlague | kPlagueHold));
  // Plague lowers 50 by 9 to 41. The end event is due in 7680 ticks, which is 30 days.
  EXPECT_EQ(town.GetAlq(), Alq(41));
  EXPECT_EQ(town.GetWealthLevel(), 3);  // held at 3 while the quality of life stays in 41..60
  EXPECT_EQ(stateEvents, (std::vector<SStateEvent>{{town.GetHandle(), 7680, CStadtZustand::kEndPlague}}));
  EXPECT_EQ(chronicles.size(), 1u);
  EXPECT_EQ(CountMessages(27), 1u);
  EXPECT_EQ(changes, 1);
  // Consumption of wood and clothing doubles.
  EXPECT_EQ(town.GetDailyConsumption(HOLZ), 2 * town.GetDailyConsumption(RUM));
  EXPECT_EQ(town.GetDailyConsumption(KLEIDUNG), 2 * town.GetDailyConsumption(RUM));

  town.SetPlague(true);  // a second plague changes nothing
  EXPECT_EQ(stateEvents.size(), 1u);
  EXPECT_EQ(CountMessages(27), 1u);

  // 41 + 19 = 60, the top of the held range.
  town.AlterAlq(Alq(19));  // 60: still held
  EXPECT_EQ(town.GetWealthLevel(), 3);
  town.AlterAlq(Alq(1));   // 61 lets go
  EXPECT_EQ(town.GetWealthLevel(), 4);
  EXPECT_FALSE(town.HasState(kPlagueHold));

  changes = 0;
  // Ending the plague clears the bit and announces once. A second end finds nothing to change and
  // stays silent.
  town.EndCondition(CStadtZustand::kEndPlague);
  EXPECT_FALSE(town.HasState(kPlague));
  EXPECT_EQ(changes, 1);
  town.EndCondition(CStadtZustand::kEndPlague);  // ending twice is harmless
  EXPECT_EQ(changes, 1);
}

// Plague in a town at 30 drops it to 10 and wealth level 0, with neither chronicle nor message.
TEST_F(Conditions, PlagueInAPoorTown) {
  CStadt& town = Town(30);
  town.SetPlague(false);
  EXPECT_EQ(town.GetAlq(), Alq(10));
  EXPECT_EQ(town.GetWealthLevel(), 0);
  EXPECT_TRUE(chronicles.empty());
  EXPECT_EQ(CountMessages(27), 0u);  // the player has no office here
}

TEST_F(Conditions, RatsEatThePlayersFood) {
  CStadt& town = Town(65, true);
  // Each of the four foods in the player's office starts at 100 units.
  CFakeOffice& office = FirstOffice(town);
  for (uint8_t g : {WEIZEN, FRUCHT, MAIS, FLEISCH}) office.store.AlterUnits(g, 100);
  town.SetRats(true);
  EXPECT_TRUE(town.HasState(kRats));
  EXPECT_EQ(stateEvents.back().kind, CStadtZustand::kEndRats);
  EXPECT_EQ(CountMessages(30), 1u);
  ASSERT_EQ(ratsLetters.size(), 1u);
  // Each food loses between 30 and 49 units. The letter lists the losses in the order wheat,
  // fruit, maize, meat.
  for (int i = 0; i < 4; ++i) {
    const uint8_t g = std::array{WEIZEN, FRUCHT, MAIS, FLEISCH}[i];
    EXPECT_GE(ratsLetters[0][i], 30);
    EXPECT_LE(ratsLetters[0][i], 49);
    EXPECT_EQ(office.store.GetUnits(g), 100 - ratsLetters[0][i]);
  }
  // Rats double the consumption of wheat, measured against rum.
  EXPECT_EQ(town.GetDailyConsumption(WEIZEN), 2 * town.GetDailyConsumption(RUM));
  town.EndCondition(CStadtZustand::kEndRats);
  EXPECT_FALSE(town.HasState(kRats));
}

TEST_F(Conditions, RatsSpareSmallStores) {
  // 400 barrels pass for a player of rank 2 only below 102; a player of rank 0 counts as rank 1.
  struct Case {
    uint8_t rank;
    int16_t barrels;
    bool eaten;
  } cases[] = {{2, 25, false}, {2, 26, true}, {0, 12, false}, {0, 13, true}};
  for (const Case& c : cases) {
    CStadt& town = Town(65, true);
    Trader(player)->rank = c.rank;
    for (uint8_t g : {WEIZEN, FRUCHT, MAIS, FLEISCH}) FirstOffice(town).store.AlterUnits(g, c.barrels);
    // The letters are cleared before each case, so only this town's letter is counted.
    ratsLetters.clear();
    town.SetRats(false);
    EXPECT_EQ(ratsLetters.size(), c.eaten ? 1u : 0u) << int{c.rank} << " " << c.barrels;
  }
}

// Each setter schedules its own end. The blockade takes 5 × 256 = 1280 ticks and the strike the
// 1000 ticks passed in. The stay-away schedules no end.
TEST_F(Conditions, StrikeGoldRushAndOtherTimedConditions) {
  CStadt& town = Town(65);
  town.SetStrike(1000);
  town.SetGoldRush();
  town.SetBlockade(5);
  town.SetProductionStop();
  town.SetCondition3();
  town.SetStayAway();
  town.SetLastSabotage(3);
  EXPECT_EQ(stateEvents,
            (std::vector<SStateEvent>{{town.GetHandle(), 1000, CStadtZustand::kEndStrike},
                                      {town.GetHandle(), 7680, CStadtZustand::kEndGoldRush},
                                      {town.GetHandle(), 1280, CStadtZustand::kEndBlockade},
                                      {town.GetHandle(), 3584, CStadtZustand::kEndProductionStop},
                                      {town.GetHandle(), 7680, CStadtZustand::kEndCondition3},
                                      {town.GetHandle(), 3584, CStadtZustand::kEndSabotage}}));
  // The blockade caps the gold rush's gain and empties the purses.
  EXPECT_EQ(town.GetAlq(), Alq(15));
  EXPECT_EQ(town.GetWealthLevel(), 0);
  EXPECT_EQ(town.GetDailyConsumption(WERKZEUG), 2 * town.GetDailyConsumption(RUM));
  EXPECT_EQ(town.GetLastSabotage(), 3);
  town.SetLastSabotage(4);  // one at a time
  EXPECT_EQ(town.GetLastSabotage(), 3);

  changes = 0;
  // The loop walks the kinds by number from kEndStrike to kEndStayAway, which relies on their
  // order in CStadtZustand.
  for (uint8_t kind = CStadtZustand::kEndStrike; kind <= CStadtZustand::kEndStayAway; ++kind) town.EndCondition(kind);
  EXPECT_EQ(changes, 0);  // these ends are silent
  EXPECT_FALSE(town.HasState(kStrike | kProductionStop | kStayAway));
  // Each of these four ends announces once, giving 4 changes.
  for (uint8_t kind : {CStadtZustand::kEndGoldRush, CStadtZustand::kEndBlockade, CStadtZustand::kEndCondition3,
                       CStadtZustand::kEndSabotage})
    town.EndCondition(kind);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(town.GetState() & (kGoldRush | kBlockade | kCondition3), 0u);
  EXPECT_EQ(town.GetLastSabotage(), 0);
}

// Food runs out while every other good has plenty, so only the missing food drives the famine
// counter.
TEST_F(Conditions, FamineStartsOnTheTenthDayWithoutFoodAndEnds) {
  CStadt& town = Town(65, true);
  for (uint8_t g = 0; g < kMarketGoods; ++g) town.GetGoods().AlterAmount(g, 100000);
  for (uint8_t g : {WEIZEN, FRUCHT, MAIS, FLEISCH}) town.GetGoods().SetUnits(g, 0);
  int startDay = 0;
  for (int day = 1; day <= 12 && !startDay; ++day) {
    town.UpdateSatisfaction();
    if (town.HasState(kFamine)) startDay = day;
  }
  EXPECT_EQ(startDay, 10);
  EXPECT_EQ(CountMessages(29), 1u);
  EXPECT_EQ(chronicles.back().first, 24);
  for (int day = 0; day < 5; ++day) town.UpdateSatisfaction();
  // Five more empty days leave the counter at its top of 25.
  EXPECT_EQ(town.GetFamineCounter(), 25);  // held at its top

  // With food back, the counter falls 2 a day from 25, so the famine ends on day 13.
  for (uint8_t g : {WEIZEN, FRUCHT, MAIS, FLEISCH}) town.GetGoods().SetUnits(g, 1000);
  int endDay = 0;
  for (int day = 1; day <= 20 && !endDay; ++day) {
    town.UpdateSatisfaction();
    if (!town.HasState(kFamine)) endDay = day;
  }
  EXPECT_EQ(endDay, 13);  // from 25 down by 2 a day until 2 or less is left
  // Food poisoning sets the famine at once with the counter at 25 and destroys the maize.
  town.FoodPoisoning();
  EXPECT_TRUE(town.HasState(kFamine));
  EXPECT_EQ(town.GetFamineCounter(), 25);
  EXPECT_EQ(town.GetGoods().GetAmount(MAIS), 0);
}

TEST_F(Conditions, QualityOfLifeStepsTowardItsTargetWithinTheCaps) {
  CStadt& town = Town(65);  // 1200 people
  for (uint8_t g = 0; g < kMarketGoods; ++g) town.GetGoods().AlterAmount(g, 1000000);
  town.SetStateBits(kHospitalOpen | kSchoolOpen);
  for (int day = 0; day < 60; ++day) {
    town.UpdateSatisfaction();
    EXPECT_LE(town.GetAlq(), Alq(70));
  }
  // Plenty of goods and both public buildings give a target of 100, but the actual value stops at
  // 70 for 1200 people.
  EXPECT_EQ(town.GetTargetAlq(), Alq(5 * 18 + 10));  // five full groups, hospital and school
  EXPECT_EQ(town.GetAlq(), Alq(70));
  EXPECT_EQ(town.GetWealthLevel(), 4);

  // A blockade lowers the target by 40 to 60. With plague instead, the target is also 60.
  town.SetStateBits(kBlockade);
  town.UpdateSatisfaction();
  EXPECT_EQ(town.GetTargetAlq(), Alq(100 - 40));
  town.SetStateBits(kPlague);
  town.ClearStateBits(kBlockade);
  town.UpdateSatisfaction();
  EXPECT_EQ(town.GetTargetAlq(), Alq(60));
}

// Each case clears all state bits, sets the case's holds and the exact quality of life, then
// recomputes the level for the given population.
TEST_F(Conditions, WealthLevels) {
  CStadt& town = Town(65);
  struct Case {
    int alq;
    uint32_t population;
    uint32_t holds;
    uint8_t level;
  } cases[] = {
      {20, 0, 0, 0},        {21, 0, 0, 1},       {41, 0, 0, 2},         {60, 0, kDisasterHold, 3},
      {61, 0, 0, 4},        {71, 1999, 0, 4},    {71, 2000, 0, 5},      {81, 4000, 0, 6},
      {91, 6000, 0, 7},     {91, 5999, 0, 6},    {85, 3999, 0, 5},
  };
  for (const Case& c : cases) {
    town.ClearStateBits(~0u);
    town.SetStateBits(c.holds);
    town.AlterAlq(Alq(c.alq) - town.GetAlq());
    town.UpdateWealthLevel(c.population);
    EXPECT_EQ(town.GetWealthLevel(), c.level) << c.alq << " " << c.population;
  }
}

TEST_F(Conditions, BattlesStormsAndCelebrations) {
  CStadt& town = Town(65);
  // Harbour battles announce on every call, even when the bit is already set.
  town.SetHarbourBattle();
  town.SetHarbourBattle();
  EXPECT_EQ(changes, 2);  // announced also when already set
  // Ending the battle sets a guard 7680 ticks ahead and lowers 65 to 41, wealth level 3.
  town.EndTownBattle(true, true, true);
  EXPECT_FALSE(town.HasState(kHarbourBattle));
  EXPECT_EQ(town.GetGuardUntil(), time + 7680);
  EXPECT_EQ(town.GetAlq(), Alq(41));
  EXPECT_EQ(town.GetWealthLevel(), 3);

  // A celebration of 2 adds 10 whole points. Repeated ones saturate at INT16_MAX, and a large
  // negative change stops at 0.
  town.AddCelebration(2);
  EXPECT_EQ(town.GetAlq(), Alq(51));
  for (int i = 0; i < 20; ++i) town.AddCelebration(2);
  EXPECT_EQ(town.GetAlq(), INT16_MAX);  // stops at the top instead of wrapping
  town.AlterAlq(-40000);
  EXPECT_EQ(town.GetAlq(), 0);

  changes = 0;
  // A storm in a town not yet marked visible is not announced. MarkVisible announces once, and the
  // storm's last countdown day announces again.
  town.StartStorm();
  EXPECT_EQ(changes, 0);  // an unknown town is not announced
  town.MarkVisible();
  EXPECT_EQ(changes, 1);
  for (int day = 0; day < 6; ++day) town.StormCountdown();
  EXPECT_EQ(town.GetStormDays(), 0);
  EXPECT_EQ(changes, 2);

  // Setting an already set flag announces nothing. The flags are kept apart from the state bits.
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  EXPECT_EQ(changes, 3);  // only a change is announced
  EXPECT_TRUE(town.HasFlags(NTownFlags::kGovernorSeat));
  EXPECT_FALSE(town.HasState(kCondition3));  // the flags word is its own word
}

TEST_F(Conditions, SaveRecordOfTheStatePart) {
  CStadt& town = Town(55);
  town.SetStateBits(kRats | kKnown);
  town.SetStateFlags(NTownFlags::kViceroySeat);
  town.SetLastSabotage(2);
  town.StartStorm();
  town.MarkSchool(false);
  // SaveTwoPass writes the state part alone; its record is 33 bytes.
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { static_cast<CStadtZustand&>(town).Save(s); });
  ASSERT_EQ(bytes.size(), 33u);
  CStadt& copy = NewTown();
  MemStream in(bytes.data(), bytes.size());
  // Loading at version 2000 restores all fields, including sabotage, storm days and school time.
  static_cast<CStadtZustand&>(copy).Load(in, 2000);
  EXPECT_EQ(copy.GetState(), town.GetState());
  EXPECT_EQ(copy.GetFlags(), town.GetFlags());
  EXPECT_EQ(copy.GetAlq(), town.GetAlq());
  EXPECT_EQ(copy.GetLastSabotage(), 2);
  EXPECT_EQ(copy.GetStormDays(), 6);
  EXPECT_EQ(copy.GetSchoolTime(), time);
  // Version 1054 ends after the most wanted goods: no sabotage, guard time or storm days.
  std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 27);
  MemStream oldIn(old.data(), old.size());
  static_cast<CStadtZustand&>(copy).Load(oldIn, 1054);
  EXPECT_EQ(oldIn.GetRemaining(), 0u);
  EXPECT_EQ(copy.GetLastSabotage(), 0);
  EXPECT_EQ(copy.GetStormDays(), 0);
}

}  // namespace
