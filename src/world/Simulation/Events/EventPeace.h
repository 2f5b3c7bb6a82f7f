#pragma once
// War and peace between the four nations (event class 10, one for the game): each of the six
// pairs of nations changes between war and peace at its own date, 50 to 300 days after the
// last change, and a pair that goes to war may send a raid against the player's rival.

#include <array>
#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventPeace : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 10;
  static constexpr uint8_t kPairs = 6;
  static constexpr uint32_t kRaidPause = 3584;  // 14 days
  static constexpr uint32_t kFormerBuccaneer = 0x10000;

  // The event with each pair's first change date and relation; scheduled at the earliest date.
  static CEventHandle Create();
  // The scheduled peace event, or null.
  static CEventPeace* Find();
  // The pair index 0..5 of two different nations 0..3 in either order; -1 for any other.
  static int PairIndex(uint8_t a, uint8_t b);

  // The next change date of a pair; 0 when a nation is above 3 or no date was drawn. Throws
  // for two equal nations.
  uint32_t ChangeDate(uint8_t a, uint8_t b) const;
  // Sets a pair's relation and its next change date (now + 1 at the earliest) and moves the
  // event to the earliest date, the next tick at the earliest; nothing for invalid nations.
  void SetRelation(uint8_t a, uint8_t b, uint8_t relation, uint32_t date);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint32_t GetLastRaid() const { return m_uLastRaid; }
  CConvoyHandle GetLastRaider() const { return m_LastRaider; }
  // The raid of a pair (a, b) that has gone to war.
  void SendRaid(uint8_t a, uint8_t b);

 private:
  static uint32_t NextChangeDate(uint32_t now);
  uint32_t Earliest() const;

  CEventHandle m_Self;
  std::array<uint32_t, kPairs> m_auChangeDates{};
  uint32_t m_uLastRaid = 0;
  CConvoyHandle m_LastRaider;
};
