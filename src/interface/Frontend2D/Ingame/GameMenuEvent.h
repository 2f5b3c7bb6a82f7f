#pragma once
// The mission event OnGameMenu that the in-game interface raises on the world's mission-event
// source when a menu opens or closes (the sea chart shown or hidden, a selection cleared). The
// missions' event services fill the hook when they start; without it nothing is raised.

#include <cstdint>

// Menu ids the interface built so far raises.
constexpr int32_t MENU_CONVOY = 14;
constexpr int32_t MENU_SHIP = 16;
constexpr int32_t MENU_ACTION_TOWN_RCLICK = 19;
constexpr int32_t MENU_SEACHART = 22;
constexpr int32_t SUBMENU_ANY = 0;

using FnGameMenuEvent = void (*)(int32_t menu, int32_t value, bool open, int32_t handle1, int32_t handle2);
// The missions' raiser; nullptr takes it away again.
void SetGameMenuEventHook(FnGameMenuEvent hook);
// Raises OnGameMenu through the hook; nothing without one.
void RaiseGameMenuEvent(int32_t menu, int32_t value, bool open, int32_t handle1 = -1, int32_t handle2 = -1);
