#pragma once
// The daily heartbeat of a town (event class 7): the town's daily update, the treasure-fleet
// mark, the local trader's monthly ship, the shipyard's offers and the supply convoy from the
// homeland. One event per town, spread over the day by the town's slot index.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventTownDay : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 7;
  static constexpr uint32_t kNever = 0xFFFFFFFF;

  CEventTownDay() = default;

  // Schedules the event of a town unless the town is gone or has one already.
  static CEventHandle Create(CStadtHandle town);
  // The scheduled event of a town, or null.
  static CEventTownDay* Find(CStadtHandle town);
  // The homeland's supply convoy for a town of a nation 0..3: one to five transports with as
  // many escorts, carrying luxuries, tools and settlers by the town's and the nation's needs.
  static CConvoyHandle SendSupplyConvoy(CStadtHandle town);
  // The number of transports (and of escorts) a supply convoy has for the town's and the
  // settlers' needs: 1 to 5.
  static uint32_t SupplyShips(uint64_t luxuryNeed, uint64_t settlers);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  CStadtHandle GetTown() const { return m_Town; }
  uint32_t GetShipyardTime() const { return m_uShipyardTime; }
  uint32_t GetTransportTime() const { return m_uTransportTime; }
  uint8_t GetShipyardInterval() const { return m_uShipyardInterval; }

 private:
  CStadtHandle m_Town;
  uint32_t m_uShipyardTime = kNever;
  uint32_t m_uTransportTime = kNever;
  uint8_t m_uShipyardInterval = 0;
};

// The town-day event of a town, first due in the next day.
inline CEventHandle CreateTownDayEvent(CStadtHandle town) { return CEventTownDay::Create(town); }
