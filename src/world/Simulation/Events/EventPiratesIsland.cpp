/*
 * Drives one island's daily step through a function set from outside: Create makes one event per
 * island at a random first time, and each Work calls the step and comes back 256 ticks later while
 * it returns true.
 */
#include "Simulation/Events/EventPiratesIsland.h"

#include <memory>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventPiratesIsland::kClassId, []() -> CEventBase* { return new CEventPiratesIsland; });
// Null until SetDailyStep is called; shared by every island event.
CEventPiratesIsland::DailyStep g_pfnStep = nullptr;
}  // namespace

void CEventPiratesIsland::SetDailyStep(DailyStep step) { g_pfnStep = step; }

CEventHandle CEventPiratesIsland::Create(CIslandHandle island) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventPiratesIsland*>(event)->m_Island == island) return it.GetHandle();
  auto event = std::make_unique<CEventPiratesIsland>();
  event->m_Island = island;
  const uint32_t now = GetWelt().GetGameTime();
  const CEventHandle handle = event->Schedule(now + 10 + GetWelt().GetRandom().Next() % 6400);
  event.release();
  return handle;
}

uint32_t CEventPiratesIsland::Work() {
  // With no step set, or a step returning false, the island handle is cleared and 0 returned.
  if (!g_pfnStep || !g_pfnStep(m_Island)) {
    m_Island = CIslandHandle();
    return 0;
  }
  return kInterval;
}
