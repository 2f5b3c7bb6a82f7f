/*
 * Carries a marker and a convoy to the script's OnSeaMarkerTrigger. Work uses the shared
 * CallHandler, so a script without that handler makes Work return false.
 */
#pragma once
// OnSeaMarkerTrigger: a player convoy triggered a sea marker; the handler gets the marker and
// the convoy.

#include "Simulation/Templates/Handles.h"
#include "kestrand/LuaState.h"
#include "missions/events/MissionEvent.h"

class CEventSeaMarkerTrigger : public CMissionEvent {
 public:
  // Mask bit 0x20 sits next to the delete event's 0x10, so a filter mask can select either event
  // or both.
  static constexpr uint32_t kMask = 0x20;
  CEventSeaMarkerTrigger(CSeaMarkerHandle marker, CConvoyHandle convoy)
      : CMissionEvent(kMask), m_Marker(marker), m_Convoy(convoy) {}
  bool Work() override { return CallHandler("OnSeaMarkerTrigger", EMissing::kCallFails); }
  CSeaMarkerHandle GetMarker() const { return m_Marker; }
  CConvoyHandle GetConvoy() const { return m_Convoy; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override {
    // The handler receives (instance, marker, convoy), and each handle's value is cast to int32.
    state.PushNumber(static_cast<int32_t>(m_Marker.GetValue()));
    state.PushNumber(static_cast<int32_t>(m_Convoy.GetValue()));
    return 2;
  }

 private:
  CSeaMarkerHandle m_Marker;
  CConvoyHandle m_Convoy;
};
