/*
 * Keeps the route editor's draft: stations in route order, each owned by a unique_ptr, and each
 * station owning raw good records in three lists that its destructor deletes through ClearGoods.
 * Clear resets the route-wide goods to one record per good index, with that index as the good.
 * LoadFromRoute rebuilds everything from a convoy route. It gives each station a fresh id, files
 * each good by its state at that station, and counts the route stations the draft could not take
 * as hidden.
 */
#include "Frontend2D/AutoTrade/AutoTradeRouteDraft.h"

#include <algorithm>

#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Towns/Stadt.h"

// --- station -------------------------------------------------------------------------------

CAutoTradeDraftStation::~CAutoTradeDraftStation() { ClearGoods(); }

// Each record is deleted before the list is cleared, so no list keeps a pointer to a freed record.
void CAutoTradeDraftStation::ClearGoods() {
  for (DraftGoodsList* list : {&automaticList, &excludedList, &orderedList}) {
    for (CAutoTradeDraftGood* record : *list) delete record;
    list->clear();
  }
}

// Matches by pointer identity, not by good, so a copy of a record is never found.
DraftGoodsList* CAutoTradeDraftStation::ListOf(const CAutoTradeDraftGood* record) {
  for (DraftGoodsList* list : {&automaticList, &excludedList, &orderedList})
    if (std::find(list->begin(), list->end(), record) != list->end()) return list;
  return nullptr;
}

// Searches the automatic, excluded and ordered lists in that order and returns the first record
// with the good.
CAutoTradeDraftGood* CAutoTradeDraftStation::FindGood(int32_t good) const {
  for (const DraftGoodsList* list : {&automaticList, &excludedList, &orderedList})
    for (CAutoTradeDraftGood* record : *list)
      if (record->good == good) return record;
  return nullptr;
}

// --- draft ---------------------------------------------------------------------------------

CAutoTradeRouteDraft::CAutoTradeRouteDraft() { Clear(); }

CAutoTradeRouteDraft::~CAutoTradeRouteDraft() = default;

void CAutoTradeRouteDraft::Clear() {
  m_stations.clear();
  // The default record has good -1, so the index is set afterwards to make record g describe good
  // g.
  for (int32_t g = 0; g < kGoods; ++g) {
    m_routeGoods[g] = CAutoTradeDraftGood();
    m_routeGoods[g].good = g;
  }
  m_rebuild = 0;
  m_hiddenStations = 0;
}

// A linear scan: with stations 100, 101 and 103 it returns 102.
int32_t CAutoTradeRouteDraft::NextFreeId() const {
  for (int32_t id = kFirstId; id <= kLastId; ++id)
    if (!FindStation(id)) return id;
  return -1;
}

// A null town, or a good outside 0 to 15, gives 0. Good 3 in a town whose mask has bit 3 set gives
// 1.
uint8_t CAutoTradeRouteDraft::IsProduced(CStadtHandle town, int32_t good) {
  const CStadt* t = town.Get();
  return t && good >= 0 && good < 16 && (t->GetGoodsMask() >> good & 1u) ? 1 : 0;
}

// A refused add leaves the draft unchanged. Without goods the three lists stay empty for the
// caller to fill, as LoadFromRoute does.
CAutoTradeDraftStation* CAutoTradeRouteDraft::AddStation(int32_t id, CStadtHandle town, bool withGoods) {
  if (FindStation(id) || m_stations.size() >= kMaxStations) return nullptr;
  auto station = std::make_unique<CAutoTradeDraftStation>(id, town);
  if (withGoods)
    for (const CAutoTradeDraftGood& routeGood : m_routeGoods) {
      auto* record = new CAutoTradeDraftGood();
      record->good = routeGood.good;
      record->excluded = routeGood.excluded;
      record->produced = IsProduced(town, routeGood.good);
      (record->excluded ? station->excludedList : station->automaticList).push_back(record);
    }
  m_stations.push_back(std::move(station));
  return m_stations.back().get();
}

// Erasing the unique_ptr destroys the station and its good records, so any pointer still held to
// them is no longer valid.
bool CAutoTradeRouteDraft::RemoveStation(int32_t id) {
  const int32_t index = IndexOf(id);
  if (index < 0) return false;
  m_stations.erase(m_stations.begin() + index);
  return true;
}

CAutoTradeDraftStation* CAutoTradeRouteDraft::FindStation(int32_t id) const {
  const int32_t index = IndexOf(id);
  return index < 0 ? nullptr : m_stations[size_t(index)].get();
}

int32_t CAutoTradeRouteDraft::IndexOf(int32_t id) const {
  for (size_t i = 0; i < m_stations.size(); ++i)
    if (m_stations[i]->id == id) return int32_t(i);
  return -1;
}

// The target is looked up again after the erase because removing an earlier station shifts it.
// With [A,B,C], moving A behind C gives [B,C] and then [B,C,A]. An unknown afterId gives after -1,
// which is refused when the station is already first and otherwise puts it at the front.
bool CAutoTradeRouteDraft::MoveStation(int32_t afterId, int32_t movedId) {
  if (afterId == movedId) return false;
  const int32_t moved = IndexOf(movedId);
  if (moved < 0) return false;
  const int32_t after = IndexOf(afterId);
  // Already directly behind its target, or already first for the front.
  if (moved == after + 1) return false;
  std::unique_ptr<CAutoTradeDraftStation> station = std::move(m_stations[size_t(moved)]);
  m_stations.erase(m_stations.begin() + moved);
  const int32_t target = after < 0 ? -1 : IndexOf(afterId);
  m_stations.insert(m_stations.begin() + (target + 1), std::move(station));
  return true;
}

std::vector<CStadtHandle> CAutoTradeRouteDraft::Towns() const {
  std::vector<CStadtHandle> towns;
  towns.reserve(m_stations.size());
  for (const auto& station : m_stations) towns.push_back(station->town);
  return towns;
}

void CAutoTradeRouteDraft::LoadFromRoute(const CAutoTradeLogic& route) {
  Clear();
  // A set bit in the route's goods mask means the good is traded, so excluded is its inverse.
  for (int32_t g = 0; g < kGoods; ++g) m_routeGoods[g].excluded = (route.GetGoodsMask() >> g & 1u) ? 0 : 1;
  for (uint8_t i = 0; i < route.GetStationCount(); ++i) {
    const CAutoTradeStation* source = route.GetStation(i);
    CAutoTradeDraftStation* station =
        source ? AddStation(NextFreeId(), source->GetTown(), false) : nullptr;
    // AddStation refuses past 16 stations, and a null source stops the loop too. A 20-station
    // route loads 16, and i = 16 leaves 4 hidden.
    if (!station) {
      m_hiddenStations = size_t(route.GetStationCount() - i);
      break;
    }
    // Skip wins over repair when a route station has both.
    station->mode = source->GetSkip()     ? CAutoTradeDraftStation::kModeSkip
                    : source->GetRepair() ? CAutoTradeDraftStation::kModeRepair
                                          : CAutoTradeDraftStation::kModeNormal;
    for (int32_t g = 0; g < kGoods; ++g) {
      auto* record = new CAutoTradeDraftGood();
      record->good = g;
      // The excluded flag comes from the route-wide record and is separate from the list the
      // record goes into.
      record->excluded = m_routeGoods[g].excluded;
      record->produced = IsProduced(station->town, g);
      switch (source->GetGoodState(uint8_t(g))) {
        case AUTOTRADE_GOOD_AUTOMATIC: station->automaticList.push_back(record); break;
        case AUTOTRADE_GOOD_ORDERED: {
          record->ordered = 1;
          record->position = source->GetGoodPosition(uint8_t(g));
          int16_t amount = 0;
          int32_t price = 0;
          // GetOrder writes the amount and price through its reference arguments. The amount is
          // kept for any order, the price only for a market buy (or a market sell below).
          const uint8_t load = source->GetOrder(uint8_t(g), CAutoTradeStation::kLoad, amount, price);
          record->loadAmount = amount;
          record->loadAtMarket = load == CAutoTradeStation::ORDER_BUY ? 1 : 0;
          record->loadPrice = record->loadAtMarket ? price : 0;
          const uint8_t unload = source->GetOrder(uint8_t(g), CAutoTradeStation::kUnload, amount, price);
          record->unloadAmount = amount;
          record->unloadAtMarket = unload == CAutoTradeStation::ORDER_SELL ? 1 : 0;
          record->unloadPrice = record->unloadAtMarket ? price : 0;
          station->orderedList.push_back(record);
          break;
        }
        // Every state other than automatic and ordered files the good as excluded.
        default: station->excludedList.push_back(record); break;
      }
    }
    // Records were appended in good order, so the stable sort gives processing order by position
    // and keeps good order among equal positions.
    std::stable_sort(station->orderedList.begin(), station->orderedList.end(),
                     [](const CAutoTradeDraftGood* a, const CAutoTradeDraftGood* b) { return a->position < b->position; });
  }
}
