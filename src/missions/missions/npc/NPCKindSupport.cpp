/*
 * Small helpers that the character kinds share: texts come from the string manager and dates from
 * the world's calendar. Every trader or timer is reached through its handle and checked before
 * use.
 */
#include "missions/npc/NPCKindSupport.h"

#include <memory>

#include "Base/DateText.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPC.h"
#include "plexa/StringManager.h"

namespace NNpcKind {

uint32_t Now() { return GetWelt().GetGameTime(); }

CHaendler* Partner(const CNPC& npc) {
  const CHaendlerHandle trader = npc.GetTrader();
  // An unset handle or a trader who is no longer live gives null, so Get is reached only for a
  // present trader.
  if (!IsSet(trader.GetValue()) || !GetWelt().Traders().IsLive(trader)) return nullptr;
  return trader.Get();
}

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

std::u16string Format(const char* key, const std::vector<std::u16string>& args) {
  return NPlexa::g_pStringMgr->Format(key, args);
}

std::u16string Joined(std::u16string text, const std::u16string& more) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\t'; };
  // A blank goes in only when neither side already has one at the seam: "Good day." and "Sir"
  // become "Good day. Sir", while "Good day. " and "Sir" are joined as they are.
  if (!text.empty() && !more.empty() && !blank(text.back()) && !blank(more.front())) text += u' ';
  return text + more;
}

uint8_t TownNation(const CStadt& town) { return town.GetEffectiveNation(); }

uint8_t SeatPortrait(const CStadt& town, uint8_t viceroySeat, uint8_t governorSeat, uint8_t other) {
  // The viceroy's seat is tested first, so a town with both flags takes the viceroy base; a
  // governor's seat with base 20 in a town of nation 3 gives 23. The sum wraps within 8 bits.
  const uint8_t base = town.HasFlags(NTownFlags::kViceroySeat)    ? viceroySeat
                       : town.HasFlags(NTownFlags::kGovernorSeat) ? governorSeat
                                                                  : other;
  return static_cast<uint8_t>(base + TownNation(town));
}

uint8_t RefusingPortrait(const CStadt& town) {
  return town.HasFlags(NTownFlags::kViceroySeat) ? 61 : town.HasFlags(NTownFlags::kGovernorSeat) ? 62 : 60;
}

bool MoveWithNation(CNPC& npc, CStadtHandle town, bool moved) {
  if (!moved) return false;
  const CStadt* place = town.Get();
  // A town handle that names no town still counts the move as a success, with no change of nation.
  return !place || npc.SetNation(TownNation(*place));
}

void StartPage(CNPCDialogData& page, const char* header) {
  page.Clear();
  page.SetType(CNPCDialogData::DIALOG_STANDARD);
  page.SetTitle(Text(header));
}

std::u16string StartNamedPage(const CNPC& npc, CNPCDialogData& page) {
  page.Clear();
  page.SetType(CNPCDialogData::DIALOG_STANDARD);
  std::u16string name;
  npc.GetName(name);
  page.SetTitle(name);
  return name;
}

std::u16string DateText(uint32_t ticks) {
  const SDate date = CWelt::CalcDate(ticks);
  return FormatDate(date.day, date.month, date.year);
}

bool IsScheduled(CEventHandle timer) { return IsSet(timer.GetValue()) && GetEventSystem().GetElement(timer); }

uint32_t DueTime(CEventHandle timer) { return IsScheduled(timer) ? GetEventSystem().GetDueTime(timer) : 0; }

void RemoveTimer(CEventHandle& timer) {
  // The removed event is owned here and deleted at once; the handle is unset even when nothing was
  // waiting.
  if (IsScheduled(timer)) std::unique_ptr<CEventBase>(GetEventSystem().RemoveElement(timer));
  timer = CEventHandle();
}

bool IsOwnTimerRunning(CEventHandle timer, CNPCHandle npc, uint32_t value) {
  const CEventSystem& events = GetEventSystem();
  const CEventBase* current = events.GetFirst();
  // Only the event at the head of the system counts, and it must be the very one the handle names.
  if (!current || !IsScheduled(timer) || events.GetElement(timer) != current) return false;
  const auto* own = dynamic_cast<const CEventNPC*>(current);
  return own && own->GetNpc() == npc && own->GetValue() == value;
}

}  // namespace NNpcKind
