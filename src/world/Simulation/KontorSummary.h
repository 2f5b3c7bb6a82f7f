#pragma once
// What the player's trading office in one town needs attention for, gathered for the town's
// notifications and the warehouse pages: the overload, the enterprises (built, under way,
// short of raw material or of workers), the free jobs and the town's wealth.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

class CKontorSummary {
 public:
  // Every field cleared, no town.
  void Init();
  // Refreshes the summary for the town (the player's office there, if any).
  void SetTown(CStadtHandle town);
  // Moves on to the player's office after the current one in the player's chain (or to the
  // first) and refreshes for its town.
  void NextOffice();

  CStadtHandle GetTown() const { return m_Town; }
  int32_t GetOverload() const { return m_iOverload; }
  uint16_t GetEnterprises() const { return m_uEnterprises; }
  uint16_t GetEnterprisesPending() const { return m_uEnterprisesPending; }
  uint16_t GetFreeJobs() const { return m_uFreeJobs; }
  uint8_t GetWealthLevel() const { return m_uWealthLevel; }
  bool IsShortOfRawMaterials() const { return m_uRawShort != 0; }
  bool IsUnderstaffed() const { return m_uUnderstaffed != 0; }
  bool HasOffice() const { return m_uHasOffice != 0; }
  bool HasPoorTownEnterprises() const { return m_uPoorTown != 0; }

 private:
  CStadtHandle m_Town;
  int32_t m_iOverload = 0;
  uint16_t m_uEnterprises = 0;
  uint16_t m_uEnterprisesPending = 0;
  uint16_t m_uFreeJobs = 0;
  uint8_t m_uWealthLevel = 0;
  uint8_t m_uRawShort = 0;
  uint8_t m_uUnderstaffed = 0;
  uint8_t m_uHasOffice = 0;
  uint8_t m_uPoorTown = 0;
};
