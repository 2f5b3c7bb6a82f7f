#pragma once
// A sea-battle ship's order: the heading the player or a plan ordered (1000 or more: none), a
// tick counter whose meaning the steering of the moment gives it, and the target ship's slot
// (255 none) with the kind of point on it the ship steers for.

#include <cstdint>

class MemStream;

struct CShipOrder {
  static constexpr float kNoHeading = 1000.0f;
  static constexpr float kResetHeading = 10000.0f;
  static constexpr uint8_t kNoTarget = 255;
  static constexpr uint8_t kPointKinds = 5;

  float orderedHeading = kNoHeading;
  uint16_t counter = 0;
  uint8_t targetSlot = kNoTarget;
  uint8_t pointKind = 0;

  bool HasHeading() const { return orderedHeading < kNoHeading; }
  void Reset();
  // No ordered heading; a new target restarts the counter; a kind of 5 or more keeps the kind.
  uint8_t SetTarget(uint8_t slot, uint8_t kind);
  // The heading of the vector (atan2 (dx, dy)), no target.
  void OrderVector(float dx, float dy);
  void Tick() { ++counter; }
  void ClearCounter() { counter = 0; }

  // Heading, target slot and point kind; the counter starts again at 0 after a load.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream);
};
