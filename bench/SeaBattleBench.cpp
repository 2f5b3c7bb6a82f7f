// The played sea battle's hot paths: one tick of a full arena in mid-fight, a battle second of
// such ticks, saving and loading it, the avoidance map's choice of heading, the collision pass
// of fifteen ships with eight shoals, the coast's pass before a coast of the harbour's size, a
// ball traced through a ship's collider and hitting it, and the tactics' full planning pass.
// The arena holds the fifteen ships the slots take from a player's and a pirates' ten-ship
// convoy (the other five find no slot): the player's ten escorting, the pirates attacking.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SeaBattle/DirectionMap.h"
#include "SeaBattle/SeaBattleTactics.h"
#include "SeaBattle/ShipCollider.h"
#include "SeaBattle/ShipDamage.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Templates/MemStream.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/IniFile.h"
#include "support/SeaBattleWorld.h"

namespace {

class CFullArena {
 public:
  // Shoals of the first sea variants; the coast arena with a coast along its south side.
  explicit CFullArena(bool coast = false) {
    GetBattleConstants().Load();
    const CHaendlerHandle player = m_World.AddPlayer().GetHandle();
    const CStadtHandle town = m_World.AddTownAt(0, m_Chart.positions[3]).GetHandle();
    CKonvoi& mine = BattleFleet(m_World, player, town, 10);
    CKonvoi& pirates = BattleFleet(m_World, CHaendlerHandle(), town, 10);
    m_pElement = &NewSeaBattle(mine, pirates, 0);
    AddConvoyShips(Battle(), mine);
    AddConvoyShips(Battle(), pirates);
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
      CShipLocal& ship = *Battle().GetShip(slot);
      if (!ship.IsPlayers()) continue;
      Battle().TakeControl(ship.GetShipHandle());
      ship.EndCommand();
    }
    if (coast) {
      Battle().SetupArena(true, 0, 255);
      // A wavy coast across the arena, a corner of a coast model every 40 units.
      std::vector<float> model;
      const auto put = [&model](float x, float y) { model.insert(model.end(), {x, 0.0f, y}); };
      put(0, 600);
      put(0, 600);
      for (int g = 0; g < 110; ++g) {
        for (int k = g == 0 ? 2 : 0; k < 4; ++k) put(-99999, -99999);
        const float x = 40.0f * static_cast<float>(g + 1), y = 600 + 150 * std::sin(x * 0.004f);
        put(x, y);
        put(x, y);
      }
      Battle().GetCoast().Build(model.data(), 3, static_cast<uint32_t>(model.size() / 3), 0, 0, 0);
      // The ships along the coast.
      for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot)
        Battle().GetShip(slot)->Body().Place(150.0f + 280 * slot, 700, 1.5f);
    }
  }
  CSeaBattle& Battle() { return m_pElement->battle; }

 private:
  CRealChart m_Chart;
  CConvoyWorld m_World;
  CTestSeaBattle* m_pElement = nullptr;
};

// The arena in mid-fight: the two lines abeam of each other within gun range (the pirates
// spread along the player's line), slot 0 and slot 10 lashed in a boarding, run until the
// tactics have planned and the ships are under way. Then the decks' reloads are staggered, as
// a fight that has gone on a while leaves them, so that through the next second one side after
// another comes ready and ripples its broadside. That second's image, to start again from.
class CMidFight {
 public:
  static constexpr int kWindow = 40;  // a second of ticks at msecTS 25

  CMidFight() {
    CSeaBattle& battle = m_Arena.Battle();
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
      CShipLocal& ship = *battle.GetShip(slot);
      const bool players = ship.IsPlayers();
      ship.Body().Place(players ? 2600.0f + 280 * static_cast<float>(slot) : 2740.0f + 560 * static_cast<float>(slot - 10),
                        players ? 3800.0f : 4250.0f, players ? 1.5707964f : -1.5707964f);
    }
    battle.GetShip(10)->Body().Place(2640, 3800, 1.5707964f);
    NShipDamage::StartBoarding(*battle.GetShip(0), *battle.GetShip(10));
    NShipDamage::StartBoarding(*battle.GetShip(10), *battle.GetShip(0));
    for (int i = 0; i < 60; ++i) battle.Step();
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
      CCannonDeck& deck = battle.GetShip(slot)->Deck();
      for (uint8_t side = 0; side < 2; ++side) {
        if (deck.nextCannon[side] < deck.count) continue;
        deck.reload[side] = (7 * slot + 20 * side) % kWindow + 1;
      }
    }
    m_Image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  }
  CSeaBattle& Battle() { return m_Arena.Battle(); }
  void Restart() {
    MemStream in(m_Image.data(), m_Image.size());
    Battle().Load(in, CSynchronisation::kSaveVersion);
  }

 private:
  CFullArena m_Arena;
  std::vector<uint8_t> m_Image;
};

// What a tick of the fight holds: cannon balls in flight (splinters apart), sides rippling a
// broadside, ships lashed in a boarding.
struct SFightCounts {
  int64_t ticks = 0, balls = 0, ripples = 0, boarding = 0;
  void Add(const CSeaBattle& battle) {
    ++ticks;
    for (uint16_t i = 0; i < battle.GetBallCount(); ++i) balls += battle.GetBalls()[i].kind != 0;
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
      const CShipLocal* ship = battle.GetShip(slot);
      if (!ship) continue;
      const CCannonDeck& deck = ship->GetCannonDeck();
      for (uint8_t side = 0; side < 2; ++side) ripples += deck.nextCannon[side] < deck.count;
      boarding += ship->GetState() == SEASHIP_BOARDING || ship->GetState() == SEASHIP_BOARDING_ALT;
    }
  }
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(std::max<int64_t>(ticks, 1));
    state.counters["balls"] = static_cast<double>(balls) / n;
    state.counters["ripples"] = static_cast<double>(ripples) / n;
    state.counters["boarding"] = static_cast<double>(boarding) / n;
  }
};

// The fight's second from its image, tick by tick (the tactics asked to replan on each, or
// when the battle's own flags ask); the counts of the second.
SFightCounts CountSecond(CMidFight& fight, bool replanEachTick) {
  SFightCounts counts;
  fight.Restart();
  for (int i = 0; i < CMidFight::kWindow; ++i) {
    if (replanEachTick) fight.Battle().RequestReplan();
    fight.Battle().Step();
    counts.Add(fight.Battle());
  }
  return counts;
}

// A tick of the fight's second, the tactics asked to replan on each; the second starts again
// from its image (outside the timing) once its ticks have run.
void BM_BattleTick(benchmark::State& state) {
  CMidFight fight;
  CSeaBattle& battle = fight.Battle();
  const SFightCounts counts = CountSecond(fight, true);
  int64_t ticks = 0;
  for (auto _ : state) {
    if (ticks++ % CMidFight::kWindow == 0) {
      state.PauseTiming();
      fight.Restart();
      state.ResumeTiming();
    }
    battle.RequestReplan();
    benchmark::DoNotOptimize(battle.Step());
  }
  state.SetItemsProcessed(state.iterations());
  counts.Report(state);
}
BENCHMARK(BM_BattleTick);

// The fight's second: 1000 / msecTS ticks, from its image each time, the tactics replanning
// when the battle asks them to.
void BM_BattleSecond(benchmark::State& state) {
  CMidFight fight;
  CSeaBattle& battle = fight.Battle();
  const int32_t ticks = 1000 / GetBattleConstants().battle.msecTS;
  const SFightCounts counts = CountSecond(fight, false);
  for (auto _ : state) {
    state.PauseTiming();
    fight.Restart();
    state.ResumeTiming();
    for (int32_t i = 0; i < ticks; ++i) benchmark::DoNotOptimize(battle.Step());
  }
  state.SetItemsProcessed(state.iterations() * ticks);
  counts.Report(state);
}
BENCHMARK(BM_BattleSecond)->Unit(benchmark::kMicrosecond);

// A round shot traced through a frigate's collider and striking its hull below the deck.
void BM_BallHit(benchmark::State& state) {
  CFullArena arena;
  CSeaBattle& battle = arena.Battle();
  CShipLocal& ship = *battle.GetShip(10);
  ship.Body().Place(4000, 4000, 0.4f);
  CShipCollider& collider = *CSeaBattle::CreateShipCollider(ship.GetShipType());
  CBullet ball;
  ball.kind = NAmmunition::kRoundShot;
  ball.side = ship.GetSide();
  const float dx = std::cos(0.4f), dy = -std::sin(0.4f);  // across the ship, from starboard
  ball.vel[0] = -14 * dx;
  ball.vel[2] = -14 * dy;
  ball.pos[0] = 4000 + 8 * dx;
  ball.pos[1] = 5;
  ball.pos[2] = 4000 + 8 * dy;
  const uint32_t hull = ship.Body().hull;
  int64_t hits = 0;
  for (auto _ : state) {
    collider.SetTransform(CMatrix4(ship.Body().transform));
    float from[3];
    ball.PreviousPoint(from);
    if (collider.Trace(from, ball.pos, ball.SubSteps())) hits += NShipDamage::OnBallHit(ship, ball) ? 1 : 0;
    if (ship.Body().hull < hull / 2) {
      ship.Body().hull = hull;
      ship.SetState(SEASHIP_ATTACKING);
    }
  }
  state.counters["hit"] = static_cast<double>(hits) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_BallHit);

// The tactics' full pass over the mid-fight arena.
void BM_TacticsPlan(benchmark::State& state) {
  CMidFight fight;
  for (auto _ : state) {
    CSeaBattleTactics tactics(fight.Battle());
    tactics.Plan();
  }
}
BENCHMARK(BM_TacticsPlan);

void BM_BattleSaveAndLoad(benchmark::State& state) {
  CFullArena arena;
  CSeaBattle& battle = arena.Battle();
  battle.Step();
  CSeaBattle loaded;
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
    MemStream in(image.data(), image.size());
    loaded.Load(in, CSynchronisation::kSaveVersion);
    bytes += image.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_BattleSaveAndLoad);

// A map with walls at two edges and bumps of three ships: the heading chosen against it.
void BM_ChooseHeading(benchmark::State& state) {
  CDirectionMap map;
  map.AddWall(192, 40);
  map.AddWall(224, 96);
  for (uint8_t centre : {10, 60, 100}) map.AddBump(centre, 48, 30);
  uint8_t current = 0;
  for (auto _ : state) {
    float wanted = NShipMotion::ByteAngle(static_cast<uint8_t>(current + 128));
    map.ChooseHeading(wanted, current);
    benchmark::DoNotOptimize(wanted);
    current = static_cast<uint8_t>(current + 37);
  }
}
BENCHMARK(BM_ChooseHeading);

// The collision pass of the fifteen ships with eight shoals, the ships close enough together
// for every pair to be weighed.
void BM_CollisionPass(benchmark::State& state) {
  CFullArena arena;
  CSeaBattle& battle = arena.Battle();
  CArenaShoals& shoals = battle.GetShoals();
  for (int i = 0; shoals.GetCount() < CArenaShoals::kMax && i < 100; ++i)
    shoals.Place(3000.0f + 200 * static_cast<float>(i % 5), 3000.0f + 200 * static_cast<float>(i / 5));
  for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot)
    battle.GetShip(slot)->Body().Place(3000.0f + 150 * static_cast<float>(slot % 5), 3000.0f + 150 * static_cast<float>(slot / 5),
                                       0.3f * slot);
  for (auto _ : state) {
    battle.PrepareShips();
    shoals.Collide(battle.GetSlots());
  }
}
BENCHMARK(BM_CollisionPass);

// The coast's pass over fifteen ships lying along a coast of the harbour's width.
void BM_CoastPass(benchmark::State& state) {
  CFullArena arena(true);
  CSeaBattle& battle = arena.Battle();
  state.counters["segments"] = battle.GetCoast().GetLine()->GetSegmentCount();
  for (auto _ : state) {
    battle.PrepareShips();
    battle.GetCoast().Collide(battle.GetSlots());
  }
}
BENCHMARK(BM_CoastPass);

// A frame of the running game (eight ticks) while an ocean battle of the player's and the
// pirates' ten-ship convoys holds the world: the battle elements' step, the sea battle's tick
// and nothing of the world's tick. The player's ships fight on automatic control; a battle
// that ends is followed by a new one (outside the timing).
class COceanBattleWorld {
 public:
  COceanBattleWorld() {
    GetBattleConstants().Load();
    m_Player = m_World.AddPlayer().GetHandle();
    m_Town = m_World.AddTownAt(0, m_Chart.positions[3]).GetHandle();
  }
  // The battle under way, a new one when the last has ended.
  void Keep() {
    // A battle past its fight waits for the player's answers: given at once.
    for (int i = 0; i < 100; ++i) {
      auto* ocean = static_cast<COceanBattle*>(m_Battle.Get());
      if (!ocean || ocean->GetState() <= COceanBattle::kFighting) break;
      ocean->OnAnswer(1);
      GetSynchronisation().DoTick(false);
    }
    if (m_Battle.Get()) return;
    CKonvoi& mine = BattleFleet(m_World, m_Player, m_Town, 10);
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (CSchiff* ship = mine.GetShip(i)) ship->SetBattleShip(true);
    CKonvoi& pirates = BattleFleet(m_World, CHaendlerHandle(), m_Town, 10);
    m_Battle = NewShipBattle(mine.GetHandle(), pirates.GetHandle(), CBattleHandle());
    // Set up and let run.
    GetSynchronisation().DoTick(false);
    GetSynchronisation().Resume();
    if (auto* ocean = static_cast<COceanBattle*>(m_Battle.Get())) COceanBattle::FightOnAutomatic(*ocean->GetSeaBattle());
    ++battles;
  }
  int64_t battles = 0;

 private:
  CRealChart m_Chart;
  CConvoyWorld m_World;
  CHaendlerHandle m_Player;
  CStadtHandle m_Town;
  CBattleHandle m_Battle;
};

void BM_OceanBattleFrame(benchmark::State& state) {
  COceanBattleWorld world;
  CSynchronisation& sync = GetSynchronisation();
  world.Keep();
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) sync.DoTick(i == 7);
    state.PauseTiming();
    world.Keep();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 8);
  state.counters["battles"] = static_cast<double>(world.battles);
}
BENCHMARK(BM_OceanBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
