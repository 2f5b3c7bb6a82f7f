/*
 * Drives one day of a town. Create schedules a single event for each town it is called on,
 * staggered within a 256-tick block. Work then runs the town's daily update, the monthly trader
 * convoy, harbour offers on their own timer and homeland supply when due, and returns 256, or 0
 * once the town is gone. Save and Load handle the town and the three timer fields in the same
 * order, which must stay in step.
 */
#include "Simulation/Events/EventTownDay.h"

#include <memory>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"

namespace {
// Registration happens during static initialisation, so the event system can create this class
// from kClassId.
const uint8_t kRegistered = CEventBase::RegisterClass(CEventTownDay::kClassId, []() -> CEventBase* { return new CEventTownDay; });

// Mirrors the bit order: 1 (00000001) becomes 128, and 3 becomes 192.
uint8_t ReverseBits(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((v >> i) & 1) << (7 - i)));
  return r;
}
}  // namespace

// Scans every event of this class; null means the town has none.
CEventTownDay* CEventTownDay::Find(CStadtHandle town) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventTownDay*>(event)->m_Town == town) return static_cast<CEventTownDay*>(event);
  return nullptr;
}

CEventHandle CEventTownDay::Create(CStadtHandle town) {
  const CStadt* t = town.Get();
  // A missing town or an existing event gives an empty handle, so Create never adds a second event
  // for a town.
  if (!t || Find(town)) return CEventHandle();
  const uint32_t now = TownWorld().GetGameTime();
  auto event = std::make_unique<CEventTownDay>();
  event->m_Town = town;
  // Only the seats make ship offers and receive supply convoys.
  if (t->HasFlags(NTownFlags::kGovernorSeat)) {
    // Staggers the seats' first offers by town index: index 21 gives now + 256.
    event->m_uShipyardTime = now + uint32_t{town.GetIndex()} * 256 / 21;
    event->m_uTransportTime = now + t->GetExportInterval();
  }
  // The towns' days are spread over the day, so that no tick carries them all.
  const uint32_t due = (now | 255) + 1 + ReverseBits(static_cast<uint8_t>(town.GetIndex()));
  const CEventHandle handle = event->Schedule(due);
  // Released so that the scheduled event is not deleted here.
  event.release();
  return handle;
}

void CEventTownDay::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  stream.WriteU32(m_uShipyardTime);
  stream.WriteU32(m_uTransportTime);
  stream.WriteU8(m_uShipyardInterval);
}

void CEventTownDay::Load(MemStream& stream, uint32_t) {
  m_Town.MemoryRead(stream);
  m_uShipyardTime = stream.ReadU32();
  m_uTransportTime = stream.ReadU32();
  m_uShipyardInterval = stream.ReadU8();
}

uint32_t CEventTownDay::Work() {
  CStadt* town = m_Town.Get();
  if (!town) return 0;
  ITownWorld& world = TownWorld();
  town->DailyUpdate();
  if (town->HasFlags(NTownFlags::kTreasureFleet)) world.UpdateTreasureFleetFlag(m_Town);
  if (world.GetDayOfMonth() == 1) {
    const CHaendlerHandle local = town->GetLocalTrader();
    if (world.IsTraderPresent(local) && !world.OwnsConvoy(local)) world.AcquireConvoy(local);
  }
  const uint32_t now = world.GetGameTime();
  if (now >= m_uShipyardTime) {
    town->HarbourDailyOffer();
    // An interval of 0 marks the first offer: four more offers follow, and the interval is set
    // from the count of marked towns, with the next offer due after interval times 256.
    if (m_uShipyardInterval == 0) {
      for (int i = 0; i < 4; ++i) town->HarbourDailyOffer();
      m_uShipyardInterval = world.CountMarkedTowns();
    }
    m_uShipyardTime = now + uint32_t{m_uShipyardInterval} * 256;
  }
  // Supply is sent only when due and only for nations 0 to 3 present in the world.
  if (now < m_uTransportTime || town->GetNation() > 3 || !world.HasNation(town->GetNation())) return 256;
  TownConvoys().SendHomelandSupply(m_Town);
  m_uTransportTime = now + town->GetExportInterval();
  return 256;
}
