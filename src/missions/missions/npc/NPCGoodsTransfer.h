#pragma once
// A character's goods request: up to five goods with their amounts that the player delivers
// (direction 1) or receives (direction 2), checked against and carried out on one of his
// convoys or trading offices. An amount of −1 in the only entry asks for all of one goods.

#include <array>
#include <cstdint>

#include "Simulation/Templates/Handles.h"

class MemStream;

class CNPCGoodsTransfer {
 public:
  enum EDirection : int32_t { TRANSFER_NONE = 0, TRANSFER_TO_MARKET = 1, TRANSFER_FROM_MARKET = 2 };
  static constexpr uint8_t kMaxEntries = 5;
  static constexpr uint8_t kNoGoods = 255;
  // GetEntry's goods for an index beyond the entries.
  static constexpr uint8_t kNoEntry = 20;
  static constexpr const char* kLoadSource = "missions/npc/NPCGoodsTransfer";
  enum : int32_t { kLineBadCount = 60, kLineBadGoods = 61 };

  CNPCGoodsTransfer() { Clear(); }

  void Clear();
  // Ignored when full, for goods above 23, before a direction is set, after SetUnlimited, and
  // for goods already listed (their amount stays). A negative amount first clears the request
  // and makes it one the player receives.
  void AddGoods(int32_t goods, int32_t amount);
  // All of one trade goods (below 19), delivered: one entry {goods, −1} and the parameter.
  void SetUnlimited(int32_t goods, int32_t parameter);
  uint8_t GetCount() const { return m_uCount; }
  void SetDirection(int32_t direction) { m_iDirection = direction; }
  int32_t GetDirection() const { return m_iDirection; }
  int32_t GetParameter() const { return m_iParameter; }
  bool IsUnlimited() const { return m_uCount > 0 && m_aEntries[0].amount < 0; }

  // The entry with what the holder (a convoy, else a trading office) can do of it; goods 20,
  // amount 0 and not available beyond the entries.
  void GetEntry(uint8_t index, uint32_t holder, uint8_t& goods, int16_t& amount, bool& available) const;
  bool CanTransfer(uint32_t holder) const;
  // Carries the request out on the holder (the caller checked CanTransfer); the total that
  // actually moved, 0 when nothing could.
  int32_t Transfer(uint32_t holder) const;

  // Count, direction, parameter, then the five entries {goods, spare byte, amount}. Reading
  // throws CLoadExeption for a count above 5 or a used entry's goods above 23.
  void MemoryWrite(MemStream& stream) const;
  void MemoryRead(MemStream& stream);

 private:
  struct SEntry {
    uint8_t goods = kNoGoods;
    int16_t amount = 0;
  };
  // The sum of the used entries' amounts.
  int32_t Total() const;

  std::array<SEntry, kMaxEntries> m_aEntries{};
  int32_t m_iDirection = TRANSFER_NONE;
  uint8_t m_uCount = 0;
  int32_t m_iParameter = 0;
};
