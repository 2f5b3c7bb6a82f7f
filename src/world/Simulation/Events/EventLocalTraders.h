#pragma once
// The growth of the local traders' fleets (event class 12, one per supply region 0..3): every
// 18¼ days a town of the region whose enterprises sit on goods that other towns lack gives its
// local computer trader another ship and convoy.

#include <cstdint>

#include "Simulation/Events/EventBase.h"

class CStadt;

class CEventLocalTraders : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 12;
  static constexpr uint32_t kRegions = 4;
  static constexpr uint32_t kInterval = 4672;

  // The region's event, due at now + 512 × region + 1; the existing one when it has it, none
  // for a region above 3.
  static CEventHandle Create(uint32_t region);
  static CEventLocalTraders* Find(uint32_t region);
  // What a town adds to the towns' shortage of a goods, in barrels: below its stock level 1,
  // the gap less what its incoming convoys bring (less than nothing when they bring more);
  // otherwise nothing.
  static int64_t ShortageOf(const CStadt& town, uint8_t goods);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override { stream.WriteU32(m_uRegion); }
  void Load(MemStream& stream, uint32_t) override { m_uRegion = stream.ReadU32(); }
  uint32_t Work() override;

  uint32_t GetRegion() const { return m_uRegion; }

 private:
  uint32_t m_uRegion = kRegions;
};
