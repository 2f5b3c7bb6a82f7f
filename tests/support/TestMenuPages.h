#pragma once
// Pages for the game menu's windows in tests and benchmarks: each answers the interface of its
// kind (Frontend2D/Ingame/GameMenuPages.h) by recording what it is told, on a small screen of
// its own; Creator registers one kind in GetGameMenuParts() and keeps the pages it made.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "support/GameMenuWorld.h"

namespace menupages {

// A page of the game menu's windows: a small screen of its own.
class CTestPage : public CBaseControl, public IGameMenuPage {
 public:
  void Setup(NPlexa::CObject* parent) override {
    static int count = 0;
    SetScreen(gamemenu::LoadScreenText("CScreen TEST_PAGE_" + std::to_string(++count) + " 0 0 300 120\n", parent));
  }
  void Update() override { ++updates; }
  bool HoldsControls() const override { return holds; }
  int updates = 0;
  bool holds = false;
};

class CTownPage : public CTestPage, public ITownMenuPage {
 public:
  void SetTown(CStadtHandle t) override { town = t; }
  CStadtHandle GetTown() const override { return town; }
  CStadtHandle town;
};

class CTradePage : public CTestPage, public ITradeMenuPage {
 public:
  void SetTown(CStadtHandle t) override { town = t; }
  CStadtHandle GetTown() const override { return town; }
  void ClearPartners() override { partners.clear(); }
  void SetPartner(int32_t side, int32_t kind, uint32_t handle) override { partners[side] = {kind, handle}; }
  uint32_t GetPartner(int32_t side, int32_t kind) const override {
    const auto found = partners.find(side);
    return found != partners.end() && found->second.first == kind ? found->second.second : 0xFFFFFFFFu;
  }
  bool IsCargoMode() const override { return cargo; }
  void SetCargoMode(bool on) override { cargo = on; }
  void ShowView(int32_t v) override { view = v; }
  void OnConvoySelected(CConvoyHandle convoy) override { selected.push_back(convoy); }
  int32_t GetAmountStep() const override { return step; }
  void SetAmountStep(int32_t s) override { step = s; }
  std::map<int32_t, std::pair<int32_t, uint32_t>> partners;
  bool cargo = false;
  int32_t view = -1, step = 1;
  std::vector<CConvoyHandle> selected;
  CStadtHandle town;
};

class COfficePage : public CTestPage, public IOfficeMenuPage {
 public:
  void ShowOffice(CStadtHandle t, CKontorHandle o, int32_t m) override {
    town = t;
    office = o;
    mode = m;
  }
  void SetHouse(CHouseHandle h) override { house = h; }
  CStadtHandle town;
  CKontorHandle office;
  CHouseHandle house;
  int32_t mode = -2;
};

class CShipyardPage : public CTestPage, public IShipyardMenuPage {
 public:
  void SetTown(CStadtHandle t) override { town = t; }
  CStadtHandle GetTown() const override { return town; }
  void SetMode(int32_t m) override { mode = m; }
  void SetRepairTarget(int32_t kind, uint32_t handle) override { target = {kind, handle}; }
  int32_t mode = -1;
  std::pair<int32_t, uint32_t> target{-1, 0};
  CStadtHandle town;
};

class CBuildPage : public CTestPage, public IBuildMenuPage {
 public:
  void SetTown(CStadtHandle t) override { town = t; }
  CStadtHandle GetTown() const override { return town; }
  void SetCategory(int32_t c) override { category = c; }
  int32_t category = -1;
  CStadtHandle town;
};

class CBuildingPage : public CTestPage, public IBuildingMenuPage {
 public:
  void SetBuilding(int32_t m, CStadtHandle t, CHaendlerHandle, CHouseHandle h, uint8_t) override {
    mode = m;
    town = t;
    house = h;
  }
  sigc::signal<void()>& SignalDone() override { return done; }
  // The page's own button: the signal runs inside the page's click.
  void Press() {
    done.emit();
    Setup(nullptr);  // the page is still alive after its signal
  }
  sigc::signal<void()> done;
  int32_t mode = -1;
  CStadtHandle town;
  CHouseHandle house;
};

class CNewsPage : public CTestPage, public INewsListPage {
 public:
  int32_t ProposeListMode() const override { return proposed; }
  void SetListMode(int32_t m) override { mode = m; }
  int32_t proposed = 0, mode = -1;
};

class CStatisticPage : public CTestPage, public IStatisticMenuPage {
 public:
  void SetStatistic(int32_t m) override { modes.push_back(m); }
  std::vector<int32_t> modes;
};

class CConvoyListPage : public CTestPage, public IConvoyListPage {
 public:
  void SetSortKey(int32_t key) override { sort = key; }
  void ScrollToSelection() override { ++scrolls; }
  sigc::signal<void(CConvoyHandle)>& SignalConvoyPicked() override { return picked; }
  sigc::signal<void(CConvoyHandle)> picked;
  int32_t sort = 0, scrolls = 0;
};

// A transfer page: its mode, its partners (a town and a convoy, or two convoys), the views it
// is asked for, and whether goods are left on the giving side.
class CTransferPage : public CTestPage, public ITransferMenuPage {
 public:
  void SetMode(int32_t m) override { mode = m; }
  void SetConvoys(CConvoyHandle a, CConvoyHandle b) override {
    first = a.GetValue();
    second = b.GetValue();
  }
  void SetTownAndConvoy(CStadtHandle t, CConvoyHandle c) override {
    first = t.GetValue();
    second = c.GetValue();
  }
  uint32_t GetPartnerHandle(int32_t index) const override { return index == 0 ? first : second; }
  bool HasGoods(int32_t selector) const override { return selector == 1 && goodsLeft; }
  void ShowView(int32_t v) override { views.push_back(v); }
  int32_t GetMenuMode() const override { return mode; }
  int32_t mode = 0;
  uint32_t first = 0xFFFFFFFFu, second = 0xFFFFFFFFu;
  bool goodsLeft = false;
  std::vector<int32_t> views;
};

template <class TPage>
FnMenuPage Creator(std::vector<TPage*>& made) {
  return [&made](CGameMenu&) {
    auto page = std::make_unique<TPage>();
    made.push_back(page.get());
    return page;
  };
}

}  // namespace menupages
