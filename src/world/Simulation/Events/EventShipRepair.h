#pragma once
// The repair of a ship lying in a town or at an island outside any convoy (event class 3):
// every 8 ticks the hull gains its share until the repair time is up or the hull is whole.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventShipRepair : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 3;
  static constexpr uint32_t kStep = 8;
  static constexpr uint16_t kMinHullPerStep = 2048;

  // The repair of a ship over `duration` ticks, due now + 8; nothing for a ship that is gone.
  // Throws "CEventShipRepair::CreateEvent cannot create event" when no event could be made.
  static CEventHandle CreateEvent(CSchiffHandle ship, uint32_t duration);
  // The repair event of a ship, or null.
  static CEventShipRepair* Find(CSchiffHandle ship);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint32_t GetEndTime() const { return m_uEndTime; }
  uint16_t GetHullPerStep() const { return m_uHullPerStep; }

 private:
  CSchiffHandle m_Ship;
  uint32_t m_uEndTime = 0;
  uint16_t m_uHullPerStep = kMinHullPerStep;
};
