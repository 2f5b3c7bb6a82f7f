#pragma once
// The route editor's working copy of a convoy's automatic trade route: its stations in route
// order, each with the goods sorted into three lists (automatic, excluded, ordered with their
// orders), and the route-wide goods records that say which goods are off for the whole route.
// The editor's screens change it in place; the route editing controller (CAutoTradeCenter)
// builds it from the convoy's route and writes it back.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Simulation/Templates/Handles.h"

class CAutoTradeLogic;

// One good at one station (or, in the route-wide records, one good of the route).
class CAutoTradeDraftGood {
 public:
  // Amounts.
  static constexpr int32_t kAsManyAsPossible = -1;
  static constexpr int32_t kUnset = -2;

  int32_t good = -1;
  uint8_t ordered = 0;
  // The route's goods mask has the good off.
  uint8_t excluded = 0;
  // The station's town produces it (goods 0 to 15 only).
  uint8_t produced = 0;
  int32_t unloadPrice = 0;
  int32_t unloadAmount = kUnset;
  uint8_t unloadAtMarket = 0;
  int32_t loadPrice = 0;
  int32_t loadAmount = kUnset;
  uint8_t loadAtMarket = 0;
  // Its place in the station's processing order.
  uint8_t position = 0;
};

using DraftGoodsList = std::vector<CAutoTradeDraftGood*>;

class CAutoTradeDraftStation {
 public:
  // Station modes.
  enum EMode : uint8_t { kModeNormal = 0, kModeRepair = 1, kModeSkip = 2 };

  CAutoTradeDraftStation(int32_t id, CStadtHandle town) : id(id), town(town) {}
  ~CAutoTradeDraftStation();
  CAutoTradeDraftStation(const CAutoTradeDraftStation&) = delete;
  CAutoTradeDraftStation& operator=(const CAutoTradeDraftStation&) = delete;

  // The list a good record is in, null when in none; and the record of a good in any list.
  DraftGoodsList* ListOf(const CAutoTradeDraftGood* record);
  CAutoTradeDraftGood* FindGood(int32_t good) const;
  // Deletes every good record of the three lists.
  void ClearGoods();

  int32_t id;
  CStadtHandle town;
  // The lists own their records (deleted with the station).
  DraftGoodsList automaticList;
  DraftGoodsList excludedList;
  DraftGoodsList orderedList;
  uint8_t mode = kModeNormal;
};

class CAutoTradeRouteDraft {
 public:
  static constexpr size_t kMaxStations = 16;
  static constexpr int32_t kGoods = 20;
  static constexpr int32_t kFirstId = 100;
  static constexpr int32_t kLastId = 999;

  CAutoTradeRouteDraft();
  ~CAutoTradeRouteDraft();
  CAutoTradeRouteDraft(const CAutoTradeRouteDraft&) = delete;
  CAutoTradeRouteDraft& operator=(const CAutoTradeRouteDraft&) = delete;

  // Every station removed, the route goods records reset (good = index, flags 0), the rebuild
  // flag cleared, no hidden stations.
  void Clear();
  // The lowest id from 100 up no station holds, -1 when 100 to 999 are all taken.
  int32_t NextFreeId() const;
  // Refused (null) when the id is taken or 16 stations stand. With goods: one record per good
  // from the route goods record, with the town's produced flag, excluded or automatic.
  CAutoTradeDraftStation* AddStation(int32_t id, CStadtHandle town, bool withGoods);
  // False when no station has the id.
  bool RemoveStation(int32_t id);
  CAutoTradeDraftStation* FindStation(int32_t id) const;
  // The station's index, -1 when none has the id.
  int32_t IndexOf(int32_t id) const;
  // Takes the station out and puts it directly behind the station `afterId` (at the front
  // when no station has that id). False when nothing changed: the same id, an unknown moved
  // station, or the station already in that place.
  bool MoveStation(int32_t afterId, int32_t movedId);
  // The towns of the stations in route order.
  std::vector<CStadtHandle> Towns() const;

  // Rebuilds the draft from a route (every station gets the next free id). A route holds up to
  // 255 stations, the draft the first 16.
  void LoadFromRoute(const CAutoTradeLogic& route);
  // The stations of the route past the draft's: while there are any, the route's stations may
  // not be rebuilt from the draft, which would lose them.
  size_t HiddenStations() const { return m_hiddenStations; }

  const std::vector<std::unique_ptr<CAutoTradeDraftStation>>& Stations() const { return m_stations; }
  size_t StationCount() const { return m_stations.size(); }
  std::array<CAutoTradeDraftGood, kGoods>& RouteGoods() { return m_routeGoods; }
  const std::array<CAutoTradeDraftGood, kGoods>& RouteGoods() const { return m_routeGoods; }
  CConvoyHandle GetConvoy() const { return m_convoy; }
  void SetConvoy(CConvoyHandle convoy) { m_convoy = convoy; }
  uint8_t GetRebuild() const { return m_rebuild; }
  void SetRebuild(uint8_t rebuild) { m_rebuild = rebuild; }

  // The produced flag of a good in a town (bit g of its production mask, goods 0 to 15).
  static uint8_t IsProduced(CStadtHandle town, int32_t good);

 private:
  std::vector<std::unique_ptr<CAutoTradeDraftStation>> m_stations;
  std::array<CAutoTradeDraftGood, kGoods> m_routeGoods;
  CConvoyHandle m_convoy;
  uint8_t m_rebuild = 0;
  size_t m_hiddenStations = 0;
};
