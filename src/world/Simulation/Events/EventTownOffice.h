#pragma once
// The search for a crowded town (event class 30): once the player has played a year it visits
// the towns one by one, 128 to 191 ticks apart, for a large known town whose house map has no
// free plot left and in which the player has no office, and then writes him once that the
// town is full.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventTownOffice : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 30;
  static constexpr uint32_t kFirstDelay = 93440;
  static constexpr uint32_t kNoPlayerDelay = 2560;
  static constexpr uint32_t kMinPopulation = 9000;

  // Due a year later.
  static CEventHandle Create();
  // Whether the house map has a free building plot among its inner cells.
  static bool HasFreePlot(const CStadt& town);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override { m_Town.MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t) override { m_Town.MemoryRead(stream); }
  uint32_t Work() override;

  CStadtHandle GetTown() const { return m_Town; }

 private:
  CStadtHandle m_Town;
};
