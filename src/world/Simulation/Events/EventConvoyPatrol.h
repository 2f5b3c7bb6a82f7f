#pragma once
// A computer convoy's patrol order (event class 0): until its end time the convoy cruises
// between three sea positions and hunts what it meets there; then a pursuit order that has
// already expired sends it off the chart. Nothing in a running game makes one; older save
// games hold them.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventConvoyPatrol : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 0;
  static constexpr uint16_t kNoPosition = 0xFFFF;

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

 private:
  CConvoyHandle m_Convoy;
  CStadtHandle m_Town;
  uint32_t m_uEndTime = 0;
  uint8_t m_uNationBit = 0;
  uint8_t m_uPatrolIndex = 0;
  // Indexes into sea position table 0, chosen anew after a load.
  uint16_t m_auPositions[3] = {kNoPosition, kNoPosition, kNoPosition};
};
