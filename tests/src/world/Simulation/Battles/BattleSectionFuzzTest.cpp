// The battle section with an element of every played kind (an ocean battle in mid-set-up with
// its sea battle, a duel, a smuggler and a coast battle, a harbour battle and an island battle
// with their towers and an island attack, besides a choice and an automatic battle): loaded back
// whole, and damaged copies are refused with CLoadExeption or load, never crash.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../ConvoyFixture.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/CoastBattle.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/Battles/IslandMainBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Battles/SmugglerBattle.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Random.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/IniFile.h"
#include "support/IslandsScope.h"
#include "support/SeaBattleWorld.h"

namespace {

class BattleSectionFuzzTest : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    GetBattleConstants().Load(NPlexa::CIniFile(""));
    islands = std::make_unique<CIslandsScope>();
    NestTableA().Add(CMapPos(1400, 600), 0);
  }
  void TearDown() override {
    GetBattleArray()->Clear();
    islands.reset();
    GetSynchronisation().Resume();
    ConvoyFixture::TearDown();
  }
  CKonvoi& Armed(bool players) {
    CKonvoi& convoy = BattleFleet(*world, players ? player : CHaendlerHandle(), towns[0], 3);
    if (players)
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
        if (CSchiff* ship = convoy.GetShip(i)) ship->SetBattleShip(true);
    return convoy;
  }
  std::unique_ptr<CIslandsScope> islands;
  static std::vector<uint8_t> Section() {
    return MemStream::SaveTwoPass([](MemStream& s) { GetBattleArray()->Save(s); });
  }
};

TEST_F(BattleSectionFuzzTest, EveryPlayedKindLoadsBackAndDamagedSectionsNeverCrash) {
  // An ocean battle set up (its sea battle holds the ships) and a duel under it.
  const CBattleHandle ocean = NewShipBattle(Armed(true).GetHandle(), Armed(false).GetHandle(), CBattleHandle());
  ocean.Get()->Step();
  NewDuelBattle(ocean, 1.5f, 0);
  // A smuggler asking, a pirates' coast battle looking for defenders, a choice and an automatic
  // battle.
  CKonvoi& smuggler = world->AddTraderConvoy(player, towns[1], {TYP_KORVETTE});
  smuggler.SetConvoyFlags(CONVOY_FLAG_SMUGGLE);
  CKonvoi& navy = world->AddSeaConvoy(CONVOY_MILITARY, 0, Town(1).GetPos(), {TYP_FREGATTE});
  navy.EnterTown(towns[1]);
  NewSmugglerBattle(smuggler.GetHandle());
  CKonvoi& pirates = world->AddSeaConvoy(CONVOY_PIRATE, 4, Town(2).GetPos(), {TYP_FREGATTE});
  pirates.EnterTown(towns[2]);
  pirates.SetTargetMask(static_cast<uint16_t>(pirates.GetTargetMask() | CKonvoiMapBase::kAttackTown));
  NewCoastBattle(pirates.GetHandle());
  NewChooseBattle(Armed(true).GetHandle(), Armed(false).GetHandle(), CBattleHandle());
  NewAutoBattle(Armed(false).GetHandle(), world->AddSeaConvoy(CONVOY_MILITARY, 1, CMapPos(1700, 450), {TYP_BRIGG}).GetHandle(),
                CBattleHandle());
  // A harbour battle against two towers, shown; an island battle against two towers, and the
  // attack on the island by another convoy.
  for (uint8_t column : {3, 5}) Town(3).GetHouseList().Add(CKontorHandle(), NBuildings::kCannonTower, 6, column, 0, towns[3]);
  CKonvoi& stormers = BattleFleet(*world, player, towns[3], 2);
  NewHarbourBattle(stormers.GetHandle());
  ASSERT_NE(stormers.GetBattle().Get(), nullptr);
  stormers.GetBattle().Get()->Step();
  const CIslandHandle island = CIslandHandle::GetTable()->Insert();
  island.Get()->Setup(CStadtHandle(), 0, 255);
  island.Get()->SetCannonTowers(2);
  island.Get()->Discover();
  ASSERT_TRUE(NewIslandBattle(Armed(true).GetHandle(), island));
  CKonvoi& raiders = Armed(true);
  raiders.ReturnToSea();
  raiders.SetPosition(island.Get()->GetPos().x, island.Get()->GetPos().y);
  TestIslandMainBattle(raiders.GetHandle());
  std::vector<int> types;
  for (CBaseElement* e = GetBattleArray()->First(); e; e = GetBattleArray()->Next(e->GetHandle())) types.push_back(e->GetType());
  EXPECT_EQ(types, (std::vector<int>{BATTLE_ISLAND_MAIN, BATTLE_ISLAND, BATTLE_HARBOUR, BATTLE_AUTO, BATTLE_CHOOSE,
                                     BATTLE_COAST, BATTLE_SMUGGLER, BATTLE_DUEL, BATTLE_OCEAN}));

  const std::vector<uint8_t> image = Section();
  {
    MemStream in(const_cast<uint8_t*>(image.data()), image.size());
    GetBattleArray()->Load(in, CSynchronisation::kSaveVersion);
  }
  std::vector<int> loaded;
  for (CBaseElement* e = GetBattleArray()->First(); e; e = GetBattleArray()->Next(e->GetHandle())) loaded.push_back(e->GetType());
  EXPECT_EQ(loaded, types);

  CRandom random;
  random.Seed(70);
  int refused = 0, taken = 0;
  for (int round = 0; round < 1500; ++round) {
    std::vector<uint8_t> bytes = image;
    for (uint32_t n = 1 + random.Next() % 3; n > 0; --n)
      bytes[random.Next() % bytes.size()] = static_cast<uint8_t>(random.Next());
    if (random.Next() % 8 == 0) bytes.resize(random.Next() % bytes.size());
    try {
      MemStream in(bytes.data(), bytes.size());
      GetBattleArray()->Load(in, CSynchronisation::kSaveVersion);
      ++taken;
    } catch (const CLoadExeption&) {
      ++refused;
    }
    GetBattleArray()->Clear();
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(refused + taken, 1500);
}

}  // namespace
