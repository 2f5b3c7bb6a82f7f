#pragma once
// A town's stock of one goods moved towards one of its stock levels (event class 32), on a
// script's order: every 64 ticks the whole barrels between stock and level go in or out, until
// the ordered amount is used up.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventTownGoods : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 32;
  static constexpr uint32_t kInterval = 64;

  // Due now + 10. A negative amount takes goods out, a positive one brings them in.
  static CEventHandle Create(CStadtHandle town, uint8_t goods, int32_t amount, uint8_t level);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  int32_t GetAmount() const { return m_iAmount; }

 private:
  CStadtHandle m_Town;
  uint8_t m_uGoods = 0;
  int32_t m_iAmount = 0;
  uint8_t m_uLevel = 0;
};
