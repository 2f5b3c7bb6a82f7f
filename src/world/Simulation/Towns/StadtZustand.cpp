/*
 * Carries out the town-state changes. Each condition setter raises its bit in the state word. The
 * first time it does so, it schedules a town-state event whose kind later reaches EndCondition to
 * clear the bit again. Changes are announced through the town-changed signal, some only once the
 * town is known; founding uses its own signal. Quality of life is 8.8 fixed point and is clamped
 * on every write. UpdateWealthLevel derives the wealth level from its integer part and the
 * population.
 */
#include "Simulation/Towns/StadtZustand.h"

#include <algorithm>

#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Towns/TownSignals.h"

using namespace NTownState;

namespace {
constexpr int32_t kWhole = 256;  // 1.0 in the 8.8 quality of life
}

// INT16_MAX is 127.99 in 8.8, so a sum such as 120.0 + 10.0 = 32768 is held at 32767 instead of
// wrapping negative in the int16_t cast.
void CStadtZustand::SetAlq(int32_t alq) { m_iAlq = static_cast<int16_t>(std::clamp<int32_t>(alq, 0, INT16_MAX)); }

void CStadtZustand::ScheduleEnd(uint32_t delay, uint8_t kind) const {
  TownNews().CreateTownStateEvent(GetTownHandle(), delay, kind);
}

bool CStadtZustand::RaiseState(uint32_t bits) {
  if ((m_uState & bits) == bits) return false;
  m_uState |= bits;
  return true;
}

bool CStadtZustand::DropState(uint32_t bits, bool announce) {
  if (!(m_uState & bits)) return false;
  m_uState &= ~bits;
  if (announce) EmitTownChanged();
  return true;
}

void CStadtZustand::SetCondition3() {
  if (RaiseState(kCondition3)) ScheduleEnd(kConditionTicks, kEndCondition3);
}

void CStadtZustand::SetBlockade(uint32_t days) {
  if (!RaiseState(kBlockade)) return;
  // Days count 256 ticks each, so a 3-day blockade ends after 768 ticks; only a blockade not
  // already running caps quality of life at 15.0 and drops wealth to 0.
  ScheduleEnd(days * 256, kEndBlockade);
  SetAlq(std::min<int32_t>(m_iAlq, 15 * kWhole));
  m_uWealthLevel = 0;
  EmitTownChanged();
}

// No end is scheduled here; the bit stays until a kEndStayAway event or ClearStateBits removes it.
void CStadtZustand::SetStayAway() { RaiseState(kStayAway); }

void CStadtZustand::SetStrike(uint32_t ticks) {
  if (RaiseState(kStrike)) ScheduleEnd(ticks, kEndStrike);
}

void CStadtZustand::SetProductionStop() {
  if (RaiseState(kProductionStop)) ScheduleEnd(kShortConditionTicks, kEndProductionStop);
}

void CStadtZustand::SetLastSabotage(uint8_t kind) {
  // Only one sabotage kind is held at a time: another is ignored until the kEndSabotage event
  // resets the field to 0.
  if (m_uLastSabotage != 0 || kind == 0) return;
  ScheduleEnd(kShortConditionTicks, kEndSabotage);
  m_uLastSabotage = kind;
  EmitTownChanged();
}

void CStadtZustand::SetFamine(bool on) {
  if (on == HasState(kFamine)) return;
  if (on)
    m_uState |= kFamine;
  else
    m_uState &= ~kFamine;
  EmitTownChanged();
}

void CStadtZustand::StartFamine() {
  m_uFamineCounter = 25;
  SetFamine(true);
}

void CStadtZustand::SetHarbourBattle() {
  m_uState |= kHarbourBattle;
  EmitTownChanged();
}

void CStadtZustand::SetLandBattle() {
  m_uState |= kLandBattle;
  EmitTownChanged();
}

void CStadtZustand::AddCelebration(uint8_t kind) {
  static constexpr int32_t kGain[3] = {3 * kWhole, 6 * kWhole, 10 * kWhole};
  // The date is stamped for any kind, but only kinds 0 to 2 raise quality of life, by 3.0, 6.0 or
  // 10.0.
  m_uCelebrationTime = TownWorld().GetGameTime();
  if (kind < 3) SetAlq(m_iAlq + kGain[kind]);
}

// The first call only places: it sets the placed bit and stamps the date even when finished is
// true, so opening needs a later call; later calls never change the date.
void CStadtZustand::MarkBuilding(uint32_t placed, uint32_t open, uint32_t& placedTime, bool finished) {
  if (HasState(placed)) {
    if (finished) m_uState |= open;
  } else {
    m_uState |= placed;
    placedTime = TownWorld().GetGameTime();
  }
}

void CStadtZustand::MarkHospital(bool finished) { MarkBuilding(kHospitalPlaced, kHospitalOpen, m_uHospitalTime, finished); }

void CStadtZustand::MarkSchool(bool finished) { MarkBuilding(kSchoolPlaced, kSchoolOpen, m_uSchoolTime, finished); }

void CStadtZustand::StartStorm() {
  // Restarting resets the countdown to six days but emits only when no storm was running.
  const bool was = m_uStormDays != 0;
  m_uStormDays = 6;
  if (!was && IsKnown()) EmitTownChanged();
}

void CStadtZustand::StormCountdown() {
  if (m_uStormDays == 0) return;
  if (--m_uStormDays == 0 && IsKnown()) EmitTownChanged();
}

void CStadtZustand::MarkVisible() {
  m_uState |= kKnown;
  EmitTownChanged();
}

void CStadtZustand::MarkFounded() {
  m_uState |= kKnown | kFounded;
  GetTownFoundedSignal().emit(GetTownHandle());
}

void CStadtZustand::SetStateFlags(uint32_t bits) {
  const uint32_t old = m_uFlags;
  m_uFlags |= bits;
  if (m_uFlags != old && IsKnown()) EmitTownChanged();
}

void CStadtZustand::ClearStateFlags(uint32_t bits) {
  const uint32_t old = m_uFlags;
  m_uFlags &= ~bits;
  if (m_uFlags != old && IsKnown()) EmitTownChanged();
}

void CStadtZustand::SetMostWanted(uint8_t goods) {
  if (goods == m_uMostWanted) return;
  m_uMostWanted = goods;
  if (IsKnown()) EmitTownChanged();
}

void CStadtZustand::EmitTownChanged() const { GetTownChangedSignal().emit(GetTownHandle()); }

void CStadtZustand::EmitTownChanged(uint32_t handle) { GetTownChangedSignal().emit(CStadtHandle(handle)); }

void CStadtZustand::UpdateWealthLevel(uint32_t population) {
  // Only the integer part counts: 15615 >> 8 = 60 is still in the 41 to 60 band.
  const int32_t q = m_iAlq >> 8;
  const uint32_t holds = kDisasterHold | kPlagueHold;
  if (q <= 20) {
    m_uWealthLevel = 0;
    m_uState &= ~holds;
  } else if (q <= 40) {
    m_uWealthLevel = 1;
    m_uState &= ~holds;
  } else if (q <= 60) {
    // Only this band keeps the hold bits, and either one lifts the level to 3; above 70 just the
    // plague hold survives.
    m_uWealthLevel = HasState(holds) ? 3 : 2;
  } else if (q <= 70) {
    m_uWealthLevel = 4;
    m_uState &= ~holds;
  } else {
    m_uState &= ~kDisasterHold;
    // Example: q 85 with 5000 people fails 90/6000 and meets 80/4000, giving 6; q 95 with 1500
    // people gets 4.
    if (q > 90 && population >= 6000)
      m_uWealthLevel = 7;
    else if (q > 80 && population >= 4000)
      m_uWealthLevel = 6;
    else if (population >= 2000)
      m_uWealthLevel = 5;
    else
      m_uWealthLevel = 4;
  }
}

void CStadtZustand::EndCondition(uint8_t kind) {
  // Ending a bit that is already clear does nothing, and strike, production stop and stay-away end
  // without a signal.
  switch (kind) {
    case kEndPlague: DropState(kPlague, true); break;
    case kEndGoldRush: DropState(kGoldRush, true); break;
    case kEndBlockade: DropState(kBlockade, true); break;
    case kEndCondition3: DropState(kCondition3, true); break;
    case kEndRats: DropState(kRats, true); break;
    case kEndStrike: DropState(kStrike, false); break;
    case kEndProductionStop: DropState(kProductionStop, false); break;
    case kEndStayAway: DropState(kStayAway, false); break;
    case kEndSabotage:
      m_uLastSabotage = 0;
      EmitTownChanged();
      break;
    default: break;
  }
}

// This write order is the record layout: 5 × 4 + 2 × 2 + 4 × 1 + 4 + 1 = 33 bytes.
void CStadtZustand::Save(MemStream& stream) const {
  stream.WriteU32(m_uSchoolTime);
  stream.WriteU32(m_uHospitalTime);
  stream.WriteU32(m_uCelebrationTime);
  stream.WriteU32(m_uState);
  stream.WriteU32(m_uFlags);
  stream.WriteI16(m_iAlq);
  stream.WriteI16(m_iTargetAlq);
  stream.WriteU8(m_uFamineCounter);
  stream.WriteU8(m_uWealthLevel);
  stream.WriteU8(m_uMostWanted);
  stream.WriteU8(m_uLastSabotage);
  stream.WriteU32(m_uGuardUntil);
  stream.WriteU8(m_uStormDays);
}

void CStadtZustand::Load(MemStream& stream, uint32_t version) {
  // Fields absent from older versions start at 0, so no sabotage, guard date or storm is pending
  // after such a load.
  m_uSchoolTime = version >= 1014 ? stream.ReadU32() : 0;
  m_uHospitalTime = version >= 1014 ? stream.ReadU32() : 0;
  m_uCelebrationTime = stream.ReadU32();
  m_uState = stream.ReadU32();
  m_uFlags = stream.ReadU32();
  m_iAlq = stream.ReadI16();
  m_iTargetAlq = stream.ReadI16();
  m_uFamineCounter = stream.ReadU8();
  m_uWealthLevel = stream.ReadU8();
  m_uMostWanted = stream.ReadU8();
  m_uLastSabotage = version > 1054 ? stream.ReadU8() : 0;
  m_uGuardUntil = version >= 1071 ? stream.ReadU32() : 0;
  m_uStormDays = version >= 1077 ? stream.ReadU8() : 0;
}
