// The ocean battle: whole battles played headless to their end (the player's ships left on
// automatic control, every question answered), run twice alike; a battle won by the escorts
// after the flagship sank; the battles without a fight; the cargo the damaged ships take down;
// and the record's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "PlayedBattleFixture.h"
#include "BattleScreens.h"
#include "Base/SfxPlayer.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/IniFile.h"
#include "support/SeaBattleWorld.h"

namespace {

class OceanBattleTest : public PlayedBattleFixture {
 protected:
  static COceanBattle* Ocean(CBattleHandle h) {
    CBaseElement* e = h.Get();
    return e && e->GetType() == BATTLE_OCEAN ? static_cast<COceanBattle*>(e) : nullptr;
  }
  // Steps the battle as the synchronisation would until it is gone: the player lets it run
  // with his ships on automatic control (the lead steered by the gunner when asked, or given
  // the player's `orders` each tick of the fight) and answers each question with `answer`.
  // Gives the question types asked, in order; empty when it did not end in time.
  std::vector<int32_t> Play(CBattleHandle handle, int32_t answer = 0, bool gunner = false, uint32_t limit = 60000,
                            const std::function<void(CSeaBattle&)>& orders = nullptr) {
    std::vector<int32_t> asked;
    size_t seen = world->questions.asked.size();
    for (ticks = 0; ticks < limit; ++ticks) {
      COceanBattle* battle = Ocean(handle);
      if (!battle) return asked;
      if (battle->GetState() == COceanBattle::kReady && !GetSynchronisation().IsRunning()) {
        GetSynchronisation().Resume();
        COceanBattle::FightOnAutomatic(*battle->GetSeaBattle());
      }
      if (gunner && battle->GetState() == COceanBattle::kFighting) PlayerGunner(*battle->GetSeaBattle());
      if (orders && battle->GetState() == COceanBattle::kFighting) orders(*battle->GetSeaBattle());
      battle->Step();
      if (!Ocean(handle)) return asked;
      while (seen < world->questions.asked.size()) {
        const auto question = world->questions.asked[seen++];
        asked.push_back(question.type);
        if (question.subject == handle.GetValue()) battle->OnAnswer(answer);
      }
    }
    ADD_FAILURE() << "the battle did not end";
    return {};
  }
  uint32_t ticks = 0;
  // Every ship of the convoys lies in the convoy that lists it, and no convoy is in a battle.
  static void ExpectSettled(std::initializer_list<CConvoyHandle> convoys) {
    for (const CConvoyHandle h : convoys) {
      const CKonvoi* c = h.Get();
      if (!c) continue;
      EXPECT_NE(c->GetState(), SHIPSTATE_BATTLE);
      EXPECT_EQ(c->GetBattle().GetIndex(), NHandle::kNoIndex);
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
        if (const CSchiff* ship = c->GetShip(i)) {
          EXPECT_EQ(ship->GetConvoy(), h);
        }
    }
  }
};

TEST_F(OceanBattleTest, ABattleOfTwoArmedConvoysIsPlayedToItsEndAndRunsTheSameTwice) {
  // Left alone the player's ships end the battle too (they sail out of the arena).
  {
    CBattleScreens screens;
    const CConvoyHandle a = Fleet(true, 2).GetHandle(), d = Fleet(false, 2).GetHandle();
    EXPECT_FALSE(Play(NewShipBattle(a, d, CBattleHandle())).empty());
    ExpectSettled({a, d});
  }
  std::vector<std::vector<int32_t>> runs;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    GetSynchronisation().GetRandom().Seed(5);
    GetWelt().GetRandom().Seed(6);
    CBattleScreens screens;
    CKonvoi& mine = Fleet(true, 6);
    CKonvoi& pirates = Fleet(false, 2);
    const CConvoyHandle a = mine.GetHandle(), d = pirates.GetHandle();
    const CBattleHandle handle = NewShipBattle(a, d, CBattleHandle());
    ASSERT_NE(Ocean(handle), nullptr);
    EXPECT_EQ(Ocean(handle)->GetSlotCount(), 8);
    EXPECT_EQ(mine.GetBattle(), handle);
    const std::vector<int32_t> asked = Play(handle, 0, true);
    ASSERT_FALSE(asked.empty());
    // Six against two, the lead steered by the gunner: won, and the spoils are shown first.
    EXPECT_EQ(asked.front(), COceanBattle::kQuestionSpoils);
    EXPECT_GT(ticks, 1000u);
    EXPECT_EQ(screens.calls.front(), "sea");
    EXPECT_EQ(screens.calls.back(), "back from sea");
    ExpectSettled({a, d});
    std::vector<int32_t> image = asked;
    for (const CConvoyHandle h : {a, d})
      if (const CKonvoi* c = h.Get()) {
        image.push_back(c->GetShipCount());
        image.push_back(c->GetCrew());
        for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
          if (const CSchiff* ship = c->GetShip(i)) image.push_back(ship->GetHull());
      }
    runs.push_back(image);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(OceanBattleTest, EscortsThatDriveTheEnemyOffAfterTheFlagshipSankWinTheBattle) {
  std::vector<int> sounds;
  SetSfxPlayer([&sounds](int type) { sounds.push_back(type); });
  GetSynchronisation().GetRandom().Seed(13);
  GetWelt().GetRandom().Seed(14);
  // The player's flagship, a frigate holed to its last plank, and four escorts meet a trader's
  // armed brig off Tampa (an arena with shoals); the brig, outgunned, makes off at once.
  CKonvoi& mine = Fleet(true, 5);
  CSchiff& flagship = *mine.GetShip(0);
  ASSERT_EQ(flagship.GetType(), TYP_FREGATTE);
  flagship.SetHull(1);
  CKonvoi& brig = world->AddTraderConvoy(trader, towns[1], {TYP_BRIGG});
  brig.FullyEquip();
  brig.GetShip(0)->SetBattleShip(true);
  const CBattleHandle handle = NewShipBattle(mine.GetHandle(), brig.GetHandle(), CBattleHandle());
  Ocean(handle)->Step();
  CSeaBattle& sea = *Ocean(handle)->GetSeaBattle();
  ASSERT_GT(sea.GetShoals().GetCount(), 0);
  // The player commands his flagship, the others fight on automatic; he steers it for the
  // nearest shoal, where it sinks. Noted each tick: the flagship sank while the escorts fought
  // on and the brig was still in the fight, and the brig left after that.
  sea.TakeControl(flagship.GetHandle());
  bool sankWhileEscorted = false, brigLeftAfter = false;
  const auto orders = [&](CSeaBattle& battle) {
    const CShipLocal* lead = nullptr;
    const CShipLocal* enemy = nullptr;
    bool escorted = false;
    for (uint8_t i = 0; i < CSeaBattle::kSlots && battle.GetShip(i); ++i) {
      const CShipLocal* ship = battle.GetShip(i);
      if (ship->GetShipHandle() == flagship.GetHandle()) lead = ship;
      if (!ship->IsPlayers()) enemy = ship;
      escorted = escorted || (ship->IsPlayers() && ship->GetState() == SEASHIP_ESCORTING);
    }
    if (!lead || !enemy) return;
    const bool enemyFights = NSeaShipStates::StillFights(enemy->GetState()) || enemy->GetState() == SEASHIP_RETREATING;
    if (lead->GetState() == SEASHIP_SINKING && escorted && enemyFights) sankWhileEscorted = true;
    if (sankWhileEscorted && (enemy->GetState() == SEASHIP_FLEEING_OUT || enemy->GetState() == SEASHIP_ESCAPED))
      brigLeftAfter = true;
    if (lead->GetState() != SEASHIP_PLAYER) return;
    uint8_t nearest = 0;
    float best = 0;
    for (uint8_t k = 0; k < battle.GetShoals().GetCount(); ++k) {
      const float dx = battle.GetShoals().GetX(k) - lead->GetX(), dy = battle.GetShoals().GetY(k) - lead->GetY();
      if (k == 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = k;
    }
    battle.SteerPlayerShip(battle.GetShoals().GetX(nearest), battle.GetShoals().GetY(nearest));
  };
  const std::vector<int32_t> asked = Play(handle, 0, false, 60000, orders);
  SetSfxPlayer(nullptr);
  ASSERT_TRUE(sankWhileEscorted);
  ASSERT_TRUE(brigLeftAfter);
  // Won: the defeat was sounded when the flagship went down, the victory when the brig left;
  // the spoils are shown, and the escorts stay the player's.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), COceanBattle::kQuestionSpoils);
  const auto lost = std::find(sounds.begin(), sounds.end(), NSeaBattleSound::kLost);
  EXPECT_NE(lost, sounds.end());
  EXPECT_NE(std::find(lost, sounds.end(), NSeaBattleSound::kWon), sounds.end());
  EXPECT_EQ(mine.GetShipCount(), 4);
  EXPECT_EQ(brig.GetShipCount(), 1);
  ExpectSettled({mine.GetHandle(), brig.GetHandle()});
}

TEST_F(OceanBattleTest, WithoutBattleShipsOnOneSideNoSeaBattleIsFought) {
  struct SCase {
    const char* what;
    bool playerArmed;
    int32_t otherType;
    bool otherArmed;
    std::vector<int32_t> asked;
  };
  // Convoy 0 is the player's.
  for (const SCase& c : {SCase{"neither armed: convoy 0 decides", false, CONVOY_PIRATE, false, {29, 1, 38}},
                         SCase{"beaten pirates may be sunk", true, CONVOY_PIRATE, false, {29, 1, 38}},
                         SCase{"beaten traders may not", true, CONVOY_TRANSPORT, false, {29, 1}},
                         SCase{"the player without battle ships loses", false, CONVOY_MILITARY, true, {31}}}) {
    SCOPED_TRACE(c.what);
    CKonvoi& mine = world->AddTraderConvoy(player, towns[0], {TYP_KORVETTE});
    mine.FullyEquip();
    mine.GetShip(0)->SetBattleShip(c.playerArmed);
    CKonvoi& other = world->AddSeaConvoy(c.otherType, 1, CMapPos(1700, 450), {TYP_KORVETTE});
    other.FullyEquip();
    other.GetShip(0)->SetBattleShip(c.otherArmed);
    const CConvoyHandle a = mine.GetHandle(), d = other.GetHandle();
    const CBattleHandle handle = NewShipBattle(a, d, CBattleHandle());
    ASSERT_NE(Ocean(handle), nullptr);
    EXPECT_NE(Ocean(handle)->GetState(), COceanBattle::kSetUp);
    // Answered 1: nothing is sunk.
    EXPECT_EQ(Play(handle, 1), c.asked);
    EXPECT_EQ(GetSeaBattleOfBattle(handle), nullptr);
    ExpectSettled({a, d});
  }
}

TEST_F(OceanBattleTest, DamagedShipsTakeCargoDownGoodsByGoodsThroughTheAccumulator) {
  const int32_t amounts[20] = {10, 7, 3};
  int32_t lost[20];
  CargoLossShares(16384, 5, amounts, lost);
  EXPECT_EQ(std::vector<int32_t>(lost, lost + 4), (std::vector<int32_t>{3, 1, 1, 0}));
  // Goods it does not hold are skipped; it stops when nothing is left to lose.
  const int32_t gaps[20] = {0, 8, 0, 8};
  CargoLossShares(32768, 4, gaps, lost);
  EXPECT_EQ(std::vector<int32_t>(lost, lost + 5), (std::vector<int32_t>{0, 4, 0, 0, 0}));
}

TEST_F(OceanBattleTest, ARecordWithTooManySlotsOrAnUnknownStateIsRefused) {
  CKonvoi& mine = Fleet(true, 2);
  CKonvoi& pirates = Fleet(false, 2);
  COceanBattle& battle = *Ocean(NewShipBattle(mine.GetHandle(), pirates.GetHandle(), CBattleHandle()));
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  const auto refusal = [&](size_t offset, uint8_t value) -> int32_t {
    std::vector<uint8_t> bytes = image;
    bytes[offset] = value;
    COceanBattle loaded;
    try {
      MemStream in(bytes.data(), bytes.size());
      loaded.Load(in, CSynchronisation::kSaveVersion);
    } catch (const CLoadExeption& e) {
      return e.GetLine();
    }
    return 0;
  };
  // ... u32 state, u16 cannon mark, u8 slot count, u8 winner, u8 duel fought, i32 question.
  const size_t slots = image.size() - 7, state = image.size() - 13;
  EXPECT_EQ(refusal(slots, 20), 0);
  EXPECT_EQ(refusal(slots, 21), COceanBattle::kLineBadSlots);
  EXPECT_EQ(refusal(state, 17), COceanBattle::kLineBadState);
  // Cut anywhere it is refused, never read past the end.
  for (size_t cut = 0; cut < image.size(); cut += 7) {
    std::vector<uint8_t> bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
    COceanBattle loaded;
    MemStream in(bytes.data(), bytes.size());
    EXPECT_THROW(loaded.Load(in, CSynchronisation::kSaveVersion), CLoadExeption) << cut;
  }
}

TEST_F(OceanBattleTest, AWonDuelEndsTheBuccaneersServiceAndALostOneChangesNoConvoy) {
  // The captains' table, as the game keeps it.
  struct SCaptains {
    SCaptains() { GetCaptainServices().Connect(); }
    ~SCaptains() { GetCaptainServices().Disconnect(); }
  } captains;
  for (int32_t result : {1, 0}) {
    SCOPED_TRACE(result);
    CKonvoi& mine = Fleet(true, 2);
    // A military convoy with its captain, turned buccaneer.
    CKonvoi& buccaneer = world->AddSeaConvoy(CONVOY_MILITARY, 1, CMapPos(1700, 450), {TYP_FREGATTE, TYP_KORVETTE});
    ASSERT_NE(CreateConvoyCaptain(buccaneer.GetHandle()), nullptr);
    buccaneer.SetType(CONVOY_BUCCANEER, 1);
    buccaneer.FullyEquip();
    buccaneer.ChooseEscortShips();
    const CCaptainHandle captain = buccaneer.GetCaptainHandle();
    ASSERT_NE(captain.Get(), nullptr);
    const CBattleHandle handle = NewShipBattle(mine.GetHandle(), buccaneer.GetHandle(), CBattleHandle());
    COceanBattle& battle = *Ocean(handle);
    battle.Step();
    GetSynchronisation().Resume();
    COceanBattle::FightOnAutomatic(*battle.GetSeaBattle());
    battle.Step();
    ASSERT_EQ(battle.GetState(), COceanBattle::kFighting);
    // A buccaneer's battle ship is always the duel candidate: the duel ship.
    EXPECT_NE(battle.GetDuelShip().GetIndex(), NHandle::kNoIndex);
    const size_t asked = world->questions.asked.size();
    battle.OnSubBattleResult(result);
    EXPECT_TRUE(battle.DuelFought());
    ASSERT_EQ(world->questions.asked.size(), asked + 1);
    EXPECT_EQ(world->questions.asked.back().type, COceanBattle::kQuestionDuel);
    EXPECT_EQ(world->questions.asked.back().first, result == 0 ? 1u : 0u);
    EXPECT_EQ(buccaneer.GetType(), result == 0 ? CONVOY_MILITARY : CONVOY_BUCCANEER);
    EXPECT_EQ(battle.GetDuelShip().GetIndex() == NHandle::kNoIndex, result == 0);
    // Won: the buccaneer captain is the player's captive and a new captain takes his convoy;
    // lost: he keeps it.
    EXPECT_EQ(captain.Get()->IsCaptive(), result == 0);
    EXPECT_EQ(player.Get()->GetPlayerData()->GetCaptains().Contains(captain), result == 0);
    const CCaptain* now = buccaneer.GetCaptainHandle().Get();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetHandle() == captain, result != 0);
    EXPECT_EQ(now->GetConvoyHandle(), buccaneer.GetHandle());
    EXPECT_FALSE(now->IsCaptive());
    GetBattleArray()->Clear();
  }
}

}  // namespace
