/*
 * Builds a nation's pending military convoys one per run: Create makes the event only when
 * something is pending, and each Work builds one and returns 256 ticks while more remain, else 0.
 */
#include "Simulation/Events/EventNationUpdate.h"

#include <memory>

#include "Simulation/Nation.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventNationUpdate::kClassId, []() -> CEventBase* { return new CEventNationUpdate; });
}

CEventHandle CEventNationUpdate::Create(uint8_t nation) {
  const CNation* record = GetWelt().GetNation(nation);
  if (!record || record->GetMilitaryToBuild() == 0) return CEventHandle();
  auto event = std::make_unique<CEventNationUpdate>();
  event->m_uNation = nation;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + kInterval);
  event.release();
  return handle;
}

// Three bytes, read back in the same order by Load; the kept bytes are written unchanged.
void CEventNationUpdate::Save(MemStream& stream) const {
  stream.WriteU8(m_uNation);
  stream.WriteU8(m_auKept[0]);
  stream.WriteU8(m_auKept[1]);
}

void CEventNationUpdate::Load(MemStream& stream, uint32_t) {
  m_uNation = stream.ReadU8();
  m_auKept[0] = stream.ReadU8();
  m_auKept[1] = stream.ReadU8();
}

uint32_t CEventNationUpdate::Work() {
  CNation* nation = GetWelt().GetNation(m_uNation);
  // A nation gone since Create returns 0 without building.
  if (!nation) return 0;
  nation->BuildMilitaryConvoy();
  return nation->GetMilitaryToBuild() > 0 ? kInterval : 0;
}
