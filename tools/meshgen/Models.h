#pragma once
// The placeholder models of the harbour, the ships and the gull. Sizes are scene units of
// about ten metres; models stand on y = 0 (ships float with their waterline there), ships face
// +x, houses face +z.

#include <glm/vec3.hpp>

#include "skarnel/Mesh.h"

struct SShipType {
  const char* name;
  float length, beam, freeboard, draft;
  int masts;            // 1 .. 3
  bool foreAndAft;      // a small ship with gaff sails instead of square ones
  bool castles;         // raised stern and bow
  int gunRows;          // rows of gun ports on each side
  unsigned char hull[3], stripe[3];
};

constexpr int kShipTypeCount = 18;
const SShipType& ShipType(int type);
// Where the flag sits on a ship (the top of its main mast).
glm::vec3 ShipFlagPosition(int type);

NSkarnel::CMesh QuayModel();
NSkarnel::CMesh HouseModel(int variant);  // 0 .. kHouseVariants - 1
constexpr int kHouseVariants = 7;
NSkarnel::CMesh ChurchModel();
NSkarnel::CMesh PalmModel();
NSkarnel::CMesh BeaconTowerModel();
NSkarnel::CMesh FireBasketModel();
NSkarnel::CMesh ShipModel(int type);
NSkarnel::CMesh FlagModel();
NSkarnel::CMesh GullBodyModel();
NSkarnel::CMesh GullWingModel(bool left);
