#pragma once
// What the entry point needs of the running game when a fault reaches it: whether a game
// has started (its game time is not 0) and a way to save it as "_crash_". The world and the
// synchronisation register these when they exist.

#include <cstdint>
#include <functional>

#include "kestrand/Exception.h"

void SetCrashSaveHooks(std::function<uint32_t()> gameTime, std::function<void(const char* name)> save);
// Tries the crash save and adds "savegame" = "available", "no" or "failed" to the report.
void AddCrashSaveInfo(CException& exception);
