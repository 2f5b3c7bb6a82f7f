#pragma once
// The convoy tests' world: real convoys on the real chart, with a handful of towns of the four
// nations at their harbours, a computer trader and the human player.

#include <gtest/gtest.h>

#include <memory>

#include "support/ConvoyWorld.h"

class ConvoyFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_pChart = std::make_unique<CRealChart>(); }
  static void TearDownTestSuite() { s_pChart.reset(); }

  void SetUp() override {
    ASSERT_TRUE(s_pChart->loaded);
    world = std::make_unique<CConvoyWorld>();
    // Pensacola (0), Tampa (1), the Florida Keys (2), New Orleans (3) and Biloxi (4).
    const int places[] = {3, 5, 6, 1, 2};
    const uint8_t nationsOf[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) towns[i] = world->AddTownAt(nationsOf[i], s_pChart->positions[places[i]]).GetHandle();
    player = world->AddPlayer().GetHandle();
    trader = world->AddTrader(0).GetHandle();
  }
  void TearDown() override { world.reset(); }

  CStadt& Town(int i) { return *towns[i].Get(); }
  CKonvoi& Convoy(CConvoyHandle handle) { return *handle.Get(); }

  static inline std::unique_ptr<CRealChart> s_pChart;
  std::unique_ptr<CConvoyWorld> world;
  CStadtHandle towns[5];
  CHaendlerHandle player, trader;
};
