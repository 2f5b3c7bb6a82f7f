/*
 * Keeps a station's per-goods state, its two-half orders and the processing order of the goods,
 * and writes and reads them as one fixed record. The processing order is always a permutation of
 * the goods, and its ordered goods form the front. SetGoodState keeps that rule by calling
 * Reinsert before it changes a state. SetLoadOrder and SetUnloadOrder go through GiveOrder, which
 * turns a goods ordered when its first order half is set. Deserialize checks the permutation, the
 * state range and the front rule, and throws CLoadExeption when any of them fails.
 */
#include "Simulation/Ships/AutoTrade/AutoTradeStation.h"

#include "Simulation/Towns/Stadt.h"

// The identity order with every goods automatic leaves the ordered front empty, so the rules
// Deserialize checks already hold.
CAutoTradeStation::CAutoTradeStation() {
  for (uint8_t g = 0; g < kGoods; ++g) {
    m_auOrder[g] = g;
    m_auState[g] = AUTOTRADE_GOOD_AUTOMATIC;
  }
}

bool CAutoTradeStation::SetTown(CStadtHandle town) {
  // A station takes a town only once. After that, every call returns false and keeps the old town,
  // as does a call with a handle whose town does not exist.
  if (m_Town.GetIndex() != NHandle::kNoIndex || !town.Get()) return false;
  m_Town = town;
  return true;
}

uint8_t CAutoTradeStation::GetGoodPosition(uint8_t goods) const {
  for (uint8_t i = 0; i < kGoods; ++i)
    if (m_auOrder[i] == goods) return i;
  return kNoGoods;
}

uint8_t CAutoTradeStation::CountOrdered() const {
  uint8_t n = 0;
  for (uint32_t state : m_auState) n = static_cast<uint8_t>(n + (state == AUTOTRADE_GOOD_ORDERED));
  return n;
}

bool CAutoTradeStation::HasAutomaticGoods() const {
  for (uint32_t state : m_auState)
    if (state == AUTOTRADE_GOOD_AUTOMATIC) return true;
  return false;
}

// The goods between the two positions shift one place toward from. Example: on 4,9,2,7,
// Reinsert(3,1) gives 4,7,9,2 and Reinsert(0,2) gives 9,2,4,7.
void CAutoTradeStation::Reinsert(uint8_t from, uint8_t to) {
  if (from >= kGoods || to >= kGoods || from == to) return;
  const uint8_t goods = m_auOrder[from];
  if (from < to)
    for (uint8_t i = from; i < to; ++i) m_auOrder[i] = m_auOrder[i + 1];
  else
    for (uint8_t i = from; i > to; --i) m_auOrder[i] = m_auOrder[i - 1];
  m_auOrder[to] = goods;
}

void CAutoTradeStation::SetGoodState(uint8_t goods, uint32_t state, uint32_t mask) {
  if (goods >= kGoods) return;
  // The move happens while the old state is still stored. A leaving goods is still counted, so its
  // slot is count − 1; an entering goods is not yet counted, so its slot is count. Example: with
  // front 3,7 and goods 5 at position 6, Reinsert(6,2) puts 5 right behind 7.
  if (m_auState[goods] == AUTOTRADE_GOOD_ORDERED && state != AUTOTRADE_GOOD_ORDERED)
    Reinsert(GetGoodPosition(goods), static_cast<uint8_t>(CountOrdered() - 1));
  else if (m_auState[goods] != AUTOTRADE_GOOD_ORDERED && state == AUTOTRADE_GOOD_ORDERED)
    Reinsert(GetGoodPosition(goods), CountOrdered());
  // The mask is read only for the automatic state; ordered and excluded are stored as given.
  m_auState[goods] = (state == AUTOTRADE_GOOD_AUTOMATIC && !(mask & (1u << goods))) ? AUTOTRADE_GOOD_EXCLUDED : state;
}

void CAutoTradeStation::GiveOrder(uint8_t goods) {
  // Setting the second half of an already ordered goods keeps its place in the front.
  if (m_auState[goods] != AUTOTRADE_GOOD_ORDERED) SetGoodState(goods, AUTOTRADE_GOOD_ORDERED, ~0u);
}

void CAutoTradeStation::SetLoadOrder(uint8_t goods, int16_t amount, int32_t price) {
  if (goods >= kGoods) return;
  m_aOrders[goods].loadAmount = amount;
  m_aOrders[goods].loadPrice = price;
  GiveOrder(goods);
}

void CAutoTradeStation::SetUnloadOrder(uint8_t goods, int16_t amount, int32_t price) {
  if (goods >= kGoods) return;
  m_aOrders[goods].unloadAmount = amount;
  m_aOrders[goods].unloadPrice = price;
  GiveOrder(goods);
}

uint8_t CAutoTradeStation::GetOrder(uint8_t goods, uint8_t half, int16_t& amount, int32_t& price) const {
  amount = 0;
  price = 0;
  if (goods >= kGoods) return ORDER_NONE;
  const CAutoTradeOrder& order = m_aOrders[goods];
  const bool load = half == kLoad;
  const int32_t limit = load ? order.loadPrice : order.unloadPrice;
  amount = load ? order.loadAmount : order.unloadAmount;
  // Any negative price names the office, not only kOffice. The amount is reported either way, and
  // price stays 0.
  if (limit < 0) return load ? ORDER_FROM_OFFICE : ORDER_TO_OFFICE;
  price = limit;
  return load ? ORDER_BUY : ORDER_SELL;
}

uint8_t CAutoTradeStation::GetOrderAt(uint8_t position, uint8_t half, uint8_t& goods, int16_t& amount,
                                      int32_t& price) const {
  if (position >= kGoods) return ORDER_NONE;
  goods = kNoGoods;
  const uint8_t kind = GetOrder(m_auOrder[position], half, amount, price);
  if (kind != ORDER_NONE) goods = m_auOrder[position];
  return kind;
}

uint8_t CAutoTradeStation::MoveGood(uint8_t goods, uint8_t position) {
  if (goods >= kGoods || m_auState[goods] != AUTOTRADE_GOOD_ORDERED) return kNoGoods;
  // Example: with three ordered goods, position 10 clamps to 2. The goods is ordered, so
  // CountOrdered is at least 1 and count − 1 cannot wrap.
  const uint8_t target = std::min<uint8_t>(position, static_cast<uint8_t>(CountOrdered() - 1));
  Reinsert(GetGoodPosition(goods), target);
  return target;
}

// Layout: kGoods order bytes, kGoods 4-byte states, 16 bytes per order, the 4-byte town handle and
// two flag bytes, which is 21·kGoods + 6 bytes in all.
void CAutoTradeStation::Serialize(MemStream& stream) const {
  for (uint8_t goods : m_auOrder) stream.WriteU8(goods);
  for (uint32_t state : m_auState) stream.WriteU32(state);
  for (const CAutoTradeOrder& order : m_aOrders) {
    stream.WriteI32(order.loadPrice);
    stream.WriteI16(order.loadAmount);
    stream.WriteU16(0);
    stream.WriteI32(order.unloadPrice);
    stream.WriteI16(order.unloadAmount);
    stream.WriteU16(0);
  }
  stream.WriteU32(m_Town.GetValue());
  stream.WriteU8(m_bRepair ? 1 : 0);
  stream.WriteU8(m_bSkip ? 1 : 0);
}

void CAutoTradeStation::Deserialize(MemStream& stream, uint32_t) {
  // The version argument is not read; there is one layout.
  stream.CheckSize(kBytes);
  bool seen[kGoods] = {};
  for (uint8_t& goods : m_auOrder) {
    goods = stream.ReadU8();
    if (goods >= kGoods || seen[goods]) throw CLoadExeption(kSource, kLineOrder);
    seen[goods] = true;
  }
  for (uint32_t& state : m_auState)
    if ((state = stream.ReadU32()) > AUTOTRADE_GOOD_ORDERED) throw CLoadExeption(kSource, kLineState);
  // Checking only the first CountOrdered slots is enough: if all n front slots hold ordered goods,
  // none of the n ordered goods can sit behind an unordered one.
  const uint8_t ordered = CountOrdered();
  for (uint8_t i = 0; i < ordered; ++i)
    if (m_auState[m_auOrder[i]] != AUTOTRADE_GOOD_ORDERED) throw CLoadExeption(kSource, kLinePrefix);
  for (CAutoTradeOrder& order : m_aOrders) {
    order.loadPrice = stream.ReadI32();
    order.loadAmount = stream.ReadI16();
    stream.ReadU16();
    order.unloadPrice = stream.ReadI32();
    order.unloadAmount = stream.ReadI16();
    stream.ReadU16();
  }
  m_Town = CStadtHandle(stream.ReadU32());
  m_bRepair = stream.ReadU8() != 0;
  m_bSkip = stream.ReadU8() != 0;
}
