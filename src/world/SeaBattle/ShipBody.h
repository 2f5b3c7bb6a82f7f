#pragma once
// The moving hull of a sea-battle ship: its sails, where it is and where it points, its speeds,
// hull points, sink depth and world transform. This is the record: its fields, their values
// at construction and its save form; motion, turning and the transform are the rules of the
// ships that sail, reached through the sea battle's rule hooks.

#include <cstdint>

#include "SeaBattle/SailModel.h"

class MemStream;

// A heading in radians, kept with its sine and cosine so that coordinate conversions need no
// trigonometry, the heel and pitch, the turn rates and the heading byte (1/256 turns).
struct CHeadingState {
  float angle = 0;
  float roll = 0;
  float pitch = 0;
  float sinA = 0;
  float cosA = 1.0f;
  float maxTurn = 0;
  float turnLimit = 0;
  uint8_t angleByte = 0;
};

struct CShipBody {
  CSailModel sails;
  float x = 0, y = 0;
  uint32_t hull = 0;
  float minSpeed = 0;
  float maxSpeed = 0;
  float floorSpeed = 0;
  float accel = 0;
  float hullFactor = 0;
  float speed = 0;
  float sinkDepth = 0;
  float brake = 1.0f;
  CHeadingState heading;
  float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint32_t wakeCounter = 0;
  uint8_t windByte = 0;
  uint8_t hitCountdown = 0;
  uint8_t shipBodyFlag = 0;
  uint8_t bumpCount = 0;

  void ResetBrake() { brake = 1.0f; }
  // The view draws the ship again.
  void MarkDirty() { sails.changed = 1; }

  void Save(MemStream& stream) const;
  // The brake is not saved: a loaded body brakes nothing.
  void Load(MemStream& stream);
};
