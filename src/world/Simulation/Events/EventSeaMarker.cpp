/*
 * Schedules the removal of a sea marker: Create hands back the handle through out, and Work
 * deletes the marker only while its handle still resolves.
 */
#include "Simulation/Events/EventSeaMarker.h"

#include <memory>

#include "Simulation/Map/SeaMarker.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventSeaMarker::kClass, []() -> CEventBase* { return new CEventSeaMarker; });
}

void CEventSeaMarker::Create(CEventHandle& out, CSeaMarkerHandle marker, uint32_t dueTime) {
  auto event = std::make_unique<CEventSeaMarker>();
  event->m_Marker = marker;
  out = event->Schedule(dueTime);
  event.release();
}

uint32_t CEventSeaMarker::Work() {
  if (CSeaMarker* marker = m_Marker.Get()) marker->OnDelete();
  return 0;
}
