/*
 * Each Create schedules one event for the next tick that puts question 33 to the player and then
 * returns 0.
 */
#include "Simulation/Events/EventPlayerQuestion.h"

#include <memory>

#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventPlayerQuestion::kClass, []() -> CEventBase* { return new CEventPlayerQuestion; });
}

CEventHandle CEventPlayerQuestion::Create() {
  auto event = std::make_unique<CEventPlayerQuestion>();
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 1);
  event.release();
  return handle;
}

uint32_t CEventPlayerQuestion::Work() {
  // Without the questions service nothing is asked, and 0 is still returned.
  if (IWorldQuestions* questions = GetWorldServices().questions) questions->AddQuestion(kQuestion, 0, 0, 0xFFFFFFFFu);
  return 0;
}
