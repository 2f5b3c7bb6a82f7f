/*
 * Runs a celebration in a town. Create checks the town and schedules a one-shot event 20 ticks
 * ahead, whose Work calls Celebrate. Celebrate can also be called directly. The level is clamped
 * in Create and again in Celebrate, so a level byte read raw by Load still ends at most 2.
 */
#include "Simulation/Events/EventCelebration.h"

#include <algorithm>
#include <memory>

#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventCelebration::kClassId, []() -> CEventBase* { return new CEventCelebration; });
}

CEventHandle CEventCelebration::Create(CStadtHandle town, uint8_t level) {
  if (!town.Get()) return CEventHandle();
  auto event = std::make_unique<CEventCelebration>();
  event->m_Town = town;
  // Level 5, for example, becomes 2.
  event->m_uLevel = std::min<uint8_t>(level, kLevels - 1);
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 20);
  event.release();
  return handle;
}

void CEventCelebration::Celebrate(CStadtHandle town, uint8_t level) {
  CStadt* place = town.Get();
  if (!place) return;
  level = std::min<uint8_t>(level, kLevels - 1);
  // With no player resolved, the town's mood and the message still follow.
  if (CHaendler* player = GetPlayerHandle().Get()) player->OnCelebration(town, level);
  place->AddCelebration(level);
  // Message 42 carries the town's handle value and the level, with -1 as last argument.
  GetMessageSystem().AddMessage(42, static_cast<int32_t>(town.GetValue()), level, -1);
}

void CEventCelebration::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  stream.WriteU8(m_uLevel);
}

void CEventCelebration::Load(MemStream& stream, uint32_t) {
  m_Town.MemoryRead(stream);
  m_uLevel = stream.ReadU8();
}

uint32_t CEventCelebration::Work() {
  Celebrate(m_Town, m_uLevel);
  return 0;
}
