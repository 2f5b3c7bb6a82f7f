/*
 * Runs the game's single calamity event. Create sets four timers 12,800 to 38,399 ticks ahead and
 * schedules the event for the next tick. Each Work looks at every calamity whose timer has passed:
 * it strikes only if the player's rank reaches that calamity's minimum, and it re-arms the timer
 * 50 to 149 days ahead whether or not it struck. Run gathers the candidate towns for one calamity,
 * picks one with the world's random source, and records it in m_aLastTowns so the next strike of
 * that kind skips it. Save and Load keep the four timers, then the four last towns.
 */
#include "Simulation/Events/EventTownCalamities.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventTownCalamities::kClassId, &CEventTownCalamities::LoadFactory);

// The minimum rank of each calamity.
constexpr uint8_t kMinRank[CEventTownCalamities::kCount] = {2, 3, 4, 5};
// The natives attack the towns of these numbers only.
bool IsNativesTownNumber(uint32_t number) {
  return number == 29 || number == 30 || number == 31 || number == 33 || number == 34 || number == 35 ||
         (number >= 47 && number <= 75);
}

// Every random choice here comes from the world's random source, so the calamities follow the
// world's random sequence.
uint32_t Draw() { return GetWelt().GetRandom().Next(); }

std::vector<CStadtHandle> AllTowns() {
  std::vector<CStadtHandle> towns;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle town) { towns.push_back(town); });
  return towns;
}

// An empty list gives the unset handle, which Run treats as no strike. Otherwise the draw modulo
// the size picks the town: a draw of 17 over 5 towns gives towns[2].
CStadtHandle PickOne(const std::vector<CStadtHandle>& towns) {
  return towns.empty() ? CStadtHandle() : towns[Draw() % towns.size()];
}
}  // namespace

CEventHandle CEventTownCalamities::Create() {
  // There is only one instance. When it already exists, Create schedules nothing and gives the
  // unset handle.
  if (GetInstance()) return CEventHandle();
  auto event = std::make_unique<CEventTownCalamities>();
  const uint32_t now = GetWelt().GetGameTime();
  // Each timer lands 12,800 to 38,399 ticks from now, so no calamity can strike before 12,800
  // ticks have passed, whatever the rank.
  for (uint32_t& timer : event->m_auTimers) timer = now + 12800 + Draw() % 25600;
  const CEventHandle handle = event->Schedule(now + 1);
  // The unique_ptr gives up the event only after Schedule has returned, so if Schedule throws, the
  // event is still destroyed.
  event.release();
  return handle;
}

void CEventTownCalamities::Save(MemStream& stream) const {
  // The order here, four timers and then four towns, must match Load.
  for (uint32_t timer : m_auTimers) stream.WriteU32(timer);
  for (CStadtHandle town : m_aLastTowns) town.MemoryWrite(stream);
}

void CEventTownCalamities::Load(MemStream& stream, uint32_t) {
  for (uint32_t& timer : m_auTimers) timer = stream.ReadU32();
  for (CStadtHandle& town : m_aLastTowns) town.MemoryRead(stream);
}

uint32_t CEventTownCalamities::Work() {
  const uint32_t now = GetWelt().GetGameTime();
  const CHaendler* player = GetPlayerHandle().Get();
  // With no player the rank is 0, below every minimum in kMinRank, so the timers still re-arm but
  // nothing strikes.
  const uint8_t rank = player ? player->GetRank() : 0;
  for (uint8_t i = 0; i < kCount; ++i)
    if (now >= m_auTimers[i]) {
      if (rank >= kMinRank[i]) Run(i, rank);
      // The timer re-arms whether or not the calamity struck. For example, a draw of 237 gives 237
      // % 100 + 50 = 87 days.
      m_auTimers[i] = now + (Draw() % 100 + 50) * CWelt::kTicksPerDay;
    }
  const uint32_t earliest = *std::min_element(m_auTimers.begin(), m_auTimers.end());
  // The event comes back when the earliest timer is due. The fallback of 1 keeps the returned
  // delay above 0.
  return earliest > now ? earliest - now : 1;
}

CStadtHandle CEventTownCalamities::ChooseRatsTown(uint8_t rank) {
  const CHaendlerHandle player = GetPlayerHandle();
  std::vector<std::pair<CStadtHandle, int32_t>> values;
  for (CStadtHandle town : AllTowns()) {
    const CStadt* t = town.Get();
    // The town last struck by rats and any town that already has rats are skipped.
    if (town == m_aLastTowns[kRats] || t->HasState(NTownState::kRats)) continue;
    // Only towns where the player has an office count, valued by that office's store.
    const CKontor* office = FindKontor(player, town);
    if (!office) continue;
    int32_t food = 0;
    for (uint8_t goods : {8, 4, 1, 0}) food += office->GetStore().GetUnits(goods);
    // The food is divided by the rank, with rank 0 treated as 1. For example, 600 units at rank 4
    // give 150.
    values.emplace_back(town, food / std::max<int32_t>(rank, 1));
  }
  if (values.empty()) return CStadtHandle();
  // The sort is stable and descending, so among equal values the town that came first in the walk
  // wins.
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (values.front().second > 99) return values.front().first;
  // The test passes for 79 of the 100 values, giving no town. In the other 21, the pick is from
  // all towns, unfiltered, so the last rat town or a town with rats can be chosen.
  if (Draw() % 100 > 20) return CStadtHandle();
  return PickOne(AllTowns());
}

void CEventTownCalamities::Run(uint8_t calamity, uint8_t rank) {
  std::vector<CStadtHandle> candidates;
  CStadtHandle chosen;
  switch (calamity) {
    case kGoldRush:
      for (CStadtHandle town : AllTowns())
        if (town != m_aLastTowns[kGoldRush]) candidates.push_back(town);
      chosen = PickOne(candidates);
      if (CStadt* town = chosen.Get()) town->SetGoldRush();
      break;
    case kPlague:
      // Plagues need the plague switch in the globals. Returning here also leaves m_aLastTowns
      // unchanged.
      if (!(GetGlobals().GetSwitches() & CGlobals::kPlagues)) return;
      for (CStadtHandle town : AllTowns()) {
        const CStadt* t = town.Get();
        if (town == m_aLastTowns[kPlague] || t->HasState(NTownState::kPlague | NTownState::kPlagueProtection)) continue;
        // A town with a hospital is a candidate only every other time.
        if (t->HasState(NTownState::kHospitalOpen) && (Draw() & 1)) continue;
        candidates.push_back(town);
      }
      chosen = PickOne(candidates);
      if (CStadt* town = chosen.Get()) town->SetPlague(true);
      break;
    case kRats:
      chosen = ChooseRatsTown(rank);
      if (CStadt* town = chosen.Get()) town->SetRats(true);
      break;
    // Every other value takes this branch: towns on the natives' list with a wealth level above 3.
    default:
      for (CStadtHandle town : AllTowns()) {
        const CStadt* t = town.Get();
        if (town != m_aLastTowns[kNatives] && IsNativesTownNumber(t->GetTownNumber()) && t->GetWealthLevel() > 3)
          candidates.push_back(town);
      }
      chosen = PickOne(candidates);
      if (CStadt* town = chosen.Get()) town->SetNativesRaid();
      break;
  }
  // Only a town actually struck is recorded, so a calamity that found no candidate keeps the last
  // town it struck.
  if (chosen.Get()) m_aLastTowns[calamity] = chosen;
}
