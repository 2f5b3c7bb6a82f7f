#pragma once
// A computer convoy's pursuit order (event class 1): it follows a target convoy until its end
// time, then leaves the chart by its north-east corner and is deleted there. Nothing in a
// running game makes one except a patrol order at its end; older save games hold them.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventConvoyTimer : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 1;
  static constexpr int16_t kExitX = 4862, kExitY = 2;

  // Due now + 1.
  static CEventHandle Create(CConvoyHandle convoy, uint32_t endTime, CConvoyHandle target, CHaendlerHandle owner,
                             uint8_t nation, uint8_t convoyType);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint32_t GetEndTime() const { return m_uEndTime; }

 private:
  uint32_t Leave(class CKonvoi& convoy);

  uint32_t m_uEndTime = 0;
  CConvoyHandle m_Convoy;
  CConvoyHandle m_Target;
  CHaendlerHandle m_Owner;
  uint8_t m_uNation = 0;
  uint8_t m_uConvoyType = 0;
};
