/*
 * Event raised when a sea marker is removed. It carries the marker handle and passes it to the
 * script's OnSeaMarkerDelete after the instance table.
 */
#pragma once
// OnSeaMarkerDelete: a sea marker is being removed; the handler gets the marker.

#include "Simulation/Templates/Handles.h"
#include "kestrand/LuaState.h"
#include "missions/events/MissionEvent.h"

class CEventSeaMarkerDelete : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x10;
  explicit CEventSeaMarkerDelete(CSeaMarkerHandle marker) : CMissionEvent(kMask), m_Marker(marker) {}
  // A script without OnSeaMarkerDelete makes Work return false.
  bool Work() override { return CallHandler("OnSeaMarkerDelete", EMissing::kCallFails); }
  CSeaMarkerHandle GetMarker() const { return m_Marker; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override {
    // The handle's value is cast to int32 and sent as a Lua number.
    state.PushNumber(static_cast<int32_t>(m_Marker.GetValue()));
    return 1;
  }

 private:
  CSeaMarkerHandle m_Marker;
};
