#pragma once
// The player's celebration in a town (event class 19), which the festival character orders:
// reputation with the town's nation, the town's mood and the message of the celebration's
// level (0..2).

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventCelebration : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 19;
  static constexpr uint8_t kLevels = 3;

  // Due now + 20; nothing for a town that is gone.
  static CEventHandle Create(CStadtHandle town, uint8_t level);
  // What the event does, also for a wedding: the player's reputation, the town's mood and
  // message 42.
  static void Celebrate(CStadtHandle town, uint8_t level);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  CStadtHandle GetTown() const { return m_Town; }
  uint8_t GetLevel() const { return m_uLevel; }

 private:
  CStadtHandle m_Town;
  uint8_t m_uLevel = 0;
};
