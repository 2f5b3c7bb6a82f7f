/*
 * Holds the single OnGameMenu hook; raising forwards all five arguments to it and does nothing
 * while it is null.
 */
#include "Frontend2D/Ingame/GameMenuEvent.h"

namespace {
FnGameMenuEvent g_pfnGameMenuEvent = nullptr;
}

void SetGameMenuEventHook(FnGameMenuEvent hook) { g_pfnGameMenuEvent = hook; }

void RaiseGameMenuEvent(int32_t menu, int32_t value, bool open, int32_t handle1, int32_t handle2) {
  if (g_pfnGameMenuEvent) g_pfnGameMenuEvent(menu, value, open, handle1, handle2);
}
