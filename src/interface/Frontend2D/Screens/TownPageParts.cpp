/*
 * Fills the game menu's part table with factories for the message box, the source of the world's
 * messages and the town pages (construction, business, residential, palace and the tavern's
 * gambling table), and empties the same slots again. Each factory makes a new page on every call;
 * the construction, palace and gambling pages are given the menu that asks for them.
 */
#include "Frontend2D/Screens/TownPageParts.h"

#include <memory>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Screens/Buildings/BauMenu.h"
#include "Frontend2D/Screens/Buildings/BetriebInfo.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Frontend2D/Screens/Buildings/WohngebietDialog.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/Screens/Tavern/KneipeGluecksspiel.h"

void RegisterTownPages(SGameMenuParts& parts) {
  parts.messageBox = [] { return std::make_unique<CMessageBox>(); };
  parts.nextMessage = TakeWorldMessage;
  parts.buildPage = [](CGameMenu& menu) {
    auto page = std::make_unique<CBauMenu>();
    page->SetGameMenu(&menu);
    return page;
  };
  parts.businessPage = [](CGameMenu&) { return std::make_unique<CBetriebInfo>(); };
  parts.residentialPage = [](CGameMenu&) { return std::make_unique<CWohngebietDialog>(); };
  parts.palacePage = [](CGameMenu& menu) {
    auto page = std::make_unique<CSpielerPalast>();
    page->SetGameMenu(&menu);
    return page;
  };
  parts.gamblingPage = [](CGameMenu& menu) {
    auto page = std::make_unique<CKneipeGluecksspiel>();
    page->SetGameMenu(&menu);
    return page;
  };
}

// Every slot that RegisterTownPages fills is set back to null here, so the menu can make none of
// these parts after the call.
void UnregisterTownPages(SGameMenuParts& parts) {
  parts.messageBox = nullptr;
  parts.nextMessage = nullptr;
  parts.buildPage = parts.businessPage = parts.residentialPage = parts.palacePage = parts.gamblingPage = nullptr;
}
