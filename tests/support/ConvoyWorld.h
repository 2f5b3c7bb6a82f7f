#pragma once
// A world of real convoys for tests and benchmarks: the trader world's towns, traders, offices,
// ship pool and harbours, with the real convoy table, the battle array and the convoys'
// services connected, the towns standing at their places on the real chart (whose navigation
// data a suite loads once with CRealChart), and the subsystems not built yet (nations,
// captains, pirates' islands, the towns' towers, mission events and questions) played by
// small fakes that record what they are asked. It leaves an empty world behind.

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/Battles/BattleServices.h"
#include "Simulation/ComputerTrading.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/ConvoyHooks.h"
#include "Simulation/ConvoyServices.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"
#include "support/BuildTree.h"
#include "support/TraderWorld.h"

namespace convoyfake {

// The four nations: their convoy lists, their towns (the towns of their nation byte, in table
// order), the wars of the trader world and a strength set by the test.
class CNations : public IShipNations {
 public:
  explicit CNations(const std::set<std::pair<uint8_t, uint8_t>>& wars) : m_Wars(wars) {}
  bool Exists(uint8_t nation) const override { return exist && nation < 4; }
  void AddConvoy(uint8_t nation, EList list, CConvoyHandle convoy) override { lists[nation].push_back({list, convoy}); }
  void RemoveConvoy(uint8_t nation, EList list, CConvoyHandle convoy) override {
    auto& l = lists[nation];
    for (auto it = l.begin(); it != l.end(); ++it)
      if (it->first == list && it->second == convoy) {
        l.erase(it);
        return;
      }
  }
  void GetConvoys(uint8_t nation, EList list, std::vector<CConvoyHandle>& out) const override {
    out.clear();
    const auto it = lists.find(nation);
    if (it == lists.end()) return;
    for (const auto& [kind, convoy] : it->second)
      if (kind == list) out.push_back(convoy);
  }
  void GetTowns(uint8_t nation, std::vector<CStadtHandle>& out) const override {
    out.clear();
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
      if (town.Get()->GetNation() == nation) out.push_back(town);
    });
  }
  bool IsAtWar(uint8_t nation, uint8_t other) const override {
    return other > 3 || m_Wars.count({std::min(nation, other), std::max(nation, other)}) != 0;
  }
  uint8_t GetStrength(uint8_t nation) const override { return strength[nation & 3]; }
  void AddTransportCounts(uint8_t nation, const uint16_t (&counts)[5]) override {
    delivered.push_back({nation, std::vector<int32_t>(counts, counts + 5)});
  }
  void SetLastBuccaneerAction(uint8_t nation, uint8_t hunted, uint32_t tick) override {
    buccaneerActions.push_back({nation, hunted, tick});
  }
  SGoodsTotals GetGoodsTotals(uint8_t nation, uint8_t goods) const override {
    const auto it = totals.find({nation, goods});
    return it == totals.end() ? SGoodsTotals() : it->second;
  }
  uint32_t GetSeatPopulation(uint8_t nation) const override { return seatPopulation[nation & 3]; }

  struct SDelivery {
    uint8_t nation;
    std::vector<int32_t> amounts;
  };
  struct SBuccaneerAction {
    uint8_t nation, hunted;
    uint32_t tick;
  };
  bool exist = true;
  uint8_t strength[4] = {};
  uint32_t seatPopulation[4] = {};
  std::map<uint8_t, std::vector<std::pair<EList, CConvoyHandle>>> lists;
  std::map<std::pair<uint8_t, uint8_t>, SGoodsTotals> totals;
  std::vector<SDelivery> delivered;
  std::vector<SBuccaneerAction> buccaneerActions;

 private:
  const std::set<std::pair<uint8_t, uint8_t>>& m_Wars;
};

// Captains as plain records; departures and where released captains went are kept.
class CCaptains : public IShipCaptains {
 public:
  struct SRecord {
    CConvoyHandle convoy;
    int departures = 0;
    int ticksAtSea = 0;
    uint8_t barter = 2;
    uint8_t buccaneerName = 255;
  };
  bool Exists(CCaptainHandle captain) const override { return records.count(captain.GetValue()) != 0; }
  CConvoyHandle GetConvoy(CCaptainHandle captain) const override { return records.at(captain.GetValue()).convoy; }
  uint8_t GetFirstSkillByte(CCaptainHandle) const override { return 1; }
  void Destroy(CCaptainHandle captain) override {
    records.erase(captain.GetValue());
    destroyed.push_back(captain);
  }
  CCaptainHandle CreateForConvoy(CConvoyHandle convoy) override {
    const CCaptainHandle captain = CCaptainHandle::Make(m_uNext++, 1);
    records[captain.GetValue()].convoy = convoy;
    return captain;
  }
  void SetConvoy(CCaptainHandle captain, CConvoyHandle convoy) override { records[captain.GetValue()].convoy = convoy; }
  void Release(CCaptainHandle captain, CStadtHandle town) override {
    if (town.GetIndex() == NHandle::kNoIndex) {
      Destroy(captain);
      return;
    }
    records[captain.GetValue()].convoy = CConvoyHandle();
    taverns.push_back({captain, town});
  }
  void TrainDeparture(CCaptainHandle captain) override { ++records[captain.GetValue()].departures; }
  void TrainInBattle(CCaptainHandle) override {}
  void TakeCaptive(CCaptainHandle) override {}
  uint8_t GetBarterLevel(CCaptainHandle captain) const override { return records.at(captain.GetValue()).barter; }
  void TrainAtSea(CCaptainHandle captain) override { ++records[captain.GetValue()].ticksAtSea; }
  // Names rotate per nation as the captains' own table does: ten, twenty for nation 3.
  void TakeBuccaneerName(CCaptainHandle captain, uint8_t nation) override {
    uint8_t& next = m_auNextBuccaneer[nation & 3];
    records[captain.GetValue()].buccaneerName = static_cast<uint8_t>((nation & 3) * 10 + next);
    next = static_cast<uint8_t>((next + 1) % (nation == 3 ? 20 : 10));
  }

  std::map<uint32_t, SRecord> records;
  std::vector<CCaptainHandle> destroyed;
  std::vector<std::pair<CCaptainHandle, CStadtHandle>> taverns;

 private:
  uint16_t m_uNext = 0;
  uint8_t m_auNextBuccaneer[4] = {};
};

// A pirates' island: its harbour registry and what the convoys read of it.
class CIsland : public CHarbour {
 public:
  explicit CIsland(CIslandHandle self) : self(self) {}
  uint32_t GetPlaceHandle() const override { return self.GetValue(); }
  CIslandHandle self;
  CMapPos pos;
  uint8_t flags = 0;
  uint8_t hostility = 0x3F;
  std::set<uint32_t> convoys;
  uint32_t portShips = 0;
  int32_t strength = 0;
  int discoveries = 0;
};

class CIslands : public IShipIslands {
 public:
  CIsland& Add(CMapPos pos) {
    const CIslandHandle handle = CIslandHandle::Make(static_cast<uint16_t>(islands.size()), 1);
    auto island = std::make_unique<CIsland>(handle);
    island->pos = pos;
    return *(islands[handle.GetValue()] = std::move(island));
  }
  CHarbour* GetHarbour(CIslandHandle island) override { return Find(island); }
  uint8_t GetFlags(CIslandHandle island) const override { return Find(island)->flags; }
  uint8_t GetPirateNameIndex(CIslandHandle) const override { return 3; }
  void AddConvoy(CIslandHandle island, CConvoyHandle convoy) override { Find(island)->convoys.insert(convoy.GetValue()); }
  void RemoveConvoy(CIslandHandle island, CConvoyHandle convoy) override {
    if (CIsland* i = Find(island)) i->convoys.erase(convoy.GetValue());
  }
  CIslandHandle FindNearest(CMapPos pos) const override {
    CIslandHandle best;
    int32_t bestDistance = INT32_MAX;
    for (const auto& [value, island] : islands)
      if (island->pos.DistanceSq(pos) < bestDistance) {
        bestDistance = island->pos.DistanceSq(pos);
        best = island->self;
      }
    return best;
  }
  CMapPos GetPosition(CIslandHandle island) const override { return Find(island)->pos; }
  uint8_t GetHostility(CIslandHandle island) const override { return Find(island)->hostility; }
  uint32_t GetLastTownRaidTime() const override { return lastRaid; }
  uint32_t CountShips(CIslandHandle island) const override {
    const CIsland* i = Find(island);
    if (!i) return 0;
    uint32_t n = i->portShips;
    for (uint32_t value : i->convoys)
      if (const CKonvoi* convoy = CConvoyHandle(value).Get()) n += convoy->GetShipCount();
    return n;
  }
  void AddStrength(CIslandHandle island, int32_t points) override {
    if (CIsland* i = Find(island)) i->strength += points;
  }
  void TryDiscover(CIslandHandle island) override {
    if (CIsland* i = Find(island)) ++i->discoveries;
  }

  std::map<uint32_t, std::unique_ptr<CIsland>> islands;
  uint32_t lastRaid = 0;

 private:
  CIsland* Find(CIslandHandle island) const {
    const auto it = islands.find(island.GetValue());
    return it == islands.end() ? nullptr : it->second.get();
  }
};

class CTowns : public IShipTowns {
 public:
  uint8_t GetCannonTowers(CStadtHandle town) const override {
    const auto it = towers.find(town.GetValue());
    return it == towers.end() ? 0 : it->second;
  }
  uint8_t GetStartDirection(CStadtHandle) const override { return direction; }
  bool PlayerHoldsLicence(CStadtHandle town) const override { return licences.count(town.GetValue()) != 0; }
  std::map<uint32_t, uint8_t> towers;
  std::set<uint32_t> licences;
  uint8_t direction = 2;
};

struct SMissionEvent {
  std::string name;
  CConvoyHandle convoy;
  CStadtHandle town;
};

class CMissions : public IShipMissions {
 public:
  void TriggerConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town) override { events.push_back({"leave", convoy, town}); }
  void TriggerConvoyDestroy(CConvoyHandle convoy) override { events.push_back({"destroy", convoy, CStadtHandle()}); }
  void TriggerConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) override { events.push_back({"enter", convoy, town}); }
  void TriggerConvoyMerge(CConvoyHandle convoy, CConvoyHandle target) override {
    events.push_back({"merge", convoy, CStadtHandle()});
    mergedInto = target;
  }
  CConvoyHandle mergedInto;
  std::vector<SMissionEvent> events;
};

struct SQuestion {
  int32_t type;
  uint32_t subject, first, second;
};

class CQuestions : public IWorldQuestions {
 public:
  bool HasPendingQuestion() override { return false; }
  int32_t AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) override {
    asked.push_back({type, subject, first, second});
    return static_cast<int32_t>(asked.size()) - 1;
  }
  std::vector<SQuestion> asked;
};

// The towns' places in the table order, for the route search.
class CSites : public ITownSites {
 public:
  void GetTownSites(std::vector<STownSite>& out) const override {
    out.clear();
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
      STownSite site;
      if (GetTownSite(town, site)) out.push_back(site);
    });
  }
  bool GetTownSite(CStadtHandle town, STownSite& out) const override {
    const CStadt* place = town.Get();
    if (!place) return false;
    out = {town, static_cast<uint16_t>(town.GetIndex() & 0xFF), place->GetPos()};
    return true;
  }
};

}  // namespace convoyfake

// The real chart's navigation data and the 76 towns' harbour positions, for a test suite.
class CRealChart {
 public:
  static constexpr int kTowns = 76;
  CRealChart() {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    loaded = NavData_Load();
    NPlexa::CIniFile ini;
    if (!ini.Load("./Data/verstecke.ini")) return;
    for (int i = 0; i < kTowns; ++i) {
      const std::string value = ini.GetString("AnfahrPos", ("Pos" + std::to_string(i)).c_str());
      int x = 0, y = 0, kind = 0;
      if (std::sscanf(value.c_str(), "%d,%d,%d", &x, &y, &kind) == 3) positions.push_back(CMapPos(int16_t(x), int16_t(y)));
    }
  }
  ~CRealChart() {
    NavData_Release();
    NPlexa::g_pArchiveMgr->Reset();
  }
  bool loaded = false;
  std::vector<CMapPos> positions;
};

class CConvoyWorld : public CTraderWorld, public IShipNews {
 public:
  CConvoyWorld() : nations(wars) {
    GetBattleServices().Connect();
    GetConvoyServices().Connect();
    SShipSeams seams = GetShipSeams();
    seams.nations = &nations;
    seams.captains = &captains;
    seams.islands = &islands;
    seams.towns = &towns;
    seams.missions = &missions;
    seams.news = this;
    SetShipSeams(seams);
    GetWorldServices().questions = &questions;
    SetTownSites(&m_Sites);
    GetMapListAnchor().Place();
    GetWelt().GetRandom().Seed(17);
  }
  ~CConvoyWorld() override {
    GetConvoyHooks() = SConvoyHooks();
    if (m_bStorms) {
      GetWelt().Storms().Clear();
      GetWelt().Storms().Uninstall();
    }
    GetConvoyServices().Disconnect();
    GetBattleServices().Disconnect();
    SShipSeams seams = GetShipSeams();
    seams.nations = nullptr;
    seams.captains = nullptr;
    seams.islands = nullptr;
    seams.towns = nullptr;
    seams.missions = nullptr;
    seams.news = nullptr;
    SetShipSeams(seams);
    SetTownSites(nullptr);
    GetWorldServices().questions = nullptr;
    GetMapListAnchor().Reset();
  }

  // A town of a nation standing at a harbour position of the real chart, with sailors to hire
  // and numbered by its table index.
  CStadt& AddTownAt(uint8_t nation, CMapPos pos) {
    CStadt& town = AddTown(nation);
    town.SetPosition(pos.x, pos.y);
    town.InsertIntoList(&GetMapListAnchor());
    town.AlterSailors(500);
    GetWelt().SetTownByNumber(town.GetHandle(), static_cast<uint8_t>(town.GetHandle().GetIndex()));
    if (CNavData* nav = GetNavData()) nav->ResizeTownRouteCache(town.GetHandle().GetIndex());
    return town;
  }
  // Towns of the four nations in turn at the chart's harbours from `first` on (skipping those
  // taken), every fifth a governor's seat, each with 80 units of every market goods and 200
  // settlers.
  std::vector<CStadtHandle> AddChartTowns(const CRealChart& chart, size_t first, size_t count) {
    std::vector<CStadtHandle> added;
    for (size_t i = first; added.size() < count && i < chart.positions.size(); ++i) {
      CStadt& town = AddTownAt(static_cast<uint8_t>(i % 4), chart.positions[i]);
      if (i % 5 == 0) town.SetStateFlags(NTownFlags::kGovernorSeat);
      for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) town.AlterGoods(g, 80);
      town.AlterGoods(NGoods::SIEDLER, 200);
      added.push_back(town.GetHandle());
    }
    return added;
  }
  // The computer traders trade for real (the hooks stay set until the world goes).
  void UseComputerTrading() { CComputerTrading::Connect(); }

  // A convoy of the trader lying in the town, with new ships of the types.
  CKonvoi& AddTraderConvoy(CHaendlerHandle owner, CStadtHandle town, std::initializer_list<uint8_t> types) {
    CConvoyHandle handle;
    for (uint8_t type : types) {
      const CSchiffHandle ship = CreateSchiff(town, owner, type);
      if (handle.GetIndex() == NHandle::kNoIndex)
        handle = CConvoyCreate::NewKonvoiFromShip(ship, CCaptainHandle());
      else
        handle.Get()->TakeShip(ship);
    }
    return *handle.Get();
  }
  // A convoy of a type at sea with new ships without owner.
  CKonvoi& AddSeaConvoy(int32_t type, uint8_t nation, CMapPos pos, std::initializer_list<uint8_t> types) {
    CConvoyHandle handle;
    for (uint8_t t : types) {
      const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), t);
      if (handle.GetIndex() == NHandle::kNoIndex)
        handle = CConvoyCreate::NewKonvoiAtSea(pos, ship, type, nation);
      else
        handle.Get()->AddShip(ship);
    }
    handle.Get()->UpdateComposition();
    return *handle.Get();
  }
  // IShipNews: messages join the world's list; lost ships are counted.
  void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) override { CTraderWorld::AddMessage(kind, a, b, c); }
  void SendShipLostLetter(const SShipLostLetter&) override { ++shipsLost; }
  void PublishTreasureFleet(CStadtHandle town) override { treasureFleetEntries.push_back(town); }
  void PublishBuccaneerDeed(const SBuccaneerDeed& deed) override { buccaneerDeeds.push_back(deed); }

  // Storms: the world's storm table is made on first use and goes with the world. Tops the
  // storms up to `count`, each new one crossing the chart from west to east at heights drawn
  // from `random`.
  void KeepStorms(size_t count, CRandom& random) {
    if (!m_bStorms) {
      GetWelt().Storms().Install<SimuArrayFixed<CUnwetter, CUnwetterHandle>>(uint16_t{32});
      m_bStorms = true;
    }
    size_t storms = 0;
    GetWelt().Storms().WalkTakingNextFirst([&](CUnwetterHandle) { ++storms; });
    for (; storms < count; ++storms) {
      const auto y = [&random] { return static_cast<int16_t>(200 + random.Next() % 3400); };
      CUnwetter::Create(CMapPos(100, y()), CMapPos(4700, y()));
    }
  }

  size_t CountConvoys() const {
    size_t n = 0;
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle) { ++n; });
    return n;
  }

  convoyfake::CNations nations;
  convoyfake::CCaptains captains;
  convoyfake::CIslands islands;
  convoyfake::CTowns towns;
  convoyfake::CMissions missions;
  convoyfake::CQuestions questions;
  int shipsLost = 0;
  std::vector<CStadtHandle> treasureFleetEntries;
  std::vector<SBuccaneerDeed> buccaneerDeeds;

 private:
  convoyfake::CSites m_Sites;
  bool m_bStorms = false;
};
