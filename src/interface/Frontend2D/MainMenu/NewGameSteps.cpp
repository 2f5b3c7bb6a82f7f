/*
 * Lets the front end reach the synchronisation's new-game stages: a static instance is put into
 * GetFrontEndServices() by delayed initialisation, and each call passes straight on to
 * GetSynchronisation().
 */
#include "Frontend2D/MainMenu/NewGameSteps.h"

#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "kestrand/Logging.h"

namespace {
CNewGameSteps g_Steps;

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetFrontEndServices().newGame = &g_Steps; },
    [] {
      // Clears the slot only while it still holds this instance, so any other object registered in
      // it is kept.
      if (GetFrontEndServices().newGame == &g_Steps) GetFrontEndServices().newGame = nullptr;
    },
    "NewGameSteps: Application");
}  // namespace

void CNewGameSteps::Begin(uint32_t seed) {
  GetSynchronisation().SetNewGameSeed(seed);
  // Equal seeds and choices build equal worlds: the log keeps what reproduces this one.
  NKestrand::Log().Printf(3, "New game (seed %u)\n", seed);
}

int32_t CNewGameSteps::NewGameStep() { return GetSynchronisation().NewGameStep(); }

void CNewGameSteps::StartPlay() { GetSynchronisation().StartPlay(); }
