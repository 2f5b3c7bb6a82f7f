#pragma once
// The long timers of a nation (event class 5, one per nation): its development step, the
// treasure fleet (Spain only) and the top-up of its navy, each on its own timer.

#include <cstdint>
#include <vector>

#include "Simulation/Events/EventBase.h"

class CEventNationTimers : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 5;
  static constexpr uint8_t kNoNation = 255;
  static constexpr uint8_t kMaxFleetSize = 5;
  static constexpr uint16_t kStartStrength = 250;
  static constexpr uint32_t kNoFleetDelay = 1868800;  // 7300 days
  static constexpr uint32_t kFleetAtSeaDelay = 30;
  static constexpr uint32_t kMilitaryDelay = 15360;  // 60 days

  // The nation's event (made unless it has one), due now + 2; nothing for a nation above 3.
  static CEventHandle Create(uint8_t nation);
  static CEventNationTimers* Find(uint8_t nation);
  // After the player has beaten one of its treasure fleets the nation's next fleet has a ship
  // more (at most five).
  static void GrowFleet(uint8_t nation);
  // The ship types of a treasure fleet of `size` ships whose cannons reach the strength, chosen
  // from the nation's three military types (largest first).
  static std::vector<uint8_t> ChooseFleetTypes(uint8_t nation, uint8_t size, uint16_t strength);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  // Timer 3 at the time (now + 1 when that is not in the future); the timers run at once and
  // the event keeps its place, so an earlier timer 3 counts from its next run.
  void SetMilitaryTimer(uint32_t time);

  // The treasure fleet's step (Spain's fleet, when none of its fleets is at sea) and the
  // navy's top-up; each gives its next delay.
  uint32_t TreasureFleetStep();
  uint32_t MilitaryTopUp();

  uint8_t GetNation() const { return m_uNation; }
  uint32_t GetTimer(int i) const { return m_auTimers[i]; }
  uint8_t GetFleetSize() const { return m_uFleetSize; }
  uint16_t GetFleetStrength() const { return m_uFleetStrength; }

 private:
  uint32_t m_auTimers[3] = {};
  uint16_t m_uReserved = 0;
  uint16_t m_uFleetStrength = kStartStrength;
  uint8_t m_uFleetSize = kMaxFleetSize;
  uint8_t m_uNation = kNoNation;
};
