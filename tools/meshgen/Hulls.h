#pragma once
// The hull of each of the 18 ship types of the sea battle in model units (the battle draws its
// ships at 6.0104074 arena units to the model unit): the outline seen from above (bow, shoulder
// and stern along the ship, the stern negative; the half width across it), the keel and deck
// heights, the gun ports and the rig above the deck. Type 17 is the round cannon tower. From
// these the tool writes the ship colliders the sea battle traces its cannon balls through:
// "CV2ShipCollider/list.txt" and one "Col2" voxel file per type.
//
// Model axes: x across the ship (positive to starboard), y up, z along it (positive ahead).

#include <string>

struct SHullDescription {
  float bow, shoulder, stern, halfWidth;
  float keel, deck;  // bottom and top of the hull
  float rigTop;      // top of the masts and sails
  int portsPerSide;  // gun ports on each side, in one row or two
  bool round;        // the tower: a round column of radius halfWidth up to the deck
};

constexpr int kHullTypes = 18;
constexpr float kDrawScale = 6.0104074f;
// Edge of one collider voxel in model units.
constexpr float kVoxel = 0.5f;

const SHullDescription& HullDescription(int type);
// The bytes of the type's collider file and its name in the list.
std::string ColliderFile(int type);
std::string ColliderName(int type);
std::string ColliderList();
