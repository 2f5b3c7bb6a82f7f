#pragma once
// The player's statistics (event class 21, one for the game): at every day start a record of
// the player's wealth, workers, tenants, cargo space and licences. The history holds at most
// 41 records; when it is full each two neighbours after the first merge into one, and a record
// then stands for twice as many days. Record 41 holds the current values.

#include <array>
#include <cstdint>
#include <memory>

#include "Simulation/Events/SingleEvent.h"

class CEventPlayerStatistic : public TSingleEvent<CEventPlayerStatistic> {
 public:
  static constexpr uint8_t kClassId = 21;
  static constexpr uint16_t kHistory = 41;
  static constexpr uint16_t kCurrent = 41;
  static constexpr const char* kSource = "Simulation\\Events\\EventPlayerStatistic";
  // A record count above 41 and a record of 0 days cannot be kept.
  enum : int32_t { kLineNoMemory = 226, kLineBadCount = 227 };

  struct SRecord {
    int64_t wealth = 0;
    uint32_t workers = 0;
    uint32_t tenants = 0;
    uint16_t cargo = 0;
    uint8_t licences = 0;
    // Field by field the larger value.
    void Merge(const SRecord& other);
    friend bool operator==(const SRecord&, const SRecord&) = default;
  };

  // A new instance (an old one is destroyed first) with record 0 from the current state,
  // scheduled at the next day start.
  static CEventHandle Start();
  // The instance, created when missing (not scheduled).
  static CEventPlayerStatistic* CreateStatistic();

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint16_t GetCount() const { return m_uCount; }
  uint16_t GetDaysPerRecord() const { return m_uDaysPerRecord; }
  uint16_t GetDaysInRecord() const { return m_uDaysInRecord; }
  // History record `index`; any other index gives the current values.
  const SRecord& GetRecord(uint32_t index) const;
  // Record 41 anew from the player's state.
  void Refresh();
  // Allocates the records and fills record 0 and the current record.
  void CreateStatisticData();
  // The player's state now (zero without a player).
  static SRecord TakeRecord();

 private:
  std::unique_ptr<std::array<SRecord, kHistory + 1>> m_pRecords;
  uint16_t m_uCount = 1;
  uint16_t m_uDaysPerRecord = 1;
  uint16_t m_uDaysInRecord = 0;
};
