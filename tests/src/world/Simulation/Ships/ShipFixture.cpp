/*
 * Fakes that let the ship code run inside the town fixture. A recording scene logs each add,
 * remove and clear into a vector the test reads, and CSeams answers the ship seams from the
 * fixture's own records: owners, offices, nation lists, captains, islands, repair events and
 * convoys. SetUp installs the harbour seam into the town seams and one CSeams object for all eight
 * ship seams, then points ship handles at the fixture's pool. TearDown undoes this in reverse,
 * with convoys first. The helpers create owners, a player, convoys, islands and standard harbour
 * towns for the tests to combine.
 */
#include "ShipFixture.h"

#include <algorithm>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/TownHarbour.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "plexa/IniFile.h"

namespace shipfake {

// The fifth field packs two flags: bit 0 for a convoy and bit 1 for a battle, so a fighting convoy
// records 3 and a lone ship 0. The ship object is created only on the first add of an id, so a
// re-add logs the call but keeps the existing object.
void CRecordingScene::Add(uint8_t type, uint32_t id, uint8_t nation, bool isConvoy, bool inBattle, bool reshow) {
  m_pCalls->push_back({"add", id, type, nation, (isConvoy ? 1 : 0) | (inBattle ? 2 : 0), reshow ? 1 : 0});
  if (!m_Ships.count(id)) m_Ships[id] = std::make_unique<CShip>(m_pCalls, id);
}

// Null for an id never added, or one since removed or cleared, so callers can tell whether an
// entry is on show.
ISceneShip* CRecordingScene::Find(uint32_t id) {
  const auto it = m_Ships.find(id);
  return it == m_Ships.end() ? nullptr : it->second.get();
}

// The removal is logged even for an unknown id; erasing an absent key leaves the map unchanged.
void CRecordingScene::Remove(uint32_t id, bool atOnce) {
  m_pCalls->push_back({"remove", id, atOnce ? 1 : 0});
  m_Ships.erase(id);
}

void CRecordingScene::Clear() {
  m_pCalls->push_back({"clear"});
  m_Ships.clear();
}

// Removes every element equal to value with the erase-remove idiom; an absent value leaves the
// list unchanged.
template <class T>
void EraseValue(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Every seam of the ships, answered from the fixture's records.
class CShipFixture::CSeams : public IShipTraders,
                             public IShipNations,
                             public IShipCaptains,
                             public IShipIslands,
                             public IShipNews,
                             public IShipRepairs,
                             public IShipConvoys,
                             public IHarbourScenes {
 public:
  // Holds a reference to the fixture, which owns this object through m_pSeams, so the seams never
  // outlive the records they read.
  explicit CSeams(CShipFixture& f) : m_F(f) {}

  // IShipTraders
  bool IsPresent(CHaendlerHandle trader) const override { return m_F.IsTraderPresent(trader); }
  CHaendlerHandle GetPlayerHandle() const override { return m_F.player; }
  // Reads the nation that AddOwner stored under the trader's index.
  uint8_t GetNation(CHaendlerHandle trader) const override { return m_F.m_Owners[trader.GetIndex()].nation; }
  int32_t GetMoney(CHaendlerHandle trader) const override { return m_F.CTownFixture::GetMoney(trader); }
  uint8_t GetRepLevel(CHaendlerHandle trader, uint8_t nation) const override {
    return m_F.CTownFixture::GetRepLevel(trader, nation);
  }
  bool MayTradeInNation(CHaendlerHandle trader, uint8_t) const override { return m_F.m_Owners[trader.GetIndex()].mayTrade; }
  void AddShip(CHaendlerHandle trader, CSchiffHandle ship) override { m_F.m_Owners[trader.GetIndex()].ships.push_back(ship); }
  void RemoveShip(CHaendlerHandle trader, CSchiffHandle ship) override { EraseValue(m_F.m_Owners[trader.GetIndex()].ships, ship); }
  void AddConvoy(CHaendlerHandle trader, CConvoyHandle convoy) override {
    m_F.m_Owners[trader.GetIndex()].convoys.push_back(convoy);
  }
  void RemoveConvoy(CHaendlerHandle trader, CConvoyHandle convoy) override {
    EraseValue(m_F.m_Owners[trader.GetIndex()].convoys, convoy);
  }
  // Purchases take the price from the fake trader's money and sales add it, so tests can check
  // balances after trading.
  void BookPurchase(CHaendlerHandle trader, CStadtHandle, uint8_t goods, int32_t price, int32_t units) override {
    m_F.bookings.push_back({"purchase", goods, price, units});
    m_F.Trader(trader)->money -= price;
  }
  void BookSale(CHaendlerHandle trader, CStadtHandle, uint8_t goods, int32_t price, int32_t units) override {
    m_F.bookings.push_back({"sale", goods, price, units});
    m_F.Trader(trader)->money += price;
  }
  // Settlers are only logged; no money moves.
  void BookSettlers(CHaendlerHandle, CStadtHandle, int32_t settlers) override {
    m_F.bookings.push_back({"settlers", 19, 0, settlers});
  }
  // The amount is added as given, so a negative amount is a charge.
  void Book(CHaendlerHandle trader, int32_t amount, uint8_t category) override {
    m_F.bookings.push_back({"book", category, amount, 0});
    m_F.Trader(trader)->money += amount;
  }
  // Offices are keyed by the trader and town pair; without one set up for that pair the result is
  // null.
  IShipOffice* FindOffice(CHaendlerHandle trader, CStadtHandle town) override {
    const auto it = m_F.m_Offices.find({trader.GetValue(), town.GetValue()});
    return it == m_F.m_Offices.end() ? nullptr : &it->second;
  }

  // IShipNations
  bool Exists(uint8_t nation) const override { return nation < 4; }
  void AddConvoy(uint8_t nation, EList list, CConvoyHandle convoy) override {
    m_F.nationLists[nation].push_back({list, convoy});
  }
  void RemoveConvoy(uint8_t nation, EList list, CConvoyHandle convoy) override {
    EraseValue(m_F.nationLists[nation], std::pair<int, CConvoyHandle>{list, convoy});
  }
  // Filters one nation's entries by list kind and keeps the order in which they were added.
  void GetConvoys(uint8_t nation, EList list, std::vector<CConvoyHandle>& out) const override {
    out.clear();
    for (const auto& [kind, convoy] : m_F.nationLists[nation])
      if (kind == list) out.push_back(convoy);
  }
  void GetTowns(uint8_t, std::vector<CStadtHandle>& out) const override { out.clear(); }
  bool IsAtWar(uint8_t, uint8_t other) const override { return other > 3; }
  uint8_t GetStrength(uint8_t) const override { return 0; }
  void AddTransportCounts(uint8_t, const uint16_t (&)[5]) override {}
  void SetLastBuccaneerAction(uint8_t, uint8_t, uint32_t) override {}
  SGoodsTotals GetGoodsTotals(uint8_t, uint8_t) const override { return {}; }
  uint32_t GetSeatPopulation(uint8_t) const override { return 0; }

  // IShipCaptains
  bool Exists(CCaptainHandle captain) const override { return m_F.captains.count(captain.GetValue()) != 0; }
  // at() throws for a captain that was never set or has been destroyed.
  CConvoyHandle GetConvoy(CCaptainHandle captain) const override { return m_F.captains.at(captain.GetValue()); }
  uint8_t GetFirstSkillByte(CCaptainHandle) const override { return 0x83; }
  void Destroy(CCaptainHandle captain) override {
    m_F.destroyedCaptains.push_back(captain.GetValue());
    m_F.captains.erase(captain.GetValue());
  }
  CCaptainHandle CreateForConvoy(CConvoyHandle) override { return CCaptainHandle(); }
  void SetConvoy(CCaptainHandle captain, CConvoyHandle convoy) override { m_F.captains[captain.GetValue()] = convoy; }
  // Releasing counts as destroying, so the captain is logged in destroyedCaptains and forgotten.
  void Release(CCaptainHandle captain, CStadtHandle) override { Destroy(captain); }
  void TrainDeparture(CCaptainHandle) override {}
  void TrainAtSea(CCaptainHandle) override {}
  void TrainInBattle(CCaptainHandle) override {}
  void TakeCaptive(CCaptainHandle) override {}
  uint8_t GetBarterLevel(CCaptainHandle) const override { return 0; }
  void TakeBuccaneerName(CCaptainHandle, uint8_t) override {}

  // IShipIslands
  CHarbour* GetHarbour(CIslandHandle island) override {
    const auto it = m_F.m_Islands.find(island.GetValue());
    return it == m_F.m_Islands.end() ? nullptr : it->second.get();
  }
  uint8_t GetFlags(CIslandHandle island) const override { return m_F.m_Islands.at(island.GetValue())->flags; }
  uint8_t GetPirateNameIndex(CIslandHandle island) const override {
    return m_F.m_Islands.at(island.GetValue())->pirateName;
  }
  void AddConvoy(CIslandHandle island, CConvoyHandle convoy) override {
    m_F.m_Islands.at(island.GetValue())->ownConvoys.insert(convoy.GetValue());
  }
  void RemoveConvoy(CIslandHandle island, CConvoyHandle convoy) override {
    // Tolerates an island already gone, unlike AddConvoy, whose at() throws for one.
    if (m_F.m_Islands.count(island.GetValue())) m_F.m_Islands.at(island.GetValue())->ownConvoys.erase(convoy.GetValue());
  }
  // Compares squared distances in 64 bits. An island at (3, 4) is 25 from (0, 0). The strict <
  // keeps the first island in map order on a tie, and with no islands the default handle comes
  // back.
  CIslandHandle FindNearest(CMapPos pos) const override {
    CIslandHandle best;
    int64_t bestDistance = INT64_MAX;
    for (const auto& [value, island] : m_F.m_Islands) {
      const int64_t dx = island->pos.x - pos.x, dy = island->pos.y - pos.y;
      if (dx * dx + dy * dy < bestDistance) {
        bestDistance = dx * dx + dy * dy;
        best = island->m_Self;
      }
    }
    return best;
  }

  CMapPos GetPosition(CIslandHandle island) const override { return m_F.m_Islands.at(island.GetValue())->pos; }
  uint8_t GetHostility(CIslandHandle) const override { return 0x3F; }
  uint32_t GetLastTownRaidTime() const override { return 0; }
  uint32_t CountShips(CIslandHandle) const override { return 0; }
  void AddStrength(CIslandHandle, int32_t) override {}
  void TryDiscover(CIslandHandle) override {}

  // IShipNews
  void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) override { m_F.messages.push_back({kind, a, b, c}); }
  void SendShipLostLetter(const SShipLostLetter& letter) override { m_F.lostLetters.push_back(letter); }
  void PublishTreasureFleet(CStadtHandle) override {}
  void PublishBuccaneerDeed(const SBuccaneerDeed&) override {}

  // IShipRepairs
  void CreateRepairEvent(CSchiffHandle ship, uint32_t ticks) override {
    // Due time is the current game time plus ticks; creating again for the same ship overwrites
    // the earlier time.
    m_F.repairEvents[ship.GetValue()] = GetWelt().GetGameTime() + ticks;
  }
  bool FindRepairEvent(CSchiffHandle ship, uint32_t& due) const override {
    const auto it = m_F.repairEvents.find(ship.GetValue());
    if (it == m_F.repairEvents.end()) return false;
    due = it->second;
    return true;
  }

  // IShipConvoys
  CConvoyGoods* Find(CConvoyHandle convoy) override {
    const auto it = m_F.m_Convoys.find(convoy.GetValue());
    return it == m_F.m_Convoys.end() ? nullptr : it->second.get();
  }

  // IHarbourScenes
  std::unique_ptr<ISceneShipManager> CreateShipList() override {
    // With withScenes off there is no list, so the town builds no view and HasView stays false.
    return m_F.withScenes ? std::make_unique<CRecordingScene>(&m_F.scene) : nullptr;
  }

 private:
  CShipFixture& m_F;
};

CShipFixture::CShipFixture() = default;
CShipFixture::~CShipFixture() = default;

// The town fixture must be set up first so that GetTownSeams has something to copy before the
// harbour seam is added.
void CShipFixture::SetUp() {
  CTownFixture::SetUp();
  STownSeams seams = GetTownSeams();
  seams.harbour = &GetTownHarbourSeam();
  SetTownSeams(seams);
  m_pSeams = std::make_unique<CSeams>(*this);
  CSeams* s = m_pSeams.get();
  // The single CSeams object fills every one of the eight seam slots.
  SetShipSeams({s, s, s, s, s, s, s, s});
  // Ship handles resolve through the fixture's pool until TearDown resets the table.
  CSchiffHandle::SetTable(&ships);
  GetBattleConstants().Load(NPlexa::CIniFile());
  // A fixed seed makes results depending on randomness repeat from run to run.
  GetWelt().GetRandom().Seed(99);
  GetWelt().SetTime(time);
}

void CShipFixture::TearDown() {
  // The convoys go first: their ships are looked up through the pool.
  m_Convoys.clear();
  m_Islands.clear();
  // Ships are freed while the handle table still points at the pool; only then is the table reset.
  ships.Clear();
  CSchiffHandle::SetTable(nullptr);
  SetShipSeams({});
  // Reloading from an empty ini file resets the battle constants for the next test.
  GetBattleConstants().Load(NPlexa::CIniFile());
  GetWelt().SetTime(0);
  CTownFixture::TearDown();
}

// Money and standing live in the fake trader, while the nation is kept in m_Owners under the same
// index that GetNation reads.
CHaendlerHandle CShipFixture::AddOwner(uint8_t nation, int32_t money, uint8_t repLevel) {
  SFakeTrader trader;
  trader.money = money;
  trader.repLevel = repLevel;
  const CHaendlerHandle handle = AddTrader(trader);
  m_Owners[handle.GetIndex()].nation = nation;
  return handle;
}

// Sets player, which GetPlayerHandle returns; a second call replaces the earlier player.
CHaendlerHandle CShipFixture::AddPlayer(int32_t money) {
  player = AddOwner(0, money);
  Trader(player)->kind = 0;
  return player;
}

CTestConvoy& CShipFixture::NewConvoy(std::initializer_list<uint8_t> types) {
  // Handles come from an increasing counter, so each convoy in a test is distinct.
  const CConvoyHandle handle = CConvoyHandle::Make(m_uNextConvoy++, 1);
  auto& convoy = m_Convoys[handle.GetValue()];
  convoy = std::make_unique<CTestConvoy>(handle, &deletedConvoys);
  // Each convoy starts at sea; its ships are created with no town or owner and then added.
  convoy->SetState(SHIPSTATE_ONSEA);
  for (uint8_t type : types) convoy->AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), type));
  return *convoy;
}

CTestIsland& CShipFixture::NewIsland() {
  // Island handles are numbered the same way from their own counter.
  const CIslandHandle handle = CIslandHandle::Make(m_uNextIsland++, 1);
  auto& island = m_Islands[handle.GetValue()];
  island = std::make_unique<CTestIsland>(handle);
  return *island;
}

// The standard-buildings state bits are set, so quotes and upkeep that need a yard can run.
CStadt& CShipFixture::HarbourTown(uint8_t nation) {
  CStadt& town = NewTown();
  town.AddToNation(nation, false);
  // Church, shipyard and tavern, as every town of the map has them.
  town.SetStateBits(NTownState::kStandardBuildings);
  return town;
}

}  // namespace shipfake
