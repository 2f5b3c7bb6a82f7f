/*
 * Clears a trade order, and saves and loads it with the fields in a fixed order: town, each goods
 * amount, then the goods byte.
 */
#include "Simulation/ConvoyTradeOrder.h"

#include <algorithm>

CStadtHandle CConvoyTradeOrder::GetTown() const { return m_hTown.Get() ? m_hTown : CStadtHandle(); }

void CConvoyTradeOrder::Reset() {
  m_hTown = CStadtHandle();
  std::fill(std::begin(m_anAmounts), std::end(m_anAmounts), 0);
  m_nGoods = kNoGoods;
}

void CConvoyTradeOrder::Save(MemStream& stream) const {
  m_hTown.MemoryWrite(stream);
  for (int16_t amount : m_anAmounts) stream.WriteI16(amount);
  stream.WriteU8(m_nGoods);
}

// The version is not used; Load must read in exactly the order Save writes.
void CConvoyTradeOrder::Load(MemStream& stream, uint32_t) {
  m_hTown.MemoryRead(stream);
  for (int16_t& amount : m_anAmounts) amount = stream.ReadI16();
  m_nGoods = stream.ReadU8();
}
