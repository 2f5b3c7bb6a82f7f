#pragma once
// A pirates' island's day (event class 13, one per island): it gathers strength while it is
// not active, then sends out its convoys and raids; it ends when the island is gone or has no
// ships left.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventPiratesIsland : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 13;
  static constexpr uint32_t kInterval = 256;

  // The island's event (the existing one when it has it), due now + 10 + up to 6399 ticks.
  static CEventHandle Create(CIslandHandle island);

  // The islands' part: the island's daily step; false when the island is gone or destroyed.
  // Without it no island exists.
  using DailyStep = bool (*)(CIslandHandle island);
  static void SetDailyStep(DailyStep step);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override { m_Island.MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t) override { m_Island.MemoryRead(stream); }
  uint32_t Work() override;

  CIslandHandle GetIsland() const { return m_Island; }

 private:
  CIslandHandle m_Island;
};
