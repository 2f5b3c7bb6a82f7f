#include "SeaBattle/ShipBody.h"

#include "Simulation/Templates/MemStream.h"

void CShipBody::Save(MemStream& stream) const {
  sails.Save(stream);
  for (float v : {heading.angle, heading.roll, heading.pitch, heading.sinA, heading.cosA, heading.maxTurn,
                  heading.turnLimit})
    stream.WriteF32(v);
  stream.WriteU8(heading.angleByte);
  for (float v : transform) stream.WriteF32(v);
  stream.WriteF32(x);
  stream.WriteF32(y);
  stream.WriteU32(hull);
  for (float v : {minSpeed, maxSpeed, floorSpeed, accel, hullFactor, speed, sinkDepth}) stream.WriteF32(v);
  stream.WriteU32(wakeCounter);
  stream.WriteU8(windByte);
  stream.WriteU8(bumpCount);
  stream.WriteU8(hitCountdown);
  stream.WriteU8(shipBodyFlag);
}

void CShipBody::Load(MemStream& stream) {
  sails.Load(stream);
  for (float* v : {&heading.angle, &heading.roll, &heading.pitch, &heading.sinA, &heading.cosA, &heading.maxTurn,
                   &heading.turnLimit})
    *v = stream.ReadF32();
  heading.angleByte = stream.ReadU8();
  for (float& v : transform) v = stream.ReadF32();
  x = stream.ReadF32();
  y = stream.ReadF32();
  hull = stream.ReadU32();
  for (float* v : {&minSpeed, &maxSpeed, &floorSpeed, &accel, &hullFactor, &speed, &sinkDepth}) *v = stream.ReadF32();
  wakeCounter = stream.ReadU32();
  windByte = stream.ReadU8();
  bumpCount = stream.ReadU8();
  hitCountdown = stream.ReadU8();
  shipBodyFlag = stream.ReadU8();
  brake = 1.0f;
}
