#pragma once
// The check for more pirates' islands (event class 34, one for the game): every 90 days, once
// the player's rank is above 15, the islands are kept at their number.

#include <cstdint>

#include "Simulation/Events/SingleEvent.h"

class CEventPiratesIslandCheck : public TSingleEvent<CEventPiratesIslandCheck> {
 public:
  static constexpr uint8_t kClassId = 34;
  static constexpr uint32_t kFirstDelay = 93440;
  static constexpr uint32_t kInterval = 23040;
  static constexpr uint32_t kNoPlayerDelay = 2560;

  // The instance, due a year later; nothing when it exists.
  static CEventHandle Create();

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream&) const override {}
  void Load(MemStream&, uint32_t) override {}
  uint32_t Work() override;
};
