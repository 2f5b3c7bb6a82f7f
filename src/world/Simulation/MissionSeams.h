#pragma once
// What the missions need of subsystems built beside them, as small interfaces that their
// owners connect when they start (GetMissionSeams, cleared when they end). An interface that
// is not connected is absent: its objects do not exist, so the missions take their path for
// a missing object (no player, no licence, no logbook entry) or skip the call (messages, the
// town view's markers). docs/scripting.md lists who fills which.

#include <cstdint>
#include <string>

#include "Simulation/Templates/Handles.h"

// The traders: the human player's counts of accepted and achieved missions (16-bit counters
// of the player data).
class IMissionPlayer {
 public:
  virtual ~IMissionPlayer() = default;
  // Whether the player's trader record exists.
  virtual bool HasPlayer() const = 0;
  // The two counts; false when the player has no player data.
  virtual bool GetMissionCounts(uint16_t& accepted, uint16_t& achieved) const = 0;
  virtual void SetMissionCounts(uint16_t accepted, uint16_t achieved) = 0;
};

// The message book.
class IMissionMessages {
 public:
  virtual ~IMissionMessages() = default;
  virtual void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) = 0;
};

// The letters: the logbook entries of missions.
class IMissionLog {
 public:
  virtual ~IMissionLog() = default;
  // When the letter is a mission's logbook entry: appends the text to it, marks it read and
  // gives true; otherwise changes nothing.
  virtual bool CloseLogEntry(CLetterHandle letter, const std::u16string& text) = 0;
};

// The towns' building part: building licences.
class IMissionLicences {
 public:
  virtual ~IMissionLicences() = default;
  virtual bool PlayerHoldsLicence(CStadtHandle town) const = 0;
};

// The town view.
class IMissionTownView {
 public:
  virtual ~IMissionTownView() = default;
  // A mission of the town ended: a view showing that town refreshes its governor, general
  // and viceroy markers from the town.
  virtual void RefreshMarkers(CStadtHandle town) = 0;
  // The town of the view while the view exists and is shown; false otherwise.
  virtual bool GetViewTown(CStadtHandle& town) {
    (void)town;
    return false;
  }
};

// The game-time events: the script timers of Script_SetTimer.
class IMissionScriptTimers {
 public:
  virtual ~IMissionScriptTimers() = default;
  // A timer for the script due at the absolute game time; when it runs out it calls
  // CMission::OnScriptTimer with the script's name.
  virtual void ScheduleScriptTimer(const std::string& script, uint32_t dueTime) = 0;
};

struct SMissionSeams {
  IMissionPlayer* player = nullptr;
  IMissionMessages* messages = nullptr;
  IMissionLog* log = nullptr;
  IMissionLicences* licences = nullptr;
  IMissionTownView* townView = nullptr;
  IMissionScriptTimers* scriptTimers = nullptr;
};

SMissionSeams& GetMissionSeams();
