/*
 * Schedules the wedding 16 ticks ahead. When it is due, Work calls the function given to SetMarry,
 * and only on success holds a celebration of size 2 in the town that function filled in and posts
 * message 41 with that town's handle value.
 */
#include "Simulation/Events/EventWedding.h"

#include <memory>

#include "Simulation/Events/EventCelebration.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventWedding::kClassId, []() -> CEventBase* { return new CEventWedding; });
CEventWedding::Marry g_pfnMarry = nullptr;
}  // namespace

void CEventWedding::SetMarry(Marry marry) { g_pfnMarry = marry; }

CEventHandle CEventWedding::Create(CNPCHandle bride) {
  auto event = std::make_unique<CEventWedding>();
  event->m_Bride = bride;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 16);
  event.release();
  return handle;
}

uint32_t CEventWedding::Work() {
  CStadtHandle town;
  // Without SetMarry, or when the function returns false, the event ends with nothing done.
  if (!g_pfnMarry || !g_pfnMarry(m_Bride, town)) return 0;
  CEventCelebration::Celebrate(town, 2);
  GetMessageSystem().AddMessage(41, static_cast<int32_t>(town.GetValue()), -1, -1);
  return 0;
}
