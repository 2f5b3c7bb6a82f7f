// The town view's content: the binding's table entries and its refusal, the surface objects
// placed through the town's view, the ground tiles of a visit, and the staged ".let" groups.

#include <gtest/gtest.h>

#include <random>

#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "TownObjectFiles.h"
#include "TownViewFixture.h"
#include "kestrand/Exception.h"

namespace {
using namespace townobj;

// 8-byte surface records: column, row, two unused bytes, variant, type.
std::string Records(std::initializer_list<std::array<int, 4>> records) {
  std::string b;
  for (const auto& r : records) {
    const uint8_t bytes[8] = {uint8_t(r[0]), uint8_t(r[1]), 0xAB, 0xCD, uint8_t(r[2]), uint8_t(r[2] >> 8),
                              uint8_t(r[3]), uint8_t(r[3] >> 8)};
    b.append(reinterpret_cast<const char*>(bytes), 8);
  }
  return b;
}

class TownLoading : public TownObjectFiles {
 protected:
  void SetUp() override {
    TownObjectFiles::SetUp();
    saved = GetBuildingSeams();
    SBuildingSeams seams = saved;
    seams.view = &view;
    SetBuildingSeams(seams);
  }
  void TearDown() override {
    SetBuildingSeams(saved);
    loading.ReleaseTextures();
    TownObjectFiles::TearDown();
  }
  std::vector<std::string> Place(const std::string& bytes, uint8_t detail = 2) {
    view.placed.clear();
    CTownViewLoading::PlaceSurfaceObjects(table, detail, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // As "row,column:type/variant".
    std::vector<std::string> out;
    for (const CRecordingTownView::SPlaced& p : view.placed)
      out.push_back(std::to_string(p.row) + "," + std::to_string(p.column) + ":" + std::to_string(p.object) + "/" +
                    std::to_string(p.variant));
    return out;
  }

  SBuildingSeams saved;
  CRecordingTownView view;
  CTownViewLoading loading;
};

TEST_F(TownLoading, SurfaceRecordsPlaceObjectsUntilTheEnd) {
  using V = std::vector<std::string>;
  const std::string end = Records({{255, 255, 0xFFFF, 0xFFFF}});
  EXPECT_EQ(Place(end + Records({{1, 2, 0, 3}})), V{}) << "the end record first";
  // Without an end record the bytes end it; a piece shorter than a record is not read.
  EXPECT_EQ(Place(Records({{1, 2, 5, 3}, {4, 200, 1, 45}}) + "\x07\x08\x00"), V({"1,2:3/5", "4,200:45/1"}));
  // A type of 100 or above places nothing, but reading goes on.
  EXPECT_EQ(Place(Records({{9, 9, 0xFFFF, 0xFFFF}, {3, 3, 0, 1}}) + end + Records({{5, 5, 0, 1}})), V({"3,3:1/0"}));
  // At detail 0, of six trees the first, third and fifth stay.
  const std::string trees = Records({{1, 0, 0, 5}, {2, 0, 0, 5}, {3, 0, 0, 5}, {4, 0, 0, 1}, {5, 0, 0, 5}, {6, 0, 0, 5},
                                     {7, 0, 0, 5}});
  EXPECT_EQ(Place(trees, 0), V({"1,0:5/0", "3,0:5/0", "4,0:1/0", "6,0:5/0"}));
  EXPECT_EQ(Place(trees, 1).size(), 7u);
}

// Random damage to a surface file, with a fixed seed: every placed object lies on the grid and
// has a type below 100.
TEST_F(TownLoading, MutatedSurfaceFilesPlaceOnlyWhatTheyHold) {
  const std::string good = Records({{1, 2, 0, 5}, {3, 4, 1, 45}, {127, 225, 7, 38}, {255, 255, 0xFFFF, 0xFFFF}});
  std::mt19937 random(99);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good;
    for (int i = 0, n = 1 + int(random() % 4); i < n && !bytes.empty(); ++i) {
      const size_t at = random() % bytes.size();
      if (random() % 4 == 0)
        bytes.resize(at);
      else
        bytes[at] = char(random());
    }
    for (const std::string& placed : Place(bytes, uint8_t(round % 3))) {
      const int type = std::stoi(placed.substr(placed.find(':') + 1));
      ASSERT_LT(type, 100) << "round " << round;
    }
    ASSERT_LE(view.placed.size(), bytes.size() / 8);
  }
}

TEST_F(TownLoading, GroundTilesOfAVisitAndOfAHarbourBattle) {
  loading.Base().townNumber = 3;  // Pensacola
  loading.LoadGroundTiles(false, 0);
  const std::vector<std::string> visit = textures.loaded;
  ASSERT_EQ(visit.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(visit.begin(), visit.begin() + 5),
            std::vector<std::string>({"towns\\Pensacola_0_0.yor", "towns\\Pensacola_1_0.yor", "towns\\Pensacola_1_0.yor",
                                      "towns\\Pensacola_3_0.yor", "towns\\Pensacola_4_0.yor"}))
      << "at detail 0 tile 2 is tile 1's picture";
  EXPECT_EQ(visit[5], "Images/Bodentexturen/Bodentextur_0_0.yor");
  EXPECT_NE(loading.GroundTile(4), 0u);

  // A harbour battle uses variant 1 for tiles 0 to 3 and has no painted map.
  textures.loaded.clear();
  loading.Base().townNumber = 18;  // ground set 1
  loading.LoadGroundTiles(true, 2);
  ASSERT_EQ(textures.loaded.size(), 9u);
  EXPECT_EQ(textures.loaded[2], "towns\\GrandBahama_2_1.yor");
  EXPECT_EQ(textures.loaded[3], "towns\\GrandBahama_3_1.yor");
  EXPECT_EQ(textures.loaded[4], "Images/Bodentexturen/Bodentextur_1_0.yor");
  EXPECT_EQ(loading.GroundTile(4), 0u);

  // A painted map that fails to load is replaced by a transparent one; an unbound view loads
  // nothing and keeps nothing.
  textures.throwing.insert("towns\\Pensacola_4_0.yor");
  loading.Base().townNumber = 3;
  loading.LoadGroundTiles(false, 2);
  EXPECT_STREQ(textures.GetName(loading.GroundTile(4)), "towns\\Pensacola_4_0.yor");
  loading.Base().townNumber = CLightningBase::kUnbound;
  loading.LoadGroundTiles(false, 2);
  EXPECT_EQ(textures.TextureCount(), 0u);
}

TEST_F(TownLoading, TheBindingRefusesNoTownAndMapsIslandsToTheirTableEntry) {
  CLightningBase base;
  try {
    base.SetActCity(CStadtHandle());
    ADD_FAILURE() << "no town bound";
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CLightningBase: SetActCity cannot find HouseMap");
  }
  for (auto [number, entry] : {std::pair{0u, 0u}, {75u, 75u}, {76u, 76u}, {79u, 76u}, {80u, 77u}, {91u, 79u}}) {
    base.townNumber = uint8_t(number);
    EXPECT_EQ(base.TableIndex(), entry) << number;
  }
  base.Reset();
  EXPECT_EQ(base.TableIndex(), 80u);
  EXPECT_FALSE(base.GetRainFlag());
  base.SetPlotType(3);
  EXPECT_FALSE(base.IsPlotMapValid()) << "no town, no plot map";
}

TEST_F(TownLoading, TheGroupsListEveryTemplateOnce) {
  std::set<std::string> all;
  size_t count = 0;
  for (int group = 1; group <= 6; ++group)
    for (const std::string& name : CTownViewLoading::LetGroup(group)) {
      all.insert(name);
      ++count;
    }
  EXPECT_EQ(count, 345u);
  EXPECT_EQ(all.size(), count);
  EXPECT_EQ(CTownViewLoading::LetGroup(2).back(), "let/ministrasse_24.let");
  EXPECT_EQ(CTownViewLoading::LetGroup(3)[61], "let/fruechte_orangenbaum_b.let");
  EXPECT_TRUE(CTownViewLoading::LetGroup(7).empty());

  // A group loads what it finds; the rest is left out.
  SLet tree;
  tree.index = 3, tree.type = 5, tree.classValues = {0};
  Write("let/baum_s02.let", tree.Bytes());
  EXPECT_EQ(loading.LoadLetGroup(table, 1), 1);
  EXPECT_NE(table.GetObject(3), nullptr);
}

// The start menu's stages load the groups into the view one by one and seal the table at 10.
TEST_F(TownLoading, StagesLoadTheGroupsIntoTheView) {
  SLet first, sixth;
  first.index = 1, first.type = 5, first.classValues = {0};
  sixth.index = 2, sixth.type = 5, sixth.classValues = {1};
  Write("let/baum_s01.let", first.Bytes());
  Write("let/wohnhaus_stufe05_spanien_d.let", sixth.Bytes());
  CLightningView lightning;
  for (int32_t stage = 0; stage < 10; ++stage) loading.RunStage(lightning, stage);
  EXPECT_NE(lightning.GetObject(1), nullptr);
  EXPECT_NE(lightning.GetObject(2), nullptr);
  EXPECT_EQ(lightning.LoadedCount(), 0u);
  loading.RunStage(lightning, 10);
  EXPECT_EQ(lightning.LoadedCount(), 2u);
  int32_t n = -1;
  EXPECT_EQ(lightning.NthOfType(5, n), 2u);
  // The walkers' graphics and the harbour scene, through their parts.
  townview::SLog log;
  townview::CRecordingWalkers walkers{log};
  townview::CRecordingHarbour harbour{log};
  GetTownViewSeams().walkers = &walkers;
  GetTownViewSeams().harbour = &harbour;
  for (int32_t stage = 11; stage < 15; ++stage) loading.RunStage(lightning, stage);
  GetTownViewSeams() = STownViewSeams{};
  EXPECT_EQ(lightning.HighestIndex(), 2u) << "the later stages load no templates";
  ASSERT_EQ(log.calls.size(), 22u + 10u + 8u + 1u);
  EXPECT_EQ(log.calls.front(), "LoadLcrFile lcr/arbeiter1_mit.lcr");
  EXPECT_EQ(log.calls[22], "LoadLcrFile lcr/moewe.lcr");
  EXPECT_EQ(log.Count("LoadLcrFile lcr/musketenschuetze_spanien.lcr"), 4) << "one soldier walker each";
  EXPECT_EQ(log.calls.back(), "BuildScene");
  lightning.CTownObjectTable::Clear();
}

}  // namespace
