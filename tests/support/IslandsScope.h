#pragma once
// The pirates' islands of a test's world: their services connected and their tables empty while
// this lives, with the news tables they write to emptied at both ends.

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Globals.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Welt.h"

class CIslandsScope {
 public:
  CIslandsScope() {
    PiratesIslands_Connect();
    PiratesIslands_Reset();
    GetEventSystem().Clear();
    GetMessageSystem().Clear();
    GetLetterHandler().Reset();
    GetGlobals().Reset();
  }
  ~CIslandsScope() {
    GetWelt().Islands().Clear();
    PiratesIslands_Disconnect();
    GetEventSystem().Clear();
    GetMessageSystem().Clear();
    GetLetterHandler().Reset();
    SeaMarkerPosTables_Clear();
  }
  CIslandsScope(const CIslandsScope&) = delete;
  CIslandsScope& operator=(const CIslandsScope&) = delete;
};
