#pragma once
// A nation's annexation timer (event class 23): when it runs out the nation's annexation of a
// town of the other nation has failed. The nation keeps its handle.

#include <cstdint>

#include "Simulation/Events/EventBase.h"

class CEventAnnexation : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 23;

  static CEventHandle Create(uint8_t nation, uint8_t target, uint32_t due);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint8_t GetNation() const { return m_uNation; }
  uint8_t GetTarget() const { return m_uTarget; }

 private:
  uint8_t m_uNation = 255;
  uint8_t m_uTarget = 255;
};
