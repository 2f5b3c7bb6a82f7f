// The choice battle: who is asked, what the question offers, what each answer starts, and the
// record that no save can hold with an open question.

#include <gtest/gtest.h>

#include <vector>

#include "../ConvoyStepFixture.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BattleHooks.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"

namespace {

// Every `AtSea` convoy starts here and every `Mine` convoy sails towards it, so both sides of a
// choice meet at one point.
constexpr CMapPos kSea(1700, 450);

// A battle that started a choice battle: it lies at a town and hears the result.
class CParentBattle : public CBaseElement {
 public:
  EBattleType GetType() const override { return BATTLE_COAST; }
  bool IsFinished() const override { return false; }
  void Save(MemStream&) override {}
  void Load(MemStream&, uint32_t) override {}
  bool Step() override { return false; }
  // Stores each result in the order it arrives, so a test can check both which result came and how
  // many.
  void OnSubBattleResult(int32_t result) override { results.push_back(result); }
  CHaendlerHandle GetAttacker() const override { return CHaendlerHandle(); }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t) const override { return CConvoyHandle(); }
  // Returns an unset town unless the test sets `town`; a called-off attack sends both convoys into
  // this town.
  CStadtHandle GetTown() const override { return town; }
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return true; }
  CStadtHandle town;
  std::vector<int32_t> results;
};

class ChooseBattleTest : public ConvoyStepFixture {
 protected:
  // Resets the battle hooks first, because a hook installed by a test can capture that test's
  // locals by reference and must not outlive it.
  void TearDown() override {
    GetBattleHooks() = SBattleHooks();
    ConvoyStepFixture::TearDown();
  }
  // A computer convoy with a single ship at `kSea`, fully equipped, with its escort ships chosen.
  CKonvoi& AtSea(int32_t type, uint8_t nation, uint8_t ship) {
    CKonvoi& convoy = world->AddSeaConvoy(type, nation, kSea, {ship});
    convoy.FullyEquip();
    convoy.ChooseEscortShips();
    return convoy;
  }
  // A player's trader convoy starting in `towns[0]`. Only the armed one gets a corvette, full
  // equipment and the battle-ship flag; the unarmed one gets a fluyt. It is already sailing to
  // `kSea`.
  CKonvoi& Mine(bool armed) {
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {armed ? TYP_KORVETTE : TYP_FLEUTE});
    if (armed) {
      convoy.FullyEquip();
      convoy.GetShip(0)->SetBattleShip(true);
    }
    EXPECT_TRUE(convoy.SailTo(kSea));
    return convoy;
  }
  // Yields null both when the element is gone and when the handle names another kind of battle, so
  // tests can tell a finished choice from a live one.
  static CChooseBattle* Choice(CBattleHandle h) {
    CBaseElement* e = h.Get();
    return e && e->GetType() == BATTLE_CHOOSE ? static_cast<CChooseBattle*>(e) : nullptr;
  }
  // Walks the whole battle array and adds one for each element of the given type.
  static int CountBattles(EBattleType type) {
    int n = 0;
    for (CBaseElement* e = GetBattleArray()->First(); e; e = GetBattleArray()->Next(e->GetHandle())) n += e->GetType() == type;
    return n;
  }
};

TEST_F(ChooseBattleTest, TwoComputerConvoysFightAutomaticallyAndThePlayerIsAskedWhetherHeCanFight) {
  CKonvoi& pirates = AtSea(CONVOY_PIRATE, 4, TYP_KORVETTE);
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 0, TYP_KORVETTE);
  NewChooseBattle(pirates.GetHandle(), navy.GetHandle(), CBattleHandle());
  // Between two computer convoys no question is asked: the choice is skipped and an automatic
  // battle starts straight away.
  EXPECT_EQ(CountBattles(BATTLE_CHOOSE), 0);
  EXPECT_EQ(CountBattles(BATTLE_AUTO), 1);
  EXPECT_NE(GetAutoBattle(pirates.GetBattle()), nullptr);

  // Attacked without an automatic route, and with or without a battle ship.
  for (bool armed : {false, true}) {
    SCOPED_TRACE(armed);
    world->questions.asked.clear();
    CKonvoi& raiders = AtSea(CONVOY_PIRATE, 4, TYP_KORVETTE);
    CKonvoi& mine = Mine(armed);
    NewChooseBattle(raiders.GetHandle(), mine.GetHandle(), CBattleHandle());
    CChooseBattle* choice = Choice(mine.GetBattle());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(raiders.GetBattle(), mine.GetBattle());
    EXPECT_EQ(mine.GetState(), SHIPSTATE_BATTLE);
    EXPECT_FALSE(choice->AllowsSave());
    // Stepping twice still asks only once, so a repeated step must not repeat the question.
    EXPECT_TRUE(choice->Step());
    EXPECT_TRUE(choice->Step());
    ASSERT_EQ(world->questions.asked.size(), 1u) << "asked once";
    const convoyfake::SQuestion& q = world->questions.asked[0];
    EXPECT_EQ(q.type, CChooseBattle::kQuestion);
    EXPECT_EQ(q.subject, mine.GetBattle().GetValue());
    // The question's first value is 1 only when the player has a battle ship.
    EXPECT_EQ(q.first, armed ? 1u : 0u);
    EXPECT_EQ(choice->GetQuestion(), 0);
    EXPECT_TRUE(GetSynchronisation().IsBattleFastMode());
  }
}

TEST_F(ChooseBattleTest, EvadingStartsTheAutomaticBattleUnderTheSameParentAndALateAnswerIsIgnored) {
  auto* parent = new CParentBattle();
  const CBattleHandle p = AddBattle(parent);
  CKonvoi& raiders = AtSea(CONVOY_PIRATE, 4, TYP_KORVETTE);
  CKonvoi& mine = Mine(true);
  NewChooseBattle(raiders.GetHandle(), mine.GetHandle(), p);
  const CBattleHandle h = mine.GetBattle();
  ASSERT_NE(Choice(h), nullptr);
  Choice(h)->Step();
  // Answer 1 from the attacked player starts an automatic battle, and the choice gives up its
  // convoys.
  Choice(h)->OnAnswer(1);
  EXPECT_TRUE(Choice(h)->IsFinished());
  EXPECT_EQ(Choice(h)->GetConvoy(0), CConvoyHandle());
  CBaseElement* automatic = GetAutoBattle(mine.GetBattle());
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(automatic->GetConvoy(0), raiders.GetHandle());
  EXPECT_EQ(automatic->GetConvoy(1), mine.GetHandle());
  EXPECT_EQ(static_cast<CAutoBattle*>(automatic)->GetParent(), p);
  // After the choice has finished, later answers of either kind start nothing more.
  Choice(h)->OnAnswer(1);
  Choice(h)->OnAnswer(0);
  EXPECT_EQ(CountBattles(BATTLE_AUTO), 1);
  // A finished choice returns false from `Step`, and it is then removed from the array, so its
  // handle no longer resolves.
  EXPECT_FALSE(Choice(h)->Step());
  EXPECT_EQ(h.Get(), nullptr);
}

TEST_F(ChooseBattleTest, APlayerWhoCallsHisAttackOffTellsTheParentAndMayAttackAgainAtOnce) {
  auto* parent = new CParentBattle();
  parent->town = towns[1];
  const CBattleHandle p = AddBattle(parent);
  CKonvoi& mine = Mine(false);
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 1, TYP_KORVETTE);
  // The waiting time is set ahead so that the check below shows that calling the attack off clears
  // it.
  mine.SetNotBefore(GetWelt().GetGameTime() + 500);
  NewChooseBattle(mine.GetHandle(), navy.GetHandle(), p);
  const CBattleHandle h = mine.GetBattle();
  ASSERT_NE(Choice(h), nullptr);
  Choice(h)->Step();
  Choice(h)->OnAnswer(1);
  EXPECT_EQ(parent->results, std::vector<int32_t>{CChooseBattle::kResultCalledOff});
  EXPECT_EQ(mine.GetNotBefore(), 0u);
  // Both go into the parent's town; nothing else starts.
  EXPECT_EQ(mine.GetTownHandle(), towns[1]);
  EXPECT_EQ(navy.GetTownHandle(), towns[1]);
  EXPECT_EQ(CountBattles(BATTLE_AUTO), 0);
}

TEST_F(ChooseBattleTest, FightingStartsThePlayedBattleOnceItExistsAndAGoneConvoyStartsNothing) {
  std::vector<CConvoyHandle> played;
  // The hook takes the place of the played sea battle and returns an empty handle, so no battle
  // takes the convoy and it stays on the chart.
  GetBattleHooks().newShipBattle = [&](CConvoyHandle a, CConvoyHandle d, CBattleHandle) {
    played = {a, d};
    return CBattleHandle();
  };
  CKonvoi& mine = Mine(true);
  CKonvoi& navy = AtSea(CONVOY_MILITARY, 1, TYP_KORVETTE);
  NewChooseBattle(mine.GetHandle(), navy.GetHandle(), CBattleHandle());
  Choice(mine.GetBattle())->OnAnswer(CChooseBattle::kAnswerFight);
  EXPECT_EQ(played, (std::vector<CConvoyHandle>{mine.GetHandle(), navy.GetHandle()}));
  EXPECT_TRUE(mine.IsOnChart()) << "back at sea until the played battle takes it";

  played.clear();
  CKonvoi& raiders = AtSea(CONVOY_PIRATE, 4, TYP_KORVETTE);
  NewChooseBattle(raiders.GetHandle(), mine.GetHandle(), CBattleHandle());
  const CBattleHandle h = mine.GetBattle();
  // Deleting the attacker before the answer shows that fighting a convoy that no longer exists
  // starts neither a played nor an automatic battle.
  CConvoyCreate::DeleteKonvoi(raiders.GetHandle());
  Choice(h)->OnAnswer(1);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(CountBattles(BATTLE_AUTO), 0);
  EXPECT_TRUE(mine.IsOnChart());
  EXPECT_TRUE(Choice(h)->IsFinished());
}

TEST_F(ChooseBattleTest, TheRecordLoadsWithItsQuestionAskedAgainAndADamagedOneIsRefused) {
  CKonvoi& raiders = AtSea(CONVOY_PIRATE, 4, TYP_KORVETTE);
  CKonvoi& mine = Mine(false);
  NewChooseBattle(raiders.GetHandle(), mine.GetHandle(), CBattleHandle());
  CChooseBattle& choice = *Choice(mine.GetBattle());
  choice.Step();
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& out) { choice.Save(out); });
  // The record holds six 4-byte values followed by one single byte, 25 bytes in all.
  ASSERT_EQ(bytes.size(), 6u * 4 + 1);
  CChooseBattle copy;
  MemStream in(bytes.data(), bytes.size());
  copy.Load(in, 2000);
  EXPECT_EQ(copy.GetConvoy(0), raiders.GetHandle());
  // Both index 1 and index 7 give the defender's convoy.
  EXPECT_EQ(copy.GetConvoy(7), mine.GetHandle());
  EXPECT_EQ(copy.GetDefender(), player);
  // A loaded choice holds no question, so it is asked again after loading.
  EXPECT_EQ(copy.GetQuestion(), CChooseBattle::kNoQuestion);
  EXPECT_FALSE(copy.IsFinished());

  // A handle of another type reads as unset.
  std::vector<uint8_t> foreign = bytes;
  foreign[6] = static_cast<uint8_t>((foreign[6] & 0xE0) | CConvoyHandle::kType);  // the defender's type bits
  CChooseBattle other;
  MemStream in2(foreign.data(), foreign.size());
  other.Load(in2, 2000);
  EXPECT_EQ(other.GetDefender(), CHaendlerHandle());
  // Only the mistyped field is lost; the convoy at index 1 still reads correctly.
  EXPECT_EQ(other.GetConvoy(1), mine.GetHandle());

  std::vector<uint8_t> bad = bytes;
  // The value 2 in the final single byte is refused.
  bad.back() = 2;
  CChooseBattle broken;
  MemStream in3(bad.data(), bad.size());
  EXPECT_THROW(broken.Load(in3, 2000), CLoadExeption);
  // A record one byte short is refused too, not read past its end.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  CChooseBattle shorter;
  MemStream in4(cut.data(), cut.size());
  EXPECT_THROW(shorter.Load(in4, 2000), CLoadExeption);
}

}  // namespace
