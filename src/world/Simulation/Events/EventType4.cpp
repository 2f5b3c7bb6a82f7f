/*
 * Registers both inert classes with their factories, so saves holding class 4 or 18 still load.
 */
#include "Simulation/Events/EventType4.h"

namespace {
template <class TEvent>
uint8_t Register() {
  return CEventBase::RegisterClass(TEvent::kClassId, []() -> CEventBase* { return new TEvent; });
}
const uint8_t g_registered4 = Register<CEventType4>();
const uint8_t g_registered18 = Register<CEventType18>();
}  // namespace
