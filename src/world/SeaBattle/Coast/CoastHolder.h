#pragma once
// Where a battle keeps its coast line: per ship slot the segments nearest in x and in y found
// in the previous tick, and the coast itself. An ocean battle has no coast.

#include <cstdint>
#include <memory>

#include "SeaBattle/Coast/CoastLine.h"

class MemStream;

class CCoastHolder {
 public:
  static constexpr int kSlots = 15;

  CCoastHolder();
  ~CCoastHolder();

  bool HasCoast() const { return m_pCoast != nullptr; }
  const CCoastLine* GetLine() const { return m_pCoast.get(); }
  CCoastLine* GetLine() { return m_pCoast.get(); }
  // Builds the coast once (CCoastLine::Build); nothing when one stands.
  void Build(const float* vertices, uint32_t stride, uint32_t count, float offsetX, float offsetY, uint8_t direction);
  // The tick's pass: every ship in a state of 7..11, 14..17 or 19..27, until the first free slot.
  void Collide(const std::unique_ptr<CShipLocal>* slots);
  bool IsOnLand(float x, float y) const { return m_pCoast && m_pCoast->IsOnLand(x, y); }

  uint16_t GetCursorX(int slot) const { return m_aCursors[slot % kSlots][0]; }
  uint16_t GetCursorY(int slot) const { return m_aCursors[slot % kSlots][1]; }
  void SetCursors(int slot, uint16_t x, uint16_t y) {
    m_aCursors[slot % kSlots][0] = x;
    m_aCursors[slot % kSlots][1] = y;
  }

  // The 15 cursor pairs, the presence byte and the coast.
  void Save(MemStream& stream) const;
  // Throws CLoadExeption (".\SeaBattle\Coast\CoastLine") for a presence byte above 1 (line 103),
  // a coast that cannot be made (99), a damaged coast, and a slot's cursor past the pool (105).
  void Load(MemStream& stream, uint32_t version);

 private:
  uint16_t m_aCursors[kSlots][2] = {};
  std::unique_ptr<CCoastLine> m_pCoast;
};
