#pragma once
// A player's order as the interface fills it in.

#include "Synchronisation/Action.h"

inline CAction PlayerOrder(int32_t type, uint32_t first, uint32_t second, int16_t x = 0, int16_t y = 0) {
  CAction action;
  action.m_iType = type;
  action.m_uFirst = first;
  action.m_uSecond = second;
  action.m_sX = x;
  action.m_sY = y;
  return action;
}
