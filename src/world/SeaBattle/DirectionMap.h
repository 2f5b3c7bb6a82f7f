#pragma once
// A ship's avoidance map: one weight per heading byte (0 free, 255 blocked) that bends the
// heading the ship steers around what it should not sail into, and a flag that says every
// weight is known to be 0. This is the record: its fields, the clearing the sea battle does
// before every tick, and its save form (the flag, then the weights only when it is 0); bumps,
// walls and the choice of heading are the steering's rules.

#include <cstdint>

class MemStream;

struct CDirectionMap {
  static constexpr int kDirections = 256;

  uint8_t weights[kDirections] = {};
  uint8_t cleared = 1;

  void Clear();

  void Save(MemStream& stream) const;
  void Load(MemStream& stream);
};
