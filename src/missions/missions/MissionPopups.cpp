/*
 * Packs and unpacks up to three goods lines in a goods popup's two numbers. In param1, bits 0–14
 * hold three 5-bit goods ids and bits 15–30 hold the first amount. The low and high halves of
 * param2 hold the other two amounts.
 */
#include "missions/MissionPopups.h"

std::vector<std::pair<uint8_t, int32_t>> DecodePopupGoods(int32_t param1, int32_t param2) {
  const uint32_t p1 = uint32_t(param1), p2 = uint32_t(param2);
  // Example: goods {3,7,0} with amounts {10,0,0} encode to p1 = 3 + 7·32 + 10·32768 = 327907 and
  // p2 = 0. Decoding this keeps only (3,10), because the other lines have amount 0. Amounts come
  // back as unsigned 16-bit values.
  const std::pair<uint32_t, uint32_t> lines[3] = {
      {p1 & 0x1F, p1 >> 15 & 0xFFFF}, {p1 >> 5 & 0x1F, p2 & 0xFFFF}, {p1 >> 10 & 0x1F, p2 > 0xFFFF ? p2 >> 16 : 0}};
  std::vector<std::pair<uint8_t, int32_t>> goods;
  for (const auto& [id, amount] : lines)
    if (id < 20 && amount != 0) goods.emplace_back(uint8_t(id), int32_t(amount));
  return goods;
}

std::pair<int32_t, int32_t> EncodePopupGoods(const int32_t goods[3], const int32_t amounts[3]) {
  const uint32_t p1 = (uint32_t(goods[0]) & 0x1F) | (uint32_t(goods[1]) & 0x1F) << 5 | (uint32_t(goods[2]) & 0x1F) << 10 |
                      (uint32_t(amounts[0]) & 0xFFFF) << 15;
  const uint32_t p2 = (uint32_t(amounts[1]) & 0xFFFF) | (uint32_t(amounts[2]) & 0xFFFF) << 16;
  return {int32_t(p1), int32_t(p2)};
}
