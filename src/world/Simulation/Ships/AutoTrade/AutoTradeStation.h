#pragma once
// One station of an automatic trade route: the town, per goods a state (excluded, traded
// automatically, or traded by its order) and an order, the order in which ordered goods are
// handled (the ordered goods always form its front, in the order they got their orders), and
// the two flags "repair here" and "skip". Owned by its route.

#include <cstdint>

#include "Simulation/Ships/AutoTrade/AutoTradeOrder.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Goods.h"

enum EAutoTradeGoodState : uint32_t {
  AUTOTRADE_GOOD_EXCLUDED = 0,
  AUTOTRADE_GOOD_AUTOMATIC = 1,
  AUTOTRADE_GOOD_ORDERED = 2,
};

class CAutoTradeStation {
 public:
  static constexpr const char* kSource = "Simulation/Ships/AutoTrade/AutoTradeStation";
  // A processing order that is no permutation of the goods, a goods state above 2, an ordered
  // goods behind an unordered one in the processing order.
  enum : int32_t { kLineOrder = 101, kLineState = 102, kLinePrefix = 103 };
  static constexpr uint32_t kGoods = NGoods::CARDWAREN;
  static constexpr uint8_t kNoGoods = 20;
  static constexpr uint32_t kBytes = 426;
  // Order kinds as GetOrder reports them.
  enum EOrderKind : uint8_t { ORDER_NONE = 0, ORDER_BUY = 1, ORDER_SELL = 2, ORDER_FROM_OFFICE = 3, ORDER_TO_OFFICE = 4 };
  // The halves GetOrder reads.
  enum EHalf : uint8_t { kLoad = 1, kUnload = 2 };

  CAutoTradeStation();

  CStadtHandle GetTown() const { return m_Town; }
  // Takes the town only while the station has none and only a town that exists.
  bool SetTown(CStadtHandle town);
  bool GetRepair() const { return m_bRepair; }
  void SetRepair(bool on) { m_bRepair = on; }
  bool GetSkip() const { return m_bSkip; }
  void SetSkip(bool on) { m_bSkip = on; }

  uint32_t GetGoodState(uint8_t goods) const { return goods < kGoods ? m_auState[goods] : 0; }
  // Automatic (1) becomes excluded when the goods' bit of the mask is clear. A goods that
  // leaves the ordered state first moves to the end of the ordered front; its order stays.
  void SetGoodState(uint8_t goods, uint32_t state, uint32_t mask);
  void SetLoadOrder(uint8_t goods, int16_t amount, int32_t price);
  void SetUnloadOrder(uint8_t goods, int16_t amount, int32_t price);
  void SetLoadFromOffice(uint8_t goods, int16_t amount) { SetLoadOrder(goods, amount, CAutoTradeOrder::kOffice); }
  void SetUnloadToOffice(uint8_t goods, int16_t amount) { SetUnloadOrder(goods, amount, CAutoTradeOrder::kOffice); }
  const CAutoTradeOrder& GetOrderValues(uint8_t goods) const { return m_aOrders[goods < kGoods ? goods : 0]; }
  // The kind of one half (kLoad: 1 buy or 3 from the office; else 2 sell or 4 to the office),
  // with its amount and price (0 for the office); 0 for an invalid goods.
  uint8_t GetOrder(uint8_t goods, uint8_t half, int16_t& amount, int32_t& price) const;
  // The same for the goods at a position of the processing order; `goods` 20 when none.
  uint8_t GetOrderAt(uint8_t position, uint8_t half, uint8_t& goods, int16_t& amount, int32_t& price) const;
  // Moves an ordered goods within the ordered front; gives its new position, 20 for a goods
  // that has no order.
  uint8_t MoveGood(uint8_t goods, uint8_t position);
  uint8_t GetGoodPosition(uint8_t goods) const;
  uint8_t GetGoodAt(uint8_t position) const { return position < kGoods ? m_auOrder[position] : kNoGoods; }
  uint8_t CountOrdered() const;
  bool HasAutomaticGoods() const;

  void Serialize(MemStream& stream) const;
  // Throws CLoadExeption for a short record, a processing order that is no permutation, a
  // state above 2 or ordered goods that are not the front of the order. A town handle of
  // another type reads as no town.
  void Deserialize(MemStream& stream, uint32_t version);

 private:
  // Takes the goods out of the processing order and puts it back at `to`.
  void Reinsert(uint8_t from, uint8_t to);
  void GiveOrder(uint8_t goods);

  uint8_t m_auOrder[kGoods];
  uint32_t m_auState[kGoods];
  CAutoTradeOrder m_aOrders[kGoods];
  CStadtHandle m_Town;
  bool m_bRepair = false;
  bool m_bSkip = false;
};
