#pragma once
// The cost check the build menu shows before the human player builds in a town: the wood,
// bricks, gold and days a building type needs, what the player has at hand (in the office,
// or in the convoys lying in the harbour), what must be bought from the town and at what price,
// and why it cannot be built.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

class CStadt;

class CBaukosten {
 public:
  // Main reasons (the last that applies) and added bits.
  enum : uint8_t {
    kNotBuildable = 1, kNoLicence = 2, kNoOffice = 4, kAlreadyThere = 8, kNotPermitted = 16, kTownLacksWood = 32,
    kTownLacksBricks = 64, kTooExpensive = 128,
  };
  // Where the materials at hand lie.
  enum : uint8_t { kInOffice = 0, kInConvoys = 1 };

  void Clear();
  void Compute(CStadtHandle town, uint8_t type);
  int64_t GetTotal() const { return int64_t{woodPrice} + bricksPrice + gold; }

  uint16_t woodNeeded = 0;
  uint16_t bricksNeeded = 0;
  uint16_t woodAtHand = 0;
  uint16_t bricksAtHand = 0;
  uint16_t woodToBuy = 0;
  uint16_t bricksToBuy = 0;
  int32_t woodPrice = 0;
  int32_t bricksPrice = 0;
  int32_t gold = 0;
  uint8_t days = 0;
  uint8_t type = 255;
  uint8_t reason = 255;
  uint8_t source = kInOffice;
};

// The wood and bricks (barrels) the human player's convoys lying at the town carry, counting
// only those that are in the harbour and not on a switched-on trade route.
void CountConvoyMaterials(CStadt& town, uint32_t& wood, uint32_t& bricks);
