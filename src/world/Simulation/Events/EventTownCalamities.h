#pragma once
// The world's calamities (event class 9, one instance for the game): four timers that start a
// gold rush, a plague, a rat plague and an attack of natives in a random town, each as soon as
// the player's rank allows it, then again 50 to 149 days later. A town is never struck twice
// in a row by the same calamity.

#include <array>
#include <cstdint>

#include "Simulation/Events/SingleEvent.h"
#include "Simulation/Templates/Handles.h"

class CEventTownCalamities : public TSingleEvent<CEventTownCalamities> {
 public:
  static constexpr uint8_t kClassId = 9;
  enum ECalamity : uint8_t { kGoldRush, kPlague, kRats, kNatives, kCount };

  // The instance, due in the next tick; nothing when it exists.
  static CEventHandle Create();

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint32_t GetTimer(uint8_t i) const { return m_auTimers[i]; }
  CStadtHandle GetLastTown(uint8_t i) const { return m_aLastTowns[i]; }
  // The rat plague's choice: the town where the player's stores hold most food per rank
  // (above 99), else in 21 of 100 cases a random town of all; unset for none.
  CStadtHandle ChooseRatsTown(uint8_t rank);

 private:
  void Run(uint8_t calamity, uint8_t rank);

  std::array<uint32_t, kCount> m_auTimers{};
  std::array<CStadtHandle, kCount> m_aLastTowns{};
};
