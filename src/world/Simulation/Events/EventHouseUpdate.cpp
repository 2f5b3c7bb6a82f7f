/*
 * Keeps a town view's construction progress current. Create refuses a town that is gone and
 * schedules the first run kInterval ticks ahead. Each Work run sends the row, column, elapsed and
 * total time of every unfinished house to the view showing the town, then runs again kInterval
 * later.
 */
#include "Simulation/Events/EventHouseUpdate.h"

#include <memory>

#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventHouseUpdate::kClassId, []() -> CEventBase* { return new CEventHouseUpdate; });
}

CEventHandle CEventHouseUpdate::Create(CStadtHandle town) {
  if (!town.Get()) return CEventHandle();
  auto event = std::make_unique<CEventHouseUpdate>();
  event->m_Town = town;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + kInterval);
  event.release();
  return handle;
}

uint32_t CEventHouseUpdate::Work() {
  const CStadt* town = m_Town.Get();
  ITownView* view = town ? GetViewShowing(m_Town) : nullptr;
  // Returning 0 ends the event for good once the town is gone or no view shows it.
  if (!view) return 0;
  town->GetHouseList().ForEach([&](const CHouse& house) {
    if (house.IsBuilt()) return;
    uint32_t elapsed = 0, total = 0;
    house.GetProgress(elapsed, total);
    view->ShowProgress(house.GetRow(), house.GetColumn(), elapsed, total);
  });
  return kInterval;
}
