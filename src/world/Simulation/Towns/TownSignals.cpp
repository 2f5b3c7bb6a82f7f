/*
 * Each getter returns a function-local static signal, so the signal is built on the first call
 * from any caller, and every caller connects to or emits that same object.
 */
#include "Simulation/Towns/TownSignals.h"

sigc::signal<void(CStadtHandle)>& GetTownChangedSignal() {
  static sigc::signal<void(CStadtHandle)> signal;
  return signal;
}

sigc::signal<void(CStadtHandle)>& GetTownFoundedSignal() {
  static sigc::signal<void(CStadtHandle)> signal;
  return signal;
}

sigc::signal<void(int, int)>& GetBuildingClickedSignal() {
  static sigc::signal<void(int, int)> signal;
  return signal;
}

sigc::signal<void(CIslandHandle)>& GetIslandDiscoveredSignal() {
  static sigc::signal<void(CIslandHandle)> signal;
  return signal;
}

sigc::signal<void(CIslandHandle)>& GetIslandDestroyedSignal() {
  static sigc::signal<void(CIslandHandle)> signal;
  return signal;
}
