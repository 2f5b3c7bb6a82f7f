/*
 * Keeps the one seams record; each interface is null until its owner sets it through the returned
 * reference.
 */
#include "Simulation/MissionSeams.h"

SMissionSeams& GetMissionSeams() {
  static SMissionSeams seams;
  return seams;
}
