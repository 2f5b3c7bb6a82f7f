#pragma once
// What the nations need of the subsystems around them. The game-time events that drive them:
// the nation's timers (whose development step runs CNation::PlanEnterprise), the event that
// builds the military convoys a nation has planned, the peace event that keeps the next change
// date of every pair of nations, and a nation's annexation timer. The news beyond the message
// book: the chronicle and the player's annexation orders. Each subsystem fills its interface when it
// starts (and clears it when it ends); until then none of its events exists (a nation
// schedules none and finds none) and no news is told.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

class INationEvents {
 public:
  virtual ~INationEvents() = default;
  // The nation's timers, made unless it has them.
  virtual void CreateNationTimers(uint8_t nation) = 0;
  // An event that builds the nation's planned military convoys.
  virtual void CreateMilitaryBuild(uint8_t nation) = 0;
  // The peace event: whether it is scheduled, the next change date of a pair (either order),
  // and a pair's relation set together with its next change date.
  virtual bool HasPeaceEvent() const = 0;
  virtual uint32_t GetChangeDate(uint8_t a, uint8_t b) const = 0;
  virtual void SetRelation(uint8_t a, uint8_t b, uint8_t relation, uint32_t changeDate) = 0;
  // A nation's annexation timer against a target nation, due at a time; and the target of a
  // scheduled timer (false when the handle names no annexation timer).
  virtual CEventHandle CreateAnnexationTimer(uint8_t nation, uint8_t target, uint32_t due) = 0;
  virtual bool GetAnnexationTarget(CEventHandle timer, uint8_t& target) const = 0;
};

class INationNews {
 public:
  virtual ~INationNews() = default;
  // Chronicle entries: war begins or ends between two nations; a town changed hands (with the
  // old nation's new viceroy's seat when the town was that seat, and the name indexes of the
  // governor named in the entry); a town has a new governor.
  virtual void ChronicleRelations(uint8_t a, uint8_t b) = 0;
  virtual void ChronicleAnnexation(CStadtHandle town, uint8_t oldNation, uint8_t newNation, CStadtHandle newSeat,
                                   uint8_t governorFirst, uint8_t governorLast) = 0;
  virtual void ChronicleNewGovernor(CStadtHandle town) = 0;
  // The player's first open annexation order of the ordering nation (against the target nation;
  // any target for 255) is done.
  virtual void MarkAnnexationOrderDone(uint8_t nation, uint8_t target) = 0;
};

struct SNationSeams {
  INationEvents* events = nullptr;
  INationNews* news = nullptr;
};

SNationSeams& GetNationSeams();
