// The duel element: its strength from the ratio, who fights whom in a boarding, what the
// opponent is shown as, the result handed to the parent, when a battle offers a duel at all,
// and its record.

#include <gtest/gtest.h>

#include <vector>

#include "../ConvoyFixture.h"
#include "BattleScreens.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"

namespace {

// The map position at which each boarding opponent's sea convoy is created.
constexpr CMapPos kSea(1700, 450);

// A parent battle of any type that hears the duel's result; an ocean parent owns a sea battle.
class CParent : public CBaseElement {
 public:
  // The sea battle is built with this parent passed in, so an ocean parent owns a sea battle whose
  // owner is the parent itself.
  explicit CParent(EBattleType type) : type(type), sea(this) {}
  EBattleType GetType() const override { return type; }
  bool IsFinished() const override { return false; }
  void Save(MemStream&) override {}
  void Load(MemStream&, uint32_t) override {}
  bool Step() override { return false; }
  // Each result is appended in arrival order, so a test can compare the whole sequence the duel
  // forwarded, such as exactly {1}.
  void OnSubBattleResult(int32_t result) override { results.push_back(result); }
  CHaendlerHandle GetAttacker() const override { return attacker; }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  // Masking with 1 keeps any index inside the two-element array: 0, 2 and 4 give convoy 0, and odd
  // indices give convoy 1.
  CConvoyHandle GetConvoy(int32_t i) const override { return convoys[i & 1]; }
  CStadtHandle GetTown() const override { return town; }
  // Only an ocean parent exposes its sea battle; land and harbour parents return null, so a duel
  // under them finds no ships to take.
  CSeaBattle* GetSeaBattle() override { return type == BATTLE_OCEAN ? &sea : nullptr; }
  bool IsFighting() const override { return true; }
  bool AllowsSave() const override { return false; }

  EBattleType type;
  CSeaBattle sea;
  CHaendlerHandle attacker;
  CConvoyHandle convoys[2];
  CStadtHandle town;
  std::vector<int32_t> results;
};

class DuelBattleTest : public ConvoyFixture {
 protected:
  CParent& Parent(EBattleType type) {
    // The parent is registered through AddBattle, so it gets a battle handle that a duel can name
    // as its parent. The test never deletes it.
    auto* parent = new CParent(type);
    AddBattle(parent);
    return *parent;
  }
  // The cast is unchecked, so the handle must name a live duel. Once the duel has been removed,
  // this dereferences null.
  static CDuelBattle& Duel(CBattleHandle handle) { return *static_cast<CDuelBattle*>(handle.Get()); }

  // An ocean parent in which the player's ship (convoy 0) boards the opponent's (convoy 1).
  CParent& Boarding(int32_t opponentType, uint32_t opponentFlags = 0) {
    CKonvoi& mine = world->AddTraderConvoy(player, towns[0], {TYP_KORVETTE});
    CKonvoi& theirs = world->AddSeaConvoy(opponentType, 1, kSea, {TYP_KORVETTE});
    theirs.SetConvoyFlags(opponentFlags);
    CParent& parent = Parent(BATTLE_OCEAN);
    parent.attacker = player;
    parent.convoys[0] = mine.GetHandle();
    parent.convoys[1] = theirs.GetHandle();
    // Both convoys enter the parent's battle before their ships join the arena.
    mine.EnterBattle(parent.GetHandle());
    theirs.EnterBattle(parent.GetHandle());
    // The arena is set up before any ship is added to it.
    parent.sea.SetupArena(false, 255, 0);
    for (CKonvoi* c : {&mine, &theirs}) {
      const uint8_t slot = parent.sea.AddShip(c->GetShip(0)->GetHandle(), false);
      // Each convoy contributes its first ship, and the ship is put in the boarding state. The
      // boarding test then expects convoy 0's ship as the player's and convoy 1's ship as the
      // opponent's.
      parent.sea.GetShip(slot)->SetState(SEASHIP_BOARDING_ALT);
    }
    return parent;
  }
};

// The factor is the square root of the ratio's magnitude, as a percentage clamped to 70..130. The
// base is the larger of 100 and the factor. For 0.25, the root is 0.5, which gives 50, clamped to
// 70, with base 100. For 4.0, the root 2 gives 200, clamped to 130, with base 130. For -1.21, the
// root of 1.21 gives 110.
TEST_F(DuelBattleTest, TheStrengthFactorIsTheRootOfTheRatioWithinSeventyAndOneHundredThirty) {
  struct SCase {
    float ratio;
    uint32_t factor, base;
  };
  for (const SCase& c : {SCase{0.25f, 70, 100}, SCase{4.0f, 130, 130}, SCase{1.21f, 110, 110}, SCase{-1.21f, 110, 110},
                         SCase{0.81f, 90, 100}}) {
    SCOPED_TRACE(c.ratio);
    CParent& parent = Parent(BATTLE_LAND);
    CDuelBattle& duel = Duel(NewDuelBattle(parent.GetHandle(), c.ratio, 7));
    EXPECT_EQ(duel.GetStrengthFactor(), c.factor);
    EXPECT_EQ(duel.GetStrengthBase(), c.base);
    // The player starts at the factor's health, out of a maximum equal to the base. The opponent
    // always starts at 100.
    EXPECT_EQ(duel.GetPlayerHealth(), c.factor);
    EXPECT_EQ(duel.GetMaxHealth(), c.base);
    EXPECT_EQ(duel.GetOpponentHealth(), 100u);
    EXPECT_EQ(duel.GetStamina(0), 1000u);
    EXPECT_EQ(duel.GetParameter(), 7u);
    EXPECT_EQ(duel.GetPlace(), BATTLE_LAND);
    EXPECT_EQ(duel.GetState(), CDuelBattle::kOpen);
  }
}

TEST_F(DuelBattleTest, TheResultGoesToTheParentAndTheDuelClosesItsPageAndEnds) {
  CBattleScreens screens;
  for (int32_t result : {0, 1}) {
    SCOPED_TRACE(result);
    // One page object serves both rounds, so its call log is emptied before each round.
    screens.calls.clear();
    CParent& parent = Parent(BATTLE_LAND);
    const CBattleHandle handle = NewDuelBattle(parent.GetHandle(), 1.0f, 0);
    CDuelBattle& duel = Duel(handle);
    // The first two steps return true and leave the duel fighting; the result arrives only through
    // OnSubBattleResult.
    EXPECT_TRUE(duel.Step());
    EXPECT_TRUE(duel.Step());
    EXPECT_TRUE(duel.IsFighting());
    // The won counter is static and shared across duels, so only its change is checked: +1 for
    // result 0, +0 for result 1.
    const int32_t wonBefore = CDuelBattle::GetDuelsWon();
    duel.OnSubBattleResult(result);
    EXPECT_EQ(parent.results, std::vector<int32_t>{result});
    EXPECT_EQ(duel.PlayerWon(), result == 0);
    EXPECT_FALSE(duel.Step());
    EXPECT_TRUE(duel.IsFinished());
    EXPECT_EQ(CDuelBattle::GetDuelsWon(), wonBefore + (result == 0 ? 1 : 0));
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"duel", "end duel"}));
    // The step after the finishing one removes the duel, so its handle no longer resolves.
    duel.Step();
    EXPECT_EQ(handle.Get(), nullptr);
  }
}

TEST_F(DuelBattleTest, ADuelItsPageCannotShowReportsWhileOpeningAndEndsOnItsNextStep) {
  // The page reports the loss of a duel it cannot show while the duel opens it.
  class CFailingPage : public CBattleScreens {
   public:
    void EnterDuel(CBattleHandle duel) override {
      CBattleScreens::EnterDuel(duel);
      // The loss is reported from inside EnterDuel, that is, during the duel's own first Step. The
      // parent must still receive it, and that Step still returns true.
      duel.Get()->OnSubBattleResult(1);
    }
  } screens;
  CParent& parent = Parent(BATTLE_LAND);
  const CBattleHandle handle = NewDuelBattle(parent.GetHandle(), 1.0f, 0);
  EXPECT_TRUE(Duel(handle).Step());
  EXPECT_EQ(parent.results, std::vector<int32_t>{1});
  // The reported result ends the duel on the following step, exactly as a result given after
  // opening does.
  EXPECT_FALSE(Duel(handle).Step());
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"duel", "end duel"}));
  Duel(handle).Step();
  EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(DuelBattleTest, AWonDuelOfAHarbourBattleShowsItsTownAndAGoneParentEndsTheDuelAtOnce) {
  CBattleScreens screens;
  CParent& harbour = Parent(BATTLE_HARBOUR);
  harbour.town = towns[1];
  harbour.attacker = player;
  CDuelBattle& duel = Duel(NewDuelBattle(harbour.GetHandle(), 1.0f, 0));
  EXPECT_EQ(duel.GetTown(), towns[1]);
  EXPECT_EQ(duel.GetOpponentKind(), CDuelBattle::kOpponentTown);
  EXPECT_EQ(duel.GetOpponentNation(), Town(1).GetNation());
  // A harbour opponent is shown as its town: the town's nation, and a guard kind chosen by the
  // town's wealth level.
  EXPECT_EQ(duel.GetOpponentAppearance(), CDuelBattle::GuardKind(Town(1).GetWealthLevel()));
  duel.OnSubBattleResult(0);
  duel.Step();
  // After a won duel and one more step, the page shows the parent's town.
  EXPECT_EQ(screens.current, towns[1]);

  CParent& gone = Parent(BATTLE_LAND);
  const CBattleHandle parent = gone.GetHandle();
  // The parent leaves the battle array, so its handle resolves to nothing before the duel is
  // created. The duel is then finished from the start.
  GetBattleArray()->Remove(parent);
  EXPECT_TRUE(Duel(NewDuelBattle(parent, 1.0f, 0)).IsFinished());
}

TEST_F(DuelBattleTest, InABoardingThePlayersAndTheOpponentsShipsFightAndTheOpponentIsShownByHisConvoy) {
  struct SCase {
    int32_t type;
    uint32_t flags;
    uint8_t kind;
  };
  // The convoy type decides the opponent kind, except for a mission convoy, where the pirate flag
  // makes it a pirate. A plain pirate convoy counts as "other".
  for (const SCase& c : {SCase{CONVOY_TRANSPORT, 0, CDuelBattle::kOpponentNavy},
                         SCase{CONVOY_MILITARY, 0, CDuelBattle::kOpponentNavy},
                         SCase{CONVOY_TREASURE, 0, CDuelBattle::kOpponentNavy},
                         SCase{CONVOY_BUCCANEER, 0, CDuelBattle::kOpponentBuccaneer},
                         SCase{CONVOY_PIRATE, 0, CDuelBattle::kOpponentOther},
                         SCase{CONVOY_MISSION, CONVOY_FLAG_PIRATE, CDuelBattle::kOpponentPirate}}) {
    SCOPED_TRACE(c.type);
    CParent& parent = Boarding(c.type, c.flags);
    CDuelBattle& duel = Duel(NewDuelBattle(parent.GetHandle(), 1.0f, 0));
    EXPECT_EQ(duel.GetPlayerShip(), parent.convoys[0].Get()->GetShip(0)->GetHandle());
    EXPECT_EQ(duel.GetOpponentShip(), parent.convoys[1].Get()->GetShip(0)->GetHandle());
    EXPECT_EQ(duel.GetOpponentKind(), c.kind);
    EXPECT_EQ(duel.GetOpponentNation(), parent.convoys[1].Get()->GetNation());
    EXPECT_EQ(duel.GetPlace(), BATTLE_OCEAN);
  }
}

TEST_F(DuelBattleTest, ABattleOffersADuelOnlyWithADuelPageAndAnOpponentWhoFences) {
  CBattleScreens screens;
  CParent& parent = Boarding(CONVOY_MILITARY);
  // Without a duel page, StartDuel returns an empty handle even for a military opponent.
  EXPECT_EQ(StartDuel(parent.GetHandle()), CBattleHandle());
  screens.duelPage = true;
  const CBattleHandle handle = StartDuel(parent.GetHandle());
  ASSERT_NE(handle.Get(), nullptr);
  // Captains of level 0 on both sides: r = 1.
  EXPECT_EQ(Duel(handle).GetStrengthFactor(), 100u);
  EXPECT_EQ(Duel(handle).GetParameter(), 0u);

  // The no-fencing flag makes StartDuel refuse even when a duel page exists.
  CParent& refuses = Boarding(CONVOY_MILITARY, CONVOY_FLAG_NO_FENCING);
  EXPECT_EQ(StartDuel(refuses.GetHandle()), CBattleHandle());
}

TEST_F(DuelBattleTest, ADuelSavesAndLoadsItsFieldsAndOpensItsPageAgain) {
  CParent& parent = Parent(BATTLE_HARBOUR);
  parent.town = towns[2];
  // A ratio of 4.0 clamps the factor to 130, which the loaded copy must keep.
  CDuelBattle& duel = Duel(NewDuelBattle(parent.GetHandle(), 4.0f, 0));
  duel.Step();
  duel.SetStamina(1, 420);
  duel.SetExhausted(0, 1);
  std::vector<uint8_t> bytes(256), again(256);
  MemStream saved(bytes.data(), bytes.size());
  duel.Save(saved);
  // Eleven four-byte values plus nine more bytes, 53 bytes in all; the resave below must match
  // this length.
  EXPECT_EQ(saved.GetOffset(), 11u * 4 + 9);
  CDuelBattle loaded;
  MemStream reader(bytes.data(), saved.GetOffset());
  loaded.Load(reader, 2000);
  EXPECT_EQ(loaded.GetParent(), parent.GetHandle());
  EXPECT_EQ(loaded.GetTown(), towns[2]);
  EXPECT_EQ(loaded.GetStrengthFactor(), 130u);
  EXPECT_EQ(loaded.GetStamina(1), 420u);
  EXPECT_EQ(loaded.GetExhausted(0), 1);
  // The opening step had run before the save, yet the loaded duel reports kOpen, so it goes
  // through the opening again and reopens its page.
  EXPECT_EQ(loaded.GetState(), CDuelBattle::kOpen);
  MemStream resaved(again.data(), again.size());
  loaded.Save(resaved);
  EXPECT_EQ(resaved.GetOffset(), saved.GetOffset());

  // A record cut to four bytes must make Load throw instead of reading past its end.
  MemStream shortData(bytes.data(), 4);
  EXPECT_ANY_THROW(loaded.Load(shortData, 2000));
}

}  // namespace
