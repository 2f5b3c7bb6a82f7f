#pragma once
// The construction progress in the town view (event class 28): while the view shows its town,
// every ten ticks the houses under construction show their progress anew.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventHouseUpdate : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 28;
  static constexpr uint32_t kInterval = 10;

  // Due now + 10; nothing for a town that is gone.
  static CEventHandle Create(CStadtHandle town);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override { m_Town.MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t) override { m_Town.MemoryRead(stream); }
  uint32_t Work() override;

 private:
  CStadtHandle m_Town;
};
