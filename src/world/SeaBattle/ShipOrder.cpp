/*
 * Keeps a ship's order consistent between steps. Reset and OrderVector drop the target and point
 * kind. SetTarget drops the ordered heading and restarts the counter only when the slot changes.
 * Save and Load must read and write their fields in the same order.
 */
#include "SeaBattle/ShipOrder.h"

#include <cmath>

#include "Simulation/Templates/MemStream.h"

void CShipOrder::Reset() {
  orderedHeading = kResetHeading;
  counter = 0;
  targetSlot = kNoTarget;
  pointKind = 0;
}

uint8_t CShipOrder::SetTarget(uint8_t slot, uint8_t kind) {
  orderedHeading = kResetHeading;
  if (slot != targetSlot) {
    targetSlot = slot;
    counter = 0;
  }
  if (kind < kPointKinds) pointKind = kind;
  return kind;
}

void CShipOrder::OrderVector(float dx, float dy) {
  // With dx as the first argument, (1, 0) gives π/2 and (0, 1) gives 0, the same convention as the
  // bearings the steering code computes.
  orderedHeading = std::atan2(dx, dy);
  counter = 0;
  targetSlot = kNoTarget;
  pointKind = 0;
}

void CShipOrder::Save(MemStream& stream) const {
  stream.WriteF32(orderedHeading);
  stream.WriteU8(targetSlot);
  stream.WriteU8(pointKind);
}

void CShipOrder::Load(MemStream& stream) {
  orderedHeading = stream.ReadF32();
  targetSlot = stream.ReadU8();
  pointKind = stream.ReadU8();
  counter = 0;
}
