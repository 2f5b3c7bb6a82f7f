#pragma once
// The event that keeps the player's pirate NPCs in place: every 30 days it runs the world's
// periodic pirate placement.

#include "Simulation/Events/EventBase.h"

class CEventPlayerPirates : public CEventBase {
 public:
  static constexpr uint8_t kClass = 24;
  static constexpr uint32_t kInterval = 7680;

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream&) const override {}
  void Load(MemStream&, uint32_t) override {}
  uint32_t Work() override;
};
