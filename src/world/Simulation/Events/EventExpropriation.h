#pragma once
// The expropriation of the player (event class 27, one for the game): every 9 to 11 days each
// nation that has no regard for the player counts up, and after six such runs takes his
// largest trading office in its towns; at most one office a run.

#include <array>
#include <cstdint>

#include "Simulation/Events/SingleEvent.h"

class CEventExpropriation : public TSingleEvent<CEventExpropriation> {
 public:
  static constexpr uint8_t kClassId = 27;
  static constexpr uint8_t kPatience = 5;

  // The instance, due the next day; nothing when it exists.
  static CEventHandle Create();

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint8_t GetCounter(uint8_t nation) const { return m_auCounters[nation]; }

 private:
  std::array<uint8_t, 4> m_auCounters{};
};
