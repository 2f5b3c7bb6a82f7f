/*
 * Keeps a monthly history per nation of town count, population and goods prices, in blocks of
 * kSamplesPerBlock samples. Start replaces any instance, fills in samples up to the current month
 * plus eleven, and schedules the next month end. Each Work takes one sample and reschedules.
 * Getters find a sample's block; year functions average over kSamplesPerBlock samples. Save writes
 * the block chain's flags first so Load can check the stream's size before allocating.
 */
#include "Simulation/Events/EventNationStatistic.h"

#include <algorithm>
#include <memory>
#include <new>

#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventNationStatistic::kClassId, &CEventNationStatistic::LoadFactory);

// Day counts at each month's end in a 365-day year; times kTicksPerDay they give the month ends'
// tick offsets in a year.
constexpr uint16_t kMonthEnds[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
}  // namespace

CEventNationStatistic* CEventNationStatistic::Create() {
  if (CEventNationStatistic* instance = GetInstance()) return instance;
  return new CEventNationStatistic;
}

CEventHandle CEventNationStatistic::Start() {
  // Destroying first makes Create build a fresh instance with no blocks instead of returning the
  // old one.
  Destroy();
  auto event = std::unique_ptr<CEventNationStatistic>(Create());
  const uint32_t now = GetWelt().GetGameTime();
  event->m_uStartTime = now;
  const uint32_t month = CWelt::CalcDate(now).month;
  while (event->GetSampleCount() < month + 11u) event->TakeSample();
  const CEventHandle handle = event->Schedule(now + DelayToNextMonth(now));
  event.release();
  return handle;
}

uint32_t CEventNationStatistic::DelayToNextMonth(uint32_t now) {
  // t is the tick within the year, and the first month end after it gives the delay. Example: t at
  // day 40 meets the end at 59, a delay of 19 days' ticks.
  const uint32_t t = now % CWelt::kTicksPerYear;
  for (uint16_t end : kMonthEnds)
    if (end * CWelt::kTicksPerDay > t) return end * CWelt::kTicksPerDay - t;
  return 1;
}

uint16_t CEventNationStatistic::GetSampleCount() const {
  // Blocks follow each other without gaps, so the newest block's first plus its count is the
  // total.
  return m_aBlocks.empty() ? 0 : static_cast<uint16_t>(m_aBlocks.back().first + m_aBlocks.back().count);
}

void CEventNationStatistic::TakeSample() {
  // A new block starts when none exists or the newest is full; its first is the current total.
  if (m_aBlocks.empty() || m_aBlocks.back().count >= kSamplesPerBlock) {
    SBlock block;
    block.first = GetSampleCount();
    m_aBlocks.push_back(block);
  }
  // This is decided before the sample is added, so sample numbers below kBasePriceSamples store
  // base prices rather than collected prices.
  const bool basePrices = GetSampleCount() < kBasePriceSamples;
  SBlock& block = m_aBlocks.back();
  // k is the slot within the newest block. count rises only after all three tables are written, so
  // the half-written slot stays invisible to the getters.
  const uint8_t k = block.count;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle handle) {
    const CStadt& town = *handle.Get();
    const uint8_t nation = town.GetNation();
    // Towns whose nation is kNations or above are left out.
    if (nation >= kNations) return;
    ++block.towns[k][nation];
    block.population[k][nation] += town.GetPopulation();
  });
  for (uint8_t g = 0; g < kGoods; ++g) {
    int16_t prices[kNations] = {};
    if (basePrices)
      std::fill(std::begin(prices), std::end(prices), static_cast<int16_t>(GetGoodsBasePrice(g)));
    else
      CollectNationGoodsStatistic(g, prices);
    for (uint8_t n = 0; n < kNations; ++n) block.goods[k][g][n] = static_cast<uint16_t>(prices[n]);
  }
  block.count = static_cast<uint8_t>(k + 1);
}

uint32_t CEventNationStatistic::Work() {
  TakeSample();
  return DelayToNextMonth(GetWelt().GetGameTime());
}

const CEventNationStatistic::SBlock* CEventNationStatistic::Find(uint32_t sample, uint32_t& position) const {
  // Scans from the newest block back to the first whose first is at or below the sample. A sample
  // past that block's count, not yet taken, gives null.
  for (auto block = m_aBlocks.rbegin(); block != m_aBlocks.rend(); ++block)
    if (block->first <= sample) {
      position = sample - block->first;
      return position < block->count ? &*block : nullptr;
    }
  return nullptr;
}

uint32_t CEventNationStatistic::GetValue(uint32_t sample, uint8_t nation) const {
  uint32_t k = 0;
  const SBlock* block = nation < kNations ? Find(sample, k) : nullptr;
  return block ? block->population[k][nation] : 0;
}

uint8_t CEventNationStatistic::GetShare(uint32_t sample, uint8_t nation) const {
  uint32_t k = 0;
  const SBlock* block = nation < kNations ? Find(sample, k) : nullptr;
  return block ? block->towns[k][nation] : 0;
}

uint16_t CEventNationStatistic::GetGoodsValue(uint32_t sample, uint8_t goods, uint8_t nation) const {
  uint32_t k = 0;
  const SBlock* block = nation < kNations && goods < kGoods ? Find(sample, k) : nullptr;
  return block ? block->goods[k][goods][nation] : 0;
}

bool CEventNationStatistic::YearRange(uint32_t year, uint32_t& begin, uint32_t& end) const {
  const uint32_t total = GetSampleCount();
  // Example with 12 per block and 30 samples: year 2 covers 24..29 and year 3 fails here. With
  // exactly 24 samples, year 2 fails through end > begin.
  if (year > total / kSamplesPerBlock) return false;
  begin = year * kSamplesPerBlock;
  end = std::min<uint32_t>(begin + kSamplesPerBlock, total);
  return end > begin;
}

template <class FValue>
uint32_t CEventNationStatistic::YearSum(uint32_t year, FValue&& value, uint32_t& samples) const {
  uint32_t begin = 0, end = 0;
  samples = 0;
  if (!YearRange(year, begin, end)) return 0;
  uint64_t sum = 0;
  for (uint32_t s = begin; s < end; ++s) sum += value(s);
  samples = end - begin;
  // samples is at least 1 here, since YearRange gave a non-empty range.
  return static_cast<uint32_t>(sum / samples);
}

uint32_t CEventNationStatistic::GetYearAverage(uint32_t year, uint8_t nation) const {
  uint32_t samples = 0;
  return YearSum(year, [&](uint32_t s) { return GetValue(s, nation); }, samples);
}

uint16_t CEventNationStatistic::GetYearGoodsAverage(uint32_t year, uint8_t goods, uint8_t nation) const {
  uint32_t samples = 0;
  return static_cast<uint16_t>(YearSum(year, [&](uint32_t s) { return GetGoodsValue(s, goods, nation); }, samples));
}

uint8_t CEventNationStatistic::GetYearShare(uint32_t year, uint8_t nation) const {
  uint32_t begin = 0, end = 0;
  if (nation >= kNations || !YearRange(year, begin, end)) return 0;
  // Each nation's average town count in 8.8.
  uint32_t s[kNations] = {};
  for (uint8_t j = 0; j < kNations; ++j) {
    uint32_t sum = 0;
    for (uint32_t sample = begin; sample < end; ++sample) sum += GetShare(sample, j);
    // 8.8 fixed point. Example: counts 3, 3, 4 over three samples give 10 × 256 / 3 = 853, which
    // is 3 whole and 85/256.
    s[j] = sum * 256 / (end - begin);
  }
  uint32_t whole = 0;
  for (uint32_t v : s) whole += v / 256;
  // When the whole parts already reach kShareTotal, no rounding is done and the whole part is
  // returned, capped at 255.
  if (whole >= kShareTotal) return static_cast<uint8_t>(std::min<uint32_t>(s[nation] / 256, 255));
  // The missing units go to the largest fractions first.
  uint8_t order[kNations] = {0, 1, 2, 3};
  // Sorts the nations by descending fractional byte.
  for (int i = 0; i < kNations - 1; ++i)
    for (int k = i + 1; k < kNations; ++k)
      if ((s[order[i]] & 0xFF) < (s[order[k]] & 0xFF)) std::swap(order[i], order[k]);
  // The missing units are dealt out in that order, wrapping around when more than kNations are
  // missing.
  for (uint32_t unit = 0; unit < kShareTotal - whole; ++unit) s[order[unit % kNations]] += 256;
  return static_cast<uint8_t>(s[nation] / 256);
}

void CEventNationStatistic::Save(MemStream& stream) const {
  // A leading 0 byte marks an empty history, followed only by the start time.
  stream.WriteU8(m_aBlocks.empty() ? 0 : 1);
  if (!m_aBlocks.empty()) {
    // The older flags from the newest block down, then the blocks' values oldest first.
    for (size_t i = m_aBlocks.size(); i-- > 0;) stream.WriteU8(i > 0 ? 1 : 0);
    for (const SBlock& block : m_aBlocks) {
      for (const auto& sample : block.towns)
        for (uint8_t v : sample) stream.WriteU8(v);
      for (const auto& sample : block.population)
        for (uint32_t v : sample) stream.WriteU32(v);
      for (const auto& sample : block.goods)
        for (const auto& goods : sample)
          for (uint16_t v : goods) stream.WriteU16(v);
      stream.WriteU16(block.first);
      stream.WriteU8(block.count);
    }
  }
  // The start time follows the blocks, and is written also when there are none.
  stream.WriteU32(m_uStartTime);
}

void CEventNationStatistic::Load(MemStream& stream, uint32_t) {
  m_aBlocks.clear();
  if (stream.ReadU8() == 1) {
    // The chain's flags first: the stream must hold every block they announce before any
    // block is made.
    size_t blocks = 1;
    while (stream.ReadU8() == 1) {
      ++blocks;
      // Checked after each flag, so a long run of flags fails before any allocation. The 4 extra
      // bytes cover the trailing start time.
      stream.CheckSize(blocks * kBlockBytes + 4);
    }
    stream.CheckSize(blocks * kBlockBytes + 4);
    try {
      m_aBlocks.resize(blocks);
    } catch (const std::bad_alloc&) {
      // An allocation failure becomes a load error whose line tells a single block from a longer
      // chain.
      throw CLoadExeption(kSource, blocks > 1 ? kLineOlderBlock : kLineFirstBlock);
    }
    uint32_t expected = 0;
    for (SBlock& block : m_aBlocks) {
      for (auto& sample : block.towns)
        for (uint8_t& v : sample) v = stream.ReadU8();
      for (auto& sample : block.population)
        for (uint32_t& v : sample) v = stream.ReadU32();
      for (auto& sample : block.goods)
        for (auto& goods : sample)
          for (uint16_t& v : goods) v = stream.ReadU16();
      block.first = stream.ReadU16();
      block.count = stream.ReadU8();
      // Each block follows the one before it; only the newest may be part full.
      if (block.count > kSamplesPerBlock || block.first != expected) throw CLoadExeption(kSource, kLineBadBlock);
      expected = block.first + block.count;
    }
    // All but the newest block must be full, as TakeSample opens a block only when the one before
    // it is full.
    for (size_t i = 0; i + 1 < m_aBlocks.size(); ++i)
      if (m_aBlocks[i].count != kSamplesPerBlock) throw CLoadExeption(kSource, kLineBadBlock);
  }
  // Read last, matching Save's order.
  m_uStartTime = stream.ReadU32();
}
