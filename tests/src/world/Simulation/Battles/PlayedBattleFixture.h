#pragma once
// The played battles' world: the convoy tests' towns and traders with the default battle
// constants, a first-level game and the two generators seeded alike for every test.

#include "../ConvoyFixture.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/IniFile.h"
#include "support/SeaBattleWorld.h"

class PlayedBattleFixture : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    GetBattleConstants().Load(NPlexa::CIniFile(""));
    GetGameInfo().m_uLevel = 1;
    GetSynchronisation().GetRandom().Seed(5);
    GetWelt().GetRandom().Seed(6);
  }
  void TearDown() override {
    GetSynchronisation().Resume();
    ConvoyFixture::TearDown();
  }
  // A fleet of n ships lying in town 0 (or the given town): the player's, all his battle ships,
  // or pirates at sea.
  CKonvoi& Fleet(bool players, int n, int town = 0) {
    CKonvoi& convoy = BattleFleet(*world, players ? player : CHaendlerHandle(), towns[town], n);
    if (players)
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
        if (CSchiff* ship = convoy.GetShip(i)) ship->SetBattleShip(true);
    return convoy;
  }
};
