#pragma once
// OnBattleShipStatus: a ship of a sea battle changed its status (0 lost, 3 left the battle, 6
// captured, 7 fled); the handler gets the ship and the status.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventBattleShipStatus : public TArgumentEvent<CSchiffHandle, int32_t> {
 public:
  static constexpr uint32_t kMask = 0x200000;
  CEventBattleShipStatus(CSchiffHandle ship, int32_t status) : TArgumentEvent(kMask, ship, status) {}
  bool Work() override { return CallHandler("OnBattleShipStatus", EMissing::kCallFails); }
  CSchiffHandle GetShip() const { return Get<0>(); }
  int32_t GetStatus() const { return Get<1>(); }
};
