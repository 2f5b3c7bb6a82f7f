/*
 * A single event that, from a year after Create, checks every 90 days whether the player's rank is
 * above 15 and, when so, has the islands service keep 16 pirates' islands.
 */
#include "Simulation/Events/EventPiratesIslandCheck.h"

#include <memory>

#include "Simulation/Haendler.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventPiratesIslandCheck::kClassId, &CEventPiratesIslandCheck::LoadFactory);
}

CEventHandle CEventPiratesIslandCheck::Create() {
  if (GetInstance()) return CEventHandle();
  auto event = std::make_unique<CEventPiratesIslandCheck>();
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + kFirstDelay);
  event.release();
  return handle;
}

uint32_t CEventPiratesIslandCheck::Work() {
  // An event that is not the single instance returns 0 without checking.
  if (GetInstance() != this) return 0;
  const CHaendler* player = GetPlayerHandle().Get();
  // Without a player it looks again 2560 ticks later.
  if (!player) return kNoPlayerDelay;
  if (player->GetRank() > 15)
    if (ITraderIslands* islands = GetTraderSeams().islands) islands->EnsurePiratesIslandCount(16);
  return kInterval;
}
