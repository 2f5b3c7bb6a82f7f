#pragma once
// The game's own economy data, read from the source tree's data folder as a new game reads it:
// the production tables, the base prices and the demand. The archive manager is reset again
// when the object goes.

#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "plexa/ArchiveManager.h"

#include "support/BuildTree.h"

struct SGameDataFiles {
  SGameDataFiles() {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    LoadProductionTables();
    LoadGoodsBasePrices();
    LoadGoodsDemand();
  }
  ~SGameDataFiles() { NPlexa::g_pArchiveMgr->Reset(); }
  SGameDataFiles(const SGameDataFiles&) = delete;
  SGameDataFiles& operator=(const SGameDataFiles&) = delete;
};
