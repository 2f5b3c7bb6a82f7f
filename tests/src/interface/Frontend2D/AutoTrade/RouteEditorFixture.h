#pragma once
// The route editor over the real chart: five towns the player knows and trades with, the
// player's convoy of one fleute in the first of them with a captain able to run a route, the
// game menu bound to a game screen (for its message boxes and counts), the layout templates of
// 1024 x 768, and a main-game state whose pausing the test watches.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/AutoTrade/AutoTradeCenter.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "../InterfaceFixture.h"
#include "Simulation/Captain.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "support/GameMenuWorld.h"
#include "support/NationWorld.h"

// The main-game state as the editor pauses and resumes it.
class CWatchedGame : public IMainGameState {
 public:
  void ResumeGame() override {
    running = true;
    ++resumes;
  }
  void PauseGame() override {
    running = false;
    ++pauses;
  }
  bool IsGameRunning() const override { return running; }
  void Reset(bool isRunning) {
    running = isRunning;
    pauses = resumes = 0;
  }
  int GetDisplaySize() const override { return 0; }
  bool running = true;
  int pauses = 0, resumes = 0;
};

class RouteEditorTest : public InterfaceTest {
 protected:
  using Bytes = std::vector<uint8_t>;
  static void SetUpTestSuite() { s_chart = std::make_unique<CRealChart>(); }
  static void TearDownTestSuite() { s_chart.reset(); }

  void SetUp() override {
    ASSERT_TRUE(s_chart->loaded);
    InterfaceTest::SetUp();
    InitTextFormats();
    w.Prepare();
    world = std::make_unique<CCaptainWorld>();
    // Pensacola, Tampa, the Florida Keys, New Orleans and Biloxi.
    const int places[] = {3, 5, 6, 1, 2};
    const uint8_t nationsOf[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
      CStadt& town = world->AddTownAt(nationsOf[i], s_chart->positions[places[i]]);
      town.SetStateBits(NTownState::kKnown);
      towns[i] = town.GetHandle();
    }
    player = world->AddPlayer(1000000).GetHandle();
    for (uint8_t n = 0; n < 4; ++n) player.Get()->SetReputation(n, 60);
    convoy = world->AddTraderConvoy(player, towns[0], {TYP_FLEUTE}).GetHandle();
    SetSkills(2, 1, 1);
    w.BindMenu();
    GetOptions().Settings().pauseGame = 0;
    // The program's test stand-in returns after the test, for the tests after it in the process.
    savedGame = GetGameStates().mainGame;
    GetGameStates().mainGame = [this] { return &game; };
  }
  void TearDown() override {
    centre.reset();
    GetGameStates().mainGame = savedGame;
    GetOptions().Settings().pauseGame = 0;
    w.Tear();
    world.reset();
    InterfaceTest::TearDown();
  }

  CKonvoi& Convoy() { return *convoy.Get(); }
  CAutoTradeLogic& Route() { return *Convoy().GetAutoTradeRoute(); }
  void SetSkills(uint8_t navigation, uint8_t barter, uint8_t combat) {
    if (CCaptain* captain = Convoy().GetCaptainHandle().Get()) captain->SetLevels(navigation, barter, combat);
  }
  CAutoTradeCenter& Centre() {
    if (!centre) {
      centre = std::make_unique<CAutoTradeCenter>();
      centre->SetGameMenu(w.menu.get());
      centre->SetConvoy(convoy);
    }
    return *centre;
  }
  // The towns of the route's stations.
  std::vector<CStadtHandle> RouteTowns() {
    std::vector<CStadtHandle> out;
    for (uint8_t i = 0; i < Route().GetStationCount(); ++i) out.push_back(Route().GetStation(i)->GetTown());
    return out;
  }
  std::vector<int32_t> DraftIds() {
    std::vector<int32_t> ids;
    for (const auto& s : Centre().GetDraft().Stations()) ids.push_back(s->id);
    return ids;
  }
  Bytes RouteBytes() {
    return MemStream::SaveTwoPass([this](MemStream& s) { Route().SerializeRoute(s); });
  }
  Bytes SaveBlock() {
    return MemStream::SaveTwoPass([this](MemStream& s) { Route().Save(s); });
  }
  int StopMessages(uint8_t reason) const {
    int n = 0;
    for (const auto& m : world->messages) n += m.kind == CAutoTradeLogic::kStopMessage && (m.b & reason) != 0;
    return n;
  }
  NPlexa::CDrawable* Control(const std::string& name) { return FindAnyControl(name); }
  bool Shown(const std::string& name) {
    const NPlexa::CDrawable* d = FindAnyControl(name);
    return d && d->IsShown();
  }
  // A real click at the middle of a drawable.
  void ClickOn(const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  static inline std::unique_ptr<CRealChart> s_chart;
  gamemenu::SGameMenuWorld w;
  std::unique_ptr<CCaptainWorld> world;
  CStadtHandle towns[5];
  CHaendlerHandle player;
  CConvoyHandle convoy;
  CWatchedGame game;
  std::function<IMainGameState*()> savedGame;
  std::unique_ptr<CAutoTradeCenter> centre;
};
