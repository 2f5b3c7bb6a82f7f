#pragma once
// Where a battle keeps its coast line: per ship slot the segments nearest in x and in y found
// in the previous tick, and the coast itself. An ocean battle has no coast. The coast line (its
// segments, land test and collisions) comes with the ships that sail; until then a battle
// never has one, and a save that holds one is refused.

#include <cstdint>

class MemStream;

class CCoastHolder {
 public:
  static constexpr int kSlots = 15;

  bool HasCoast() const { return false; }
  uint16_t GetCursorX(int slot) const { return m_aCursors[slot % kSlots][0]; }
  uint16_t GetCursorY(int slot) const { return m_aCursors[slot % kSlots][1]; }
  void SetCursors(int slot, uint16_t x, uint16_t y) {
    m_aCursors[slot % kSlots][0] = x;
    m_aCursors[slot % kSlots][1] = y;
  }

  // The 15 cursor pairs and the presence byte.
  void Save(MemStream& stream) const;
  // Throws CLoadExeption (".\SeaBattle\Coast\CoastLine") for a presence byte of 1 (line 99:
  // no coast line can be made yet) or above (line 103).
  void Load(MemStream& stream);

 private:
  uint16_t m_aCursors[kSlots][2] = {};
};
