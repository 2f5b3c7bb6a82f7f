#pragma once
// The enterprises of one trading office: one record (CEnterprise) per goods kind that the
// office produces, with the sums of the free jobs and the workers. The list is rebuilt from
// the office's houses whenever they change, employs settlers, releases workers when people
// leave the town, and runs the enterprises' day.

#include <array>
#include <cstdint>
#include <memory>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"

class CKontor;
class CStadt;

// Enterprise buildings of each producible goods kind: built and under way.
struct SEnterpriseCounts {
  std::array<uint16_t, NGoods::kProducible> built{};
  std::array<uint16_t, NGoods::kProducible> pending{};
};

class CEnterpriseList {
 public:
  static constexpr const char* kSource = "Simulation/Kontor/KontorGewerbe";
  enum : int32_t { kLineNoMemory = 83, kLineBadPresence = 90 };

  CEnterpriseList() = default;
  CEnterpriseList(const CEnterpriseList&) = delete;
  CEnterpriseList& operator=(const CEnterpriseList&) = delete;

  CStadtHandle GetTown() const { return m_Town; }
  bool IsPlayer() const { return m_uIsPlayer != 0; }
  uint16_t GetFreeJobs() const { return m_uFreeJobs; }
  uint16_t GetWorkers() const { return m_uWorkers; }
  const CEnterprise* GetFirst() const { return m_pFirst.get(); }
  CEnterprise* GetFirst() { return m_pFirst.get(); }

  // No records, no jobs, no workers.
  void Reset(CStadtHandle town, bool isPlayer);
  void Delete();
  // The records made to fit the counts; workers that lose their jobs move to new kinds or
  // become settlers of the town.
  void Rebuild(SEnterpriseCounts counts);
  // The enterprises' day; gives the number of working buildings.
  uint32_t DailyStep(CKontor& office);
  // Employs settlers of a pool: the share numerator / denominator of the free jobs.
  void DistributeWorkers(uint32_t& pool, uint32_t numerator, uint32_t denominator);
  // Releases a 16.16 share of the workers, at most the pool, as settlers of the town; true
  // when an enterprise fell below 90 % of its jobs.
  bool ReleaseWorkers(CFixed16 share, uint32_t& pool);
  // Hands the workers to the records of the same kind in the other list (as far as they have
  // room) and empties this list.
  void MergeInto(CEnterpriseList& other);
  // Utilisation per kind (100 for kinds without record); true when one is below full.
  bool GetUtilisations(std::array<uint8_t, NGoods::kProducible>& out) const;
  // Workers per building of a kind; 0 without record or buildings.
  uint16_t GetAverageWorkers(uint8_t kind) const;
  // The pending buildings of all records.
  uint32_t GetPendingBuildings() const;

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  void Recount();
  void AddSettlers(uint32_t settlers) const;
  // A computer trader's enterprise: it produces and sells while the town's market is not
  // oversupplied, else it adjusts its workforce percentage.
  void StepComputerRecord(CEnterprise& e, CKontor& office, CStadt& town) const;

  std::unique_ptr<CEnterprise> m_pFirst;
  CStadtHandle m_Town;
  uint16_t m_uFreeJobs = 0;
  uint16_t m_uWorkers = 0;
  uint8_t m_uIsPlayer = 0;
};
