#pragma once
// OnConvoyDestroy: a convoy is about to be deleted; the handler gets the convoy.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventConvoyDestroy : public TArgumentEvent<CConvoyHandle> {
 public:
  static constexpr uint32_t kMask = 0x1000;
  explicit CEventConvoyDestroy(CConvoyHandle convoy) : TArgumentEvent(kMask, convoy) {}
  bool Work() override { return CallHandler("OnConvoyDestroy", EMissing::kCallFails); }
  CConvoyHandle GetConvoy() const { return Get<0>(); }
};
