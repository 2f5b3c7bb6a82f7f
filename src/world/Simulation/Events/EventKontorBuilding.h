#pragma once
// The end of a computer trader's overproducing factory (event class 6): a few ticks after the
// office's enterprise step decided it, the office's building of that kind is torn down, and
// with the notify flag the chronicle and the message book hear of it.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventKontorBuilding : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 6;

  // Due at the time (the enterprise step gives now + 9 + kind).
  static CEventHandle Create(CKontorHandle office, uint8_t kind, uint8_t notify, uint32_t due);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

 private:
  CKontorHandle m_Office;
  uint8_t m_uKind = 0;
  uint8_t m_uNotify = 0;
};
