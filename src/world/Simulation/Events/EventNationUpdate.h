#pragma once
// A nation builds its planned military convoys (event class 14): one a day while any are
// pending.

#include <cstdint>

#include "Simulation/Events/EventBase.h"

class CEventNationUpdate : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 14;
  static constexpr uint32_t kInterval = 256;

  // Due now + 256 when the nation exists and has convoys pending.
  static CEventHandle Create(uint8_t nation);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint8_t GetNation() const { return m_uNation; }

 private:
  uint8_t m_uNation = 255;
  // Two bytes the record keeps (0 and 255).
  uint8_t m_auKept[2] = {0, 255};
};
