#pragma once
// The building part of a trading office: its links in the chain of its trader's offices and
// in the chain of its town's offices, its owner and town, and the counts of its buildings:
// enterprises, residential houses with their residents, and warehouses, which give the
// office its storage. The houses themselves stand in the town's house list.

#include <cstdint>

#include "Simulation/Kontor/EnterpriseList.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CKontorGewerbe {
 public:
  static constexpr uint32_t kResidentsPerHouse = 120;
  static constexpr int32_t kBarrelsWithoutWarehouse = 1000;
  static constexpr int32_t kBarrelsPerWarehouse = 800;
  // Building types of the houses an office counts.
  static constexpr uint8_t kFirstResidential = 16;
  static constexpr uint8_t kLastResidential = 21;
  static constexpr uint8_t kWarehouse = 22;

  // Only the office's own handle set, every count 0.
  void Init(CKontorHandle office);
  // Every count 0 and the flag of storing without warehouses.
  void Reset(bool noWarehouseStore);

  CKontorHandle GetOffice() const { return m_Office; }
  CKontorHandle GetNextOfTrader() const { return m_NextOfTrader; }
  CKontorHandle GetNextInTown() const { return m_NextInTown; }
  CHaendlerHandle GetTrader() const { return m_Trader; }
  CStadtHandle GetTown() const { return m_Town; }
  uint16_t GetEnterprises() const { return m_uEnterprises; }
  uint16_t GetEnterprisesPending() const { return m_uEnterprisesPending; }
  uint16_t GetResidential() const { return m_uResidential; }
  uint16_t GetResidents() const { return m_uResidents; }
  uint16_t GetWarehouses() const { return m_uWarehouses; }
  uint8_t GetWarehousesPending() const { return m_uWarehousesPending; }
  bool StoresWithoutWarehouse() const { return m_uNoWarehouseStore != 0; }
  // Storage in barrels: 1,000 without warehouses when the flag is set, else 800 a warehouse.
  int32_t GetCapacity() const;

  // The office becomes the first of the trader's chain and the last of the town's.
  void Link(CHaendlerHandle trader, CStadtHandle town);
  // Takes the office out of both chains; owner, town and links become unset.
  void Unlink();

  // Moves ⌈numerator × free places / denominator⌉ people of the pool (at most the pool and the
  // free places) into the houses; gives the free places left.
  uint16_t AddResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator);
  // Moves ⌈numerator × residents / denominator⌉ people (at most the pool) out into the pool.
  void RemoveResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator);

  // Counts the office's houses in its town; fills the enterprise buildings per kind.
  void RecountHouses(SEnterpriseCounts& counts);
  // Hands every house and the residents to the other office, which must lie in the same town.
  void TransferAllHouses(CKontorGewerbe& other);
  // Hands e enterprise buildings, r residential houses and w warehouses to the other office.
  void SellHouses(CKontorHandle other, uint32_t enterprises, uint32_t residential, uint32_t warehouses);
  // Marks the office's enterprise houses whose kind works below full utilisation.
  void ShowUtilisation(const std::array<uint8_t, NGoods::kProducible>& percent) const;
  // The house of a kind to give up first (a lone house before a field, a field before a farm
  // with fields); `last` says that the office has no other house of that kind.
  void FindHouseToGive(CHouseHandle& house, bool& last, uint8_t kind) const;

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  // Calls f(house) for every house of the town that belongs to this office.
  template <class F>
  void ForEachHouse(F&& f) const;

  CKontorHandle m_Office;
  CKontorHandle m_NextOfTrader;
  CKontorHandle m_NextInTown;
  CHaendlerHandle m_Trader;
  CStadtHandle m_Town;
  uint16_t m_uEnterprises = 0;
  uint16_t m_uEnterprisesPending = 0;
  uint16_t m_uResidential = 0;
  uint16_t m_uResidents = 0;
  uint16_t m_uWarehouses = 0;
  uint8_t m_uWarehousesPending = 0;
  uint8_t m_uNoWarehouseStore = 0;
};
