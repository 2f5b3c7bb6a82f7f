// The land battle's unit engine on open ground: the armies cut into units and placed, the
// units' reactions, waiting and giving up, the combat round's order, the retreat, and the
// army AI's radii and rules.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Simulation/Battles/LandBattleEngine.h"
#include "win/Rand.h"

namespace {

// Open ground over the whole grid, the attackers landing in the west, the two gates 30 cells
// apart north of the centre.
class LandEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::srand(5);
    grid = std::make_unique<CTownGrid>();
    grid->Fill(0);
    grid->SetLandMarker(20, 120);
    grid->SetCentreMarker(120, 120);
    grid->SetGates(105, 100, 135, 100);
    army0 = std::make_unique<CLandArmy>(0, 1);
    army1 = std::make_unique<CLandArmy>(1, 0);
  }
  void MakeEngine() { engine = std::make_unique<CLandBattleEngine>(*grid, *army0, *army1, false); }
  // A unit of an army put on a cell by hand.
  CLandUnit& Put(CLandArmy& army, int32_t index, int32_t type, uint16_t men, int16_t x, int16_t y) {
    CLandUnit& unit = army.units[index];
    unit.Reset(type, 0, men);
    unit.posdir = {x + 0.5, y + 0.5, 0};
    grid->SetOccupied(x, y, true);
    return unit;
  }
  // The cells that carry a unit mark, and those of the live units.
  std::set<std::pair<int, int>> MarkedCells() const {
    std::set<std::pair<int, int>> cells;
    for (int y = 0; y < CTownGrid::kHeight; ++y)
      for (int x = 0; x < CTownGrid::kWidth; ++x)
        if (grid->IsOccupied(x, y)) cells.insert({x, y});
    return cells;
  }
  std::set<std::pair<int, int>> UnitCells() const {
    std::set<std::pair<int, int>> cells;
    for (const CLandArmy* army : {army0.get(), army1.get()})
      for (const CLandUnit& u : army->units)
        if (u.IsAlive()) cells.insert({u.Cell().x, u.Cell().y});
    return cells;
  }

  std::unique_ptr<CTownGrid> grid;
  std::unique_ptr<CLandArmy> army0, army1;
  std::unique_ptr<CLandBattleEngine> engine;
};

int32_t Men(const CLandArmy& army, int32_t type) {
  int32_t men = 0;
  for (const CLandUnit& u : army.units)
    if (u.type == type) men += u.hp;
  return men;
}

}  // namespace

TEST(LandUnitSplit, CutsBothArmiesByTheLargerOne) {
  struct SCase {
    uint16_t men[4];
    int32_t k, m;
    uint16_t units[2][2], perUnit[2][2];
  };
  const SCase cases[] = {
      {{450, 450, 0, 300}, 10, 90, {{5, 5}, {0, 3}}, {{90, 90}, {0, 100}}},
      {{100, 0, 100, 0}, 3, 33, {{3, 0}, {3, 0}}, {{33, 0}, {33, 0}}},
      // A kind smaller than a unit still makes one unit of all its men.
      {{450, 10, 0, 300}, 5, 92, {{4, 1}, {0, 3}}, {{112, 10}, {0, 100}}},
      // An eleventh unit is taken from the larger kind.
      {{1000, 9, 0, 100}, 10, 100, {{9, 1}, {0, 1}}, {{111, 9}, {0, 100}}},
      // Too few men for a share: still a man a unit.
      {{2, 0, 1, 1}, 3, 1, {{2, 0}, {1, 1}}, {{1, 0}, {1, 1}}},
  };
  for (const SCase& c : cases) {
    const SLandUnitSplit s = SplitIntoUnits(c.men[0], c.men[1], c.men[2], c.men[3]);
    SCOPED_TRACE(c.men[0]);
    EXPECT_EQ(s.k, c.k);
    EXPECT_EQ(s.m, c.m);
    for (int a = 0; a < 2; ++a)
      for (int kind = 0; kind < 2; ++kind) {
        EXPECT_EQ(s.units[a][kind], c.units[a][kind]) << a << kind;
        EXPECT_EQ(s.menPerUnit[a][kind], c.perUnit[a][kind]) << a << kind;
      }
  }
}

TEST_F(LandEngineTest, PlacementKeepsEveryManAndGivesEachUnitItsOwnCell) {
  // Rubble round the entry: the formation's cells there are blocked, so units walk off.
  for (int y = 115; y <= 125; ++y)
    for (int x = 15; x <= 25; ++x)
      if ((x + y) % 3) grid->SetCell(x, y, 9);
  PlaceArmies(*grid, *army0, *army1, 457, 451, 123, 305, true);
  EXPECT_EQ(Men(*army0, CLandUnit::KNIFE), 457);
  EXPECT_EQ(Men(*army0, CLandUnit::GUN), 451);
  EXPECT_EQ(Men(*army1, CLandUnit::KNIFE), 123);
  EXPECT_EQ(Men(*army1, CLandUnit::GUN), 305);
  EXPECT_EQ(UnitCells().size(), 10u + 4u);  // no two units share a cell
  EXPECT_EQ(MarkedCells(), UnitCells());
  for (const CLandUnit& u : army0->units) {
    EXPECT_TRUE(grid->IsPassable(u.Cell()));
    EXPECT_LT(u.DistanceTo(20.5, 120.5), 10.0);
  }
  // The defenders stand by the gates: of one sabre and three musket units, the odd ones by the
  // gate nearer the entry.
  int32_t west = 0;
  for (const CLandUnit& u : army1->units)
    if (u.IsAlive()) west += u.posdir.x < 120.0;
  EXPECT_EQ(west, 3);
  for (const CTownGrid::STargetBuilding& b : grid->GetTargetBuildings()) EXPECT_EQ(b.hp, 200);
  EXPECT_EQ(grid->GetAverageCost(), grid->GetCost(4));
}

TEST_F(LandEngineTest, AUnitOnBlockedGroundWalksOffOrTakesTheNearestFreeCell) {
  for (int y = 0; y < CTownGrid::kHeight; ++y)
    for (int x = 0; x < CTownGrid::kWidth; ++x) grid->SetCell(x, y, x < 200 ? 9 : 0);
  CLandUnit unit;
  unit.Reset(CLandUnit::KNIFE, 0, 10);
  PlaceUnit(*grid, unit, {5, 5}, 64);  // far beyond any random walk's reach
  // Ring 195 reaches the open ground first along its bottom row, at its far end.
  EXPECT_EQ(unit.Cell(), (SPathPos{200, 200}));
  EXPECT_TRUE(grid->IsOccupied(200, 200));
  CLandUnit second;
  second.Reset(CLandUnit::KNIFE, 0, 10);
  PlaceUnit(*grid, second, {5, 5}, 64);
  EXPECT_NE(second.Cell(), unit.Cell());

  grid->Fill(9);
  CLandUnit lost;
  lost.Reset(CLandUnit::GUN, 0, 10);
  PlaceUnit(*grid, lost, {120, 120}, 0);
  EXPECT_FALSE(lost.IsAlive());
}

TEST_F(LandEngineTest, AMovingMusketUnitTurnsOnlyOnASabreAttacker) {
  CLandUnit& mine = Put(*army0, 0, CLandUnit::GUN, 50, 60, 60);
  MakeEngine();
  struct SCase {
    int32_t attackerType;
    int16_t distance;
    bool running;
    bool turns;
  };
  const SCase cases[] = {
      {CLandUnit::GUN, 6, false, false},   // musket fire from beyond the moving reach
      {CLandUnit::KNIFE, 6, false, true},  // a sabre attacker is met
      {CLandUnit::GUN, 1, true, false},    // a running unit ignores muskets even close by
      {CLandUnit::KNIFE, 1, true, true},
  };
  for (const SCase& c : cases) {
    CLandUnit& enemy = Put(*army1, 0, c.attackerType, 50, int16_t(60 + c.distance), 60);
    enemy.SetCommandUnit(CLandUnit::ATTACK, &mine);
    enemy.step = CLandUnit::ATTACKING;
    mine.SetCommandCell(CLandUnit::NO, {0, 0});
    mine.SetCommandCell(CLandUnit::MOVE, {100, 60});
    mine.step = CLandUnit::MOVING;
    mine.bFastMove = c.running;
    engine->Side(0).UnitReact(mine);
    EXPECT_EQ(mine.command.c == CLandUnit::ATTACK && mine.command.unit == &enemy, c.turns)
        << c.attackerType << " " << c.distance << " " << c.running;
    grid->SetOccupied(enemy.Cell().x, enemy.Cell().y, false);
  }
}

TEST_F(LandEngineTest, AUnitBlockedNearItsGoalGivesUpAfterTenTicks) {
  // Two units want onto cells held by others: one right beside, one far along a blocked lane.
  for (int y = 0; y < CTownGrid::kHeight; ++y)
    for (int x = 0; x < CTownGrid::kWidth; ++x) grid->SetCell(x, y, y == 50 || y == 80 ? 0 : 9);
  CLandUnit& near = Put(*army0, 0, CLandUnit::KNIFE, 10, 50, 50);
  CLandUnit& far = Put(*army0, 1, CLandUnit::KNIFE, 10, 50, 80);
  Put(*army1, 0, CLandUnit::KNIFE, 10, 51, 50);
  Put(*army1, 1, CLandUnit::KNIFE, 10, 51, 80);
  MakeEngine();
  near.SetCommandCell(CLandUnit::MOVE, {51, 50});
  far.SetCommandCell(CLandUnit::MOVE, {60, 80});
  for (CLandUnit* u : {&near, &far}) {
    u->RunCommand(true);  // searches with the units ignored, then bumps into the enemy
    ASSERT_EQ(u->step, CLandUnit::WAITING);
  }
  for (int tick = 0; tick < 10; ++tick) {
    near.RunCommand(false);
    far.RunCommand(false);
  }
  EXPECT_EQ(near.command.c, CLandUnit::NO);
  EXPECT_EQ(near.step, CLandUnit::NONE);
  EXPECT_EQ(far.command.c, CLandUnit::MOVE);  // it searches again, the units now in the way
  EXPECT_TRUE(far.path.empty());
  EXPECT_EQ(MarkedCells(), UnitCells());
}

TEST_F(LandEngineTest, TheAttackersStrikeFirstAndTheDeadDealNothing) {
  CLandUnit& mine = Put(*army0, 0, CLandUnit::KNIFE, 100, 60, 60);
  CLandUnit& theirs = Put(*army1, 0, CLandUnit::KNIFE, 3, 61, 60);
  MakeEngine();
  for (CLandUnit* u : {&mine, &theirs}) u->step = CLandUnit::ATTACKING;
  mine.SetCommandUnit(CLandUnit::ATTACK, &theirs);
  theirs.SetCommandUnit(CLandUnit::ATTACK, &mine);
  mine.step = theirs.step = CLandUnit::ATTACKING;
  engine->CombatRound();
  EXPECT_FALSE(theirs.IsAlive());  // sqrt(100) × 0.7 × 0.5 = 3 men
  EXPECT_EQ(mine.hp, 100);
  EXPECT_FALSE(grid->IsOccupied(61, 60));

  CLandUnit& tough = Put(*army1, 1, CLandUnit::GUN, 400, 61, 61);
  tough.SetCommandUnit(CLandUnit::ATTACK, &mine);
  tough.step = CLandUnit::ATTACKING;
  engine->CombatRound();
  EXPECT_EQ(mine.hp, 100 - 6);  // sqrt(400) × 1.0 × 0.3, muskets against sabres
}

TEST_F(LandEngineTest, StaminaRunsDownAndTheRetreatRunsForTheEntry) {
  CLandUnit& runner = Put(*army0, 0, CLandUnit::KNIFE, 100, 60, 60);
  Put(*army1, 0, CLandUnit::KNIFE, 100, 200, 200);
  MakeEngine();
  runner.SetCommandCell(CLandUnit::MOVE, {200, 60});
  engine->SetFastMove(0, true);
  for (int round = 0; round < 3; ++round) engine->CombatRound();
  EXPECT_EQ(runner.nStamina, 10);
  engine->CombatRound();
  EXPECT_EQ(runner.nStamina, 0);
  EXPECT_FALSE(runner.bFastMove);
  engine->SetFastMove(0, true);
  EXPECT_FALSE(runner.bFastMove);  // too tired to run

  engine->OrderRetreat();
  EXPECT_TRUE(engine->IsRetreating());
  EXPECT_EQ(engine->GetWinner(), 1);
  EXPECT_EQ(runner.command.c, CLandUnit::MOVE);
  EXPECT_EQ(runner.command.pos, grid->GetEntry());
  EXPECT_TRUE(runner.bFastMove);
  for (int tick = 0; tick < 600 && runner.command.c == CLandUnit::MOVE; ++tick) engine->Step();
  EXPECT_LT(runner.DistanceTo(20.5, 120.5), 1.0);
}

TEST_F(LandEngineTest, AnArmyWithoutLiveUnitsLosesTheStep) {
  Put(*army0, 0, CLandUnit::KNIFE, 100, 60, 60);
  MakeEngine();
  EXPECT_FALSE(engine->Step());
  EXPECT_EQ(engine->GetWinner(), 0);
  army0->units[0].TakeHit(1000);
  Put(*army1, 0, CLandUnit::KNIFE, 100, 70, 60);
  EXPECT_FALSE(engine->Step());
  EXPECT_EQ(engine->GetWinner(), 1);
  EXPECT_TRUE(army0->IsDefeated());
}

// ---------------------------------------------------------------------------------------------
// The army AI

TEST_F(LandEngineTest, DefenceAndGuardRadii) {
  MakeEngine();
  EXPECT_EQ(engine->Side(1).DefenceRadius(), 25);
  grid->SetGates(105, 100, 115, 100);
  EXPECT_EQ(engine->Side(1).DefenceRadius(), 5);

  Put(*army0, 0, CLandUnit::KNIFE, 250, 60, 60);
  Put(*army1, 0, CLandUnit::KNIFE, 250, 70, 60);
  EXPECT_DOUBLE_EQ(engine->Side(1).GuardRadius(), 45.0);
  army1->units[0].hp = 1000;
  EXPECT_DOUBLE_EQ(engine->Side(1).GuardRadius(), 90.0);
}

TEST_F(LandEngineTest, AChaseIsCalledOffOutsideTheGuardRadius) {
  // 100 against 100 men: G = 45 around the gates at (105, 100) and (135, 100); the chaser is
  // within the defence radius of the west gate, so nothing calls it back to a post.
  CLandUnit& runner = Put(*army0, 0, CLandUnit::KNIFE, 100, 110, 125);
  CLandUnit& chaser = Put(*army1, 0, CLandUnit::KNIFE, 100, 110, 110);
  MakeEngine();
  chaser.SetCommandUnit(CLandUnit::ATTACK, &runner);
  engine->Side(1).EvaluateArmy();
  EXPECT_EQ(chaser.command.c, CLandUnit::ATTACK);

  grid->SetOccupied(110, 125, false);
  runner.posdir = {110.5, 200.5, 0};
  engine->Side(1).EvaluateArmy();
  EXPECT_EQ(chaser.command.c, CLandUnit::NO);
}

TEST_F(LandEngineTest, AnEnemyChasedByHalfAgainItsMenIsLeftAlone) {
  // An enemy of 10 men near the gates; one own unit already after it, another free by it.
  CLandUnit& enemy = Put(*army0, 0, CLandUnit::KNIFE, 10, 120, 60);
  MakeEngine();
  for (uint16_t chasers : {14, 15}) {
    CLandUnit& chaser = Put(*army1, 0, CLandUnit::KNIFE, chasers, 108, 90);
    CLandUnit& free = Put(*army1, 1, CLandUnit::GUN, 100, 125, 60);
    chaser.SetCommandUnit(CLandUnit::ATTACK, &enemy);
    free.SetCommand({});
    engine->Side(1).EvaluateArmy();
    EXPECT_EQ(free.command.c == CLandUnit::ATTACK && free.command.unit == &enemy, chasers == 14) << chasers;
  }
}
