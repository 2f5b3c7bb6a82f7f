/*
 * Tests the building cost tables and type lookups. One test checks the shipped cost file directly:
 * every building type's section has its four keys, and there are 27 distinct sections. Another
 * checks the loaded costs against production data: each of the 16 enterprises earns back its base
 * value in 40 to 110 days, and the four public buildings cost more than any enterprise. A third
 * writes its own cost file to show values clamped to their field width, then clears the archive so
 * that loading yields all zeros, and finally checks the object and type mappings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Goods.h"
#include "plexa/IniFile.h"
#include "support/BuildTree.h"
#include "support/GameDataFiles.h"
#include "support/TempTree.h"

namespace {
using namespace NBuildings;

std::string ShippedCosts() {
  // An unopened file reads as an empty string, which then fails every HasKey check below.
  std::ifstream in(SourcePath("data/Data/bauwaren.ini"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(BuildingCosts, TheShippedFileHasEverySectionWithItsFourKeys) {
  const NPlexa::CIniFile ini(ShippedCosts());
  std::set<std::string> sections;
  for (uint8_t type = 0; type < kTypeCount; ++type) {
    sections.insert(GetSection(type));
    for (const char* key : {"HOLZ", "ZIEGEL", "BAUTAGE", "BAUKOSTEN"})
      EXPECT_TRUE(ini.HasKey(GetSection(type), key)) << GetSection(type) << " " << key;
  }
  // The set keeps only distinct names, so two types sharing a section would give fewer than 27.
  EXPECT_EQ(sections.size(), 27u);
}

TEST(BuildingCosts, EnterprisesEarnTheirCostBackAndPublicBuildingsCostMore) {
  const SGameDataFiles data;
  LoadBuildingCosts();
  const double barrel = NGoods::GetBarrelSize();
  int32_t dearestEnterprise = 0;
  for (uint8_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(NGoods::GetKey(k));
    const double workers = NProduction::GetWorkersPerEnterprise(k);
    // Daily output in barrels. Daily earning is output times base price, minus 5 per worker and a
    // flat 50. For example, an earning of 100 with a base value of 6000 gives 60 days, inside 40
    // to 110.
    const double output = NProduction::GetOutputPerWorker(k) * workers / barrel;
    double earning = output * GetGoodsBasePrice(k) - workers * 5 - 50;
    const uint8_t raw = NProduction::GetRawGoods(k);
    // Raw goods are costed only when their code is below CARDWAREN; otherwise nothing is
    // subtracted.
    if (raw < NGoods::CARDWAREN) earning -= output * NProduction::GetRawPerOutput(k) / barrel * GetGoodsBasePrice(raw);
    ASSERT_GT(earning, 0);
    const double days = GetBuildingBaseValue(k) / earning;
    EXPECT_GE(days, 40);
    EXPECT_LE(days, 110);
    EXPECT_GT(GetBuildDays(k), 0);
    dearestEnterprise = std::max(dearestEnterprise, GetBuildingBaseValue(k));
  }
  EXPECT_LT(GetBuildingBaseValue(kFirstResidential), GetBuildingBaseValue(NGoods::FRUCHT));
  for (uint8_t type : {kSchool, kHospital, kShipyard, kChurch}) EXPECT_GT(GetBuildingBaseValue(type), dearestEnterprise);
  EXPECT_EQ(GetBuildDays(kTree), 0);
  EXPECT_EQ(GetWood(kLastResidential), GetWood(kFirstResidential));
}

TEST(BuildingCosts, ValuesAreCutToTheirWidthAndAMissingFileGivesNothing) {
  TempTree tree("costs");
  // HOLZ 300 and BAUKOSTEN 70000 exceed their fields and read 255 and 65535; ZIEGEL -4 reads 0.
  // Hanf gives only HOLZ, so its other values stay 0.
  tree.Write("Data/bauwaren.ini", "[Kirche]\nHOLZ=300\nZIEGEL=-4\nBAUTAGE=9\nBAUKOSTEN=70000\n[Hanf]\nHOLZ=7\n");
  // After the reset, only the temporary folder is searched on disc, so it is the file that gets
  // loaded.
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  LoadBuildingCosts();
  EXPECT_EQ(GetWood(kChurch), 255);
  EXPECT_EQ(GetBricks(kChurch), 0);
  EXPECT_EQ(GetBuildDays(kChurch), 9);
  EXPECT_EQ(GetGold(kChurch), 65535);
  EXPECT_EQ(GetWood(NGoods::HANF), 7);
  EXPECT_EQ(GetGold(NGoods::HANF), 0);
  // With the archive reset, no cost file is found and every value becomes 0.
  NPlexa::g_pArchiveMgr->Reset();
  LoadBuildingCosts();
  for (uint8_t type = 0; type < kTypeCount; ++type)
    EXPECT_EQ(GetWood(type) + GetBricks(type) + GetBuildDays(type) + GetGold(type), 0);
  // kTypeCount is one past the last type and has no object. Object 200 maps back to no type.
  EXPECT_EQ(GetObjectOfType(kTypeCount), kNoType);
  EXPECT_EQ(GetBuildingTypeOfObject(GetObjectOfType(kTavern)), kTavern);
  EXPECT_EQ(GetBuildingTypeOfObject(200), kNoType);
  EXPECT_TRUE(IsFarmType(NGoods::TABAK));
  EXPECT_TRUE(IsWorkshopType(NGoods::SEILE));
  EXPECT_EQ(GetFieldVariants(NGoods::MAIS), 6);
}
