/*
 * Holds the two hooks the running game registers, and AddCrashSaveInfo uses them to try a crash
 * save while it fills in the report.
 */
#include "App/CrashSave.h"

namespace {
std::function<uint32_t()> g_gameTime;
std::function<void(const char*)> g_save;
}  // namespace

void SetCrashSaveHooks(std::function<uint32_t()> gameTime, std::function<void(const char* name)> save) {
  g_gameTime = std::move(gameTime);
  g_save = std::move(save);
}

void AddCrashSaveInfo(CException& exception) {
  try {
    // A missing hook, or a game time of 0, means no game to save.
    if (!g_gameTime || g_gameTime() == 0 || !g_save) {
      exception.AddInfo("savegame", "no");
      return;
    }
    g_save("_crash_");
    exception.AddInfo("savegame", "available");
  } catch (...) {
    exception.AddInfo("savegame", "failed");
  }
}
