#pragma once
// The sails and rigging of a sea-battle ship, the first part of its body: how far the sails
// are set, the forces the wind puts on them, the speed factor of their damage, and the values
// the view draws them by with a flag that tells it to draw them again. This is the record: its
// fields, their values at construction and its save form (47 bytes). The wind and damage rules
// come with the ships that sail.

#include <cstdint>

class MemStream;

struct CSailModel {
  static constexpr uint32_t kSaveSize = 47;

  uint32_t id = 0;
  uint8_t changed = 1;
  float setting = 2.0f;
  uint32_t hundred = 0;
  uint32_t nation = 0;
  uint32_t look = 0;
  float sideForce = 0;
  float brakeForce = 0;
  float speedFactor = 0;
  float target = 1.0f;
  float full = 1.0f;
  float fade = 1.0f;
  float sailAngle = 0;
  uint32_t points = 0;
  uint32_t maxPoints = 0;
  uint16_t shipIndex = 65535;

  void SetId(uint32_t value) { id = value; }
  uint32_t GetId() const { return id; }
  // The change flag, cleared by reading it.
  uint8_t TakeChanged() {
    const uint8_t was = changed;
    changed = 0;
    return was;
  }

  void Save(MemStream& stream) const;
  // Reads the record and marks it changed, so that the view draws the loaded sails.
  void Load(MemStream& stream);
};
