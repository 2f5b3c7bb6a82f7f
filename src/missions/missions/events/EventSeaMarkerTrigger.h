#pragma once
// OnSeaMarkerTrigger: a player convoy triggered a sea marker; the handler gets the marker and
// the convoy.

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventSeaMarkerTrigger : public TArgumentEvent<CSeaMarkerHandle, CConvoyHandle> {
 public:
  static constexpr uint32_t kMask = 0x20;
  CEventSeaMarkerTrigger(CSeaMarkerHandle marker, CConvoyHandle convoy) : TArgumentEvent(kMask, marker, convoy) {}
  bool Work() override { return CallHandler("OnSeaMarkerTrigger", EMissing::kCallFails); }
  CSeaMarkerHandle GetMarker() const { return Get<0>(); }
  CConvoyHandle GetConvoy() const { return Get<1>(); }
};
