/*
 * Element access for CGoods: the id is cut to 8 bits and checked against kCount, so any result of
 * 20 or more throws CException before the array is touched.
 */
#include "Simulation/Goods.h"

#include "kestrand/Exception.h"

namespace {
uint8_t Checked(uint32_t id) {
  const auto goods = static_cast<uint8_t>(id);
  if (goods >= CGoods::kCount) throw CException(0, "CGoods::operator[] - invalid goods id");
  return goods;
}
}  // namespace

int32_t& CGoods::operator[](uint32_t id) { return m_aiValues[Checked(id)]; }
const int32_t& CGoods::operator[](uint32_t id) const { return m_aiValues[Checked(id)]; }
