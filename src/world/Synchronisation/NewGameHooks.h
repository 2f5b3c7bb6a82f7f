#pragma once
// What the new game and the start of play hand to subsystems that come after them: each of
// those sets its hook when it starts and clears it when it ends. While a hook is empty its
// step is skipped: no script configuration is read, no start script runs, no welcome question
// is put.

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
};

SNewGameHooks& GetNewGameHooks();
