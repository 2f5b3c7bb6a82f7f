#pragma once
// A world of towns, traders and trading offices for tests and benchmarks: the world's town
// table with real towns, the real trader and office tables and services, the real ship pool
// and harbours (towns, traders and ships reach each other through their seams as in the game),
// convoys of the composition side alone (`CTestConvoy`; ConvoyWorld.h has real ones), and
// every other subsystem played by one fake that records what it is asked to do: messages,
// letters, loans, houses of the offices, nations, trade counters and the game's difficulty
// level. It leaves an empty world behind.

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Nation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Ships/TownHarbour.h"
#include "Simulation/Ships/TraderShips.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/TraderServices.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "plexa/IniFile.h"
#include "support/QuietTownSeams.h"
#include "support/TestConvoy.h"

class CTraderWorld : public CQuietTownSeams,
                     public IShipConvoys,
                     public ITraderNews,
                     public ITraderBuildings,
                     public ITraderIslands,
                     public IWorldNations,
                     public IWorldGame,
                     public IWorldTowns,
                     public IWorldMissions,
                     public IWorldCaptains {
 public:
  struct SMessage {
    int32_t kind, a, b, c;
    friend bool operator==(const SMessage&, const SMessage&) = default;
  };
  struct SLetter {
    uint8_t type;
    CHaendlerHandle trader;
    CStadtHandle town;
    int32_t number;
    friend bool operator==(const SLetter&, const SLetter&) = default;
  };
  struct SScheduled {
    CKontorHandle office;
    uint8_t goods, value;
    uint32_t due;
  };

  CTraderWorld() {
    CWelt& world = GetWelt();
    world.Reset();
    m_pTowns = &world.Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>();
    world.Ships().Install<CShipPool>();
    GetBattleConstants().Load(NPlexa::CIniFile());
    GetTraderServices().Connect();
    STownSeams seams = GetTownSeams();
    seams.news = this;
    seams.npcs = this;
    seams.convoys = this;
    seams.harbour = &GetTownHarbourSeam();
    seams.buildings = this;
    SetTownSeams(seams);
    SShipSeams shipSeams = GetShipSeams();
    shipSeams.convoys = this;
    SetShipSeams(shipSeams);
    SetTraderSeams({&GetTraderShipsSeam(), this, this, this, nullptr});
    SWorldServices& services = GetWorldServices();
    services.nations = this;
    services.game = this;
    services.towns = this;
    services.missions = this;
    services.captains = this;
    GetEventSystem().SetWorldClock([] { return GetWelt().GetGameTime(); });
    GetEventSystem().Clear();
    world.NewWorld();
    world.SetTime(1000 * CWelt::kTicksPerDay);
  }
  ~CTraderWorld() override {
    GetEventSystem().Clear();
    m_Convoys.clear();
    CWelt& world = GetWelt();
    world.Reset();
    SWorldServices& services = GetWorldServices();
    services.nations = nullptr;
    services.game = nullptr;
    services.towns = nullptr;
    services.missions = nullptr;
    services.captains = nullptr;
    SetTraderSeams({});
    GetTraderServices().Disconnect();
    SetShipSeams({});
    SetTownSeams({});
    world.Ships().Uninstall();
    world.Towns().Uninstall();
  }

  // A town of a nation (255: none), with the buildings that every town of the first 60 has.
  CStadt& AddTown(uint8_t nation) {
    CStadt& town = *m_pTowns->Insert().Get();
    if (nation <= 3) town.AddToNation(nation, false);
    if (town.GetHandle().GetIndex() < 60) town.SetStateBits(NTownState::kStandardBuildings);
    return town;
  }
  // A computer trader (kind 3) of a nation with a million gold.
  CHaendler& AddTrader(uint8_t nation = 0) {
    CHaendler& trader = *CHaendler::Create();
    trader.SetKind(3);
    trader.GetAccount().Init(1000000, false);
    trader.SetNation(nation);
    return trader;
  }
  // The human player: kind 0, an active account, player data, reputation 50 everywhere.
  CHaendler& AddPlayer(int32_t money = 100000) {
    CHaendler& player = *CHaendler::Create();
    SetPlayerHandle(player.GetHandle());
    player.GetAccount().Init(money, true);
    player.ResetPlayerData();
    for (uint8_t n = 0; n < 4; ++n) player.SetStartReputation(n, CFixed16::FromInt(50), CFixed16::FromInt(1));
    return player;
  }
  // A convoy of the trader (none: of nobody) at sea, with new ships of the types given.
  CTestConvoy& AddConvoy(CHaendlerHandle owner, std::initializer_list<uint8_t> types) {
    const CConvoyHandle handle = CConvoyHandle::Make(m_uNextConvoy++, 1);
    std::unique_ptr<CTestConvoy>& convoy = m_Convoys[handle.GetValue()];
    convoy = std::make_unique<CTestConvoy>(handle, &deletedConvoys);
    convoy->SetState(SHIPSTATE_ONSEA);
    for (uint8_t type : types) convoy->AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), type));
    convoy->SetTrader(owner);
    return *convoy;
  }
  // A house of an office in its town; the office recounts.
  CHouseHandle AddHouse(CKontor& office, uint8_t type, bool built = true, uint8_t number = 1) {
    const CHouseHandle house = CHouseHandle::Make(m_uNextHouse++, 1);
    houses[office.GetTown().GetIndex()].push_back({house, office.GetHandle(), type, built, number});
    office.UpdateEnterprises();
    return house;
  }
  // An office with two warehouses, three houses full of residents, two enterprise buildings
  // of one kind and one of another (and one more of it under way), staffed, and 20 barrels
  // of every market goods bought at the base price.
  void Furnish(CKontor& office, uint8_t first, uint8_t second) {
    for (int i = 0; i < 2; ++i) AddHouse(office, CKontorGewerbe::kWarehouse);
    for (int i = 0; i < 3; ++i) AddHouse(office, 16);
    AddHouse(office, first);
    AddHouse(office, first);
    AddHouse(office, second);
    AddHouse(office, second, false);
    uint32_t workers = 1000, residents = 1000;
    office.DistributeWorkers(workers, 1, 1);
    office.AddResidents(residents, 1, 1);
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g)
      office.AddGoodsUnitsWithPrice(g, 20, 20 * GetGoodsBasePrice(g));
  }

  struct SEconomy {
    CHaendlerHandle player;
    std::vector<CHaendlerHandle> traders;
    std::vector<CStadtHandle> towns;
  };
  // 60 towns of the four nations (every tenth a governor's seat) with stock and settlers, and
  // their day events; a computer trader living in each; in every town the offices of its own
  // trader and of the next town's, and in every third town one of the player, who trades there
  // automatically: sells what its first enterprise makes and buys wood.
  SEconomy AddEconomy() {
    SEconomy economy;
    // Records of the trader table move when it grows: kept by handle.
    economy.player = AddPlayer(200000).GetHandle();
    for (uint8_t i = 0; i < 60; ++i) {
      CStadt& town = AddTown(i % 4);
      if (i % 10 == 0) town.SetStateFlags(NTownFlags::kGovernorSeat);
      for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) town.AlterGoods(g, 60);
      town.AlterGoods(NGoods::SIEDLER, 300);
      economy.towns.push_back(town.GetHandle());
      CHaendler& trader = AddTrader(i % 4);
      trader.SetHomeTown(town.GetHandle());
      economy.traders.push_back(trader.GetHandle());
    }
    for (uint8_t i = 0; i < 60; ++i) {
      const uint8_t first = i % NGoods::kProducible, second = (i + 5) % NGoods::kProducible;
      Furnish(*CreateKontor(economy.traders[i], economy.towns[i]), first, second);
      Furnish(*CreateKontor(economy.traders[(i + 1) % 60], economy.towns[i]), second, first);
      if (i % 3 == 0) {
        CKontor& office = *CreateKontor(economy.player, economy.towns[i]);
        Furnish(office, first, second);
        office.CreateTradeSettings();
        office.EnableTrade(CKontor::kSell, first, true);
        office.EnableTrade(CKontor::kBuy, NGoods::HOLZ, true);
        office.SetTradeLimits(CKontor::kBuy, NGoods::HOLZ, 40, 80);
      }
      economy.towns[i].Get()->RecountHousing();
      CEventTownDay::Create(economy.towns[i]);
    }
    return economy;
  }

  size_t CountMessages(int32_t kind) const {
    size_t n = 0;
    for (const SMessage& m : messages) n += m.kind == kind;
    return n;
  }
  size_t CountLetters(uint8_t type) const {
    size_t n = 0;
    for (const SLetter& l : letters) n += l.type == type;
    return n;
  }

  // ITownNews and ITraderNews
  void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) override { messages.push_back({kind, a, b, c}); }
  void SendLetter(uint8_t type, CHaendlerHandle trader, CStadtHandle town, int32_t number) override {
    letters.push_back({type, trader, town, number});
  }
  void DeleteLetter(CLetterHandle letter) override { deletedLetters.push_back(letter); }
  void PruneMailbox(CHaendlerHandle) override { ++letterCleanUps; }
  void GetLoans(std::vector<STraderLoan>& out) const override { out = loans; }
  void ScheduleKontorBuilding(CKontorHandle office, uint8_t goods, uint8_t value, uint32_t due) override {
    scheduled.push_back({office, goods, value, due});
  }

  // ITownBuildings: the towns' growth funds
  uint32_t GetGrowthFund(const CStadt& town) const override {
    const auto it = growthFund.find(town.GetHandle().GetIndex());
    return it == growthFund.end() ? 0 : it->second;
  }
  void AddGrowthFund(CStadt& town, uint32_t amount) override { growthFund[town.GetHandle().GetIndex()] += amount; }

  // IShipConvoys
  CConvoyGoods* Find(CConvoyHandle convoy) override {
    const auto it = m_Convoys.find(convoy.GetValue());
    return it == m_Convoys.end() ? nullptr : it->second.get();
  }

  // ITraderBuildings
  void GetHouses(CStadtHandle town, std::vector<STownHouse>& out) const override {
    const auto it = houses.find(town.GetIndex());
    out = it == houses.end() ? std::vector<STownHouse>() : it->second;
  }
  bool TransferHouse(CStadtHandle town, CHouseHandle house, CKontorHandle office, bool) override {
    for (STownHouse& h : houses[town.GetIndex()])
      if (h.house == house) {
        h.office = office;
        return true;
      }
    return false;
  }
  void ShowMark(CStadtHandle, CHouseHandle house, uint8_t percent) override { marks.push_back({house, percent}); }
  int32_t GetBuildingBaseValue(uint8_t type) const override { return 1000 + type; }
  int32_t GetBuildingGold(uint8_t type) const override { return 500 + type; }
  int32_t GetRankLimit(CStadtHandle) const override { return rankLimit; }
  void AddTowerFund(CStadtHandle, int32_t amount) override { towerFund += amount; }
  void AddDonation(CStadtHandle, int32_t amount) override { donations += amount; }
  uint8_t CountLicences() const override { return licences; }

  // ITraderIslands
  void EnsurePiratesIslandCount(uint8_t rank) override { islandCounts.push_back(rank); }
  bool GetIslandNumber(CIslandHandle island, uint8_t& number) const override {
    if (island.GetIndex() >= 30) return false;
    number = static_cast<uint8_t>(island.GetIndex());
    return true;
  }

  // IWorldNations: four nations that exist, at war as listed.
  CNation* CreateNation(uint8_t index) override { return new CNation(index); }
  void DeleteNation(CNation* nation) override { delete nation; }
  void DailyUpdate(CNation&) override {}
  bool IsAtWar(uint8_t nation, uint8_t other) override {
    return wars.count({std::min(nation, other), std::max(nation, other)}) != 0;
  }
  void AddTrader(uint8_t nation, CHaendlerHandle trader) override { nationTraders[nation].insert(trader.GetValue()); }
  void RemoveTrader(uint8_t nation, CHaendlerHandle trader) override { nationTraders[nation].erase(trader.GetValue()); }
  void AddTown(uint8_t, CStadtHandle) override {}
  void RemoveTown(uint8_t, CStadtHandle) override {}
  uint32_t GetDemand(uint8_t, uint8_t) override { return 0; }
  uint32_t GetPopulation(uint8_t) override { return 0; }

  // IWorldGame
  uint32_t GetStartTime() override { return 0; }
  uint8_t GetLevel() override { return level; }
  void SetLevel(uint8_t value) override { level = value; }
  int32_t GetTown() override { return -1; }
  void GetViewPosition(uint16_t& x, uint16_t& y) override { x = y = 0; }
  CConvoyHandle GetSelectedConvoy() override { return CConvoyHandle(); }
  bool SaveGame(const std::string&) override { return false; }

  // IWorldTowns: the trade counters; the limit is (level + 1) × 3.
  void GetMapPosition(CStadtHandle, int16_t& x, int16_t& y) override { x = y = 0; }
  void GetNpcs(CStadtHandle, std::vector<uint32_t>& npcs) override { npcs.clear(); }
  CFixed16 GetTradeCounter(CStadtHandle town) override { return tradeCounters[town.GetIndex()]; }
  CFixed16 GetTradeCounterLimit(CStadtHandle, uint8_t value) override { return CFixed16::FromInt((value + 1) * 3); }
  void AlterTradeCounter(CStadtHandle town, CFixed16 delta) override { tradeCounters[town.GetIndex()] += delta; }
  uint32_t GetFlags(CStadtHandle town) override { return town.Get() ? town.Get()->GetFlags() : 0; }
  uint32_t GetPopulation(CStadtHandle town) override { return town.Get() ? town.Get()->GetPopulation() : 0; }

  // IWorldMissions
  void TriggerPauseGame(bool) override {}
  void TriggerPlayerLevelUp(uint8_t rank) override { levelUps.push_back(rank); }
  void TriggerBattleShipStatus(CSchiffHandle ship, int32_t status) override { shipStatus.push_back({ship, status}); }

  // IWorldCaptains
  int32_t GetWages(CCaptainHandle captain) override { return captain.GetIndex() == NHandle::kNoIndex ? 0 : 40; }
  void CreateTavernCaptain(CStadtHandle, uint8_t, uint8_t) override {}

  std::vector<SMessage> messages;
  std::vector<SLetter> letters;
  // OnBattleShipStatus as the sea battle raised it.
  std::vector<std::pair<CSchiffHandle, int32_t>> shipStatus;
  std::vector<CLetterHandle> deletedLetters;
  int32_t letterCleanUps = 0;
  std::vector<STraderLoan> loans;
  std::vector<SScheduled> scheduled;
  std::map<uint16_t, std::vector<STownHouse>> houses;
  std::vector<std::pair<CHouseHandle, uint8_t>> marks;
  std::vector<CConvoyHandle> deletedConvoys;
  std::set<std::pair<uint8_t, uint8_t>> wars;
  std::map<uint8_t, std::set<uint32_t>> nationTraders;
  std::map<uint16_t, CFixed16> tradeCounters;
  std::map<uint16_t, uint32_t> growthFund;
  std::vector<uint8_t> islandCounts;
  std::vector<uint8_t> levelUps;
  int32_t rankLimit = 0;
  int32_t towerFund = 0;
  int32_t donations = 0;
  uint8_t licences = 0;
  uint8_t level = 1;

 private:
  SimuArrayFixed<CStadt, CStadtHandle>* m_pTowns = nullptr;
  uint16_t m_uNextHouse = 0;
  std::map<uint32_t, std::unique_ptr<CTestConvoy>> m_Convoys;
  uint16_t m_uNextConvoy = 0;
};
