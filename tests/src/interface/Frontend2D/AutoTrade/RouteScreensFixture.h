#pragma once
// The trade route screens in the running game's interface: the game menu with its bar and
// game screen over a world of three towns and the player, a player convoy whose route runs
// through them, and the user's folders in a temporary home. The route's running figures are
// set through its save block, as a save game would bring them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/AutoTrade/AutoHandelSpeichernLaden.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Logbook/HandelsroutenPage.h"
#include "../InterfaceFixture.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "plexa/Text.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"
#include "support/TempTree.h"

// What the minimap is told about the route shown.
class CRouteMap : public gamemenu::CTestMap {
 public:
  void SetMapMode(int32_t m) override { mode = m; }
  int32_t GetMapMode() const override { return mode; }
  void SetRouteConvoy(CConvoyHandle convoy) override { routeConvoy = convoy; }
  void ShowConvoyRoute(bool show, uint32_t colour) override {
    routeShown = show;
    routeColour = colour;
  }
  void BuildConvoyRoute() override { ++builds; }
  int32_t mode = 1;
  CConvoyHandle routeConvoy;
  bool routeShown = false;
  uint32_t routeColour = 0;
  int builds = 0;
};

class RouteScreensTest : public InterfaceDrawTest {
 protected:
  using Bytes = std::vector<uint8_t>;
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    DestroyUserFiles();
    InitTextFormats();
    w.Build();
    GetGameMenuParts().mapPanel = [this] {
      auto m = std::make_unique<CRouteMap>();
      map = m.get();
      return m;
    };
    w.menu->ShowInterfaceBar(true);
    w.menu->SetMinimapMode(1);
    GetWelt().SetTime(256 * 100);
    towns[0] = w.town;
    towns[1] = w.world->AddTownAt(1, CMapPos(900, 500)).GetHandle();
    towns[2] = w.world->AddTownAt(2, CMapPos(1400, 800)).GetHandle();
    for (CStadtHandle town : towns) town.Get()->SetStateBits(NTownState::kKnown);
    convoy = AddRoutedConvoy();
  }
  void TearDown() override {
    CHandelsroutenPage::DetailMode() = 0;
    w.Tear();
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
    InterfaceDrawTest::TearDown();
  }

  // A player convoy of two ships on a route through the three towns, switched on.
  CConvoyHandle AddRoutedConvoy(bool active = true) {
    CKonvoi& c = w.world->AddTraderConvoy(w.player, w.town, {TYP_FLEUTE, TYP_FLEUTE});
    CAutoTradeLogic* route = c.GetAutoTradeRoute();
    for (CStadtHandle town : towns) route->AddStation(town);
    if (active) Patch(c.GetHandle(), {{4, 1}}, {{5, AUTOTRADE_STATE_SAILING}});
    return c.GetHandle();
  }
  CAutoTradeLogic& Route(CConvoyHandle c) { return *c.Get()->GetAutoTradeRoute(); }
  CKonvoi& Convoy(CConvoyHandle c) { return *c.Get(); }

  // The route's save block with some bytes and 32-bit values put in at offsets behind the
  // serialised route, loaded back.
  void Patch(CConvoyHandle c, std::initializer_list<std::pair<size_t, uint8_t>> bytes,
             std::initializer_list<std::pair<size_t, int64_t>> values) {
    CAutoTradeLogic& route = Route(c);
    Bytes b = MemStream::SaveTwoPass([&route](MemStream& s) { route.Save(s); });
    const size_t r = 7 + 426 * size_t{route.GetStationCount()};
    for (auto [at, v] : bytes) b[r + at] = v;
    for (auto [at, v] : values)
      for (int i = 0; i < 4; ++i) b[r + at + i] = static_cast<uint8_t>(uint64_t(v) >> (8 * i));
    MemStream in(b.data(), b.size());
    route.Load(in, 2000);
  }
  // Offsets of the save block's fields behind the serialised route.
  static size_t Last(CAutoTradeLogic::EFigure f) { return 13 + 8 * size_t(f); }
  enum : size_t {
    kBestFillLast = 75, kBestTownLast = 81, kValid = 92, kRepairLast = 97, kReequipLast = 105, kBattle = 109,
    kRunning = 113, kProfitPerDay = 117, kClosedTicks = 121, kRepairTime = 126, kReequipTime = 130,
    kRepairAmount = 134, kReequipAmount = 138
  };
  // A completed circuit of the route: the figures of a good one.
  void CompleteCircuit(CConvoyHandle c, int32_t loaded = 1000, int32_t cargo = 400) {
    using F = CAutoTradeLogic;
    Patch(c, {{kValid, 1}},
          {{Last(F::kTicks), 3 * 256}, {Last(F::kPurchases), 12000}, {Last(F::kSales), 19500},
           {Last(F::kTakenValue), 800}, {Last(F::kStoredValue), 2300}, {Last(F::kLoaded), loaded},
           {Last(F::kUnloaded), 950}, {Last(F::kCargo), cargo}, {kBestFillLast, 230},
           {kBestTownLast, towns[1].GetValue()}, {kRepairLast, 600}, {kReequipLast, 0}, {kRunning, 900},
           {kProfitPerDay, 2750}, {kClosedTicks, 9 * 256}, {kRepairTime, GetWelt().GetGameTime() - 3 * 256},
           {kRepairAmount, 600}, {kBattle, -1}});
  }

  // A tab window like the game menu's, at the screen's middle.
  CTabScreen& Window() {
    window.CreateFromFile("TAB_CONTROL_800x600.screen", nullptr);
    window.SetTabLayout({0, 0}, nullptr, 4, nullptr, nullptr, nullptr);
    window.SetPos(232, 120);
    return window;
  }
  NPlexa::CTextBox* Box(const std::string& name) { return dynamic_cast<NPlexa::CTextBox*>(FindAnyControl(name)); }
  std::u16string TextOf(const std::string& name) {
    NPlexa::CTextBox* box = Box(name);
    return box ? box->Text() : u"<missing>";
  }
  // Shown with every drawable above it.
  bool Visible(const std::string& name) {
    const NPlexa::CDrawable* d = FindAnyControl(name);
    return d && d->IsShown();
  }
  std::u16string Keyed(const char* key, std::vector<std::u16string> args = {}) {
    return NPlexa::g_pStringMgr->Format(key, args);
  }
  // The text of the game menu's newest message box.
  std::u16string BoxText() {
    const auto& boxes = w.menu->MessageBoxes();
    if (boxes.empty()) return u"";
    auto* text = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl(boxes.back().box->ControlName("TextBox")));
    return text ? text->Text() : u"";
  }
  static std::string ScreenshotPath(const char* file) {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/" + file : "";
  }

  TempTree home{"routes"};
  gamemenu::SGameMenuWorld w;
  CRouteMap* map = nullptr;
  CStadtHandle towns[3];
  CConvoyHandle convoy;
  CTabScreen window;
};
