#include "Frontend2D/SeaBattle/BattleShipList.h"

#include <cmath>

#include "SeaBattle/CannonDeck.h"
#include "SeaBattle/ShipGeometry.h"
#include "SeaBattle/ShipLocal.h"

NVlkExt::SShipPose CBattleShipList::PoseOf(IShipView& ship) {
  NVlkExt::SShipPose pose;
  pose.type = ship.GetShipType();
  pose.id = ship.GetSlot();
  pose.radius = NShipGeometry::Of(ship.GetShipType()).length / 2.0f;
  pose.damageLevel = ship.GetDamageLevel();
  const float* transform = ship.GetTransform();
  if (transform)
    for (int i = 0; i < 16; ++i) pose.transform[i] = transform[i];
  pose.marker = ship.GetMarker();
  pose.stateClass = ship.GetStateClass();
  float position[4];
  ship.GetPosition3D(position);
  pose.x = position[0];
  pose.y = position[2];
  pose.heading = ship.GetHeading();
  pose.sailRatio = ship.GetSpeedRatio();
  pose.reload[0] = ship.GetReloadFraction(true);
  pose.reload[1] = ship.GetReloadFraction(false);
  pose.hasCourse = ship.GetCourseMarker(pose.courseX, pose.courseY);
  // A side's ripple fires one cannon a tick and moves its next cannon on by two: the cannon two
  // before the next one has just fired, while the ripple runs.
  const CCannonDeck& deck = ship.GetCannonDeck();
  const CCannon* cannons = deck.GetCannons();
  const float s = std::sin(pose.heading), c = std::cos(pose.heading);
  for (int side = 0; side < 2 && cannons; ++side) {
    const int next = deck.nextCannon[side];
    if (next == CCannonDeck::kIdle || next < 2 || deck.reload[side] <= 0) continue;
    const int fired = next - 2;
    if (fired >= deck.count || pose.flashCount >= NVlkExt::SShipPose::kMaxFlashes) continue;
    const CCannon& cannon = cannons[fired];
    float* flash = pose.flashes[pose.flashCount++];
    flash[0] = pose.x + cannon.x * c + cannon.z * s;
    flash[1] = cannon.height;
    flash[2] = pose.y + cannon.z * c - cannon.x * s;
  }
  return pose;
}

void CBattleShipList::ForEachShip(void (*visit)(const NVlkExt::SShipPose& pose, void* context), void* context) {
  if (!m_pShips || !visit) return;
  // The battle's containers key their ships by the sea-battle ship itself.
  for (CShipContainerIterator it(*m_pShips); !it.AtEnd(); it.Next()) {
    auto* ship = const_cast<CShipLocal*>(static_cast<const CShipLocal*>(it.Key()));
    if (!ship) continue;
    visit(PoseOf(*ship), context);
  }
}
