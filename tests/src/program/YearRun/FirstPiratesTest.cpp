// When the first pirates sail in a free game, and that the player can meet them. No pirates'
// island exists until the player's rank reaches 2 (a wealth of 150,000): the first four weeks
// of a new game have none, and so no pirate at sea. The rank's rise makes the first island,
// whose days begin within 25 days; it grows by 2 strength a day and becomes active above 170
// (its 86th day), when it already has the three ready ships a raid needs, so its first crew
// sails then. The player's start convoy, waiting off the island, meets that crew in a battle.

#include <gtest/gtest.h>

#include <optional>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Synchronisation/Action.h"
#include "support/PlayerOrders.h"
#include "support/YearRun.h"

namespace {

class FirstPirates : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }
};

// The pirate convoys at sea, the first of them in `first`.
size_t PiratesAtSea(CConvoyHandle* first = nullptr) {
  size_t n = 0;
  GetWelt().Convoys().WalkTakingNextAfter([&](CConvoyHandle h) {
    const CKonvoi* c = h.Get();
    if (!c || c->GetType() != CONVOY_PIRATE || c->GetState() != SHIPSTATE_ONSEA || !c->IsOnChart()) return;
    if (n++ == 0 && first) *first = h;
  });
  return n;
}

size_t Islands() {
  size_t n = 0;
  GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle) { ++n; });
  return n;
}

TEST_F(FirstPirates, TheFirstPiratesSailAfterTheSecondRankAndThePlayerMeetsThem) {
  SYearRunOptions options;
  options.playerActs = false;
  CYearRun run(options);
  run.StartNewGame();
  CHaendler& player = *GetPlayerHandle().Get();
  ASSERT_LT(player.GetRank(), 2);

  // Four weeks: no island, no pirate.
  run.RunDays(28);
  EXPECT_EQ(Islands(), 0u);
  EXPECT_EQ(PiratesAtSea(), 0u);
  ASSERT_LT(player.GetRank(), 2);

  // The second rank (as the script function raises it): the first island, not yet active.
  player.SetRank(2);
  ASSERT_EQ(player.GetRank(), 2);
  ASSERT_EQ(Islands(), 1u);
  const CPiratesIsland& island = *CIslandHandle::GetTable()->First();
  EXPECT_FALSE(island.IsActive());

  // The start convoy waits off the island (where a player who heard of it would look).
  CKonvoi* mine = nullptr;
  for (CConvoyHandle h : player.GetConvoys())
    if (!mine) mine = h.Get();
  ASSERT_NE(mine, nullptr);
  std::optional<CMapPos> off;
  for (const CMapPos d : {CMapPos(40, 0), CMapPos(-40, 0), CMapPos(0, 40), CMapPos(0, -40), CMapPos(30, 30), CMapPos(-30, -30),
                          CMapPos(30, -30), CMapPos(-30, 30)}) {
    const CMapPos p(int16_t(island.GetPos().x + d.x), int16_t(island.GetPos().y + d.y));
    if (!off && GetNavData()->IsSea(p)) off = p;
  }
  ASSERT_TRUE(off.has_value());
  PlayerOrder(CAction::kMoveTo, mine->GetHandle().GetValue(), 0xFFFFFFFF, off->x, off->y).Submit();

  // The island's first crew sails when it becomes active.
  const uint32_t risen = run.Day();
  CConvoyHandle crew;
  while (run.Day() < risen + 130 && PiratesAtSea(&crew) == 0) run.RunDay();
  ASSERT_NE(crew.Get(), nullptr) << "no pirate at sea 130 days after the rank";
  const uint32_t sailed = run.Day() - risen;
  EXPECT_GE(sailed, 85u);
  EXPECT_LE(sailed, 86u + 26u);
  EXPECT_TRUE(island.IsActive());

  // The player meets it: he attacks it once he sees it (as the chart orders), or it attacks him.
  bool met = false;
  for (uint32_t step = 0; step < 20 * CWelt::kTicksPerDay && !met && crew.Get(); ++step) {
    if (step % 16 == 0 && crew.Get()->GetSeen() != 0 && !(mine->GetAttackTarget() == crew) &&
        mine->GetState() == SHIPSTATE_ONSEA)
      PlayerOrder(CAction::kAttack, mine->GetHandle().GetValue(), crew.GetValue()).Submit();
    run.Step();
    met = mine->GetState() == SHIPSTATE_BATTLE && crew.Get() && mine->GetBattle() == crew.Get()->GetBattle();
  }
  EXPECT_TRUE(met) << "the player's convoy at " << mine->GetPos().x << "," << mine->GetPos().y << " state "
                   << mine->GetState() << ", the crew " << (crew.Get() ? "at sea" : "gone");
}

}  // namespace
