#pragma once
// The nations' statistics (event class 20, one for the game): at every month start one sample
// of the four nations - their towns, their people and a price of every goods. Samples are kept
// in blocks of twelve, a statistics year each.

#include <array>
#include <cstdint>
#include <vector>

#include "Simulation/Events/SingleEvent.h"

class CEventNationStatistic : public TSingleEvent<CEventNationStatistic> {
 public:
  static constexpr uint8_t kClassId = 20;
  static constexpr uint8_t kSamplesPerBlock = 12;
  static constexpr uint8_t kNations = 4;
  static constexpr uint8_t kGoods = 19;
  // Samples 0-12 show base prices.
  static constexpr uint16_t kBasePriceSamples = 13;
  static constexpr uint32_t kShareTotal = 60;
  // The bytes of one block's values in a save.
  static constexpr size_t kBlockBytes = 48 + 192 + 1824 + 2 + 1;
  static constexpr const char* kSource = "Simulation\\Events\\EventNationStatistic";
  // A block holding more than twelve samples, or one that does not follow the one before.
  enum : int32_t { kLineOlderBlock = 83, kLineFirstBlock = 254, kLineBadBlock = 255 };

  struct SBlock {
    uint8_t towns[kSamplesPerBlock][kNations] = {};
    uint32_t population[kSamplesPerBlock][kNations] = {};
    uint16_t goods[kSamplesPerBlock][kGoods][kNations] = {};
    uint16_t first = 0;
    uint8_t count = 0;
  };

  // A new instance (an old one is destroyed first): samples of the starting world up to the
  // current month, then scheduled at the next month start.
  static CEventHandle Start();
  // The instance, created when missing (not scheduled).
  static CEventNationStatistic* Create();

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint32_t GetStartTime() const { return m_uStartTime; }
  uint16_t GetSampleCount() const;
  // Values of a sample; 0 for a sample beyond the count.
  uint32_t GetValue(uint32_t sample, uint8_t nation) const;
  uint8_t GetShare(uint32_t sample, uint8_t nation) const;
  uint16_t GetGoodsValue(uint32_t sample, uint8_t goods, uint8_t nation) const;
  // Averages over a statistics year (12 samples; the running year its samples so far); 0 for
  // a year without samples. The four shares of a year add up to 60.
  uint32_t GetYearAverage(uint32_t year, uint8_t nation) const;
  uint8_t GetYearShare(uint32_t year, uint8_t nation) const;
  uint16_t GetYearGoodsAverage(uint32_t year, uint8_t goods, uint8_t nation) const;

  // One sample of the world now.
  void TakeSample();
  // The ticks to the first tick of the next month (1 when none is left this year).
  static uint32_t DelayToNextMonth(uint32_t now);

  const std::vector<SBlock>& GetBlocks() const { return m_aBlocks; }

 private:
  const SBlock* Find(uint32_t sample, uint32_t& position) const;
  // The year's samples [begin, end); false for a year beyond the samples or without any.
  bool YearRange(uint32_t year, uint32_t& begin, uint32_t& end) const;
  template <class FValue>
  uint32_t YearSum(uint32_t year, FValue&& value, uint32_t& samples) const;

  // Oldest first.
  std::vector<SBlock> m_aBlocks;
  uint32_t m_uStartTime = 0;
};
