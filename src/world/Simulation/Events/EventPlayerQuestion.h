#pragma once
// The welcome question at the start of a free game (event class 33): a tick after play starts
// it puts question 33 to the player.

#include <cstdint>

#include "Simulation/Events/EventBase.h"

class CEventPlayerQuestion : public CEventBase {
 public:
  static constexpr uint8_t kClass = 33;
  static constexpr int32_t kQuestion = 33;

  // Due in the next tick.
  static CEventHandle Create();

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream&) const override {}
  void Load(MemStream&, uint32_t) override {}
  uint32_t Work() override;
};
