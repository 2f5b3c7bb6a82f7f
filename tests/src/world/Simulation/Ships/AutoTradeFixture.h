#pragma once
// Automatic trade routes on the real chart: five towns known to the player, the player with
// real captains, and a player convoy lying in the first town whose captain can run a route.
// Route states that a test needs are set through the route's own save block.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Simulation/Captain.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Towns/TownFlags.h"
#include "support/NationWorld.h"

class AutoTradeFixture : public ::testing::Test {
 protected:
  using Bytes = std::vector<uint8_t>;
  static void SetUpTestSuite() { s_pChart = std::make_unique<CRealChart>(); }
  static void TearDownTestSuite() { s_pChart.reset(); }

  void SetUp() override {
    ASSERT_TRUE(s_pChart->loaded);
    world = std::make_unique<CCaptainWorld>();
    // Pensacola, Tampa, the Florida Keys, New Orleans and Biloxi.
    const int places[] = {3, 5, 6, 1, 2};
    const uint8_t nationsOf[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
      CStadt& town = world->AddTownAt(nationsOf[i], s_pChart->positions[places[i]]);
      town.SetStateBits(NTownState::kKnown);
      for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) town.AlterGoods(g, 200);
      towns[i] = town.GetHandle();
    }
    player = world->AddPlayer(1000000).GetHandle();
    convoy = world->AddTraderConvoy(player, towns[0], {TYP_FLEUTE}).GetHandle();
    SetSkills(2, 1, 1);
  }
  void TearDown() override { world.reset(); }

  CKonvoi& Convoy() { return *convoy.Get(); }
  CAutoTradeLogic& Route() { return *Convoy().GetAutoTradeRoute(); }
  void SetSkills(uint8_t navigation, uint8_t barter, uint8_t combat) {
    if (CCaptain* captain = Convoy().GetCaptainHandle().Get()) captain->SetLevels(navigation, barter, combat);
  }
  // A route through the towns given by index, every goods automatic.
  CAutoTradeLogic& MakeRoute(std::initializer_list<int> stations) {
    CAutoTradeLogic& route = Route();
    for (int i : stations) route.AddStation(towns[i]);
    return route;
  }
  Bytes SaveBlock() {
    return MemStream::SaveTwoPass([this](MemStream& s) { Route().Save(s); });
  }
  void LoadBlock(Bytes bytes) {
    MemStream in(bytes.data(), bytes.size());
    Route().Load(in, 2000);
  }
  // Offsets in the save block behind the serialised route.
  size_t RouteBytes() const { return 7 + 426 * size_t{convoy.Get()->FindAutoTradeRoute()->GetStationCount()}; }
  static void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // The running state: current station, route state, last traded station, active.
  void SetRunning(uint8_t current, uint32_t state, uint8_t lastTraded, bool active = true) {
    Bytes b = SaveBlock();
    const size_t r = RouteBytes();
    b[6] = current;
    b[r + 4] = active ? 1 : 0;
    PutU32(b, r + 5, state);
    b[r + 91] = lastTraded;
    LoadBlock(b);
  }
  // A current-trip figure (ticks, purchases, sales, ...).
  void SetTripFigure(CAutoTradeLogic::EFigure figure, int32_t value) {
    Bytes b = SaveBlock();
    PutU32(b, RouteBytes() + 9 + 8 * figure, static_cast<uint32_t>(value));
    LoadBlock(b);
  }
  int CountMessages(int32_t kind) const {
    int n = 0;
    for (const auto& m : world->messages) n += m.kind == kind;
    return n;
  }

  static inline std::unique_ptr<CRealChart> s_pChart;
  std::unique_ptr<CCaptainWorld> world;
  CStadtHandle towns[5];
  CHaendlerHandle player;
  CConvoyHandle convoy;
};
