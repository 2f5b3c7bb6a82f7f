#pragma once
// The house table of a town (growth step 32) with its counters by building kind: residential
// houses, warehouses, enterprises, cannon towers (with the tower sites in use and those built),
// market stalls (with the stall slots in use and the timer that spaces new stalls), the tavern's
// cell and the tree check. Adding and removing a house keeps the counters; the daily recount
// sets them anew from the houses. Also the farm searches of the player's and the computer
// traders' building: where a farm grows and which farm a new field joins.

#include <array>
#include <cstdint>
#include <vector>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/SimuArrayDyn.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/HouseMap.h"

class CHouseList {
 public:
  static constexpr uint16_t kGrowStep = 32;
  static constexpr uint8_t kMarketDelay = 14;
  static constexpr uint8_t kMaxStalls = 8;
  static constexpr uint8_t kMaxTowers = 10;
  using Levels = std::array<uint16_t, 6>;

  CHouseList() : m_Pool(kGrowStep) {}
  CHouseList(const CHouseList&) = delete;
  CHouseList& operator=(const CHouseList&) = delete;

  CHouse* Get(CHouseHandle house) { return m_Pool.Get(house); }
  const CHouse* Get(CHouseHandle house) const { return const_cast<SimuArrayDyn<CHouse, CHouseHandle>&>(m_Pool).Get(house); }
  // Calls f(house) for every house in list order (newest first); f must not add or remove.
  template <class F>
  void ForEach(F&& f) const {
    auto& pool = const_cast<SimuArrayDyn<CHouse, CHouseHandle>&>(m_Pool);
    for (CHouse* h = pool.First(); h; h = pool.Next(h->GetHandle())) f(*h);
  }
  // The handles in list order, for walks that add or remove houses.
  std::vector<CHouseHandle> GetHandles() const;
  size_t Count() const;

  // A new house; with a town shown by the view, the view draws it. The unset handle when the
  // table is full.
  CHouseHandle Add(CKontorHandle office, uint8_t type, uint8_t row, uint8_t column, uint8_t number, CStadtHandle town);
  void RemoveHouse(CHouseHandle house);
  // A house finished: a cannon tower counts as built.
  void OnFinished(const CHouse& house);
  // Every house and counter gone.
  void Clear();

  // Searches in list order; owner class 255 takes any owner.
  CHouseHandle FindFirst(uint8_t type, uint8_t ownerClass = 255) const;
  CHouseHandle Find(uint8_t type, uint8_t row, uint8_t column) const;
  CHouseHandle FindBuiltResidentialAt(uint8_t row, uint8_t column) const;
  // The first farm field of a farm kind (255: any) whose 6 × 6 block holds the cell.
  CHouseHandle FindFieldAt(uint8_t kind, uint8_t row, uint8_t column) const;
  // The counts of houses per level 0-5 for a wealth class (255: none); the highest level the
  // class weighs takes the rest (10,000).
  Levels GetResidentialLevels(uint8_t wealthClass) const;

  // Farms (the house map gives the cells).
  // The main house of one of the office's farms of the kind that can grow, and the cell of
  // its new field; the unset handle when none can.
  CHouseHandle FindFarmSpot(const CHouseMap& map, CKontorHandle office, uint8_t kind, uint8_t& row,
                            uint8_t& column) const;
  // Whether a field at the cell would extend exactly one of the office's farms of the kind
  // that has room; the cell becomes that farm's main house's.
  bool CanExtendFarm(CKontorHandle office, uint8_t kind, uint8_t& row, uint8_t& column) const;
  // The farm main house that a new field at the cell joins, else the unset handle.
  CHouseHandle FindFarmAt(uint8_t row, uint8_t column) const;
  // Opens in the mask (0) the cells where the player's farms of the kind can grow.
  void MarkFarmExtensions(uint8_t* mask, const CHouseMap& map, uint8_t kind) const;

  // Counters.
  uint16_t GetResidential() const { return m_uResidential; }
  uint16_t GetWarehouses() const { return m_uWarehouses; }
  uint16_t GetEnterprises() const { return m_uEnterprises; }
  uint16_t GetTowerSlots() const { return m_uTowerSlots; }
  uint8_t GetTowers() const { return m_uTowers; }
  uint8_t GetBuiltTowers() const { return m_uBuiltTowers; }
  uint8_t GetStalls() const { return m_uStalls; }
  uint8_t GetMarketTimer() const { return m_uMarketTimer; }
  uint8_t GetMarketSlots() const { return m_uMarketSlots; }
  SMapPos GetTavernPos() const { return m_Tavern; }
  uint8_t GetTreeCheck() const { return m_uTreeCheck; }
  void SetTreeCheck(uint8_t check) { m_uTreeCheck = check; }
  void SetMarketSlot(uint8_t slot, bool used);
  void SetTowerSlot(uint8_t slot, bool used);
  void TickMarketTimer() {
    if (m_uMarketTimer > 0) --m_uMarketTimer;
  }
  // The recount's counters.
  struct SCounts {
    uint16_t residential = 0, warehouses = 0, enterprises = 0;
    uint8_t towers = 0, builtTowers = 0, stalls = 0;
  };
  void SetCounts(const SCounts& counts);
  SCounts GetCounts() const;

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);
  // The houses alone (a pirates' island's form): the table record without the counters,
  // which loading counts again from the houses.
  void SaveHouses(MemStream& stream) const;
  void LoadHouses(MemStream& stream, uint32_t version);

 private:
  SimuArrayDyn<CHouse, CHouseHandle> m_Pool;
  uint16_t m_uResidential = 0;
  uint16_t m_uWarehouses = 0;
  uint16_t m_uEnterprises = 0;
  uint16_t m_uTowerSlots = 0;
  uint8_t m_uTowers = 0;
  uint8_t m_uBuiltTowers = 0;
  uint8_t m_uStalls = 0;
  uint8_t m_uMarketTimer = 0;
  uint8_t m_uMarketSlots = 0;
  SMapPos m_Tavern;
  uint8_t m_uTreeCheck = 0;
};
