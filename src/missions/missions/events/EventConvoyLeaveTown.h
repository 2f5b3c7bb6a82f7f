#pragma once
// OnConvoyLeaveTown: a convoy set sail from a town (the town is unset when it left an island);
// the handler gets the convoy and the town.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventConvoyLeaveTown : public TArgumentEvent<CConvoyHandle, CStadtHandle> {
 public:
  static constexpr uint32_t kMask = 0x4000000;
  CEventConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town) : TArgumentEvent(kMask, convoy, town) {}
  bool Work() override { return CallHandler("OnConvoyLeaveTown", EMissing::kCallFails); }
  CConvoyHandle GetConvoy() const { return Get<0>(); }
  CStadtHandle GetTown() const { return Get<1>(); }
};
