/*
 * Repairs one ship over a set time. CreateEvent splits the missing hull into shares for 8-tick
 * steps, and Work adds one share per step while the ship stays in a repair state. The last step
 * makes the hull whole, stops the repair and, for the player's ship, posts message 40 with the
 * town.
 */
#include "Simulation/Events/EventShipRepair.h"

#include <algorithm>
#include <memory>
#include <new>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventShipRepair::kClassId, []() -> CEventBase* { return new CEventShipRepair; });

// Refreshes the ship's entry in its town, when it has one, after its hull has changed.
void RefreshHarbourEntry(const CSchiff& ship) {
  if (CStadt* town = ship.GetTown().Get()) town->UpdateShipEntry(ship.GetHandle());
}
}  // namespace

CEventShipRepair* CEventShipRepair::Find(CSchiffHandle ship) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventShipRepair*>(event)->m_Ship == ship) return static_cast<CEventShipRepair*>(event);
  return nullptr;
}

CEventHandle CEventShipRepair::CreateEvent(CSchiffHandle ship, uint32_t duration) {
  const CSchiff* record = ship.Get();
  if (!record || !record->IsPresent()) return CEventHandle();
  std::unique_ptr<CEventShipRepair> event(new (std::nothrow) CEventShipRepair);
  if (!event) throw CException(0, "CEventShipRepair::CreateEvent cannot create event");
  const uint32_t now = GetWelt().GetGameTime();
  event->m_Ship = ship;
  event->m_uEndTime = now + duration;
  // Steps round up: 80 ticks give 87 / 8 = 10 steps, and 81 ticks give 11.
  const uint64_t steps = (uint64_t{duration} + 7) / kStep;
  const int64_t missing = std::max<int64_t>(int64_t{record->GetMaxHull()} - record->GetHull(), 0);
  // A repair that would need more than 65,535 per step, or one with no duration, takes the largest
  // share. With 30,000 missing over 10 steps, each step adds 3,000. With 5 missing over 10 steps,
  // the first step adds all 5.
  if (steps == 0 || int64_t(steps) < missing / 65536)
    event->m_uHullPerStep = 0xFFFF;
  else if (missing >= int64_t(steps))
    // Exactly 65,536 per step would be 0 in the field's 16 bits: no progress, and 2,048 after
    // a load. With the field's largest value the end of the repair time makes up the rest.
    event->m_uHullPerStep = static_cast<uint16_t>(std::clamp<int64_t>(missing / int64_t(steps), kMinHullPerStep, 0xFFFF));
  else
    event->m_uHullPerStep = static_cast<uint16_t>(missing);
  const CEventHandle handle = event->Schedule(now + kStep);
  event.release();
  return handle;
}

void CEventShipRepair::Save(MemStream& stream) const {
  m_Ship.MemoryWrite(stream);
  stream.WriteU32(m_uEndTime);
  stream.WriteU16(m_uHullPerStep);
}

void CEventShipRepair::Load(MemStream& stream, uint32_t) {
  m_Ship.MemoryRead(stream);
  m_uEndTime = stream.ReadU32();
  m_uHullPerStep = std::max(stream.ReadU16(), kMinHullPerStep);
}

uint32_t CEventShipRepair::Work() {
  CSchiff* ship = m_Ship.Get();
  if (!ship || !ship->IsPresent() || (ship->GetState() != SHIPSTATE_TOWNREP && ship->GetState() != SHIPSTATE_ISLANDREP))
    return 0;
  const uint32_t now = GetWelt().GetGameTime();
  if (now < m_uEndTime) {
    const int64_t hull = int64_t{ship->GetHull()} + m_uHullPerStep;
    if (hull < ship->GetMaxHull()) {
      ship->SetHull(static_cast<int32_t>(hull));
      RefreshHarbourEntry(*ship);
      // The next check comes after 8 ticks or at the end time, whichever is sooner.
      return std::min(m_uEndTime - now, kStep);
    }
  }
  // Reached when the time is up or when the next share would fill the hull.
  ship->SetHull(ship->GetMaxHull());
  ship->StopRepair();
  if (ship->GetOwner() == GetPlayerHandle()) {
    GetMessageSystem().AddMessage(40, static_cast<int32_t>(ship->GetTown().GetValue()), -1, -1);
    RefreshHarbourEntry(*ship);
  }
  return 0;
}
