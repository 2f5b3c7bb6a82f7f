/*
 * Turns a countdown running out into an OnCountdown call of its mission, skipped once the handle
 * no longer resolves.
 */
#include "missions/MissionCountdown.h"

#include "missions/Mission.h"
#include "missions/events/EventCountdown.h"

void CMissionCountdown::Fire() {
  CEventCountdown event(m_iId);
  if (CMission* mission = m_Mission.Get()) mission->CallReported(event);
}
