/*
 * Checks the nation and player statistics events through the real event system. Starting the
 * nation statistic fills a sample history and schedules sampling at the start of each month. Year
 * shares are read from town counts stored in a hand-built save image, and the player history thins
 * itself when full. The fixture keeps the world clock and the scheduler clock equal, and resets
 * the events before and after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Simulation/Events/EventNationStatistic.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Welt.h"
#include "../TestTypes.h"

namespace {

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvents(); }
  void TearDown() override {
    ResetEvents();
    GetWelt().SetTime(0);
  }
  // The world's clock and the scheduler's at one time.
  static void SetTime(uint32_t ticks) {
    GetWelt().SetTime(ticks);
    TestWorldTime() = ticks;
  }
  // Runs the scheduler tick by tick up to the time.
  static void RunTo(uint32_t until) {
    // One tick at a time, so each event runs at its own due tick and reschedules itself before the
    // next.
    while (TestWorldTime() < until) {
      SetTime(TestWorldTime() + 1);
      GetEventSystem().RunDue(TestWorldTime());
    }
  }

  // A nation statistics instance whose only block holds these town counts per sample.
  static CEventNationStatistic& WithShares(const std::vector<std::array<uint8_t, 4>>& samples) {
    // The image puts the town counts into 12 sample slots of four nations, zeroing slots beyond
    // the given samples; the sample-count byte near the end says how many slots are real, and the
    // zeros fill the value tables in between.
    std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) {
      s.WriteU8(CEventNationStatistic::kClassId);
      s.WriteU32(1);
      s.WriteU8(1);
      s.WriteU8(0);
      for (size_t k = 0; k < 12; ++k)
        for (uint8_t n = 0; n < 4; ++n) s.WriteU8(k < samples.size() ? samples[k][n] : 0);
      for (int i = 0; i < 48; ++i) s.WriteU32(0);
      for (int i = 0; i < 12 * 19 * 4; ++i) s.WriteU16(0);
      s.WriteU16(0);
      s.WriteU8(static_cast<uint8_t>(samples.size()));
      s.WriteU32(0);
      s.WriteU8(CEventBase::kEndByte);
    });
    MemStream in(image.data(), image.size());
    // The object is released from the temporary pointer so it is not deleted at the end of the
    // statement once it is scheduled.
    CEventBase::Read(in, 2000).release()->Schedule(100);
    return *CEventNationStatistic::GetInstance();
  }
};

}  // namespace

TEST_F(StatisticsTest, AMarchStartHoldsFourteenEqualSamplesWithBasePricesAndSamplesAgainOnTheFirstOfApril) {
  SetTime(CWelt::DateToTicks(10, 3, 1650) + 77);
  CEventNationStatistic::Start();
  const CEventNationStatistic& stats = *CEventNationStatistic::GetInstance();
  // A start on 10 March fills 14 samples at once, and samples 0 to 12 all hold the base price of
  // every good for every nation.
  ASSERT_EQ(stats.GetSampleCount(), 14);
  for (uint32_t sample = 0; sample < 13; ++sample)
    for (uint8_t goods = 0; goods < 19; ++goods)
      for (uint8_t nation = 0; nation < 4; ++nation)
        ASSERT_EQ(stats.GetGoodsValue(sample, goods, nation), GetGoodsBasePrice(goods)) << sample;
  EXPECT_EQ(stats.GetStartTime(), GetWelt().GetGameTime());
  const uint32_t april = CWelt::DateToTicks(1, 4, 1650);
  // The next sample is due at the start of the next month, here 1 April.
  EXPECT_EQ(GetEventSystem().GetFirst()->GetDueTime(), april);
  // One tick before April still has 14 samples; at April a 15th is taken and the next one is set
  // for 1 May.
  RunTo(april - 1);
  EXPECT_EQ(stats.GetSampleCount(), 14);
  RunTo(april);
  EXPECT_EQ(stats.GetSampleCount(), 15);
  EXPECT_EQ(GetEventSystem().GetFirst()->GetDueTime(), CWelt::DateToTicks(1, 5, 1650));
  // A second start replaces the first, unscheduling it.
  CEventNationStatistic::Start();
  size_t instances = 0;
  // Counting the instances of the class in the event system shows the first one was unscheduled.
  for (CEventIterator it(CEventNationStatistic::kClassId); it.Next();) ++instances;
  EXPECT_EQ(instances, 1u);
  // Samples and years beyond the count read 0.
  EXPECT_EQ(CEventNationStatistic::GetInstance()->GetValue(500, 0), 0u);
  EXPECT_EQ(CEventNationStatistic::GetInstance()->GetYearAverage(40, 0), 0u);
}

TEST_F(StatisticsTest, YearSharesAddUpToSixtyByTheLargestFractions) {
  struct Case {
    std::vector<std::array<uint8_t, 4>> samples;
    std::array<uint8_t, 4> shares;
  } cases[] = {
      // 14.5 each: four units to hand out, one each.
      {{{14, 14, 14, 14}, {15, 15, 15, 15}}, {15, 15, 15, 15}},
      // 20.9, 19.9, 9.1, 9.1 over ten samples: the three missing units go to the first three.
      {{{21, 20, 10, 10}, {21, 20, 10, 10}, {21, 20, 9, 9}, {21, 20, 9, 9}, {21, 20, 9, 9},
        {21, 20, 9, 9}, {21, 20, 9, 9}, {21, 20, 9, 9}, {21, 20, 9, 9}, {20, 19, 9, 9}},
       {21, 20, 10, 9}},
      // Whole shares of 60 or more stay as they are.
      {{{30, 20, 10, 5}}, {30, 20, 10, 5}},
  };
  for (const Case& c : cases) {
    ResetEvents();
    const CEventNationStatistic& stats = WithShares(c.samples);
    for (uint8_t n = 0; n < 4; ++n) EXPECT_EQ(stats.GetYearShare(0, n), c.shares[n]) << int(n);
    // Year 1 has no samples, so both its share and its average read 0.
    EXPECT_EQ(stats.GetYearShare(1, 0), 0);
    EXPECT_EQ(stats.GetYearAverage(1, 0), 0u);
  }
  ResetEvents();
  // With no samples at all, shares and goods averages read 0.
  const CEventNationStatistic& empty = WithShares({});
  EXPECT_EQ(empty.GetYearShare(0, 0), 0);
  EXPECT_EQ(empty.GetYearGoodsAverage(0, 3, 0), 0);
}

TEST_F(StatisticsTest, ThePlayerHistoryThinsAtFortyOneRecordsKeepingTheMaxima) {
  SetTime(1000);
  CEventPlayerStatistic::Start();
  CEventPlayerStatistic& stats = *CEventPlayerStatistic::GetInstance();
  // A start at tick 1000 sets the first record for tick 1024, and records follow every 256 ticks.
  EXPECT_EQ(GetEventSystem().GetFirst()->GetDueTime(), 1024u);
  RunTo(1024 + 39 * 256);
  EXPECT_EQ(stats.GetCount(), 41);
  EXPECT_EQ(stats.GetDaysPerRecord(), 1);
  RunTo(1024 + 40 * 256);
  // The next record would make 42, so pairs are merged: 21 records, each now covering 2 days, with
  // 1 day in the current one.
  EXPECT_EQ(stats.GetCount(), 21);
  EXPECT_EQ(stats.GetDaysPerRecord(), 2);
  EXPECT_EQ(stats.GetDaysInRecord(), 1);
  // One more day completes the current two-day record, so the count goes to 22 and the days in the
  // record go back to 0.
  RunTo(1024 + 41 * 256);
  EXPECT_EQ(stats.GetCount(), 22);
  EXPECT_EQ(stats.GetDaysInRecord(), 0);
  // An index beyond the history gives the current values.
  EXPECT_EQ(stats.GetRecord(300), stats.GetRecord(CEventPlayerStatistic::kCurrent));

  CEventPlayerStatistic::SRecord a{-5, 10, 3, 7, 1}, b{-9, 12, 2, 9, 0};
  // Merge keeps the larger value of each field: -5 over -9, 12 over 10, 3 over 2, 9 over 7 and 1
  // over 0.
  a.Merge(b);
  EXPECT_EQ(a, (CEventPlayerStatistic::SRecord{-5, 12, 3, 9, 1}));
}
