#pragma once
// What the new game and the start of play hand to subsystems that come after them: each of
// those sets its hook when it starts and clears it when it ends. While a hook is empty its
// step is skipped: no script configuration is read, no start script runs, no welcome question
// is put and no region's local traders are supplied. The other events of the new world go
// through the event registry (CEventBase::ScheduleNew), skipped while their class is absent.

#include <cstdint>
#include <functional>
#include <string>

struct SNewGameHooks {
  // New-game stage 10: the mission handler reads the script configuration of the folder.
  std::function<void(const std::string& folder)> loadScriptPath;
  // The start of play: the missions' start scripts (step 5) and, in a free game, the welcome
  // question (step 6: the player-question event, class 33, due in the next tick).
  std::function<void()> runStartScripts;
  std::function<void()> scheduleWelcomeQuestion;
  // New-game stage 9: the local traders' supply event (class 12) of a region, due at the tick.
  std::function<void(uint32_t region, uint32_t due)> createLocalTradersEvent;
};

SNewGameHooks& GetNewGameHooks();
