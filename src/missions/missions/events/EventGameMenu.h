#pragma once
// OnGameMenu: a menu or screen of the interface opened or closed; the handler gets the menu and
// submenu ids, 1 opened or 0 closed, and two numbers (-1 when not given).

#include <cstdint>

#include "missions/events/MissionEvent.h"

class CEventGameMenu : public TArgumentEvent<int32_t, int32_t, bool, int32_t, int32_t> {
 public:
  static constexpr uint32_t kMask = 0x40000;
  CEventGameMenu(int32_t menu, int32_t submenu, bool open, int32_t first, int32_t second)
      : TArgumentEvent(kMask, menu, submenu, open, first, second) {}
  bool Work() override { return CallHandler("OnGameMenu", EMissing::kScriptError); }
  int32_t GetMenu() const { return Get<0>(); }
  int32_t GetSubmenu() const { return Get<1>(); }
  bool IsOpen() const { return Get<2>(); }
  int32_t GetFirst() const { return Get<3>(); }
  int32_t GetSecond() const { return Get<4>(); }
};
