// Weeks of a seeded free game in which the headless player fights: whenever his armed convoy
// is at sea a pirate beside it attacks, the box offers the fight and he takes it, and the
// played ocean battle runs on automatic. The world is checked every day; each battle ends and
// goes, the convoys leave it, every ship lies in one place; a second run in the same process
// gives the same image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "support/WorldCheck.h"
#include "support/YearRun.h"

namespace {

constexpr uint32_t kSeed = 7070;
constexpr int kDays = 35;
// No attack in the last days: every battle must be over by the end.
constexpr int kQuietDays = 6;
// A battle element living longer than this is stuck.
constexpr int kMaxBattleDays = 4;

// Every ship a convoy or a harbour holds is held once, and a ship of a convoy is held by its
// own convoy; a ship nobody holds lies in the pool.
void CheckShipsInOnePlace(int day, std::vector<std::string>& failures) {
  std::unordered_map<uint32_t, int> held;
  std::unordered_map<uint32_t, uint32_t> heldBy;
  CWelt& world = GetWelt();
  world.Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
    const CKonvoi& c = *h.Get();
    for (uint32_t i = 0; i < c.GetShipCount(); ++i)
      if (const CSchiff* s = c.GetShip(i)) {
        ++held[s->GetHandle().GetValue()];
        heldBy[s->GetHandle().GetValue()] = h.GetValue();
      }
  });
  world.Towns().WalkTakingNextAfter([&](CStadtHandle h) {
    for (CSchiffHandle s : h.Get()->GetShips()) ++held[s.GetValue()];
  });
  world.Islands().WalkTakingNextAfter([&](CIslandHandle h) {
    for (CSchiffHandle s : h.Get()->GetShips()) ++held[s.GetValue()];
  });
  const std::string on = "day " + std::to_string(day) + ": ship ";
  world.Ships().WalkTakingNextAfter([&](CSchiffHandle h) {
    const uint32_t v = h.GetValue();
    const int n = held.count(v) ? held[v] : 0;
    const CConvoyHandle convoy = h.Get()->GetConvoy();
    if (n > 1) failures.push_back(on + std::to_string(v) + " held in " + std::to_string(n) + " places");
    if (!(convoy == CConvoyHandle()) && (!heldBy.count(v) || heldBy[v] != convoy.GetValue()))
      failures.push_back(on + std::to_string(v) + " names convoy " + std::to_string(convoy.GetValue()) +
                         " that does not hold it");
  });
}

CKonvoi* PlayersConvoy() {
  CHaendler* player = GetPlayerHandle().Get();
  if (!player) return nullptr;
  for (CConvoyHandle h : player->GetConvoys())
    if (CKonvoi* c = h.Get()) return c;
  return nullptr;
}

// Fully equipped, every ship a battle ship: the convoy fights rather than flees.
void Arm(CKonvoi& convoy) {
  convoy.FullyEquip();
  for (uint32_t i = 0; i < convoy.GetShipCount(); ++i) convoy.GetShip(i)->SetBattleShip(true);
}

// Two war frigates bought into the start convoy in its town, so that it outlives a few fights.
void ArmThePlayersStartConvoy() {
  CKonvoi* mine = PlayersConvoy();
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(mine->GetState(), SHIPSTATE_TOWN);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(mine->TakeShip(CreateSchiff(mine->GetTownHandle(), GetPlayerHandle(), TYP_MILITAERFREGATTE)));
  Arm(*mine);
}

// The player's convoy at sea, armed again, and a pirate sloop beside it that attacks.
bool PirateAttacksThePlayer() {
  CKonvoi* mine = PlayersConvoy();
  if (!mine || mine->GetState() != SHIPSTATE_ONSEA || !(mine->GetBattle() == CBattleHandle())) return false;
  Arm(*mine);
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_SCHALUPPE);
  const CConvoyHandle pirate = CConvoyCreate::NewKonvoiAtSea(mine->GetPos(), ship, CONVOY_PIRATE, 4);
  if (!pirate.Get()) return false;
  pirate.Get()->FullyEquip();
  pirate.Get()->ChooseEscortShips();
  NewChooseBattle(pirate, mine->GetHandle(), CBattleHandle());
  return true;
}

struct SFightingRun {
  std::vector<uint8_t> image;
  uint32_t attacks = 0, battlesFought = 0;
  size_t battlesSeen = 0;
};

SFightingRun RunFighting() {
  SFightingRun figures;
  SYearRunOptions options;
  options.seed = kSeed;
  CYearRun run(options);
  run.StartNewGame();
  ArmThePlayersStartConvoy();
  auto checker = std::make_unique<CWorldCheck>();
  std::map<uint32_t, int> bornOn;  // battle handle: first day seen
  for (int day = 1; day <= kDays && !::testing::Test::HasFailure(); ++day) {
    run.RunDay();
    if (day <= kDays - kQuietDays && PirateAttacksThePlayer()) ++figures.attacks;
    std::vector<std::string> failures = checker->CheckDay(static_cast<uint32_t>(day));
    CheckShipsInOnePlace(day, failures);
    GetWelt().Battles().WalkTakingNextFirst([&](CBattleHandle h) {
      const int born = bornOn.try_emplace(h.GetValue(), day).first->second;
      if (day - born > kMaxBattleDays)
        failures.push_back("day " + std::to_string(day) + ": battle " + std::to_string(h.GetValue()) + " of type " +
                           std::to_string(h.Get()->GetType()) + " stuck since day " + std::to_string(born));
    });
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
  // Every battle has ended and gone; no convoy is left in one.
  GetWelt().Battles().WalkTakingNextFirst(
      [](CBattleHandle h) { ADD_FAILURE() << "battle " << h.GetValue() << " of type " << h.Get()->GetType() << " left"; });
  GetWelt().Convoys().WalkTakingNextFirst([](CConvoyHandle h) {
    const CKonvoi& c = *h.Get();
    EXPECT_NE(c.GetState(), SHIPSTATE_BATTLE) << "convoy " << h.GetValue();
    EXPECT_EQ(c.GetBattle(), CBattleHandle()) << "convoy " << h.GetValue();
  });
  figures.battlesFought = run.Player().Figures().battlesFought;
  figures.battlesSeen = bornOn.size();
  checker.reset();
  figures.image = CYearRun::SaveImage();
  return figures;
}

class FightingRun : public ::testing::Test {
 public:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }
};

TEST_F(FightingRun, ThePlayersBattlesEndAndGoAndEveryShipStaysInOnePlace) {
  const SFightingRun run = RunFighting();
  std::printf("fighting run: %u attacks, %u battles fought, %zu battle elements seen\n", run.attacks, run.battlesFought,
              run.battlesSeen);
  EXPECT_GT(run.battlesFought, 0u);
  EXPECT_EQ(run.battlesFought, run.attacks);
}

// A second game in one process plays as the first: nothing an earlier game leaves in the
// program (a counter, a rotation, a cache) may change the next, as when a player starts
// another game from the start menu.
TEST_F(FightingRun, TwoRunsInOneProcessGiveEqualImages) {
  const std::vector<uint8_t> first = RunFighting().image;
  const std::vector<uint8_t> second = RunFighting().image;
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), second.size());
  const auto differs = std::mismatch(first.begin(), first.end(), second.begin()).first;
  const size_t at = static_cast<size_t>(differs - first.begin());
  EXPECT_EQ(at, first.size()) << "the images differ first at byte " << at << " of " << first.size();
}

}  // namespace
