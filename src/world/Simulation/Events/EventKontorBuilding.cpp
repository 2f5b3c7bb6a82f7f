/*
 * Carries out the delayed removal of an office's building of one kind. Create stores the office,
 * kind and notify flag and schedules the event at the given time. Save and Load write these as a
 * handle and two bytes. Work asks the office's building which house to give up and tears it down
 * in the town. With notify 1 it also adds a chronicle letter and message 50 naming the town. Every
 * path returns 0, so the event runs once.
 */
#include "Simulation/Events/EventKontorBuilding.h"

#include <memory>

#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventKontorBuilding::kClassId, []() -> CEventBase* { return new CEventKontorBuilding; });
}

CEventHandle CEventKontorBuilding::Create(CKontorHandle office, uint8_t kind, uint8_t notify, uint32_t due) {
  auto event = std::make_unique<CEventKontorBuilding>();
  event->m_Office = office;
  event->m_uKind = kind;
  event->m_uNotify = notify;
  const CEventHandle handle = event->Schedule(due);
  event.release();
  return handle;
}

void CEventKontorBuilding::Save(MemStream& stream) const {
  m_Office.MemoryWrite(stream);
  stream.WriteU8(m_uKind);
  stream.WriteU8(m_uNotify);
}

void CEventKontorBuilding::Load(MemStream& stream, uint32_t) {
  m_Office.MemoryRead(stream);
  m_uKind = stream.ReadU8();
  m_uNotify = stream.ReadU8();
}

uint32_t CEventKontorBuilding::Work() {
  const CKontor* office = m_Office.Get();
  CStadt* town = office ? office->GetTownRecord() : nullptr;
  // An office that is gone, or one with no town, ends the event with no effect.
  if (!town) return 0;
  CHouseHandle handle;
  bool last = false;
  office->GetBuilding().FindHouseToGive(handle, last, m_uKind);
  const CHouse* house = town->GetHouseList().Get(handle);
  // The house must still exist, be of the stored kind and belong to this office; otherwise nothing
  // is torn down.
  if (!house || house->GetType() != m_uKind || !(house->GetOffice() == m_Office)) return 0;
  town->TearDownHouse(handle);
  if (m_uNotify == 1) {
    SLowPriceRecord entry;
    entry.m_iType = NLetterType::kChronicleLowPrice;
    entry.town = town->GetHandle();
    entry.goods = m_uKind;
    GetLetterHandler().CreateAndGet(entry);
    GetMessageSystem().AddMessage(50, static_cast<int32_t>(town->GetHandle().GetValue()), -1, -1);
  }
  return 0;
}
