#pragma once
// What the game menu's openers and tab handlers ask of the pages its windows show. The pages
// are screen controllers of other parts of the interface; each implements the narrow interface
// of its kind beside CBaseControl (and IGameMenuPage where the script query or the close order
// reads it), and its owner registers a creator in GetGameMenuParts(). The game menu finds the
// interface on the page it was given; a page without it counts as not registered.

#include <sigc++/sigc++.h>

#include <cstdint>

#include "Simulation/Templates/Handles.h"

// A page that shows one town: the player's palace, the gambling page, the town dialogs.
class ITownMenuPage {
 public:
  virtual ~ITownMenuPage() = default;
  virtual void SetTown(CStadtHandle town) = 0;
  virtual CStadtHandle GetTown() const = 0;
};

// The trade page: two partners (side 0 and 1), goods or cargo, and the amount step of a click.
class ITradeMenuPage : public ITownMenuPage {
 public:
  enum EPartner : int32_t { kConvoy = 1, kOffice = 2, kTown = 3 };
  virtual void ClearPartners() = 0;
  virtual void SetPartner(int32_t side, int32_t kind, uint32_t handle) = 0;
  // The handle of the side when it holds a partner of that kind, else the unset value.
  virtual uint32_t GetPartner(int32_t side, int32_t kind) const = 0;
  virtual bool IsCargoMode() const = 0;
  virtual void SetCargoMode(bool cargo) = 0;
  // 0 the goods view.
  virtual void ShowView(int32_t view) = 0;
  // The selection changed while trade is open.
  virtual void OnConvoySelected(CConvoyHandle convoy) = 0;
  // 1, 10 or 100 units a click; the page selects the matching radio button.
  virtual int32_t GetAmountStep() const = 0;
  virtual void SetAmountStep(int32_t step) = 0;
};

// The goods and ship transfer pages. The mode comes before the page is set up: 1 after a
// boarding, 2 two of the player's convoys together, 3 (the ship page) the harbour and a convoy.
class ITransferMenuPage {
 public:
  virtual ~ITransferMenuPage() = default;
  virtual void SetMode(int32_t mode) = 0;
  virtual void SetConvoys(CConvoyHandle first, CConvoyHandle second) = 0;
  virtual void SetTownAndConvoy(CStadtHandle town, CConvoyHandle convoy) = 0;
  // The two partners' handles (0 the first, 1 the second).
  virtual uint32_t GetPartnerHandle(int32_t index) const = 0;
  // The goods transfer: whether goods are left on the giving side (1), the taking side (2) or
  // either (0).
  virtual bool HasGoods(int32_t) const { return false; }
  // Once a frame while the window is open: asks for the close when the partners no longer lie
  // where the page expects them.
  virtual void CheckPartners() {}
  // The goods transfer: 1 goods, 2 cargo.
  virtual void ShowView(int32_t) {}
  virtual int32_t GetAmountStep() const { return 1; }
  virtual void SetAmountStep(int32_t) {}
};

// The warehouse's and the palace's office pages: the overview (which also takes the
// warehouse's house), the stock and the manager (mode 0 sell, 1 buy; -1 for the others).
class IOfficeMenuPage {
 public:
  virtual ~IOfficeMenuPage() = default;
  virtual void ShowOffice(CStadtHandle town, CKontorHandle office, int32_t mode) = 0;
  virtual void SetHouse(CHouseHandle) {}
};

// The shipyard: mode 0 buy, 1 sell, 2 name, 3 repair; what the repair tab repairs (kind 0 a
// convoy, 1 a ship).
class IShipyardMenuPage : public ITownMenuPage {
 public:
  virtual void SetMode(int32_t mode) = 0;
  virtual void SetRepairTarget(int32_t kind, uint32_t handle) = 0;
};

// The construction menu's build page: category 0 the building master, 1 buildings,
// 2 businesses, 3 special buildings. Its placing state is IGameMenuPage::CancelPlacing.
class IBuildMenuPage : public ITownMenuPage {
 public:
  virtual void SetCategory(int32_t category) = 0;
};

// One of the three pages of the business or the residential menu: information (mode 0 owned,
// 1 not owned), buy or sell (3 buy, 2 sell) or demolish (4). Its done signal tells that a
// purchase, sale or demolition happened.
class IBuildingMenuPage {
 public:
  virtual ~IBuildingMenuPage() = default;
  virtual void SetBuilding(int32_t mode, CStadtHandle town, CHaendlerHandle owner, CHouseHandle house, uint8_t kind) = 0;
  virtual sigc::signal<void()>& SignalDone() = 0;
};

// The logbook's news list: the list it proposes (0 news, 1 or 2 missions) and the list shown.
class INewsListPage {
 public:
  virtual ~INewsListPage() = default;
  virtual int32_t ProposeListMode() const = 0;
  virtual void SetListMode(int32_t mode) = 0;
};

// A page on which the player picks a town (the logbook's production page).
class ITownPickPage {
 public:
  virtual ~ITownPickPage() = default;
  virtual sigc::signal<void(CStadtHandle)>& SignalTownPicked() = 0;
};

// The chronicle's statistics page: 0 inhabitants, 1 towns, 2 goods, -1 none.
class IStatisticMenuPage {
 public:
  virtual ~IStatisticMenuPage() = default;
  virtual void SetStatistic(int32_t mode) = 0;
};

// The convoy list: its sort column (1 to 6), the selected entry brought into view, and the
// convoy the player picks.
class IConvoyListPage {
 public:
  virtual ~IConvoyListPage() = default;
  virtual void SetSortKey(int32_t key) = 0;
  virtual void ScrollToSelection() = 0;
  virtual sigc::signal<void(CConvoyHandle)>& SignalConvoyPicked() = 0;
};

// The political map: its town layer, its tooltip and the town the player clicks.
class IPoliticalMapPage {
 public:
  virtual ~IPoliticalMapPage() = default;
  virtual void ShowTownLayer(bool show) = 0;
  virtual void CreateTooltip() = 0;
  virtual sigc::signal<void(CStadtHandle)>& SignalTownClicked() = 0;
};
