#pragma once
// The morale of a convoy's crew, 16.16 within 0..5.0 as a rule: it falls slowly at sea,
// recovers in harbours, rises after won fights, falls with losses, and scales what the crew
// achieves in a played sea battle. A reset puts it at 5.5, above the cap, which holds again
// at the next rise or recovery.

#include <algorithm>
#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/MemStream.h"

class CMorale {
 public:
  // MORALE_MAX of the scripts.
  static constexpr int32_t kMax = 5;

  CFixed16 Get() const { return m_Value; }

  // Every convoy's step calls one of these each tick: inline.
  void RecoverTick() {
    m_Value = CFixed16::FromRaw(static_cast<int32_t>(std::min<int64_t>(int64_t{m_Value.GetRaw()} + 256, kMax * int64_t{CFixed16::kOne})));
  }
  void DecayTick() { m_Value = CFixed16::FromRaw(std::max(0, m_Value.GetRaw() - 9)); }
  void Reset();
  void Increase();
  void DropTwo();
  void DecreaseByLoss(int32_t lost, int32_t total);
  void DecreaseByRatio(int32_t a, int32_t b);
  void MergeWeighted(int32_t ownCount, int32_t otherCount, CFixed16 otherValue);
  void Set(CFixed16 value);
  float GetBattleFactor() const;

  void Save(MemStream& stream) const { stream.WriteU32(static_cast<uint32_t>(m_Value.GetRaw())); }
  void Load(MemStream& stream, uint32_t) { m_Value = CFixed16::FromRaw(static_cast<int32_t>(stream.ReadU32())); }

 private:
  CFixed16 m_Value = CFixed16::FromInt(kMax);
};
