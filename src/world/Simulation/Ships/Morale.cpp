/*
 * Applies the crew morale changes in raw 16.16 units. Each sum or product is formed in 64 bits and
 * clamped before it is stored back, so an int32 cannot wrap. The cap is 5.0, raw 327680.
 */
#include "Simulation/Ships/Morale.h"

#include <algorithm>

namespace {
constexpr int64_t kCap = int64_t{CMorale::kMax} * CFixed16::kOne;

CFixed16 Clamped(int64_t raw, int64_t high) { return CFixed16::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(raw, 0, high))); }
}  // namespace

// Raw 327680 + 32768 = 360448, which is 5.5. This puts morale above the cap until a change that
// clamps to kCap runs.
void CMorale::Reset() { m_Value = CFixed16::FromRaw(kCap + CFixed16::kOne / 2); }

void CMorale::Increase() { m_Value = CFixed16::FromRaw(static_cast<int32_t>(std::min<int64_t>(int64_t{m_Value.GetRaw()} + CFixed16::kOne, kCap))); }

void CMorale::DropTwo() { m_Value = CFixed16::FromRaw(std::max(0, m_Value.GetRaw() - 2 * CFixed16::kOne)); }

// Each lost man costs 1/fifth of a point. With total 20 the fifth is 4, so losing 2 costs
// 2*65536/4 = 32768, which is half a point. The clamp stops at INT32_MAX, not at the cap, so a
// value above 5.0 stays above it.
void CMorale::DecreaseByLoss(int32_t lost, int32_t total) {
  // A fifth of the total is worth one point; below 5 there is no fifth to count by.
  const int32_t fifth = total / 5;
  if (lost <= 0 || lost >= total || fifth == 0) return;
  m_Value = Clamped(int64_t{m_Value.GetRaw()} - int64_t{lost} * CFixed16::kOne / fifth, INT32_MAX);
}

// Falls by ten points times a/b. With a=1 and b=2 that is 5 points. The result is floored at 0.
void CMorale::DecreaseByRatio(int32_t a, int32_t b) {
  if (b == 0) return;
  m_Value = Clamped(int64_t{m_Value.GetRaw()} - 10 * int64_t{a} * CFixed16::kOne / b, INT32_MAX);
}

// Takes the count-weighted mean. Three men at 4.0 merged with one at 0 gives (262144*3)/4 =
// 196608, which is 3.0. With no men on either side the value is kept and only clamped.
void CMorale::MergeWeighted(int32_t ownCount, int32_t otherCount, CFixed16 otherValue) {
  const int64_t count = int64_t{ownCount} + otherCount;
  int64_t raw = m_Value.GetRaw();
  if (count > 0) raw = (raw * ownCount + int64_t{otherValue.GetRaw()} * otherCount) / count;
  m_Value = Clamped(raw, kCap);
}

void CMorale::Set(CFixed16 value) { m_Value = CFixed16::FromRaw(std::min<int32_t>(value.GetRaw(), kCap)); }

// At morale 2.0 the factor is 1.5 - 0.4 = 1.1. At 2.5 or more it is 1.0, and at 0 it is 1.5.
float CMorale::GetBattleFactor() const {
  const float f = static_cast<float>(m_Value.GetRaw()) / 65536.0f * 0.2f;
  if (f >= 0.5f) return 1.0f;
  if (f <= 0.0f) return 1.5f;
  return 1.5f - f;
}
