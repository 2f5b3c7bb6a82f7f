/*
 * Writes and reads a sail record's save form. Both use the same field order and leave out id,
 * target and full, so a loaded record keeps whatever values those fields already held.
 */
#include "SeaBattle/SailModel.h"

#include "Simulation/Templates/MemStream.h"

// Load must read the fields in exactly this order; speedFactor comes here before sideForce,
// although the record declares it after brakeForce.
void CSailModel::Save(MemStream& stream) const {
  stream.WriteU8(changed);
  stream.WriteF32(setting);
  stream.WriteU32(hundred);
  stream.WriteU32(nation);
  stream.WriteU32(look);
  stream.WriteF32(speedFactor);
  stream.WriteF32(sideForce);
  stream.WriteF32(brakeForce);
  stream.WriteF32(fade);
  stream.WriteF32(sailAngle);
  stream.WriteU32(points);
  stream.WriteU32(maxPoints);
  stream.WriteU16(shipIndex);
}

void CSailModel::Load(MemStream& stream) {
  changed = stream.ReadU8();
  setting = stream.ReadF32();
  hundred = stream.ReadU32();
  nation = stream.ReadU32();
  look = stream.ReadU32();
  speedFactor = stream.ReadF32();
  sideForce = stream.ReadF32();
  brakeForce = stream.ReadF32();
  fade = stream.ReadF32();
  sailAngle = stream.ReadF32();
  points = stream.ReadU32();
  maxPoints = stream.ReadU32();
  shipIndex = stream.ReadU16();
  changed = 1;
}
