/*
 * A clamped integer for amount pages. Every setter keeps the value between the minimum and the
 * maximum, with the minimum at most the maximum and both bounds at least 0.
 */
#include "missions/npc/NPCValueRange.h"

#include <algorithm>
#include <limits>

#include "missions/NPCDialogData.h"

void CNPCValueRange::Reset() {
  m_iValue = 0;
  m_iMaximum = std::numeric_limits<int32_t>::max();
  m_iMinimum = 0;
  m_iStep = 1;
}

void CNPCValueRange::Clamp(int64_t value) {
  m_iValue = static_cast<int32_t>(std::clamp<int64_t>(value, m_iMinimum, m_iMaximum));
}

void CNPCValueRange::SetValue(int32_t value) { Clamp(value); }
void CNPCValueRange::Increase() { Clamp(int64_t{m_iValue} + m_iStep); }
void CNPCValueRange::Decrease() { Clamp(int64_t{m_iValue} - m_iStep); }

void CNPCValueRange::SetMaximum(int32_t maximum) {
  // With minimum 10, SetMaximum(-5) gives 10, and a value of 15 drops to 10.
  m_iMaximum = std::max({maximum, 0, m_iMinimum});
  if (m_iValue > m_iMaximum) m_iValue = m_iMaximum;
}

void CNPCValueRange::SetMinimum(int32_t minimum) {
  m_iMinimum = std::min(std::max(minimum, 0), m_iMaximum);
  if (m_iValue < m_iMinimum) m_iValue = m_iMinimum;
}

void CNPCValueRange::WritePage(CNPCDialogData& page) const {
  page.SetValue(m_iValue);
  // Flag 0 is set while the value can still rise, and flag 1 while it can still fall.
  page.SetSpinFlag(0, m_iValue < m_iMaximum);
  page.SetSpinFlag(1, m_iMinimum < m_iValue);
}
