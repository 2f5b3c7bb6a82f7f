// The town view's content as the build packs it (tools/townart): every template of the six
// groups loads with its picture, and every type and variant that the house maps, the build
// menu and the surface-objects files place finds a record with a picture; so do the objects that
// every shipped plot places on its sites.

#include <gtest/gtest.h>

#include <string>

#include "Frontend2D/TownView/TownLoading.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/TownNames.h"
#include "TownObjectFiles.h"

#include "plexa/ArchiveManager.h"
#include "support/BuildTree.h"

namespace {
using namespace townobj;

class TownContent : public TownObjectFiles {
 protected:
  void SetUp() override {
    TownObjectFiles::SetUp();
    ASSERT_TRUE(arc_AddArchive(textures.archive, BinaryPath("bin/cv2_arcd.quz").c_str()));
    CTownViewLoading loading;
    for (int group = 1; group <= 6; ++group) loaded += loading.LoadLetGroup(table, group);
    table.SealLoaded();
  }
  // Whether an object of the type placed with the argument in the town draws a picture.
  bool Shows(int32_t type, int32_t a, int32_t state, const STownObjectBinding& town) const {
    if (type == CTreeObject::kType) return table.CountOfType(5) > 0;
    const STownTypeClass* cls = FindTownTypeClass(type);
    if (!cls) return false;
    const int32_t variant = cls->placed ? cls->placed(a, state, town) : 0;
    const CTownObjectGfx* record = TownTypeRecord(type, variant);
    return record && record->mainTexture != 0 && !record->strips.empty();
  }
  int loaded = 0;
};

TEST_F(TownContent, EveryTemplateLoadsAndEveryPlacedVariantHasAPicture) {
  EXPECT_EQ(loaded, 345);
  EXPECT_EQ(table.CountOfType(5), 13u) << "the harbour scene's 13 tree models";

  // Every variant a type's rule reaches in a town of our one building style, whatever its
  // seat, its flag and the display state; types 10, 21, 35 and 37 are placed by nothing.
  for (int32_t type = 0; type < 100; ++type) {
    const STownTypeClass* cls = FindTownTypeClass(type);
    if (!cls || type == 10 || type == 21 || type == 35 || type == 37) continue;
    for (uint8_t seat = 0; seat <= 2; ++seat)
      for (uint8_t flag = 0; flag <= 1; ++flag)
        for (int32_t state : {0, 2})
          for (int32_t a = 0; a < 64; ++a) {
            const STownObjectBinding town{3, seat, flag, 1, 1};
            const int32_t variant = cls->placed ? cls->placed(a, state, town) : 0;
            if (variant >= cls->records) continue;
            EXPECT_TRUE(Shows(type, a, state, town))
                << "type " << type << " variant " << variant << " (a " << a << ", seat " << int(seat) << ", flag "
                << int(flag) << ")";
          }
  }
  // The build menu's buildings.
  for (uint8_t building = 0; building < NBuildings::kTypeCount; ++building) {
    const uint8_t type = NBuildings::GetObjectOfType(building);
    ASSERT_NE(type, NBuildings::kNoType);
    EXPECT_TRUE(Shows(type, 0, 0, STownObjectBinding{3, 0, 0, 1, 1})) << "building " << int(building);
  }
}

TEST_F(TownContent, EverySurfaceObjectFileHoldsPlaceableObjects) {
  int files = 0, records = 0;
  for (uint32_t n = 0; n < NTownNames::kPlotCount; ++n) {
    const std::string name = std::string("towns/") + NTownNames::GetName(n) + "_SurfaceObjects.dat";
    const void* data = nullptr;
    int size = 0;
    if (!arc_CreateMemMapped(textures.archive, name.c_str(), &data, &size)) {
      ADD_FAILURE() << name;
      continue;
    }
    ++files;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool ended = false;
    for (int at = 0; at + 8 <= size && !ended; at += 8) {
      const uint8_t* r = bytes + at;
      ended = r[0] == 255;
      if (ended) break;
      ++records;
      const int32_t variant = r[4] | r[5] << 8, type = r[6] | r[7] << 8;
      EXPECT_LT(r[0], 128);
      EXPECT_LT(r[1], 226);
      for (uint8_t flag = 0; flag <= 1; ++flag)
        EXPECT_TRUE(Shows(type, variant, 0, STownObjectBinding{3, 0, flag, 1, 1}))
            << name << " type " << type << " variant " << variant;
    }
    EXPECT_TRUE(ended) << name;
    arc_ReleaseMemMapped(textures.archive, name.c_str());
  }
  EXPECT_EQ(files, int(NTownNames::kPlotCount));
  EXPECT_GT(records, 80 * 20);
}

TEST_F(TownContent, EveryShippedPlotsSitesShowAPicture) {
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetBaseFolder(BinaryPath("bin"));
  ASSERT_TRUE(NPlexa::g_pArchiveMgr->AddArchive("cv2_arcd.quz"));
  for (uint32_t n = 0; n < NTownNames::kPlotCount; ++n) {
    CHouseMap map;
    map.LoadPlotFile(n);
    // The well, the trading dock, the seat or the player's palace, the master builder's yard, and
    // the shipyard and the church that a town builds on its sites with their records' variants.
    CRecordingTownView view;
    map.DrawSpecialObjects(view, 6, false, 0);
    map.DrawSpecialObjects(view, 6, true, 0);
    view.AddTownObject(0, 0, NBuildings::GetObjectOfType(NBuildings::kShipyard), map.GetSiteRecord(2).variantLow & 0x3F, 0);
    view.AddTownObject(0, 0, NBuildings::GetObjectOfType(NBuildings::kChurch), map.GetSiteRecord(1).variantLow & 0x3F, 0);
    for (const CRecordingTownView::SPlaced& p : view.placed)
      for (uint8_t seat = 0; seat <= 2; ++seat)
        for (uint8_t flag = 0; flag <= 1; ++flag)
          EXPECT_TRUE(Shows(p.object, p.variant, p.extra, STownObjectBinding{3, seat, flag, 1, 1}))
              << NTownNames::GetName(n) << ": type " << int(p.object) << " placed with " << p.variant << " (seat "
              << int(seat) << ", flag " << int(flag) << ")";
  }
  NPlexa::g_pArchiveMgr->Reset();
}

}  // namespace
