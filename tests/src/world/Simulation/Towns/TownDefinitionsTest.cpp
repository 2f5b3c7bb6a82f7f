#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/StadtCreate.h"
#include "Simulation/Towns/StadtTabelle.h"
#include "Simulation/Towns/TownNames.h"
#include "plexa/ArchiveManager.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"

namespace {

// The archive manager reading a data folder for the length of a test.
struct SDataFolder {
  explicit SDataFolder(const std::string& folder) {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(folder);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  }
  ~SDataFolder() { NPlexa::g_pArchiveMgr->Reset(); }
};

uint32_t TotalOf(const CStadtTabelle& table, uint8_t goods) {
  uint32_t total = 0;
  for (uint32_t i = 0; i < table.GetCount(); ++i)
    for (uint8_t e = 0; e < CStadtTabelle::kGoodsEntries; ++e)
      if (table.GetGoods(i, e) == goods) total += table.GetEnterpriseCount(i, e);
  return total;
}

TEST(TownDefinitions, KeysAreReadWithTheirDefaultsAndRules) {
  TempTree tree("towndefs");
  // Sections are the built-in names of table indexes 0, 1 and 2.
  tree.Write("Data/staedte.ini",
             "[CorpusChristi]\nTFKurs=7\nNation=  spanien and more\nR=3\nM=9\nShipSide=1\n"
             "Gouverneur=1\nVizekoenig=1\nWare1=Zucker\nWare2=Zucker\nWare3=früchte\nWare4=Gold\n"
             "[NewOrleans]\nNation=Engl\nR=-1\nM=7\nSeaSide=15\nShipSide=0\nVizekoenig=1\n"
             "[Biloxi]\nNation=HOLLAND\nSeaSide=2\n[Pensacola]\nSeaSide=2\nShipSide=4\n");
  const SDataFolder data(tree.Root().string());
  CStadtTabelle table;
  table.Load();
  ASSERT_EQ(table.GetCount(), NTownNames::kTownCount);
  EXPECT_EQ(table.GetTownNumber(0), 7);
  EXPECT_EQ(table.GetNation(0), 3);  // small letters, leading blanks, more text after the name
  EXPECT_EQ(table.GetNation(1), 255);  // stops inside a name
  EXPECT_EQ(table.GetNation(2), 2);
  EXPECT_EQ(table.GetRegion(0), 3u);
  EXPECT_EQ(table.GetMiniRegion(0), 8u);
  EXPECT_EQ(table.GetRegion(1), 4u);
  EXPECT_EQ(table.GetMiniRegion(1), 7u);
  // No sea side: 255 & 7; a ship side two steps off is the sea side.
  EXPECT_EQ(table.GetSeaSide(0), 7);
  EXPECT_EQ(table.GetShipSide(0), 7);
  EXPECT_EQ(table.GetSeaSide(1), 7);
  EXPECT_EQ(table.GetShipSide(1), 0);  // 7 and 0 are neighbours
  EXPECT_EQ(table.GetShipSide(2), 2);  // no ship side: the sea side
  EXPECT_EQ(table.GetShipSide(3), 2);
  // Both seat keys: a governor; the viceroy key alone: a viceroy.
  EXPECT_TRUE(table.IsGovernorSeat(0));
  EXPECT_FALSE(table.IsViceroySeat(0));
  EXPECT_TRUE(table.IsViceroySeat(1));
  EXPECT_FALSE(table.IsGovernorSeat(2) || table.IsViceroySeat(2));
  EXPECT_EQ(table.GetGoods(0, 0), NGoods::ZUCKER);
  EXPECT_EQ(table.GetGoods(0, 2), NGoods::FRUCHT);
  EXPECT_EQ(table.GetGoods(0, 3), 255);
  EXPECT_EQ(table.GetGoods(0, 4), 255);
  EXPECT_EQ(table.GetGoodsMask(0), (1u << NGoods::ZUCKER) | (1u << NGoods::FRUCHT));
  // Beyond the table.
  EXPECT_EQ(table.GetGoods(0, 5), NGoods::CARDWAREN);
  EXPECT_EQ(table.GetGoods(76, 0), NGoods::CARDWAREN);
  EXPECT_EQ(table.GetTownNumber(76), 255);
  EXPECT_EQ(table.GetNation(76), 255);
  EXPECT_EQ(table.GetSeaSide(76), 255);
  EXPECT_EQ(table.GetRegion(76), 4u);
  EXPECT_EQ(table.GetMiniRegion(76), 8u);
  EXPECT_FALSE(table.IsGovernorSeat(76));
  table.AddEnterprise(76, 0);
  EXPECT_EQ(table.GetEnterpriseCount(76, 0), 0);
  for (int i = 0; i < 300; ++i) table.AddEnterprise(0, 0);
  EXPECT_EQ(table.GetEnterpriseCount(0, 0), 255);
  table.Free();
  EXPECT_EQ(table.GetCount(), 0u);

  EXPECT_EQ(ParseNationName("Frankreich"), 1);
  EXPECT_EQ(ParseNationName("\tenglandX"), 0);
  EXPECT_EQ(ParseNationName(""), 255);
  EXPECT_EQ(ParseNationName(nullptr), 255);
}

TEST(TownDefinitions, TheDistributionWalksListOneUntilEachGoodsHasItsUnits) {
  TempTree tree("startdist");
  tree.Write("Data/staedte.ini",
             "[CorpusChristi]\nWare1=Zucker\nWare2=Zucker\nWare3=Holz\n"
             "[NewOrleans]\nWare1=Holz\nWare2=Zucker\n[Biloxi]\nWare1=Tabak\n");
  tree.Write("Data/startverteilung.ini",
             "[Listen]\nListe1=3\nListe2=200\n[Staedte]\nStadt0=1\nStadt1=0\nStadt2=2\n");
  const SDataFolder data(tree.Root().string());
  SStartLists lists;
  lists.Load();
  EXPECT_EQ(lists.lengths[0], 3);
  EXPECT_EQ(lists.lengths[1], 60);  // clamped
  EXPECT_EQ(lists.lengths[2], 60);  // missing: 60
  EXPECT_EQ(lists.order[0], 1);
  EXPECT_EQ(StartEnterprisesPerGoods(81250), 34u);
  EXPECT_EQ(StartEnterprisesPerGoods(5999), 3u);
  EXPECT_EQ(StartEnterprisesPerGoods(0), 3u);

  for (const uint32_t total : {81250u, 1000u}) {
    CStadtTabelle table;
    table.Load();
    // Goods nobody in list 1 makes end after a pass that hands out nothing.
    DistributeStartEnterprises(table, lists, total);
    const uint32_t n = StartEnterprisesPerGoods(total);
    EXPECT_EQ(TotalOf(table, NGoods::ZUCKER), n);
    EXPECT_EQ(TotalOf(table, NGoods::HOLZ), n);
    EXPECT_EQ(TotalOf(table, NGoods::TABAK), n);
    EXPECT_EQ(TotalOf(table, NGoods::WEIZEN), 0u);
    // A repeated goods counts on its first entry only.
    EXPECT_EQ(table.GetEnterpriseCount(0, 1), 0);
    // Sugar: NewOrleans (first in the order) gets the odd unit.
    EXPECT_EQ(table.GetEnterpriseCount(1, 1), (n + 1) / 2);
    EXPECT_EQ(table.GetEnterpriseCount(0, 0), n / 2);
  }
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TownDefinitions, TheShippedTownsAreCompleteAndMatchTheirPlots) {
  const SDataFolder data(SourcePath("data"));
  CStadtTabelle table;
  table.Load();
  SStartLists lists;
  lists.Load();
  DistributeStartEnterprises(table, lists, 81250);
  uint8_t viceroys[4] = {}, governors[4] = {};
  bool defaultStart = false;
  std::set<uint8_t> listed;
  for (uint8_t i = 0; i < lists.lengths[0]; ++i) listed.insert(lists.order[i]);
  EXPECT_EQ(lists.lengths[0], 60);
  EXPECT_EQ(listed.size(), 60u);
  for (uint8_t i = 0; i < NTownNames::kTownCount; ++i) {
    SCOPED_TRACE(NTownNames::GetName(i));
    EXPECT_EQ(table.GetTownNumber(i), i);
    EXPECT_LT(table.GetRegion(i), 4u);
    EXPECT_LT(table.GetMiniRegion(i), 8u);
    // The sides the plot tool found.
    const std::vector<uint8_t> plot = ReadFile(SourcePath("data/towns/") + std::string(NTownNames::GetName(i)) +
                                               "_Stadtplatz.tow");
    ASSERT_EQ(plot.size(), 36319u);
    EXPECT_EQ(table.GetSeaSide(i), plot[36316]);
    EXPECT_EQ(table.GetShipSide(i), plot[36317]);
    if (i % 25 == 0) {
      // The house maps' default plots ask the same through their seam.
      EXPECT_EQ(TownDefinitionsFromTable().GetSeaSide(i), plot[36316]);
      EXPECT_EQ(TownDefinitionsFromTable().GetShipSide(i), plot[36317]);
    }
    uint32_t goods = 0, enterprises = 0;
    for (uint8_t e = 0; e < CStadtTabelle::kGoodsEntries; ++e) {
      const uint8_t g = table.GetGoods(i, e);
      if (g == 255) continue;
      ++goods;
      EXPECT_LT(g, NGoods::kProducible);
      enterprises += table.GetEnterpriseCount(i, e);
    }
    EXPECT_GE(goods, 3u);
    EXPECT_LE(goods, 5u);
    if (i >= NTownNames::kNewGameTowns) {
      EXPECT_EQ(enterprises, 0u);
      continue;
    }
    // Every town of a new game has a nation and work, and room for it on its plot.
    const uint8_t nation = table.GetNation(i);
    ASSERT_LT(nation, 4);
    EXPECT_GE(enterprises, 4u);
    EXPECT_LE(enterprises, 20u);
    viceroys[nation] += table.IsViceroySeat(i) ? 1 : 0;
    governors[nation] += table.IsGovernorSeat(i) ? 1 : 0;
    defaultStart |= nation == 0 && table.IsGovernorSeat(i);
  }
  for (uint8_t n = 0; n < 4; ++n) {
    EXPECT_EQ(viceroys[n], 1) << int(n);
    EXPECT_GE(governors[n], 1) << int(n);
  }
  EXPECT_TRUE(defaultStart);
  for (uint8_t g = 0; g < NGoods::kProducible; ++g) EXPECT_EQ(TotalOf(table, g), 34u) << int(g);
}

}  // namespace
