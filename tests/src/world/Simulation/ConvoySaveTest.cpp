// A world of convoys of every type saved, loaded and saved again: the images agree (once the
// packet chains, which come back reversed, are turned back by a second round), and damaged
// images are refused only with load errors.

#include <gtest/gtest.h>

#include <vector>

#include "Battles/TestBattle.h"
#include "ConvoyFixture.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "support/DamagedImages.h"
#include "support/WorldSaves.h"

namespace {

class ConvoySaveTest : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    world->islands.Add(CMapPos(2300, 1700));
    // The player: a guard with packets in Pensacola, a convoy on a course, one waiting outside.
    CKonvoi& guard = world->AddTraderConvoy(player, towns[0], {TYP_KORVETTE, TYP_BRIGG});
    guard.HireSailors(100);
    guard.AddArms(NGoods::KANONEN, 20);
    guard.GetShip(0)->SetBattleShip(true);
    guard.SetGuard(true);
    guard.AddPacket({nullptr, 11, PACKET_CHEST, 1});
    guard.AddPacket({nullptr, 12, PACKET_DOG, 2});
    guard.AddPacket({nullptr, 13, PACKET_DOCUMENTS, 3});
    guard.SetNameIndex(4);
    CKonvoi& sailing = world->AddTraderConvoy(player, towns[0], {TYP_FLEUTE});
    sailing.AddGoods(NGoods::RUM, 40);
    sailing.StarteFahrtZu(towns[1]);
    world->AddTraderConvoy(player, towns[4], {TYP_BRIGG}).SendOutsideTown();
    // A computer trader with a trade order, enlisted with its destination.
    CKonvoi& trading = world->AddTraderConvoy(trader, towns[0], {TYP_HANDELSFLEUTE});
    trading.AccessTradeOrder().SetTown(towns[1]);
    trading.AccessTradeOrder().SetAmount(NGoods::HOLZ, 12);
    trading.AddGoods(NGoods::HOLZ, 30);
    trading.SetTradeDestTown(towns[3]);
    trading.StarteFahrtZu(towns[3]);
    // Every other type, at sea.
    const CMapPos sea(2100, 1300);
    for (int32_t type : {CONVOY_PIRATE, CONVOY_ISLAND_PIRATE, CONVOY_TRANSPORT, CONVOY_TREASURE, CONVOY_MISSION,
                         CONVOY_BUCCANEER})
      world->AddSeaConvoy(type, 2, sea, {TYP_BRIGG, TYP_PINASSE});
    CConvoyCreate::NewKonvoiMilitary(1, sea, towns[2].GetValue());
    CKonvoi& circling = world->AddSeaConvoy(CONVOY_MISSION, 0, sea, {TYP_BRIGG});
    circling.SetMTaskCircle(circling.GetPos(), 50, trading.GetHandle(), 0, 999999999);
    // A battle with a temporary convoy split off a military convoy.
    auto* battle = new CTestBattle(BATTLE_AUTO);
    const CBattleHandle handle = AddBattle(battle);
    CKonvoi& navy = world->AddSeaConvoy(CONVOY_MILITARY, 3, sea, {TYP_FREGATTE, TYP_KORVETTE});
    navy.AddSailors(150);
    navy.AddArms(NGoods::KANONEN, 30);
    navy.EnterBattle(handle);
    battle->report.Begin(navy.GetHandle());
    navy.SplitForBattle();
  }

  static std::vector<uint8_t> Image() { return SaveWorldImage(); }
  static void Load(std::vector<uint8_t> image) {
    MemStream in(image.data(), image.size());
    GetWelt().Load(in, 2000);
  }

  CTestFactories factories;
};

TEST_F(ConvoySaveTest, SaveLoadSaveGivesTheSameImageOncePacketsTurnBack) {
  ASSERT_EQ(world->CountConvoys(), 14u);
  const std::vector<uint8_t> first = Image();
  Load(first);
  EXPECT_EQ(world->CountConvoys(), 14u);
  const std::vector<uint8_t> second = Image();
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second, first);  // the three packets are reversed
  Load(second);
  EXPECT_EQ(Image(), first);

  // What was read is the world that was saved.
  size_t guards = 0, temporary = 0, withOrder = 0;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle handle) {
    const CKonvoi& c = *handle.Get();
    guards += c.GetState() == SHIPSTATE_GUARD;
    temporary += c.GetType() == CONVOY_TEMPORARY;
    withOrder += c.GetTradeOrder() != nullptr;
  });
  EXPECT_EQ(guards, 1u);
  EXPECT_EQ(temporary, 1u);
  EXPECT_EQ(withOrder, 1u);
  EXPECT_EQ(Town(0).GetGuard().GetIndex() != NHandle::kNoIndex, true);
  EXPECT_EQ(Town(3).GetIncomingConvoys().GetCount(), 1u);
}

TEST_F(ConvoySaveTest, ConvoysInEveryHarbourPhaseComeBackAsTheyWere) {
  // Computer traders, navies, buccaneers, transports and treasure fleets lying in towns of
  // their nations in each phase of their harbour work, one repairing, a pirate at its island.
  player.Get()->SetRank(3);
  world->wars.insert({0, 1});
  std::vector<CConvoyHandle> lying;
  for (uint8_t phase = 0; phase < 4; ++phase) {
    lying.push_back(world->AddTraderConvoy(trader, towns[phase], {TYP_BRIGG}).GetHandle());
    lying.push_back(CConvoyCreate::NewKonvoiMilitaryForTown(towns[1]));
    CKonvoi& buccaneer = *CConvoyCreate::NewKonvoiMilitaryForTown(towns[0]).Get();
    ASSERT_TRUE(buccaneer.HireAsBuccaneer(1, 1));
    lying.push_back(buccaneer.GetHandle());
    for (int32_t type : {CONVOY_TRANSPORT, CONVOY_TREASURE}) {
      CKonvoi& c = world->AddSeaConvoy(type, 2, Town(3).GetPos(), {TYP_FLEUTE});
      c.SetTradeDestTown(towns[3]);
      c.EnterTown(towns[3]);
      lying.push_back(c.GetHandle());
    }
  }
  for (size_t i = 0; i < lying.size(); ++i) {
    CKonvoi& c = Convoy(lying[i]);
    ASSERT_EQ(c.GetState(), SHIPSTATE_TOWN);
    c.SetHarbourPhase(static_cast<uint8_t>(i / 5));
    c.SetHarbourWait(static_cast<uint32_t>(3 * i));
  }
  Convoy(lying[0]).SetHarbourDelay(40);
  CKonvoi& pirate = world->AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(2300, 1700), {TYP_PIRATENBARKE});
  pirate.SnapTo(CMapPos(2300, 1700));
  pirate.SetHarbourPhase(0);  // home from a raid
  pirate.AI_PirateNextOrder();
  ASSERT_EQ(pirate.GetState(), SHIPSTATE_ISLAND);

  const std::vector<uint8_t> first = Image();
  Load(first);
  Load(Image());
  EXPECT_EQ(Image(), first);
  EXPECT_EQ(Convoy(lying[0]).GetState(), SHIPSTATE_TOWNREP);
  EXPECT_EQ(Convoy(lying[0]).GetRepairTicksLeft(), 40u);
  for (size_t i = 1; i < lying.size(); ++i) {
    EXPECT_EQ(Convoy(lying[i]).GetHarbourPhase(), i / 5);
    EXPECT_EQ(Convoy(lying[i]).GetHarbourWait(), 3 * i);
  }
  EXPECT_EQ(Convoy(lying[2]).GetHuntedNation(), 1);
}

TEST_F(ConvoySaveTest, DamagedImagesFailOnlyWithLoadErrors) {
  const std::vector<uint8_t> valid = Image();
  CRandom random;
  random.Seed(1717);
  ExpectDamagedImagesLoadOrAreRefused(valid, 600, random, [](std::vector<uint8_t>& image) { Load(image); });
}

}  // namespace
