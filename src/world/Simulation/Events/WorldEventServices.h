#pragma once
// Where the world's event classes answer the seams of the subsystems that create them: the
// nations (timers, navy builds, the peace event, annexation timers), the ships (repairs) and
// the buildings (cannon towers, the town view's house updates, the building's mission event).
// The component "WorldEvents" connects them when the program's components start; Connect and
// Disconnect do the same for a world a test sets up itself.

#include "Simulation/NationSeams.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/BuildingSeams.h"

class CWorldEventServices : public INationEvents, public IShipRepairs, public IBuildingEvents {
 public:
  void Connect();
  void Disconnect();

  // INationEvents
  void CreateNationTimers(uint8_t nation) override;
  void RaiseRankingLevel(uint8_t nation) override;
  void CreateMilitaryBuild(uint8_t nation) override;
  bool HasPeaceEvent() const override;
  uint32_t GetChangeDate(uint8_t a, uint8_t b) const override;
  void SetRelation(uint8_t a, uint8_t b, uint8_t relation, uint32_t changeDate) override;
  CEventHandle CreateAnnexationTimer(uint8_t nation, uint8_t target, uint32_t due) override;
  bool GetAnnexationTarget(CEventHandle timer, uint8_t& target) const override;

  // IShipRepairs: the event's due time is the repair's end.
  void CreateRepairEvent(CSchiffHandle ship, uint32_t ticks) override;
  bool FindRepairEvent(CSchiffHandle ship, uint32_t& dueTime) const override;

  // IBuildingEvents
  void CreateCannonTowerEvent(CStadtHandle town, CHouseHandle house) override;
  void CreateHouseUpdateEvent(CStadtHandle town) override;
  void TriggerBuildEvent(CStadtHandle town, uint8_t type) override;
};

CWorldEventServices& GetWorldEventServices();
