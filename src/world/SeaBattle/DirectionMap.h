#pragma once
// A ship's avoidance map: one weight per heading byte (0 free, 255 blocked) that bends the
// heading the ship steers around what it should not sail into, and a flag that says every
// weight is known to be 0. The sea battle clears it before every tick; walls at the arena's
// edges, bumps around other ships, shoals and the coast fill it during the tick, and the ship
// then steers the nearest heading the weights allow. Saved as the flag, then the weights only
// when it is 0.

#include <cstdint>

class MemStream;

struct CDirectionMap {
  static constexpr int kDirections = 256;

  uint8_t weights[kDirections] = {};
  uint8_t cleared = 1;

  void Clear();
  // A triangle of height strength and half-width width around the centre byte; additions
  // saturate at 255.
  void AddBump(uint8_t centre, uint8_t strength, uint32_t width);
  // 255 at the centre falling by one a byte, width bytes each way.
  void AddWall(uint8_t centre, uint32_t width);
  // Whether turning from the byte one way (+1 or −1) runs into rising weights.
  bool BlockedTowards(uint8_t byte, int32_t direction) const;
  // The wanted heading (radians) bent to the nearest one the weights allow, from the current
  // heading byte.
  void ChooseHeading(float& wanted, uint8_t current) const;

  void Save(MemStream& stream) const;
  void Load(MemStream& stream);
};
