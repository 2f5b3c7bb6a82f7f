#pragma once
// A computer trader's trade order: the town where the goods it carries are to be sold and how
// many units of each goods that sale is to take. Its convoy owns it.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Goods.h"

class CConvoyTradeOrder {
 public:
  static constexpr uint8_t kNoGoods = 255;

  // The order's town when it is a live town, else the unset handle.
  CStadtHandle GetTown() const;
  // The town as stored, live or not.
  CStadtHandle GetStoredTown() const { return m_hTown; }
  void SetTown(CStadtHandle town) { m_hTown = town; }
  int16_t GetAmount(uint8_t goods) const { return goods < NGoods::CARDWAREN ? m_anAmounts[goods] : 0; }
  void SetAmount(uint8_t goods, int16_t amount) {
    if (goods < NGoods::CARDWAREN) m_anAmounts[goods] = amount;
  }
  uint8_t GetGoods() const { return m_nGoods; }
  void SetGoods(uint8_t goods) { m_nGoods = goods; }
  // Town unset, amounts 0, no goods.
  void Reset();

  // u32 town, 20 × i16 amounts, u8 goods; a town of another handle type reads as unset.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  CStadtHandle m_hTown;
  int16_t m_anAmounts[NGoods::CARDWAREN] = {};
  uint8_t m_nGoods = kNoGoods;
};
