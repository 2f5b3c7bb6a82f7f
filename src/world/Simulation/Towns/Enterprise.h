#pragma once
// One production unit of a trading office: the enterprises of one goods kind with their jobs,
// workers and workforce percentage, in a singly linked chain per office (CEnterpriseList).
// Each day it turns its workers, raw material and wages into goods of its kind. The chain's
// save form is a list of records, each followed by a continuation byte.

#include <cstdint>
#include <memory>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CKontor;

class CEnterprise {
 public:
  static constexpr const char* kSource = "Simulation/menschen";
  enum : int32_t { kLineWrongTown = 86, kLineBadKind = 95, kLineNoMemory = 116, kLineBadContinuation = 123 };

  struct SOutput {
    int64_t output = 0;     // internal units of the goods kind
    uint8_t rawGoods = 0;   // the raw material's goods id, 20 or more for none
    int64_t rawAmount = 0;  // internal units of raw material the output needs
  };

  CEnterprise(CStadtHandle town, uint8_t kind) : m_Town(town), m_uKind(kind) {}
  CEnterprise(const CEnterprise&) = delete;
  CEnterprise& operator=(const CEnterprise&) = delete;
  // Frees the chain behind it iteratively, so that a long loaded chain cannot exhaust the stack.
  ~CEnterprise();

  CStadtHandle GetTown() const { return m_Town; }
  uint8_t GetKind() const { return m_uKind; }
  uint16_t GetCapacity() const { return m_uCapacity; }
  uint16_t GetWorkers() const { return m_uWorkers; }
  uint8_t GetPending() const { return m_uPending; }
  uint8_t GetPercent() const { return m_uPercent; }
  uint8_t GetStalled() const { return m_uStalled; }
  CEnterprise* GetNext() const { return m_pNext.get(); }
  // The link to the next record, for the list that owns the chain.
  std::unique_ptr<CEnterprise>& NextLink() { return m_pNext; }

  // Field access for the office code that owns the chain.
  void SetFigures(uint16_t capacity, uint16_t workers, uint8_t pending, uint8_t percent);
  void SetStalled(uint8_t stalled) { m_uStalled = stalled; }
  // Puts a record behind this one, ahead of the rest of the chain.
  void InsertNext(std::unique_ptr<CEnterprise> next);

  // Jobs for `built` enterprise buildings of the kind and `pending` under way; workers beyond
  // the jobs at the workforce percentage leave (the caller takes them).
  void SetCapacity(uint32_t built, uint32_t pending);
  // Jobs still open at the workforce percentage.
  uint16_t GetRoom() const;
  // The built enterprise buildings the jobs stand for.
  uint16_t GetBuiltBuildings() const;
  // Takes up to n workers into the open jobs; gives how many.
  uint16_t AddWorkers(uint32_t n);
  // Gives up to n workers; gives how many.
  uint16_t RemoveWorkers(uint32_t n);
  // A new workforce percentage (above 100 counts as 100); workers beyond it become settlers of
  // the town. New workers come only through AddWorkers.
  void SetPercent(uint32_t percent);
  // The percentage itself, without touching the workers (the computer traders' market rule).
  void SetPercentOnly(uint8_t percent) { m_uPercent = percent; }
  // The utilisation in percent; true while below full.
  bool GetUtilisation(uint8_t& percent) const;
  // The raw material of the kind (20 or more for none) and what a day's production of the
  // given internal units needs of it, in internal units.
  void GetRawMaterialNeed(int64_t production, uint8_t& goods, int64_t& amount) const;
  // A day's production for the office (its daily step).
  void Produce(CKontor& office);

  // A day's output: planned counts every job (with pending: also the buildings under way)
  // at the workforce percentage, or at full staff with `full`; otherwise the workers (full)
  // or the jobs at the percentage. The raw material follows from the product.
  SOutput CalcDailyOutput(bool ignored, bool planned, bool full, bool withPending) const;

  // Writes this record and every one after it.
  void SaveList(MemStream& stream) const;
  // Reads a saved list into this record and the records after it; the stored town must be
  // this record's town. Throws CLoadExeption on damaged data.
  void LoadList(MemStream& stream);

 private:
  void ReadRecord(MemStream& stream);

  CStadtHandle m_Town;
  std::unique_ptr<CEnterprise> m_pNext;
  uint16_t m_uCapacity = 0;
  uint16_t m_uWorkers = 0;
  uint8_t m_uPending = 0;
  uint8_t m_uPercent = 100;
  uint8_t m_uKind = 0;
  uint8_t m_uStalled = 0;
};
