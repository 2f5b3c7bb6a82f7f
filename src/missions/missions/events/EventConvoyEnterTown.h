#pragma once
// OnConvoyEnterTown: a convoy reached a town; the handler gets the convoy and the town.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventConvoyEnterTown : public TArgumentEvent<CConvoyHandle, CStadtHandle> {
 public:
  static constexpr uint32_t kMask = 0x2000;
  CEventConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) : TArgumentEvent(kMask, convoy, town) {}
  bool Work() override { return CallHandler("OnConvoyEnterTown", EMissing::kCallFails); }
  CConvoyHandle GetConvoy() const { return Get<0>(); }
  CStadtHandle GetTown() const { return Get<1>(); }
};
