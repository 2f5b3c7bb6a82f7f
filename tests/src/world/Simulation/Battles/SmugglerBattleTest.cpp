// The smuggler battle: when the navy in port meets the player's smuggling convoy, what the
// player is offered, the evasion with its torn sails, the fight's outcome and the record.

#include <gtest/gtest.h>

#include <vector>

#include "../ConvoyFixture.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Battles/SmugglerBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"

namespace {

class SmugglerBattleTest : public ConvoyFixture {
 protected:
  // Builds the player's smuggling convoy of a corvette and a fluyt. Only the corvette's
  // battle-ship flag follows `armed`; the fluyt is always set to no battle ship, so `armed` alone
  // decides whether the convoy has a ship to fight with.
  CKonvoi& Smuggler(bool armed, int town = 0) {
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[town], {TYP_KORVETTE, TYP_FLEUTE});
    convoy.SetConvoyFlags(CONVOY_FLAG_SMUGGLE);
    convoy.GetShip(0)->SetBattleShip(armed);
    convoy.GetShip(1)->SetBattleShip(false);
    return convoy;
  }
  // A fully equipped military frigate is put inside the town, not just placed at its position. The
  // tests rely on that SHIPSTATE_TOWN state, and a convoy merely lying at the town's coordinates
  // would be at sea.
  CKonvoi& NavyInPort(int town = 0) {
    CKonvoi& navy = world->AddSeaConvoy(CONVOY_MILITARY, 0, Town(town).GetPos(), {TYP_FREGATTE});
    navy.FullyEquip();
    navy.EnterTown(towns[town]);
    return navy;
  }
  // Checked downcast that gives null when the handle no longer resolves or names a battle of
  // another type. That lets the tests both reach the smuggler battle and see that it has gone.
  static CSmugglerBattle* Smuggling(CBattleHandle h) {
    CBaseElement* e = h.Get();
    return e && e->GetType() == BATTLE_SMUGGLER ? static_cast<CSmugglerBattle*>(e) : nullptr;
  }
};

TEST_F(SmugglerBattleTest, WithoutTheNavyInPortNothingHappensAndWithoutABattleShipOnlyEvadingIsOffered) {
  CKonvoi& alone = Smuggler(true);
  // With no navy in port, the call adds no element to the battle array at all.
  NewSmugglerBattle(alone.GetHandle());
  EXPECT_EQ(GetBattleArray()->First(), nullptr);

  for (bool armed : {false, true}) {
    SCOPED_TRACE(armed);
    CKonvoi& mine = Smuggler(armed);
    CKonvoi& navy = NavyInPort();
    ASSERT_EQ(navy.GetState(), SHIPSTATE_TOWN);
    NewSmugglerBattle(mine.GetHandle());
    // The convoy may not be linked to the new battle until its first step. When its battle handle
    // is still empty, the battle is taken from the array's first element instead.
    CSmugglerBattle* battle = Smuggling(mine.GetBattle().GetIndex() == NHandle::kNoIndex ? GetBattleArray()->First()->GetHandle()
                                                                                         : mine.GetBattle());
    ASSERT_NE(battle, nullptr);
    // The first step ties both convoys to the battle. The second step asks the player's question.
    EXPECT_TRUE(battle->Step());
    EXPECT_EQ(mine.GetBattle(), battle->GetHandle());
    EXPECT_EQ(navy.GetBattle(), battle->GetHandle());
    EXPECT_TRUE(battle->Step());
    ASSERT_FALSE(world->questions.asked.empty());
    EXPECT_EQ(world->questions.asked.back().type, CSmugglerBattle::kQuestion);
    // The question's first field is 1 only when the smuggler has a battle ship, which the test
    // reads as a fight being offered besides evading. Unarmed, it is 0.
    EXPECT_EQ(world->questions.asked.back().first, armed ? 1u : 0u);
    // The battle refuses saving while its question is open.
    EXPECT_FALSE(battle->AllowsSave());
    // The array is cleared so that the next pass finds its own new battle as the first element.
    GetBattleArray()->Clear();
  }
}

TEST_F(SmugglerBattleTest, AConvoyThatLeftTheTownEndsTheBattleWithoutAQuestion) {
  CKonvoi& mine = Smuggler(true);
  NavyInPort();
  NewSmugglerBattle(mine.GetHandle());
  CSmugglerBattle* battle = Smuggling(GetBattleArray()->First()->GetHandle());
  mine.LeaveTown();
  // Once the convoy has left the town, the step returns false and the battle finishes without
  // putting any question.
  EXPECT_FALSE(battle->Step());
  EXPECT_TRUE(battle->IsFinished());
  EXPECT_TRUE(world->questions.asked.empty());
}

TEST_F(SmugglerBattleTest, EvadingTearsTheSailsWhenCaughtAndTheNavyKeepsTheTown) {
  CKonvoi& mine = Smuggler(false);
  CKonvoi& navy = NavyInPort();
  // Both ships start at 100 sails, so the check below can see them lowered.
  for (uint32_t i = 0; i < 2; ++i) mine.GetShip(i)->SetSails(100);
  NewSmugglerBattle(mine.GetHandle());
  const CBattleHandle handle = GetBattleArray()->First()->GetHandle();
  CSmugglerBattle* battle = Smuggling(handle);
  battle->Step();
  battle->Step();
  // Two steps bring the question. Answering evade makes the next step start an automatic
  // sub-battle and enter kEvading.
  battle->OnAnswer(CSmugglerBattle::kAnswerEvade);
  EXPECT_TRUE(battle->Step());
  ASSERT_EQ(battle->GetState(), CSmugglerBattle::kEvading);
  auto* automatic = static_cast<CAutoBattle*>(GetAutoBattle(battle->GetSubBattle()));
  ASSERT_NE(automatic, nullptr);
  // The automatic battle runs (newest first) until the smuggler sees it plunder; it has set
  // every sail to the ship's maximum.
  bool torn = false;
  for (int tick = 0; tick < 2000 && Smuggling(handle); ++tick) {
    for (CBaseElement* e = GetBattleArray()->First(); e;) {
      // The next handle is read before Step, because a finished element removes itself from the
      // array inside its own Step. The loop stops after 2,000 ticks or once the smuggler battle
      // has gone.
      CBaseElement* next = GetBattleArray()->Next(e->GetHandle());
      e->Step();
      e = next;
    }
    if (Smuggling(handle) && Smuggling(handle)->GetState() == CSmugglerBattle::kCaught && !torn) {
      torn = true;
      for (uint32_t i = 0; i < 2; ++i)
        if (const CSchiff* ship = mine.GetShip(i)) {
          // Torn sails must be at most three quarters of the maximum hull, with integer division.
          // A maximum of 100 allows 75; a maximum of 130 allows 130 - 32 = 98.
          EXPECT_LE(ship->GetSails(), ship->GetMaxHull() - ship->GetMaxHull() / 4);
        }
    }
  }
  EXPECT_TRUE(torn);
  EXPECT_EQ(Smuggling(handle), nullptr);
  // After the evasion the smuggler is back at sea, while the navy still lies in the town.
  EXPECT_EQ(mine.GetState(), SHIPSTATE_ONSEA);
  EXPECT_EQ(navy.GetState(), SHIPSTATE_TOWN);
}

TEST_F(SmugglerBattleTest, FightingStartsTheOceanBattleWhoseResultDecidesWhoHoldsTheTown) {
  // Result 2 is the only one counted as the navy losing; result 1 is a navy win.
  for (int32_t result : {1, 2}) {
    SCOPED_TRACE(result);
    CKonvoi& mine = Smuggler(true);
    CKonvoi& navy = NavyInPort();
    NewSmugglerBattle(mine.GetHandle());
    const CBattleHandle handle = GetBattleArray()->First()->GetHandle();
    CSmugglerBattle* battle = Smuggling(handle);
    battle->Step();
    battle->Step();
    battle->OnAnswer(0);
    EXPECT_TRUE(battle->Step());
    const auto* ocean = static_cast<COceanBattle*>(GetBattleArray()->First());
    ASSERT_EQ(ocean->GetType(), BATTLE_OCEAN);
    EXPECT_EQ(ocean->GetParent(), handle);
    // The ocean battle is the array's first element, with the smuggler battle as its parent and
    // the navy in convoy slot 0.
    EXPECT_EQ(ocean->GetConvoy(0), navy.GetHandle());
    // The ocean battle, newer, reports before the smuggler battle is stepped again.
    battle->OnSubBattleResult(result);
    EXPECT_EQ(battle->NavyWins(), result != 2);
    // The ocean battle is removed by hand and both convoys are sent to sea. The next smuggler step
    // then alone decides where they lie: the winner enters the town and the loser stays at sea.
    GetBattleArray()->Remove(ocean->GetHandle());
    mine.ReturnToSea();
    navy.ReturnToSea();
    battle->Step();
    EXPECT_EQ(mine.GetState(), result == 2 ? SHIPSTATE_TOWN : SHIPSTATE_ONSEA);
    EXPECT_EQ(navy.GetState(), result == 2 ? SHIPSTATE_ONSEA : SHIPSTATE_TOWN);
    // One more step ends the smuggler battle and removes it from the array.
    battle->Step();
    EXPECT_EQ(Smuggling(handle), nullptr);
    // The navy that kept the town would meet the next smuggler.
    CConvoyCreate::DeleteKonvoi(navy.GetHandle());
    CConvoyCreate::DeleteKonvoi(mine.GetHandle());
  }
}

TEST_F(SmugglerBattleTest, TheRecordSavesLoadsAndRefusesADamagedFlag) {
  CKonvoi& mine = Smuggler(true);
  NavyInPort();
  NewSmugglerBattle(mine.GetHandle());
  CSmugglerBattle& battle = *Smuggling(GetBattleArray()->First()->GetHandle());
  battle.Step();
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  // The record is six 32-bit values and one trailing byte, 25 bytes in all.
  ASSERT_EQ(image.size(), 6u * 4 + 1);
  CSmugglerBattle loaded;
  MemStream in(image.data(), image.size());
  loaded.Load(in, CSynchronisation::kSaveVersion);
  // Saving the loaded battle again must give back the same bytes.
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { loaded.Save(s); }), image);
  EXPECT_EQ(loaded.GetConvoy(1), mine.GetHandle());
  std::vector<uint8_t> bad = image;
  // The trailing byte is a flag that Load accepts only as 0 or 1, so 2 makes it throw.
  bad.back() = 2;
  MemStream badIn(bad.data(), bad.size());
  EXPECT_THROW(loaded.Load(badIn, CSynchronisation::kSaveVersion), CLoadExeption);
  // A new element is finished until it is set up: one loaded without data ends at once.
  EXPECT_TRUE(CSmugglerBattle().IsFinished());
}

}  // namespace
