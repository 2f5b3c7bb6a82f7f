#pragma once
// The sea battle's ships as the engine's ship scene reads them: a walk over a ship container
// whose keys are sea-battle ships, handing over each ship's pose, damage, sails, markers and
// the flashes of the cannons it fired.

#include "SeaBattle/ShipContainer.h"
#include "vlkext/Features.h"

class IShipView;

class CBattleShipList final : public NVlkExt::IShipList {
 public:
  explicit CBattleShipList(CShipContainer* ships = nullptr) : m_pShips(ships) {}
  void SetContainer(CShipContainer* ships) { m_pShips = ships; }
  CShipContainer* GetContainer() const { return m_pShips; }

  void ForEachShip(void (*visit)(const NVlkExt::SShipPose& pose, void* context), void* context) override;

  // What the ship scene reads of one ship.
  static NVlkExt::SShipPose PoseOf(IShipView& ship);

 private:
  CShipContainer* m_pShips;
};
