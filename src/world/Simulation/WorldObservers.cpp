/*
 * Holds the single observer set as a function-local static, built on first use.
 */
#include "Simulation/WorldObservers.h"

SWorldObservers& GetWorldObservers() {
  static SWorldObservers observers;
  return observers;
}
