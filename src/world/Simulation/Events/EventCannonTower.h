#pragma once
// A cannon tower waiting for its materials (event class 31): once the town's store holds the
// tower's wood and bricks they are taken; until then the tower's completion moves on a day at a
// time and the town shows that it waits.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventCannonTower : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 31;

  // Due in the next tick; nothing unless the house is an unfinished cannon tower of the town.
  static CEventHandle Create(CStadtHandle town, CHouseHandle house);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

 private:
  CStadtHandle m_Town;
  CHouseHandle m_House;
};
