// A built town drawn from its house map as the picture of docs/town-plan.png: a new-game town
// that has lived half a year, with its districts and the streets they drew from the gates.
// The picture goes to the build folder; its pixels are checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Simulation/Events/EventTownDay.h"
#include "support/BuildTree.h"
#include "support/BuildingWorld.h"
#include "support/PlanPicture.h"

namespace {
using namespace NBuildings;

using namespace planpicture;

CPicture Draw(const CStadt& town) {
  const CHouseMap& map = town.GetHouseMap();
  CPicture picture = DrawPlan(map, town.GetHouseList());
  // The districts: a frame in the colour of what they were given.
  for (const CStadtGebiete::SDistrict& d : town.GetDistricts().GetDistricts()) {
    uint32_t colour = 0xFFFFFF;
    if (d.kind == CStadtGebiete::kResidential) colour = 0xFF5A40;
    else if (d.kind == CStadtGebiete::kWarehouse) colour = 0x9A6A3A;
    else if (d.kind < 16) colour = 0x4080FF;
    else if (d.kind == CStadtGebiete::kUsedUp) colour = 0x808080;
    int cx = 0, cy = 0;
    CPicture::Centre(d.row, d.column, cx, cy);
    for (int t = -10; t <= 10; ++t)
      for (int w = 0; w < 2; ++w) {
        picture.Put(cx + t, cy - 10 + w, colour);
        picture.Put(cx + t, cy + 10 - w, colour);
        picture.Put(cx - 10 + w, cy + t, colour);
        picture.Put(cx + 10 - w, cy + t, colour);
      }
  }
  return picture;
}
}  // namespace

TEST(TownPlanPicture, ABuiltTownWithItsDistrictsAndStreets) {
  CBuildingWorld world;
  world.AddPlayer(100000);
  const CBuildingWorld::SNewTown built = world.AddNewGameTown(
      25, {NGoods::ZUCKER, NGoods::TABAK, NGoods::HOLZ, NGoods::RUM, NGoods::LEHMZIEGEL}, 3, true);
  CStadt& town = *built.town.Get();
  world.BringToLife(built, 500, 800);
  town.CreateBuilding(CHaendlerHandle(), kSchool, false);
  town.CreateBuilding(CHaendlerHandle(), kHospital, false);
  CEventTownDay::Create(built.town);
  for (int day = 0; day < 180; ++day)
    for (uint32_t tick = 0; tick < CWelt::kTicksPerDay; ++tick) GetWelt().Tick();
  town.GetHouseMap().SetDirty(CHouseMap::kDirtyStreets);
  town.GetStreets().Validate(town.GetHouseMap());
  ASSERT_GT(town.GetStreets().GetSegments().size(), 3u);

  const CPicture picture = Draw(town);
  ASSERT_TRUE(picture.Save(BinaryPath("town-plan.png")));
  const CHouseMap& map = town.GetHouseMap();
  const SMapPos berth = map.GetBerth(0);
  EXPECT_EQ(picture.At(127, 100), GroundColour(map.GetCodeAt(127, 100)));
  const SMapPos gate = map.GetGate(0);
  EXPECT_EQ(picture.At(gate.row, gate.column), 0xE03020u);
  EXPECT_EQ(picture.At(berth.row, berth.column), 0x5A3A1Eu);
  // Water, ground, streets and buildings all show.
  size_t water = 0, streets = 0, houses = 0;
  for (uint32_t p : picture.Pixels()) {
    water += p == GroundColour(CHouseMap::kWater);
    streets += (p & 0xFF0000) >= 0x6E0000 && (p & 0xFF0000) <= 0x9C0000 && p != 0x8E8A84 && (p & 0xFF) < 0x62;
    houses += (p & 0xFF0000) >= 0x6A0000 && (p & 0xFF00) < 0x5000 && (p & 0xFF) < 0x40;
  }
  EXPECT_GT(water, picture.Pixels().size() / 10);
  EXPECT_GT(streets, 1000u);
  EXPECT_GT(houses, 2000u);
}
