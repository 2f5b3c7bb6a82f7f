#pragma once
// What the convoys' steps hand over to parts of the game that come after them: the computer
// traders' trading decisions, the battles that start when convoys meet, arrive to attack or
// end a course at sea, and the pirates' hiding places on the chart. Each of those parts sets
// its hooks when it starts and clears them when it ends. While a hook is empty the step goes
// on as if the decision found nothing: a computer trader sells nothing, plans no trip and
// keeps its fleet, no battle starts, and a pirate finds no free hiding place.

#include <cstdint>
#include <functional>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

class CKonvoi;

struct SConvoyHooks {
  // Computer trading in harbour: the sale on arrival and before leaving; the plan of the next
  // trip (true once a destination is set and bought for); whether the fleet is to be renewed
  // (true once the shipyard town is the destination).
  std::function<void(CKonvoi&)> sellAll;
  std::function<bool(CKonvoi&)> planTrade;
  std::function<bool(CKonvoi&)> needsFleetRenewal;
  // A pursuer closed in on its target (attacker, target, parent battle or unset).
  std::function<void(CConvoyHandle, CConvoyHandle, CBattleHandle)> newChooseBattle;
  // A convoy sent against the town it lies at arrived there.
  std::function<void(CConvoyHandle)> newCoastBattle;
  // A smuggling player convoy arrived where it is not admitted.
  std::function<void(CConvoyHandle)> newSmugglerBattle;
  // A player convoy's course ended away from any town (a pirates' island may lie there).
  std::function<void(CConvoyHandle)> testIslandMainBattle;
  // The hiding-places table: the position of the free entry the seed picks; false when none
  // is free.
  std::function<bool(uint32_t seed, CMapPos& pos)> pickHidingPlace;
};

SConvoyHooks& GetConvoyHooks();
