/*
 * Fills the game menu's page factories for the warehouse, town and political map pages with
 * lambdas that build a fresh page on each call, and clears them again. Only the warehouse overview
 * is handed the menu that asked for it, which it needs for message boxes and the business window.
 * UnregisterInfoPages sets every factory set here back to null.
 */
#include "Frontend2D/Logbook/InfoPageParts.h"

#include <memory>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Logbook/LagerUebersicht.h"
#include "Frontend2D/Logbook/LagerVerwalter.h"
#include "Frontend2D/Logbook/PoliticalMap.h"
#include "Frontend2D/Logbook/StadtInfo.h"
#include "Frontend2D/Logbook/StadtInfoDialog.h"

void RegisterInfoPages(SGameMenuParts& parts) {
  parts.warehouseOverview = [](CGameMenu& menu) {
    auto page = std::make_unique<CLagerUebersicht>();
    page->SetGameMenu(&menu);
    return page;
  };
  parts.warehouseStock = [](CGameMenu&) { return std::make_unique<CLagerhausWarenbestand>(); };
  parts.warehouseManager = [](CGameMenu&) { return std::make_unique<CLagerVerwalter>(); };
  parts.townInfo = [](CGameMenu&) { return std::make_unique<CStadtInfoDialog>(); };
  parts.townInhabitants = [](CGameMenu&) { return std::make_unique<CStadtInfoEinwohnerInfo>(); };
  // The town panel's factory takes no menu, unlike the others.
  parts.townPanel = [] { return std::make_unique<CStadtInfo>(); };
  parts.politicalMap = [](CGameMenu&) { return std::make_unique<CPoliticalMap>(); };
}

void UnregisterInfoPages(SGameMenuParts& parts) {
  parts.warehouseOverview = parts.warehouseStock = parts.warehouseManager = nullptr;
  parts.townInfo = parts.townInhabitants = nullptr;
  parts.townPanel = nullptr;
  parts.politicalMap = nullptr;
}
