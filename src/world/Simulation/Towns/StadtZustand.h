#pragma once
// The town-state part that every town store begins with: the state word of conditions and
// status bits, the flags word of standing attributes (both named in TownFlags.h), the quality
// of life (alq, 8.8 fixed point) with the wealth level that follows from it, the most wanted
// goods, the famine counter, the storm countdown and a few dates. Conditions are started here
// and ended by a town-state event scheduled when they start; the conditions that need the
// town's store and offices are started by CStadtLager.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/TownFlags.h"

class CStadtZustand {
 public:
  // Kinds of the town-state event that ends a condition.
  enum ECondition : uint8_t {
    kEndPlague, kEndGoldRush, kEndBlockade, kEndCondition3, kEndRats, kEndStrike, kEndProductionStop, kEndStayAway,
    kEndSabotage,
  };
  static constexpr uint32_t kConditionTicks = 7680;  // 30 days
  static constexpr uint32_t kShortConditionTicks = 3584;  // 14 days
  static constexpr int16_t kInitialAlq = 65 * 256;

  CStadtZustand() = default;
  virtual ~CStadtZustand() = default;

  // The town's own handle.
  virtual CStadtHandle GetTownHandle() const = 0;

  uint32_t GetState() const { return m_uState; }
  uint32_t GetFlags() const { return m_uFlags; }
  bool HasState(uint32_t bits) const { return (m_uState & bits) != 0; }
  bool HasFlags(uint32_t bits) const { return (m_uFlags & bits) != 0; }
  bool IsKnown() const { return HasState(NTownState::kKnown); }
  int16_t GetAlq() const { return m_iAlq; }
  int16_t GetTargetAlq() const { return m_iTargetAlq; }
  uint8_t GetWealthLevel() const { return m_uWealthLevel; }
  uint8_t GetFamineCounter() const { return m_uFamineCounter; }
  uint8_t GetMostWanted() const { return m_uMostWanted; }
  uint8_t GetLastSabotage() const { return m_uLastSabotage; }
  uint8_t GetStormDays() const { return m_uStormDays; }
  uint32_t GetCelebrationTime() const { return m_uCelebrationTime; }
  uint32_t GetSchoolTime() const { return m_uSchoolTime; }
  uint32_t GetHospitalTime() const { return m_uHospitalTime; }
  uint32_t GetGuardUntil() const { return m_uGuardUntil; }

  // Conditions; each does nothing while its bit is already set.
  void SetCondition3();
  void SetBlockade(uint32_t days);
  void SetStayAway();
  void SetStrike(uint32_t ticks);
  void SetProductionStop();
  void SetLastSabotage(uint8_t kind);
  void SetFamine(bool on);
  void StartFamine();
  // Battles at the town; these emit also when the bit is already set.
  void SetHarbourBattle();
  void SetLandBattle();
  void AddCelebration(uint8_t kind);
  void MarkHospital(bool finished);
  void MarkSchool(bool finished);
  void StartStorm();
  void StormCountdown();
  void MarkVisible();
  void MarkFounded();

  // The flags word; a change of a known town is announced.
  void SetStateFlags(uint32_t bits);
  void ClearStateFlags(uint32_t bits);
  // The state word directly, without a signal (town creation and the script functions).
  void SetStateBits(uint32_t bits) { m_uState |= bits; }
  void ClearStateBits(uint32_t bits) { m_uState &= ~bits; }
  void SetMostWanted(uint8_t goods);

  void EmitTownChanged() const;
  // Emits for any handle value; a value of another type announces the unset town handle.
  static void EmitTownChanged(uint32_t handle);

  void UpdateWealthLevel(uint32_t population);
  // The end of a condition, run by the town-state event of that kind.
  void EndCondition(uint8_t kind);

  // The 33-byte record.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 protected:
  // alq stays within its 8.8 range: below 0 it becomes 0, above 127.99 it stops there.
  void SetAlq(int32_t alq);
  void ScheduleEnd(uint32_t delay, uint8_t kind) const;
  // Sets state bits; false when they were set already.
  bool RaiseState(uint32_t bits);
  // Clears state bits that are set and announces it when asked; false when none was set.
  bool DropState(uint32_t bits, bool announce);
  // A public building placed (with its date) or, once placed, opened.
  void MarkBuilding(uint32_t placed, uint32_t open, uint32_t& placedTime, bool finished);

  uint32_t m_uCelebrationTime = 0;
  uint32_t m_uState = 0;
  uint32_t m_uFlags = 0;
  uint32_t m_uSchoolTime = 0;
  uint32_t m_uHospitalTime = 0;
  uint32_t m_uGuardUntil = 0;
  int16_t m_iAlq = kInitialAlq;
  int16_t m_iTargetAlq = kInitialAlq;
  uint8_t m_uWealthLevel = 4;
  uint8_t m_uFamineCounter = 0;
  uint8_t m_uMostWanted = 0;
  uint8_t m_uLastSabotage = 0;
  uint8_t m_uStormDays = 0;
};
