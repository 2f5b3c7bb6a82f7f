/*
 * Checks and carries out a request of up to five entries on a holder whose raw handle is tried as
 * a convoy first, then as a trading office. Arms ids 20 to 23 count as no stock at an office, and
 * a convoy cannot deliver them. In unlimited mode the only entry has amount −1, and Transfer takes
 * the holder's whole stock of that goods. Saving writes all five slots.
 */
#include "missions/npc/NPCGoodsTransfer.h"

#include <algorithm>
#include <cstdlib>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Templates/MemStream.h"

namespace {
constexpr int32_t kHighestGoods = 23;  // the request's ids: trade goods and the four arms
constexpr uint8_t kTradeGoods = 20;

int32_t OfficeUnits(const CKontor& office, uint8_t goods) { return goods < kTradeGoods ? office.GetUnits(goods) : 0; }
}  // namespace

void CNPCGoodsTransfer::Clear() {
  m_aEntries.fill(SEntry{});
  m_iDirection = TRANSFER_NONE;
  m_uCount = 0;
  m_iParameter = 0;
}

// The direction check comes before the negative-amount clear, so even a received entry needs a
// direction set first. With direction 1, AddGoods(3, 50) adds {3, 50}, and a later AddGoods(3, 80)
// leaves the 50.
void CNPCGoodsTransfer::AddGoods(int32_t goods, int32_t amount) {
  if (m_uCount >= kMaxEntries || goods < 0 || goods > kHighestGoods || m_iDirection == TRANSFER_NONE ||
      m_aEntries[0].amount < 0)
    return;
  for (uint8_t i = 0; i < m_uCount; ++i)
    if (m_aEntries[i].goods == goods) return;
  if (amount < 0) {
    Clear();
    m_iDirection = TRANSFER_FROM_MARKET;
  }
  m_aEntries[m_uCount++] = {static_cast<uint8_t>(goods), static_cast<int16_t>(amount)};
}

void CNPCGoodsTransfer::SetUnlimited(int32_t goods, int32_t parameter) {
  if (goods < 0 || goods >= 19) return;
  Clear();
  m_aEntries[0] = {static_cast<uint8_t>(goods), -1};
  m_uCount = 1;
  m_iParameter = parameter;
  m_iDirection = TRANSFER_TO_MARKET;
}

// An unlimited request totals −1; entries of 100 and 250 total 350.
int32_t CNPCGoodsTransfer::Total() const {
  // In 32 bits: four entries of 20,000 must not wrap round to a small sum that a convoy fits.
  int32_t total = 0;
  for (uint8_t i = 0; i < m_uCount; ++i) total += m_aEntries[i].amount;
  return total;
}

void CNPCGoodsTransfer::GetEntry(uint8_t index, uint32_t holder, uint8_t& goods, int16_t& amount,
                                 bool& available) const {
  goods = kNoEntry;
  amount = 0;
  available = false;
  if (index >= m_uCount) return;
  goods = m_aEntries[index].goods;
  amount = m_aEntries[index].amount;
  // When the handle names neither holder, available stays false. When delivering, an unlimited
  // entry (−1) counts as available even at zero stock, and a convoy arms entry is available only
  // for an amount of 0 or less. When receiving, every index compares the whole free capacity with
  // the total.
  if (const CKonvoi* convoy = CConvoyHandle(holder).Get()) {
    if (m_iDirection == TRANSFER_TO_MARKET)
      available = goods < kTradeGoods ? convoy->GetGoods(goods) >= amount : 0 >= amount;
    else
      available = convoy->GetFreeCapacity() >= Total();
  } else if (const CKontor* office = CKontorHandle(holder).Get()) {
    available = m_iDirection == TRANSFER_TO_MARKET ? OfficeUnits(*office, goods) >= amount : true;
  }
}

// An unlimited entry passes only with a non-zero stock: 5 units pass, 0 fails. A delivery checks
// every entry, and an office holds no arms, so an arms entry fails there.
bool CNPCGoodsTransfer::CanTransfer(uint32_t holder) const {
  if (m_iDirection == TRANSFER_NONE) return false;
  if (const CKonvoi* convoy = CConvoyHandle(holder).Get()) {
    if (m_iDirection == TRANSFER_FROM_MARKET) return convoy->GetFreeCapacity() >= Total();
    for (uint8_t i = 0; i < m_uCount; ++i) {
      const SEntry& e = m_aEntries[i];
      if (e.goods >= kTradeGoods) return false;
      const int16_t stock = convoy->GetGoods(e.goods);
      if (stock == 0 || stock < e.amount) return false;
    }
    return true;
  }
  if (const CKontor* office = CKontorHandle(holder).Get()) {
    if (m_iDirection != TRANSFER_TO_MARKET) return true;
    for (uint8_t i = 0; i < m_uCount; ++i) {
      const int32_t units = OfficeUnits(*office, m_aEntries[i].goods);
      if (units == 0 || units < m_aEntries[i].amount) return false;
    }
    return true;
  }
  return false;
}

int32_t CNPCGoodsTransfer::Transfer(uint32_t holder) const {
  CKonvoi* convoy = CConvoyHandle(holder).Get();
  CKontor* office = convoy ? nullptr : CKontorHandle(holder).Get();
  if (!convoy && !office) return 0;
  // What moved is what the holder's stock changed by: a hold or store takes no arms (ids 20 to
  // 23), no amount of 0 or less, and nothing beyond its room.
  const auto stock = [&](uint8_t goods) -> int32_t { return convoy ? convoy->GetGoods(goods) : OfficeUnits(*office, goods); };
  const auto add = [&](uint8_t goods, int32_t amount) {
    if (convoy)
      convoy->AddGoods(goods, amount);
    else
      office->AddGoodsUnits(goods, amount);
  };
  const auto remove = [&](uint8_t goods, int32_t amount) {
    if (convoy)
      convoy->RemoveGoods(goods, amount);
    else
      office->RemoveGoodsUnits(goods, amount);
  };
  // Takes the holder's entire stock of the one goods: a convoy holding 120 gives up all 120, and
  // the return is what actually left.
  if (m_iDirection != TRANSFER_FROM_MARKET && IsUnlimited()) {
    const uint8_t goods = m_aEntries[0].goods;
    const int32_t before = stock(goods);
    remove(goods, before);
    return before - stock(goods);
  }
  int32_t moved = 0;
  for (uint8_t i = 0; i < m_uCount; ++i) {
    const SEntry& e = m_aEntries[i];
    const int32_t before = stock(e.goods);
    if (m_iDirection == TRANSFER_FROM_MARKET)
      add(e.goods, e.amount);
    else
      remove(e.goods, e.amount);
    // The absolute change, so delivered and received goods both add up positively: a stock falling
    // from 100 to 50 adds 50.
    moved += std::abs(stock(e.goods) - before);
  }
  return moved;
}

// All five slots go out whatever the count, so the record has a fixed size: 1 + 4 + 4 + 5 × 4 = 29
// bytes.
void CNPCGoodsTransfer::MemoryWrite(MemStream& stream) const {
  stream.WriteU8(m_uCount);
  stream.WriteI32(m_iDirection);
  stream.WriteI32(m_iParameter);
  for (const SEntry& e : m_aEntries) {
    stream.WriteU8(e.goods);
    stream.WriteU8(0);
    stream.WriteI16(e.amount);
  }
}

void CNPCGoodsTransfer::MemoryRead(MemStream& stream) {
  const uint8_t count = stream.ReadU8();
  if (count > kMaxEntries) throw CLoadExeption(kLoadSource, kLineBadCount);
  m_uCount = count;
  m_iDirection = stream.ReadI32();
  m_iParameter = stream.ReadI32();
  for (uint8_t i = 0; i < kMaxEntries; ++i) {
    SEntry& e = m_aEntries[i];
    e.goods = stream.ReadU8();
    // The spare byte is read and dropped. Slots beyond the count are taken as stored, without the
    // goods check.
    stream.ReadU8();
    e.amount = stream.ReadI16();
    if (i < count && e.goods > kHighestGoods) throw CLoadExeption(kLoadSource, kLineBadGoods);
  }
}
