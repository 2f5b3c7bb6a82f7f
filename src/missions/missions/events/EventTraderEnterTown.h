#pragma once
// OnTraderEnterTown: a trader entered a town (raised before the town offers its missions); the
// handler gets the trader and the town.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventTraderEnterTown : public TArgumentEvent<CHaendlerHandle, CStadtHandle> {
 public:
  static constexpr uint32_t kMask = 0x4;
  CEventTraderEnterTown(CHaendlerHandle trader, CStadtHandle town) : TArgumentEvent(kMask, trader, town) {}
  bool Work() override { return CallHandler("OnTraderEnterTown", EMissing::kCallFails); }
  CHaendlerHandle GetTrader() const { return Get<0>(); }
  CStadtHandle GetTown() const { return Get<1>(); }
};
