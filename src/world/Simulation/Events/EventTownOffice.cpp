/*
 * Checks one town per run for a known town the player has not founded, with more than
 * kMinPopulation people, no office of the player and no free plot. The first such town gets the
 * player's town-full letter, and the event ends. With no player the event waits kNoPlayerDelay;
 * once the letter flag is set it ends.
 */
#include "Simulation/Events/EventTownOffice.h"

#include <memory>
#include <vector>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventTownOffice::kClassId, []() -> CEventBase* { return new CEventTownOffice; });

// The cells a building plot may take: the map without its outer rows.
constexpr int32_t kFirstCell = 914, kLastCell = 28023;
}  // namespace

CEventHandle CEventTownOffice::Create() {
  auto event = std::make_unique<CEventTownOffice>();
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + kFirstDelay);
  event.release();
  return handle;
}

bool CEventTownOffice::HasFreePlot(const CStadt& town) {
  const CHouseMap& map = town.GetHouseMap();
  for (int32_t cell = kFirstCell; cell <= kLastCell; ++cell)
    if (map.GetCode(cell) == CHouseMap::kPlot) return true;
  return false;
}

uint32_t CEventTownOffice::Work() {
  const CHaendlerHandle handle = GetPlayerHandle();
  CHaendler* player = handle.Get();
  if (!player) return kNoPlayerDelay;
  if (player->GetFlags() & CHaendler::kTownFullLetterSent) return 0;
  std::vector<CStadtHandle> towns;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle town) { towns.push_back(town); });
  // A town that is unset or gone restarts the walk at the first town.
  if (!m_Town.Get()) {
    if (towns.empty()) return kFirstDelay;
    m_Town = towns.front();
  }
  const CStadt& town = *m_Town.Get();
  if (town.HasState(NTownState::kKnown) && !town.HasState(NTownState::kFounded) &&
      town.GetPopulation() > kMinPopulation && !FindKontor(handle, m_Town) && !HasFreePlot(town)) {
    player->SendTownFullLetter(m_Town);
    return 0;
  }
  CStadtHandle next;
  // Finds the town after m_Town in walk order. The last town, or one no longer in the list, leaves
  // next unset, and the next run turns that into the first town.
  for (size_t i = 0; i + 1 < towns.size(); ++i)
    if (towns[i] == m_Town) next = towns[i + 1];
  m_Town = next;
  // After the last town the walk starts again at the first.
  return 128 + (next.Get() ? (next.GetValue() & 63) : 63);
}
