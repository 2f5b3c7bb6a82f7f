/*
 * Routes the seam calls of nations, ships and buildings to the world's event classes through one
 * static object. Most methods forward to a static Create or Find of an event class. Queries about
 * a missing peace or repair event answer 0 or false. The delayed initialization "WorldEvents"
 * connects the seams at start and disconnects them at shutdown.
 */
#include "Simulation/Events/WorldEventServices.h"

#include <ostream>

#include "Simulation/Events/EventAnnexation.h"
#include "Simulation/Events/EventCannonTower.h"
#include "Simulation/Events/EventHouseUpdate.h"
#include "Simulation/Events/EventNationTimers.h"
#include "Simulation/Events/EventNationUpdate.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Events/EventShipRepair.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/MissionLink.h"
#include "kestrand/Core.h"

namespace {
// The one object every seam points to; GetWorldEventServices hands it out so a test can call
// Connect and Disconnect itself.
CWorldEventServices g_Services;

// The first callback connects the seams when the program's components start, the second
// disconnects them at shutdown.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); }, "WorldEvents");

// The mission event of a building placed by the player: the build menu's action.
constexpr int32_t kMenuActionBuild = 27, kSubmenuAny = 0;
}  // namespace

CWorldEventServices& GetWorldEventServices() { return g_Services; }

// The nation seam is set in place through the returned reference, while the building seams are
// read as a copy, changed and written back with SetBuildingSeams.
void CWorldEventServices::Connect() {
  GetNationSeams().events = this;
  ConnectShipSeam<IShipRepairs>(&SShipSeams::repairs, this);
  SBuildingSeams buildings = GetBuildingSeams();
  buildings.events = this;
  SetBuildingSeams(buildings);
}

// The nation and building seams are cleared only if they still point at this object, so another
// implementation connected in the meantime stays in place.
void CWorldEventServices::Disconnect() {
  if (GetNationSeams().events == this) GetNationSeams().events = nullptr;
  DisconnectShipSeam<IShipRepairs>(&SShipSeams::repairs, this);
  SBuildingSeams buildings = GetBuildingSeams();
  if (buildings.events == this) buildings.events = nullptr;
  SetBuildingSeams(buildings);
}

void CWorldEventServices::CreateNationTimers(uint8_t nation) { CEventNationTimers::Create(nation); }
void CWorldEventServices::RaiseRankingLevel(uint8_t nation) { CEventNationTimers::GrowFleet(nation); }
void CWorldEventServices::CreateMilitaryBuild(uint8_t nation) { CEventNationUpdate::Create(nation); }
bool CWorldEventServices::HasPeaceEvent() const { return CEventPeace::Find() != nullptr; }

// Without a peace event every pair of nations reports change date 0.
uint32_t CWorldEventServices::GetChangeDate(uint8_t a, uint8_t b) const {
  const CEventPeace* peace = CEventPeace::Find();
  return peace ? peace->ChangeDate(a, b) : 0;
}

void CWorldEventServices::SetRelation(uint8_t a, uint8_t b, uint8_t relation, uint32_t changeDate) {
  if (CEventPeace* peace = CEventPeace::Find()) peace->SetRelation(a, b, relation, changeDate);
}

CEventHandle CWorldEventServices::CreateAnnexationTimer(uint8_t nation, uint8_t target, uint32_t due) {
  return CEventAnnexation::Create(nation, target, due);
}

// Returns false, leaving target untouched, when the handle names no event or an event of another
// class; the class id is checked before the static cast.
bool CWorldEventServices::GetAnnexationTarget(CEventHandle timer, uint8_t& target) const {
  const CEventBase* event = GetEventSystem().GetElement(timer);
  if (!event || event->GetType() != CEventAnnexation::kClassId) return false;
  target = static_cast<const CEventAnnexation*>(event)->GetTarget();
  return true;
}

void CWorldEventServices::CreateRepairEvent(CSchiffHandle ship, uint32_t ticks) { CEventShipRepair::CreateEvent(ship, ticks); }

// dueTime is written only when the ship has a repair event.
bool CWorldEventServices::FindRepairEvent(CSchiffHandle ship, uint32_t& dueTime) const {
  const CEventShipRepair* repair = CEventShipRepair::Find(ship);
  if (!repair) return false;
  dueTime = repair->GetEndTime();
  return true;
}

void CWorldEventServices::CreateCannonTowerEvent(CStadtHandle town, CHouseHandle house) {
  CEventCannonTower::Create(town, house);
}

void CWorldEventServices::CreateHouseUpdateEvent(CStadtHandle town) { CEventHouseUpdate::Create(town); }

// Without a mission link the build is not reported; otherwise the build menu action goes out with
// any submenu, the town's handle value and the building type.
void CWorldEventServices::TriggerBuildEvent(CStadtHandle town, uint8_t type) {
  if (IMissionLink* missions = GetMissionLink())
    missions->TriggerGameMenu(kMenuActionBuild, kSubmenuAny, true, static_cast<int32_t>(town.GetValue()), type);
}
