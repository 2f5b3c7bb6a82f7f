#pragma once
// The expiry of a sea marker (event class 25): at its time the marker goes, when it is still
// there.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventSeaMarker : public CEventBase {
 public:
  static constexpr uint8_t kClass = 25;

  static void Create(CEventHandle& out, CSeaMarkerHandle marker, uint32_t dueTime);

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream& stream) const override { m_Marker.MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t) override { m_Marker.MemoryRead(stream); }
  uint32_t Work() override;

  CSeaMarkerHandle GetMarker() const { return m_Marker; }

 private:
  CSeaMarkerHandle m_Marker;
};
