#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Nation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/TraderCreation.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtCreate.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "support/ProgramWorld.h"

namespace {

using NBuildings::kCannonTower;

void ChooseStart(int32_t town, uint8_t level, uint8_t kind) {
  CGameInfo& info = GetGameInfo();
  info.Reset();
  info.m_sFirstName = u"Mary";
  info.m_sSurname = u"Reade";
  info.m_iStartTown = town;
  info.m_uLevel = level;
  info.m_iStartKind = kind;
}

TEST(NewGame, StagesReportTheirNumbersThenElevenAndPlayStartsOnce) {
  CProgramWorld program;
  ChooseStart(-1, 1, 1);
  CSynchronisation& sync = GetSynchronisation();
  sync.SetNewGameSeed(7);
  for (int32_t stage = 0; stage <= 10; ++stage) ASSERT_EQ(sync.NewGameStep(), stage);
  EXPECT_EQ(sync.NewGameStep(), CSynchronisation::kNewGameDone);
  EXPECT_FALSE(sync.IsRunning());
  EXPECT_FALSE(GetPlayerHandle().Get());
  sync.StartPlay();
  const CHaendlerHandle player = GetPlayerHandle();
  ASSERT_TRUE(player.Get());
  sync.StartPlay();
  EXPECT_EQ(GetPlayerHandle(), player);
  size_t players = 0;
  GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle trader) { players += trader.Get()->IsPlayer() ? 1 : 0; });
  EXPECT_EQ(players, 1u);
  EXPECT_EQ(player.Get()->GetMoney(), NTraderCreation::GetStartConditions(1, 1).gold);

  // The next call starts again: the game is reset, stopped at play time 0.
  sync.Resume();
  EXPECT_TRUE(sync.IsRunning());
  EXPECT_EQ(sync.NewGameStep(), 0);
  EXPECT_FALSE(sync.IsRunning());
  EXPECT_EQ(sync.GetPlayTime(), 0u);
  EXPECT_TRUE(GetWelt().Towns().IsEmpty());
  EXPECT_FALSE(GetPlayerHandle().Get());
  EXPECT_EQ(GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetCount(), 0);
}

TEST(NewGame, TheShippedWorldKeepsItsInvariantsSavesTheSameTakesAFoundedTownAndRunsAYear) {
  CProgramWorld program;
  ChooseStart(-1, 2, 0);
  CProgramWorld::RunStages(2024);
  CProgramWorld::PreRunAndStart();
  CWelt& world = GetWelt();
  const CSeaMarkerPosTable& positions = GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions);
  ASSERT_EQ(positions.GetCount(), 76);

  size_t towns = 0;
  world.Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt& town = *handle.Get();
    const uint8_t number = town.GetTownNumber();
    SCOPED_TRACE(number);
    ++towns;
    // At its approach point, registered by number, in its nation's list.
    ASSERT_LT(number, CWelt::kTownNumbers);
    EXPECT_EQ(world.GetTownByNumber(number), handle);
    EXPECT_EQ(town.GetPos(), positions.GetPos(number));
    EXPECT_EQ(positions.GetUse(number), 1);
    std::vector<CStadtHandle> listed;
    GetShipSeams().nations->GetTowns(town.GetNation(), listed);
    EXPECT_NE(std::find(listed.begin(), listed.end(), handle), listed.end());
    // Its public buildings.
    const CHouseList& houses = town.GetHouseList();
    for (uint8_t type : {NBuildings::kTavern, NBuildings::kShipyard, NBuildings::kChurch})
      EXPECT_NE(houses.FindFirst(type), CHouseHandle()) << int(type);
    EXPECT_GE(houses.GetStalls(), 1);
    // Five towers in a governor's seat, two elsewhere; the tower funds may have bought more.
    EXPECT_GE(houses.GetTowers(), town.HasFlags(NTownFlags::kGovernorSeat) && !town.HasFlags(NTownFlags::kViceroySeat) ? 5 : 2);
    EXPECT_TRUE(town.HasState(NTownState::kStandardBuildings));
    EXPECT_GT(town.GetPopulation(), 0);
    // Its merchant: an office with enterprises and houses, and a convoy that started with at
    // most four ships and may have bought more during the pre-run.
    const CHaendlerHandle merchant = town.GetLocalTrader();
    const CHaendler* trader = merchant.Get();
    ASSERT_NE(trader, nullptr);
    EXPECT_EQ(trader->GetKind(), NTraderCreation::kLocalTraderKind);
    EXPECT_EQ(trader->GetHomeTown(), handle);
    const CKontor* office = FindKontor(merchant, handle);
    ASSERT_NE(office, nullptr);
    EXPECT_GT(office->GetBuilding().GetEnterprises(), 0);
    EXPECT_GT(office->GetBuilding().GetResidential(), 0);
    for (CConvoyHandle convoy : trader->GetConvoys())
      if (const CKonvoi* c = convoy.Get()) {
        EXPECT_GE(c->GetShipCount(), 1);
        EXPECT_LE(c->GetShipCount(), CConvoyShips::kMaxShips);
      }
  });
  EXPECT_EQ(towns, 60u);

  // The player as the start table gives him, in the default start with its licence.
  const CHaendler& player = *GetPlayerHandle().Get();
  const CStadt& start = *player.GetHomeTown().Get();
  EXPECT_EQ(start.GetNation(), 0);
  EXPECT_TRUE(start.HasFlags(NTownFlags::kGovernorSeat));
  EXPECT_FALSE(start.HasFlags(NTownFlags::kViceroySeat));
  EXPECT_TRUE(start.GetTradeCounter().HoldsLicence());
  EXPECT_EQ(player.GetMoney(), 5000);
  ASSERT_EQ(player.GetConvoys().GetCount(), 1u);
  EXPECT_EQ(player.GetConvoys().begin()->Get()->GetShip(0)->GetType(), 2);
  EXPECT_TRUE(start.GetPlayerWarehouse() != CHouseHandle());
  EXPECT_EQ(world.GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);

  // Equal seeds and choices give the same game, byte for byte; save, load, save is the same.
  const std::vector<uint8_t> first = CProgramWorld::SaveImage();
  ChooseStart(-1, 2, 0);
  CProgramWorld::RunStages(2024);
  CProgramWorld::PreRunAndStart();
  const std::vector<uint8_t> second = CProgramWorld::SaveImage();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  std::vector<uint8_t> image = second;
  MemStream in(image.data(), image.size());
  GetSynchronisation().LoadFromStream(in, false);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_TRUE(CProgramWorld::SaveImage() == second);

  // The player founds a town a nation offers; the nation's offers are then spent.
  CNation& england = *world.GetNation(0);
  const uint8_t site = england.GetChosenTown(0);
  ASSERT_GE(site, 60);
  EXPECT_EQ(FoundTown(site, 4), CStadtHandle());
  EXPECT_EQ(FoundTown(site, world.GetNation(1)->GetChosenTown(0) == site ? 2 : 1), CStadtHandle());
  const CStadtHandle founded = FoundTown(site, 0);
  const CStadt* town = founded.Get();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetPos(), positions.GetPos(site));
  EXPECT_EQ(positions.GetUse(site), 1);
  EXPECT_TRUE(town->HasState(NTownState::kFounded));
  EXPECT_TRUE(town->GetTradeCounter().HoldsLicence());
  EXPECT_EQ(town->GetTradeCounter().GetValue(), town->GetTradeCounter().GetLimit());
  EXPECT_EQ(town->GetHouseList().GetStalls(), 1);
  for (uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(england.GetChosenTown(slot), 255);
  EXPECT_EQ(FoundTown(site, 0), CStadtHandle());
  // The spent slots read 255, which names no site.
  EXPECT_EQ(FoundTown(255, 0), CStadtHandle());

  // The world runs a year.
  CSynchronisation& sync = GetSynchronisation();
  for (uint32_t tick = 0; tick < CWelt::kTicksPerYear; ++tick) sync.DoTick(tick % 8 == 7);
  // The towns of the new game still live (the founded one waits for the settlers the player
  // brings).
  size_t alive = 0;
  world.Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt& town = *handle.Get();
    alive += town.GetTownNumber() < CWelt::kTownNumbers && town.GetPopulation() > 0 ? 1 : 0;
  });
  EXPECT_EQ(alive, 60u);
  EXPECT_TRUE(GetPlayerHandle().Get());
}

}  // namespace
