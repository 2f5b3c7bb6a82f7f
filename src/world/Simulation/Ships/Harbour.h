#pragma once
// The harbour registry of a town or a pirates' island (a base of both): the convoys and the
// loose ships lying there, in towns the ships for sale, and a town's single guard post. While
// the town view shows the place it keeps the harbour scene's ship list in step with arrivals,
// departures, repairs and damage. It quotes repairs and tends the ships for sale.

#include <cstdint>
#include <memory>

#include "Simulation/Ships/SceneShipManager.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"

class CConvoyGoods;
class CSchiff;

// A repair quote: whether the repair can be done, its price, and its time in ticks and days.
struct SRepairQuote {
  bool possible = false;
  int32_t price = 0;
  uint32_t ticks = 0;
  uint32_t days = 0;
  friend bool operator==(const SRepairQuote&, const SRepairQuote&) = default;
};

class CHarbour {
 public:
  CHarbour();
  virtual ~CHarbour();
  CHarbour(const CHarbour&) = delete;
  CHarbour& operator=(const CHarbour&) = delete;

  // The handle value of the town or island this registry belongs to.
  virtual uint32_t GetPlaceHandle() const = 0;

  THandleList<CConvoyHandle>& GetConvoys() { return m_lstConvoys; }
  const THandleList<CConvoyHandle>& GetConvoys() const { return m_lstConvoys; }
  THandleList<CSchiffHandle>& GetShips() { return m_lstShips; }
  const THandleList<CSchiffHandle>& GetShips() const { return m_lstShips; }
  THandleList<CSchiffHandle>& GetForSale() { return m_lstForSale; }
  const THandleList<CSchiffHandle>& GetForSale() const { return m_lstForSale; }
  CConvoyHandle GetGuard() const { return m_hGuard; }

  // The guard post and the ships for sale.
  void ElectGuard();
  CSchiffHandle FindIntactShipOfType(uint8_t type);
  bool IsForSale(CSchiffHandle ship) const { return m_lstForSale.Contains(ship); }
  void ForSaleUpkeep();
  void EnsureShipForSale(uint8_t type);
  // Whether a ship of the human player lies here (outside any convoy) and is not repairing.
  bool HasPlayerShipLying() const;

  // The harbour view; every call does nothing while the view does not show the place.
  void BuildView(const SBerthLayout& layout);
  bool HasView() const { return m_pView != nullptr; }
  // The scene's list of the ships shown here while the town view shows the place, else null.
  ISceneShipManager* GetView() const { return m_pView.get(); }
  void AddConvoyEntry(CConvoyHandle convoy);
  void AddShipEntry(CSchiffHandle ship);
  void UpdateConvoyEntry(CConvoyHandle convoy);
  void UpdateShipEntry(CSchiffHandle ship);
  void RemoveConvoyEntry(CConvoyHandle convoy);
  void RemoveShipEntry(CSchiffHandle ship);
  void ClearView();

  // Repair quotes at the town of this registry.
  SRepairQuote QuoteConvoyRepair(CConvoyHandle convoy) const;
  SRepairQuote QuoteShipRepair(CSchiffHandle ship) const;

  void Save(MemStream& stream) const;
  // Reads the lists and the guard; the view list is dropped (it is rebuilt when shown).
  void Load(MemStream& stream, uint32_t version);

  // The condition class of a view entry from a value and its maximum: 0 sound ... 4 wrecked.
  static uint8_t ConditionClass(int64_t value, int64_t maximum);
  // The repair time of a damage percentage (16.16) at a town of a size class.
  static void RepairTime(int32_t percent, uint8_t sizeClass, uint32_t& ticks, uint32_t& days);
  // The repair price of hull points of damage at a reputation level 0..3.
  static int32_t RepairPrice(int64_t damage, uint8_t repLevel);

 private:
  // The entry of a convoy in the view: its ship type, condition class and flag.
  void ShowConvoy(const CConvoyGoods& convoy, uint8_t nation, bool inBattle, bool reshow);
  void ShowShip(const CSchiff& ship);

  THandleList<CConvoyHandle> m_lstConvoys;
  THandleList<CSchiffHandle> m_lstShips;
  THandleList<CSchiffHandle> m_lstForSale;
  CConvoyHandle m_hGuard;
  std::unique_ptr<ISceneShipManager> m_pView;
};

// After a load: every town whose guard post is taken elects its guard again.
void ElectGuardsAfterLoad();
