#pragma once
// OnSeaMarkerDelete: a sea marker is being removed; the handler gets the marker.

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventSeaMarkerDelete : public TArgumentEvent<CSeaMarkerHandle> {
 public:
  static constexpr uint32_t kMask = 0x10;
  explicit CEventSeaMarkerDelete(CSeaMarkerHandle marker) : TArgumentEvent(kMask, marker) {}
  bool Work() override { return CallHandler("OnSeaMarkerDelete", EMissing::kCallFails); }
  CSeaMarkerHandle GetMarker() const { return Get<0>(); }
};
