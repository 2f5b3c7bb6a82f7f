/*
 * Keeps the player's convoy and ship selections as ordered vectors without duplicates and reports
 * each change through the manager's sigc signals. Four templates do the list work for both kinds
 * alike, and the public methods only pick the list, the signal and the menu id. Select clears with
 * notification before it adds, so listeners see every deselection before the new selection. A
 * history pop re-checks each saved handle against the world. The keyboard groups live in the human
 * player's data, which is reached through PlayerData.
 */
#include "Frontend2D/Ingame/SelectionManager.h"

#include <algorithm>

#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Simulation/Haendler.h"
#include "Simulation/Welt.h"

namespace {
// A linear search keeps the list free of duplicates. When the handle is already there it returns
// false with no signal, so adding the same handle twice emits only once.
template <class H>
bool Add(std::vector<H>& list, H handle, sigc::signal<void(H)>& selected) {
  if (std::find(list.begin(), list.end(), handle) != list.end()) return false;
  list.push_back(handle);
  selected.emit(handle);
  return true;
}

// Removing a handle that is not selected is a no-op and sends no signal.
template <class H>
void Remove(std::vector<H>& list, H handle, sigc::signal<void(H)>& deselected) {
  auto found = std::find(list.begin(), list.end(), handle);
  if (found == list.end()) return;
  list.erase(found);
  deselected.emit(handle);
}

template <class H>
void Clear(std::vector<H>& list, bool notify, int32_t menu, sigc::signal<void(H)>& deselected) {
  // An empty list raises no menu event. Without notify, the list is cleared silently.
  if (notify && !list.empty()) {
    RaiseGameMenuEvent(menu, SUBMENU_ANY, false);
    // Over a copy: the list keeps every handle while the listeners run.
    const std::vector<H> leaving = list;
    for (H handle : leaving) deselected.emit(handle);
  }
  list.clear();
}

template <class H, class TLive>
void Pop(std::vector<std::vector<H>>& history, std::vector<H>& list, sigc::signal<void(H)>& selected, TLive isLive) {
  if (history.empty()) return;
  list = std::move(history.back());
  history.pop_back();
  // Handles that isLive rejects are erased in place without advancing i. For example, the saved
  // list {A, dead B, C} becomes {A, C}, with selected signals for A and then C.
  for (size_t i = 0; i < list.size();) {
    if (!isLive(list[i])) {
      list.erase(list.begin() + long(i));
      continue;
    }
    selected.emit(list[i]);
    ++i;
  }
}

// Returns the human player's data, or null when the player handle does not resolve.
CPlayerData* PlayerData() {
  CHaendler* player = GetPlayerHandle().Get();
  return player ? player->GetPlayerData() : nullptr;
}
}  // namespace

CSelectionManager::~CSelectionManager() {
  ClearConvoys(false);
  ClearShips(false);
}

void CSelectionManager::AddConvoy(CConvoyHandle convoy) { Add(m_convoys, convoy, SignalConvoySelected); }
void CSelectionManager::AddShip(CSchiffHandle ship) { Add(m_ships, ship, SignalShipSelected); }
void CSelectionManager::RemoveConvoy(CConvoyHandle convoy) { Remove(m_convoys, convoy, SignalConvoyDeselected); }
void CSelectionManager::RemoveShip(CSchiffHandle ship) { Remove(m_ships, ship, SignalShipDeselected); }
void CSelectionManager::ClearConvoys(bool notify) { Clear(m_convoys, notify, MENU_CONVOY, SignalConvoyDeselected); }
void CSelectionManager::ClearShips(bool notify) { Clear(m_ships, notify, MENU_SHIP, SignalShipDeselected); }

// Selecting the one convoy that is already selected still emits a deselect and then a select for
// it, because the clear runs first.
void CSelectionManager::SelectConvoy(CConvoyHandle convoy) {
  ClearConvoys(true);
  AddConvoy(convoy);
}

void CSelectionManager::SelectShip(CSchiffHandle ship) {
  ClearShips(true);
  AddShip(ship);
}

void CSelectionManager::PushConvoyHistory() { m_convoyHistory.push_back(m_convoys); }
void CSelectionManager::PushShipHistory() { m_shipHistory.push_back(m_ships); }

void CSelectionManager::PopConvoyHistory() {
  Pop(m_convoyHistory, m_convoys, SignalConvoySelected, [](CConvoyHandle h) { return GetWelt().Convoys().IsLive(h); });
}

void CSelectionManager::PopShipHistory() {
  Pop(m_shipHistory, m_ships, SignalShipSelected, [](CSchiffHandle h) { return GetWelt().Ships().IsLive(h); });
}

void CSelectionManager::Reset() {
  ClearConvoys(false);
  ClearShips(false);
  m_convoyHistory.clear();
  m_shipHistory.clear();
}

bool CSelectionManager::IsConvoySelected(CConvoyHandle convoy) const {
  return std::find(m_convoys.begin(), m_convoys.end(), convoy) != m_convoys.end();
}

// Unlike SetGroupConvoy, this does no range check here; the index goes to the player data as
// given.
CConvoyHandle CSelectionManager::GetGroupConvoy(uint32_t group) const {
  const CPlayerData* data = PlayerData();
  return data ? data->GetConvoySlot(group) : CConvoyHandle();
}

void CSelectionManager::SetGroupConvoy(uint32_t group, CConvoyHandle convoy) {
  // Groups at or past kGroups (10), and any call made without a player, are ignored silently.
  if (CPlayerData* data = PlayerData(); data && group < kGroups) data->SetConvoySlot(convoy, group);
}

// Writes the unset handle into each of the ten slots; without a player, every write is skipped.
void CSelectionManager::ClearGroups() {
  for (uint32_t g = 0; g < kGroups; ++g) SetGroupConvoy(g, CConvoyHandle());
}
