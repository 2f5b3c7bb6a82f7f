#pragma once
// The sea battle on the convoy fixture's chart: the tests' battle element owning a CSeaBattle
// (stood in for the ocean battle's type while a test runs), the player's and the pirates'
// convoys taken into it (support/SeaBattleWorld.h); the ships sail and fight by the battle's
// own rules.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../Simulation/ConvoyFixture.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "support/SeaBattleWorld.h"

class SeaBattleFixture : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    m_Previous = CBaseElement::ReplaceFactory(BATTLE_OCEAN, &CTestSeaBattle::Make);
    GetSynchronisation().GetRandom().Seed(5);
    GetGameInfo().m_uLevel = 1;
    GetGameInfo().m_uAttribute = 0;
  }
  void TearDown() override {
    GetSeaBattleSeams() = SSeaBattleSeams();
    GetSynchronisation().SetFastForward(false);
    CBaseElement::ReplaceFactory(BATTLE_OCEAN, m_Previous);
    ConvoyFixture::TearDown();
  }

  CTestSeaBattle& NewBattle(CKonvoi& attacker, CKonvoi& defender, uint8_t variant = 10) {
    return NewSeaBattle(attacker, defender, variant);
  }
  static std::vector<uint8_t> AddShips(CSeaBattle& battle, const CKonvoi& convoy) { return AddConvoyShips(battle, convoy); }
  // The player's convoy of `own` ships against pirates of `pirates` ships (1..10 each), all
  // in the battle (the player's first).
  CTestSeaBattle& PlayerAgainstPirates(int own, int pirates) {
    CKonvoi& mine = Fleet(true, own);
    CKonvoi& theirs = Fleet(false, pirates);
    CTestSeaBattle& element = NewBattle(mine, theirs);
    AddShips(element.battle, mine);
    AddShips(element.battle, theirs);
    return element;
  }
  CKonvoi& Fleet(bool players, int n) { return BattleFleet(*world, players ? player : CHaendlerHandle(), towns[0], n); }
  static std::vector<uint8_t> Saved(const CSeaBattle& battle) {
    return MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  }
  // Where a load stops, as "source:line", "" when it loads.
  static std::string LoadFailure(CSeaBattle& battle, std::vector<uint8_t> image) {
    try {
      MemStream in(image.data(), image.size());
      battle.Load(in, CSynchronisation::kSaveVersion);
    } catch (const CLoadExeption& e) {
      return std::string(e.GetFile()) + ":" + std::to_string(e.GetLine());
    }
    return "";
  }
  static std::string ThrownText(const std::function<void()>& f) {
    try {
      f();
    } catch (const CException& e) {
      return e.Text();
    }
    return "";
  }

 private:
  CBaseElement::Factory m_Previous = nullptr;
};
