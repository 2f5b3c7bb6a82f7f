#pragma once
// The warehouse window and the town dialogs with the game's own pages, opened by the game menu
// over a world of real buildings: a plot town with the player's trading office and its
// licence, a rival merchant's office beside it.

#include <memory>
#include <string>

#include "../Screens/TownPagesFixture.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Logbook/InfoPageParts.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "plexa/EditBox.h"
#include "support/GameMenuWorld.h"

class WarehouseWindowTest : public TownMenuTest {
 protected:
  static constexpr int32_t kOverview = 0x555B, kStock = 0x9999, kBuy = 0x9911, kSell = 0x9900;

  void RegisterPages(SGameMenuParts& parts) override { RegisterInfoPages(parts); }
  // The warehouse opened by its opener and the tab chosen by a click on its button.
  void OpenOn(int32_t tab) {
    menu->OpenWarehouse(CHouseHandle());
    ASSERT_TRUE(menu->IsOpen(MENU_WND_WAREHOUSE));
    ASSERT_NE(Tabs()->GetTabButton(tab), nullptr);
    ClickOn(Tabs()->GetTabButton(tab)->Name());
    ASSERT_EQ(Tabs()->GetActiveTab(), tab);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) client->MsgChar(c);
  }
  // The office's warehouses brought to n (built in the town, as the player would).
  void Warehouses(uint16_t n) {
    while (Office(player).GetBuilding().GetWarehouses() < n)
      ASSERT_TRUE(Town().GetHouseList().Get(Build(player, NBuildings::kWarehouse))) << "no room for a warehouse";
    ASSERT_EQ(Office(player).GetBuilding().GetWarehouses(), n);
  }
  static std::string Row(const char* format, int i) { return FormatText(format, i); }
};
