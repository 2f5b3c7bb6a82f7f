/*
 * Every 7680 ticks asks the world to update the player's pirates, passing true; nothing is saved.
 */
#include "Simulation/Events/EventPlayerPirates.h"

#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventPlayerPirates::kClass, []() -> CEventBase* { return new CEventPlayerPirates; });
}

uint32_t CEventPlayerPirates::Work() {
  GetWelt().UpdatePlayerPirates(true);
  return kInterval;
}
