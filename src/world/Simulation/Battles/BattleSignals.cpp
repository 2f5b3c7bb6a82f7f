/*
 * Holds three battle signals (shown, ended, hidden). Each is a function-local static, made on its
 * first call and shared by every caller that connects or emits.
 */
#include "Simulation/Battles/BattleSignals.h"

sigc::signal<void(CBattleHandle)>& GetBattleShownSignal() {
  static sigc::signal<void(CBattleHandle)> signal;
  return signal;
}

sigc::signal<void(CBattleHandle)>& GetBattleEndedSignal() {
  static sigc::signal<void(CBattleHandle)> signal;
  return signal;
}

sigc::signal<void(CBattleHandle)>& GetBattleHiddenSignal() {
  static sigc::signal<void(CBattleHandle)> signal;
  return signal;
}
