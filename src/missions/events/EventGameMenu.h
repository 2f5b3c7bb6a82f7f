#pragma once
// OnGameMenu: a game-menu screen opened, changed its tab or closed, or the player acted in one;
// the handler gets the menu id, the submenu value, 1 opened or 0 closed and two numbers (-1
// when not given).

#include <cstdint>

#include "kestrand/LuaState.h"
#include "missions/events/MissionEvent.h"

class CEventGameMenu : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x40000;
  CEventGameMenu(int32_t menu, int32_t value, uint8_t open, int32_t handle1, int32_t handle2)
      : CMissionEvent(kMask), m_iMenu(menu), m_iValue(value), m_uOpen(open), m_iHandle1(handle1), m_iHandle2(handle2) {}
  bool Work() override { return CallHandler("OnGameMenu", EMissing::kScriptError); }
  int32_t GetMenu() const { return m_iMenu; }
  int32_t GetValue() const { return m_iValue; }
  uint8_t GetOpen() const { return m_uOpen; }
  int32_t GetHandle1() const { return m_iHandle1; }
  int32_t GetHandle2() const { return m_iHandle2; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override {
    state.PushNumber(m_iMenu);
    state.PushNumber(m_iValue);
    state.PushNumber(m_uOpen);
    state.PushNumber(m_iHandle1);
    state.PushNumber(m_iHandle2);
    return 5;
  }

 private:
  int32_t m_iMenu;
  int32_t m_iValue;
  uint8_t m_uOpen;
  int32_t m_iHandle1;
  int32_t m_iHandle2;
};
