#pragma once
// What the nations need of the subsystems around them: the game-time events that drive them
// (the nation's timers, whose ranking timer runs CNation::PlanEnterprise; the event that
// builds the military convoys a nation has planned; the peace event that keeps the next change
// date of every pair of nations; a nation's annexation timer), which their classes fill when
// they start (and clear when they end) - until then none of them exists, and a nation
// schedules none and finds none; and what the nations read of the player's annexation orders,
// which the order letter's class implements.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

class INationEvents {
 public:
  virtual ~INationEvents() = default;
  // The nation's timers, made unless it has them.
  virtual void CreateNationTimers(uint8_t nation) = 0;
  // Every scheduled ranking timer of the nation raises its level by 1 (it stops at 5).
  virtual void RaiseRankingLevel(uint8_t nation) = 0;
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

// An annexation order in the player's mailbox (a letter of type 47), as the nations read it:
// the nation that gave it, the nation whose town it wants, and its success.
class IAnnexationOrder {
 public:
  virtual ~IAnnexationOrder() = default;
  virtual uint8_t GetOrderingNation() const = 0;
  virtual uint8_t GetTargetNation() const = 0;
  // Sets the success flag of an order that is done (read).
  virtual void MarkAchieved() = 0;
};

struct SNationSeams {
  INationEvents* events = nullptr;
};

SNationSeams& GetNationSeams();
