#pragma once
// The moving hull of a sea-battle ship: its sails, where it is and where it points, its speeds,
// hull points, sink depth and world transform. It speeds up towards what the wind in its sails
// allows, turns at the rate of its type and crew, heels into its turns, and is nudged, pushed
// and braked by collisions, the coast and the shoals.
//
// Sea coordinates run from (0, 0) to the arena's width and height; a heading θ in radians has
// the unit vector (sin θ, cos θ) ahead; a heading byte is θ in 1/256 turns. Ship coordinates
// of a sea point are (lateral x', positive to starboard; lengthwise y', positive ahead).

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

  // The heading of the type (its agility) and the skill: upright, the turn rate Agil × (skill
  // + 100) × R0 × 0.01 for both the rate and its limit.
  void Init(float heading, uint8_t type, uint32_t skill);
  // Sine, cosine and byte of the angle.
  void Refresh();
};

struct CShipBody {
  static constexpr uint8_t kMaxBumps = 24;
  static constexpr float kDrawScale = 6.0104074f;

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

  // The speeds of the type: Vmin and Vmax × R3, the acceleration Agil × R3 × 0.01.
  void SetTypeSpeeds(uint8_t type);
  // The hull's condition sets the hull factor (HullFaktor by fifths of the hull left), the
  // floor speed and the turn limit; a hull of 0 takes HullFaktor0.
  void ApplyHullCondition();
  // A tower: Heal of type 17 × 131072 hull and sail points, standing at (x, y).
  void SetupTower(float px, float py);
  // At (x, y) with the heading, upright, at the top speed of its hull; the transform rebuilt.
  void Place(float px, float py, float angle);
  // One tick towards the wanted heading.
  void Step(float wanted);
  // Turns towards w by at most (ratio + 1) × turnLimit / 2, heeling into the turn.
  void TurnTowards(float w, float heel, float pitchGoal, float ratio);
  void TurnBy(float delta);
  // Moves and turns; true when it was the first bump (bumpCount was 0).
  bool Nudge(float dx, float dy, float turn);
  // Turns; a positive amount shoves ahead by a quarter of it, a negative one brakes.
  void Push(float amount, float turn);
  void SlowBy(float f);
  void ResetBrake() { brake = 1.0f; }
  // The view draws the ship again.
  void MarkDirty() { sails.changed = 1; }
  // Boarding ships are kept 30 units inside the arena's edges.
  void PushInsideBorder(float width, float height);

  void ToShip(float sx, float sy, float& lateral, float& ahead) const;
  void ToSea(float lateral, float ahead, float& sx, float& sy) const;
  float SailFactor() const;
  float TopSpeed() const;
  float TurnPerTick() const;
  // The world transform for drawing: scale, heel, pitch, heading, the sea's tilt under the hull
  // and the place (at the sink depth while sinking); the wake counter counts it.
  void UpdateTransform();

  void Save(MemStream& stream) const;
  // The brake is not saved: a loaded body brakes nothing.
  void Load(MemStream& stream);
};

namespace NShipMotion {
// Into −π..π (a value that is no number stays one instead of looping).
float Wrap(float a);
// The heading byte of an angle: (θ + π/256) × 256 / 2π, modulo 256.
uint8_t HeadingByte(float angle);
float ByteAngle(uint8_t byte);
}  // namespace NShipMotion
