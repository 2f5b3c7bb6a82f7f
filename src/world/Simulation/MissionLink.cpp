/*
 * Keeps the one mission link as a function-local static, null until set through the returned
 * reference.
 */
#include "Simulation/MissionLink.h"

IMissionLink*& GetMissionLink() {
  static IMissionLink* link = nullptr;
  return link;
}
