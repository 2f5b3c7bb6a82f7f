#pragma once
// The front end's new-game stages answered by the synchronisation: the loading sequence seeds
// the new world, runs its stages and starts play through it. Registered in
// GetFrontEndServices() while the components run.

#include "Frontend2D/MainMenu/FrontEndServices.h"

class CNewGameSteps : public INewGameSteps {
 public:
  void Begin(uint32_t seed) override;
  int32_t NewGameStep() override;
  void StartPlay() override;
};
