/*
 * Runs the single expropriation event. Create schedules the one instance a day ahead and refuses a
 * second. Each Work run advances a counter per nation and, once that counter has passed kPatience,
 * asks the player's largest office in that nation to be expropriated. Save and Load move the four
 * counters as four bytes.
 */
#include "Simulation/Events/EventExpropriation.h"

#include <memory>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered = CEventBase::RegisterClass(CEventExpropriation::kClassId, &CEventExpropriation::LoadFactory);
}

CEventHandle CEventExpropriation::Create() {
  if (GetInstance()) return CEventHandle();
  auto event = std::make_unique<CEventExpropriation>();
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + CWelt::kTicksPerDay);
  event.release();
  return handle;
}

void CEventExpropriation::Save(MemStream& stream) const {
  for (uint8_t counter : m_auCounters) stream.WriteU8(counter);
}

void CEventExpropriation::Load(MemStream& stream, uint32_t) {
  for (uint8_t& counter : m_auCounters) counter = stream.ReadU8();
}

uint32_t CEventExpropriation::Work() {
  const CHaendler* player = GetPlayerHandle().Get();
  bool taken = false;
  for (uint8_t nation = 0; nation < 4; ++nation) {
    uint8_t& counter = m_auCounters[nation];
    // A missing player or any regard from the nation resets its count, so only unbroken runs
    // without regard lead to a take.
    if (!player || player->GetRepLevel(nation) != 0) {
      counter = 0;
    } else if (counter < kPatience || taken) {
      ++counter;
    } else {
      counter = 0;
      if (CKontor* office = CKontor::FindLargestOffice(player->GetFirstKontor(), nation)) taken = office->Expropriate();
    }
  }
  return 2304 + (GetWelt().GetRandom().Next() & 511);
}
