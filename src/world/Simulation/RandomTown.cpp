/*
 * Reduces one draw of the synchronisation generator modulo the list size.
 */
#include "Simulation/RandomTown.h"

#include "Synchronisation/Synchronisation.h"

CStadtHandle PickRandomTown(const std::vector<CStadtHandle>& towns) {
  if (towns.empty()) return CStadtHandle();
  return towns[GetSynchronisation().GetRandom().Next() % towns.size()];
}
