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
#include "Simulation/ConvoyCreate.h"
#include "Simulation/ConvoyServices.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Ships/Harbour.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"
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
  void AddTransportCounts(uint8_t, const uint16_t (&)[5]) override {}

  bool exist = true;
  uint8_t strength[4] = {};
  std::map<uint8_t, std::vector<std::pair<EList, CConvoyHandle>>> lists;

 private:
  const std::set<std::pair<uint8_t, uint8_t>>& m_Wars;
};

// Captains as plain records; departures and where released captains went are kept.
class CCaptains : public IShipCaptains {
 public:
  struct SRecord {
    CConvoyHandle convoy;
    int departures = 0;
    uint8_t barter = 2;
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
  void TrainAtSea(CCaptainHandle) override {}
  void TrainInBattle(CCaptainHandle) override {}
  void TakeCaptive(CCaptainHandle) override {}
  uint8_t GetBarterLevel(CCaptainHandle captain) const override { return records.at(captain.GetValue()).barter; }

  std::map<uint32_t, SRecord> records;
  std::vector<CCaptainHandle> destroyed;
  std::vector<std::pair<CCaptainHandle, CStadtHandle>> taverns;

 private:
  uint16_t m_uNext = 0;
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
  std::map<uint32_t, uint8_t> towers;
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
  std::vector<SMissionEvent> events;
};

struct SQuestion {
  int32_t type;
  uint32_t subject, first, second;
};

class CQuestions : public IWorldQuestions {
 public:
  bool HasPendingQuestion() override { return false; }
  void AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) override {
    asked.push_back({type, subject, first, second});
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
    NPlexa::g_pArchiveMgr->SetDiscFolder(CORVALA_SOURCE_DIR "/data");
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

class CConvoyWorld : public CTraderWorld {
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
    SetShipSeams(seams);
    GetWorldServices().questions = &questions;
    SetTownSites(&m_Sites);
    GetMapListAnchor().Place();
    GetWelt().GetRandom().Seed(17);
  }
  ~CConvoyWorld() override {
    GetConvoyServices().Disconnect();
    GetBattleServices().Disconnect();
    SShipSeams seams = GetShipSeams();
    seams.nations = nullptr;
    seams.captains = nullptr;
    seams.islands = nullptr;
    seams.towns = nullptr;
    seams.missions = nullptr;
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

 private:
  convoyfake::CSites m_Sites;
};
