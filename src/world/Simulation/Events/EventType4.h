#pragma once
// The event classes that only older save games hold (class 4, a captain's; class 18, a
// character's): each keeps its handle, loads, runs once doing nothing and ends.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

template <uint8_t Id, class THandleType>
class TEventInert : public CEventBase {
 public:
  static constexpr uint8_t kClassId = Id;

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override { m_Subject.MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t) override { m_Subject.MemoryRead(stream); }
  uint32_t Work() override { return 0; }

 private:
  THandleType m_Subject;
};

using CEventType4 = TEventInert<4, CCaptainHandle>;
using CEventType18 = TEventInert<18, CNPCHandle>;
