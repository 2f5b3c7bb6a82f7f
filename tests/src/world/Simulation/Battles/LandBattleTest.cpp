// The land battle on the convoy fixture's chart: a player's convoy waiting outside Pensacola,
// the town on a shipped plot. What may start a battle, the crew's arming, the time limit, the
// retreat and the fallen gate, the ends without a nation to annex, the calls into a recording
// town view, a whole seeded battle fought headless, every shipped plot's battle grid, damaged
// saves (a duel gone while the battle waits for it, a plot with no room for the units), and a
// world with nobody to ask.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "../ConvoyFixture.h"
#include "../TestTypes.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownNames.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "support/ShippedPlot.h"
#include "win/Rand.h"

namespace {

// A town view that notes what the battle asks of it.
class CRecordingView : public ILandBattleView {
 public:
  class CSoldier : public ILandSoldier {
   public:
    void SetPosition(int32_t nx, int32_t ny) override { x = nx, y = ny; }
    void SetHeading(uint8_t h) override { heading = h; }
    void SetHealth(int32_t h) override { health = h; }
    int32_t GetHealth() const override { return health; }
    void SetStamina(int32_t s) override { stamina = s; }
    void ShowBars() override { ++bars; }
    void SetCallback(std::function<void(ILandSoldier&)> c) override { callback = std::move(c); }
    void SetUserData(void* d) override { data = d; }
    void* GetUserData() const override { return data; }
    void SetAction(int32_t a) override { action = a; }
    void SetSelected(bool s) override { selected = s; }
    bool IsSelected() const override { return selected; }
    void SetActive(bool a) override { active = a; }
    int32_t x = 0, y = 0, health = 0, stamina = 0, bars = 0, action = 0;
    uint8_t heading = 0, type = 0;
    bool selected = false, active = true;
    void* data = nullptr;
    std::function<void(ILandSoldier&)> callback;
  };

  void SetCurrentTown(CStadtHandle town) override { current = town; }
  void SetViewMode(int32_t mode) override { modes.push_back(mode); }
  CStadtHandle GetShownTown() override { return current; }
  void StartLandBattle() override { ++starts; }
  void EndLandBattle() override { ++ends; }
  ILandSoldier* AddWalker(int32_t, int32_t, uint8_t type) override {
    soldiers.push_back(std::make_unique<CSoldier>());
    soldiers.back()->type = type;
    return soldiers.back().get();
  }
  void RemoveWalker(ILandSoldier* soldier) override { removed.insert(soldier); }
  void SetMouseCallback(std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)> c) override { mouse = std::move(c); }
  void SetGateCallback(std::function<int32_t(int32_t, int32_t)> c) override { gate = std::move(c); }
  void SetMaxHealth(int32_t v) override { maxHealth = v; }
  void SetMaxStamina(int32_t v) override { maxStamina = v; }
  void SetStaminaWarning(int32_t v) override { staminaWarning = v; }
  void SetMaxGateValue(int32_t v) override { maxGate = v; }
  void SetTargetCross(float, float) override { ++crosses; }
  void PlaySoundAt(int32_t effect, float, float) override { sounds.push_back(effect); }
  int32_t PollKey(int32_t vk) override { return keys.count(vk) ? kKeyDown | kKeyPressed : 0; }

  CStadtHandle current;
  std::vector<int32_t> modes, sounds;
  int32_t starts = 0, ends = 0, crosses = 0, maxHealth = 0, maxStamina = 0, staminaWarning = 0, maxGate = 0;
  std::vector<std::unique_ptr<CSoldier>> soldiers;
  std::set<ILandSoldier*> removed;
  std::set<int32_t> keys;
  std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)> mouse;
  std::function<int32_t(int32_t, int32_t)> gate;
};

class LandBattleTest : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    win::srand(17);
    GetSynchronisation().GetRandom().Seed(17);
    Town(0).SetupHouseMap(0, false);
    Town(0).SetSoldiers(200);
  }
  void TearDown() override {
    GetLandBattleView() = nullptr;
    ConvoyFixture::TearDown();
  }

  // The player's convoy outside the town with sailors, sabres and muskets.
  CKonvoi& Attackers(int32_t sailors, int16_t sabres, int16_t muskets) {
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_KRIEGSGALEONE});
    convoy.AddSailors(sailors);
    if (sabres) convoy.AddArms(0, sabres);
    if (muskets) convoy.AddArms(1, muskets);
    convoy.SendOutsideTown();
    return convoy;
  }
  static CLandBattle* Battle(CBattleHandle h) { return static_cast<CLandBattle*>(GetLandBattle(h)); }
  int32_t LastQuestion() const { return world->questions.asked.empty() ? -1 : world->questions.asked.back().type; }
  // Steps the battle to its fight, answering the troop question with `muskets`.
  CLandBattle& ToFight(CBattleHandle h, int32_t muskets) {
    Battle(h)->Step();  // 0: the view
    Battle(h)->Step();  // 1: the troop question
    EXPECT_EQ(LastQuestion(), CLandBattle::kQuestionTroops);
    Battle(h)->OnAnswer(muskets);
    Battle(h)->Step();  // 2: set-up
    EXPECT_EQ(Battle(h)->GetState(), CLandBattle::kFighting);
    return *Battle(h);
  }
  // Steps until the battle is gone, answering each question with 0 (raid, not annex).
  std::vector<uint32_t> StepToEnd(CBattleHandle h, int limit = 20000) {
    std::vector<uint32_t> states;
    for (int i = 0; i < limit && Battle(h); ++i) {
      if (states.empty() || states.back() != Battle(h)->GetState()) states.push_back(Battle(h)->GetState());
      if (Battle(h)->GetQuestion() != -1) Battle(h)->OnAnswer(0);
      Battle(h)->Step();
    }
    return states;
  }
};

bool MarksMatchUnits(const CLandBattle& battle) {
  std::set<std::pair<int, int>> marked, units;
  const CTownGrid& grid = *battle.GetGrid();
  for (int y = 0; y < CTownGrid::kHeight; ++y)
    for (int x = 0; x < CTownGrid::kWidth; ++x)
      if (grid.IsOccupied(x, y)) marked.insert({x, y});
  for (int a = 0; a < 2; ++a)
    for (const CLandUnit& u : battle.GetArmy(a)->units)
      if (u.IsAlive() && !units.insert({u.Cell().x, u.Cell().y}).second) return false;
  return marked == units;
}

}  // namespace

TEST_F(LandBattleTest, OnlyAnArmedCrewWaitingOutsideAQuietTownMayAttack) {
  struct SCase {
    const char* what;
    int32_t sailors;
    int16_t sabres, muskets;
    uint32_t townState;
    bool lyingInTown, starts;
  };
  const SCase cases[] = {
      {"armed", 100, 50, 0, 0, false, true},
      {"no arms", 100, 0, 0, 0, false, false},
      {"no sailors", 0, 50, 50, 0, false, false},
      {"in the harbour", 100, 50, 50, 0, true, false},
      {"under attack from the sea", 100, 50, 50, NTownState::kHarbourBattle, false, false},
      {"under attack on land", 100, 50, 50, NTownState::kLandBattle, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CKonvoi& convoy = Attackers(c.sailors, c.sabres, c.muskets);
    if (c.lyingInTown) convoy.ReturnToTown(towns[0]);
    Town(0).SetStateBits(c.townState);
    EXPECT_EQ(CanStartLandBattle(convoy.GetHandle()), c.starts);
    Town(0).ClearStateBits(c.townState);
    CConvoyCreate::DeleteKonvoi(convoy.GetHandle());
  }
  // A second battle at the same town cannot start.
  CKonvoi& attackers = Attackers(100, 50, 50);
  const CBattleHandle first = NewLandBattle(attackers.GetHandle());
  ASSERT_NE(first, CBattleHandle());
  EXPECT_EQ(Battle(first)->GetTown(), towns[0]);
  EXPECT_EQ(NewLandBattle(Attackers(100, 50, 50).GetHandle()), CBattleHandle());
}

TEST_F(LandBattleTest, TheCrewTakesTheArmsItCarries) {
  CKonvoi& convoy = Attackers(300, 120, 100);
  const CBattleHandle h = NewLandBattle(convoy.GetHandle());
  CLandBattle& battle = *Battle(h);
  EXPECT_EQ(battle.GetCrew(), 220u);  // no more men than arms
  EXPECT_EQ(battle.GetSabreMen(), 120u);
  EXPECT_EQ(battle.GetMusketMen(), 100u);
  battle.Step();
  battle.Step();
  battle.OnAnswer(5000);  // more musket men than muskets
  EXPECT_EQ(battle.GetMusketMen(), 100u);
  EXPECT_EQ(battle.GetSabreMen(), 120u);
  battle.Step();
  EXPECT_EQ(convoy.GetCrew(), 300 - 220);
  EXPECT_EQ(convoy.GetArmsAmount(0), 0);
  EXPECT_TRUE(Town(0).HasState(NTownState::kLandBattle));
  int32_t knifeUnits, gunUnits, knifeMen, gunMen;
  ASSERT_TRUE(battle.GetArmyCounts(0, knifeUnits, gunUnits, knifeMen, gunMen));
  EXPECT_EQ(knifeMen + gunMen, 220);
  ASSERT_TRUE(battle.GetArmyCounts(1, knifeUnits, gunUnits, knifeMen, gunMen));
  EXPECT_EQ(knifeMen + gunMen, 200);
  EXPECT_EQ(GetSynchronisation().GetFastTickLength(), CLandBattle::kFastTickMs);

  // The bar's hourglass: the limit and the ticks fought; nothing for another handle.
  battle.Step();
  int32_t limit = 0, elapsed = 0;
  ASSERT_TRUE(GetLandBattleTime(h, limit, elapsed));
  EXPECT_EQ(limit, int32_t(battle.GetTimeLimit()));
  EXPECT_EQ(elapsed, 1);
  EXPECT_FALSE(GetLandBattleTime(CBattleHandle(), limit, elapsed));
}

TEST(LandBattleTime, MoraleAndTownLevelSetTheLimit) {
  EXPECT_EQ(CLandBattle::TimeLimit(5, 0), 5000u);
  EXPECT_EQ(CLandBattle::TimeLimit(9, 0), 5000u);
  EXPECT_EQ(CLandBattle::TimeLimit(0, 7), 2600u);
  EXPECT_EQ(CLandBattle::TimeLimit(3, 4), 3800u);
}

TEST_F(LandBattleTest, AfterTheRetreatOrderTheTownWinsUnlessItsSoldiersFall) {
  for (bool wipeOut : {false, true}) {
    SCOPED_TRACE(wipeOut);
    CKonvoi& convoy = Attackers(200, 100, 100);
    const CBattleHandle h = NewLandBattle(convoy.GetHandle());
    CLandBattle& battle = ToFight(h, 100);
    bool retreatSignalled = false;
    battle.SignalRetreat.connect([&] { retreatSignalled = true; });
    battle.OrderRetreat();
    EXPECT_TRUE(retreatSignalled);
    EXPECT_EQ(battle.GetState(), CLandBattle::kRetreat);
    uint32_t steps = 0;
    while (battle.GetState() == CLandBattle::kRetreat && steps < 500) {
      if (wipeOut && steps == 100)
        for (CLandUnit& u : battle.GetArmy(1)->units) u.TakeHit(1000);
      battle.Step();
      ++steps;
    }
    EXPECT_EQ(steps, wipeOut ? 101u : 161u);
    ASSERT_EQ(battle.GetState(), CLandBattle::kEvaluate);
    battle.Step();
    EXPECT_EQ(battle.GetResult() & CLandBattle::kResultLost, wipeOut ? 0 : CLandBattle::kResultLost);
    StepToEnd(h);
    // Out of the battle; after a defeat outside the town.
    EXPECT_TRUE(convoy.GetBattle() == CBattleHandle());
    if (!wipeOut) {
      EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
    }
    EXPECT_FALSE(Town(0).HasState(NTownState::kLandBattle));
  }
}

TEST_F(LandBattleTest, AFallenGateDefeatsTheTownWhateverTheArmies) {
  const CBattleHandle h = NewLandBattle(Attackers(20, 10, 10).GetHandle());
  CLandBattle& battle = ToFight(h, 10);
  battle.GetGrid()->GetTargetBuildings()[1].hp = 0;
  battle.Step();
  EXPECT_EQ(battle.GetState(), CLandBattle::kEvaluate);
  battle.Step();
  EXPECT_EQ(battle.GetResult() & ~CLandBattle::kResultDuel, CLandBattle::kResultDefeated);
  // Without a duel fought the questions must not speak of one.
  const std::vector<uint32_t> states = StepToEnd(h);
  for (const auto& q : world->questions.asked) EXPECT_NE(q.type, CLandBattle::kQuestionFencingWon);
  EXPECT_EQ(states.back(), CLandBattle::kFinished);
  EXPECT_EQ(world->questions.asked.back().type, CLandBattle::kQuestionBattleScreen);
}

TEST_F(LandBattleTest, SavedBattlesEndWithoutAFightOrAnAnnexation) {
  // A battle read back in its fight, evaluation or annexation ends through the end state: the
  // armies are not saved, and no nation annexes here.
  for (uint32_t state : {CLandBattle::kFighting, CLandBattle::kRetreat, CLandBattle::kEvaluate, CLandBattle::kAnnex}) {
    SCOPED_TRACE(state);
    CKonvoi& convoy = Attackers(100, 50, 50);
    const CBattleHandle h = NewLandBattle(convoy.GetHandle());
    std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { Battle(h)->Save(s); });
    image[40] = uint8_t(state);
    image[45] = 0;  // annexing nation 0, which cannot take the town
    MemStream in(image.data(), image.size());
    Battle(h)->Load(in, 2000);
    const size_t asked = world->questions.asked.size();
    const std::vector<uint32_t> states = StepToEnd(h, 10);
    EXPECT_EQ(states.back(), CLandBattle::kFinished);
    EXPECT_EQ(states[states.size() - 2], CLandBattle::kEnd);
    EXPECT_EQ(world->questions.asked.size(), asked);  // neither question 7 nor any other
    EXPECT_EQ(Battle(h), nullptr);
    EXPECT_FALSE(Town(0).HasState(NTownState::kLandBattle));
  }
}

TEST_F(LandBattleTest, DamagedSavesRaiseTheLoadError) {
  const CBattleHandle h = NewLandBattle(Attackers(100, 50, 50).GetHandle());
  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { GetBattleArray()->Save(s); });
  ASSERT_EQ(LoadFailure([&] {
              MemStream in(const_cast<uint8_t*>(valid.data()), valid.size());
              GetBattleArray()->Load(in, 2000);
            }),
            "");
  ASSERT_NE(GetLandBattle(h), nullptr);
  // Every byte of the section changed in turn, and every shorter section: a load error or a
  // loaded array, and then the battle steps to its end.
  for (size_t i = 0; i <= valid.size(); ++i)
    for (uint8_t value : {uint8_t(0xFF), uint8_t(0x10)}) {
      std::vector<uint8_t> image = valid;
      if (i == valid.size())
        image.resize(valid.size() / 2);
      else
        image[i] ^= value;
      try {
        MemStream in(image.data(), image.size());
        GetBattleArray()->Load(in, 2000);
        for (int tick = 0; tick < 30; ++tick)
          for (CBaseElement* e = GetBattleArray()->First(); e;) {
            CBaseElement* next = GetBattleArray()->Next(e->GetHandle());
            if (auto* land = dynamic_cast<CLandBattle*>(e); land && land->GetQuestion() != -1) land->OnAnswer(0);
            e->Step();
            e = next;
          }
      } catch (const CLoadExeption&) {
      } catch (const CException&) {
      }
    }
}

// A battle of the convoy read back from a damaged save in the state, with the result and the
// duel flag (land battles are never saved: a save that holds one is damaged).
static void LoadInState(CLandBattle& battle, uint32_t state, uint8_t result, uint8_t duelPending) {
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  image[40] = uint8_t(state);
  image[44] = result;
  image[46] = duelPending;
  MemStream in(image.data(), image.size());
  battle.Load(in, 2000);
}

TEST_F(LandBattleTest, ADuelGoneWithoutItsResultIsLostAsThePlayerIsTold) {
  // Read back waiting for its duel, the town beaten so far: the question store keeps nothing
  // over a load, so the duel it waits for is gone.
  CKonvoi& convoy = Attackers(100, 50, 50);
  const CBattleHandle h = NewLandBattle(convoy.GetHandle());
  LoadInState(*Battle(h), CLandBattle::kDuelRunning, CLandBattle::kResultDuel | CLandBattle::kResultDefeated, 1);
  const CFixed16 morale = convoy.GetMorale().Get();
  StepToEnd(h);
  ASSERT_EQ(Battle(h), nullptr);
  std::vector<int32_t> asked;
  for (const auto& q : world->questions.asked) asked.push_back(q.type);
  EXPECT_EQ(asked, std::vector<int32_t>{CLandBattle::kQuestionFencingLost});
  // Counted lost as told: the crew's morale drops and the convoy is sent out of the town again.
  EXPECT_EQ(convoy.GetMorale().Get().GetRaw(), morale.GetRaw() - 2 * CFixed16::kOne);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
}

TEST_F(LandBattleTest, WithNobodyToAskTheBattleEndsAndItsRewardsComeOnce) {
  GetWorldServices().questions = nullptr;
  CHaendler& trader = *player.Get();
  trader.SetReputation(1, 50);
  trader.SetLoM(1, 0, 0);  // a letter of marque against the town's nation
  // Nobody shares out the arms: the attack is not made, and the convoy keeps its men.
  {
    CKonvoi& convoy = Attackers(100, 50, 50);
    const CBattleHandle h = NewLandBattle(convoy.GetHandle());
    for (int tick = 0; tick < 10 && Battle(h); ++tick) GetSynchronisation().DoTick(true);
    EXPECT_EQ(Battle(h), nullptr);
    EXPECT_EQ(convoy.GetCrew(), 100);
    EXPECT_EQ(convoy.GetArmsAmount(0) + convoy.GetArmsAmount(1), 100);
    EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
    GetBattleArray()->Clear();
  }
  // Read back at the defeat of the town: it is raided once, and the battle ends.
  CKonvoi& convoy = Attackers(100, 50, 50);
  convoy.GetMorale().Set(CFixed16::FromInt(2));
  const CBattleHandle h = NewLandBattle(convoy.GetHandle());
  ASSERT_NE(Battle(h), nullptr);
  LoadInState(*Battle(h), CLandBattle::kDefeatCheck, CLandBattle::kResultDefeated, 0);
  const uint8_t deeds = trader.GetGoodDeeds(1);
  const uint16_t conquered = trader.GetPlayerData()->GetTownsConquered();
  for (int tick = 0; tick < 10 && Battle(h); ++tick) GetSynchronisation().DoTick(true);
  EXPECT_EQ(Battle(h), nullptr);
  // Risen by one (the ticks since let it recover a little, far short of a second rise).
  EXPECT_GE(convoy.GetMorale().Get().GetRaw(), 3 * CFixed16::kOne);
  EXPECT_LT(convoy.GetMorale().Get().GetRaw(), 3 * CFixed16::kOne + CFixed16::kOne / 2);
  EXPECT_EQ(trader.GetGoodDeeds(1), deeds + 10);  // the victory under the letter of marque
  EXPECT_EQ(trader.GetPlayerData()->GetTownsConquered(), conquered + 1);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
}

TEST_F(LandBattleTest, MenWhoFindNoPlaceOnTheFieldStayAboardWithTheirArms) {
  // A damaged save's plot of the town: built over but for the landing place, where one unit
  // stands.
  CHouseMap& map = Town(0).GetHouseMap();
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { map.Save(s); });
  const int32_t landing = map.GetLandPos().Index();
  for (int32_t i = 0; i < CHouseMap::kCells; ++i)
    if (i != landing) image[1 + size_t(i)] |= CHouseMap::kObstacleBit;
  MemStream in(image.data(), image.size());
  map.Load(in);

  CKonvoi& convoy = Attackers(400, 200, 200);
  const CBattleHandle h = NewLandBattle(convoy.GetHandle());
  CLandBattle& battle = ToFight(h, 200);
  int32_t knifeUnits, gunUnits, knifeMen, gunMen;
  ASSERT_TRUE(battle.GetArmyCounts(0, knifeUnits, gunUnits, knifeMen, gunMen));
  EXPECT_EQ(knifeUnits + gunUnits, 1);
  // The three units that found no place: their men and arms are aboard.
  EXPECT_EQ(convoy.GetCrew(), 400 - (knifeMen + gunMen));
  EXPECT_EQ(convoy.GetArmsAmount(0) + convoy.GetArmsAmount(1), 400 - (knifeMen + gunMen));
  // The town has nobody on the field: the unit comes back unhurt.
  StepToEnd(h);
  EXPECT_EQ(convoy.GetCrew(), 400);
  EXPECT_EQ(convoy.GetArmsAmount(0), 200);
  EXPECT_EQ(convoy.GetArmsAmount(1), 200);
}

TEST_F(LandBattleTest, TheTownViewShowsTheSoldiersAndTakesThePlayersOrders) {
  CRecordingView view;
  GetLandBattleView() = &view;
  const CBattleHandle h = NewLandBattle(Attackers(300, 150, 150).GetHandle());
  CLandBattle& battle = ToFight(h, 150);
  EXPECT_EQ(view.current, towns[0]);
  EXPECT_EQ(view.modes, (std::vector<int32_t>{ILandBattleView::kViewLandBattle}));
  EXPECT_EQ(view.starts, 1);
  EXPECT_EQ(GetLandBattleTown(), towns[0]);
  EXPECT_EQ(view.maxStamina, 100);
  EXPECT_EQ(view.staminaWarning, 20);
  EXPECT_EQ(view.maxGate, 100);
  EXPECT_GT(view.maxHealth, 0);
  ASSERT_EQ(battle.GetSoldiers().size(), 20u);
  size_t shown = 0;
  for (size_t i = 0; i < 20; ++i) {
    const auto* soldier = static_cast<CRecordingView::CSoldier*>(battle.GetSoldiers()[i]);
    const CLandUnit& unit = battle.GetArmy(int32_t(i / 10))->units[i % 10];
    EXPECT_EQ(soldier != nullptr, unit.IsAlive());
    if (!soldier) continue;
    ++shown;
    EXPECT_EQ(soldier->type, 36 + 2 * (i / 10) + unit.type);
    EXPECT_EQ(soldier->selected, i < 10);
    EXPECT_EQ(soldier->health, -1);
  }
  EXPECT_EQ(shown, view.soldiers.size());

  // A frame: the soldiers follow their units and show their bars once.
  for (auto& s : view.soldiers) s->callback(*s);
  auto& first = *view.soldiers.front();
  EXPECT_EQ(first.health, battle.GetArmy(0)->units[0].hp);
  EXPECT_EQ(first.bars, 1);
  EXPECT_EQ(first.action, ILandSoldier::kStand);
  // Key 2 selects the second unit alone.
  view.keys = {'2'};
  first.callback(first);
  view.keys.clear();
  EXPECT_FALSE(view.soldiers[0]->selected);
  EXPECT_TRUE(view.soldiers[1]->selected);

  // A right click on the ground sends the selected unit there, running with a double click.
  const SPathPos entry = battle.GetGrid()->GetEntry();
  int32_t houseX = -1, houseY = -1;
  for (int32_t x = 0; x < 128 && houseX < 0; ++x)
    for (int32_t y = 0; y < 226; ++y)
      if (CHouseMap::WalkX(x, y) == entry.x + 6 && CHouseMap::WalkY(x, y) == entry.y) {
        houseX = x, houseY = y;
        break;
      }
  ASSERT_GE(houseX, 0);
  view.mouse(nullptr, houseX, houseY, 1);  // a button going up orders nothing
  EXPECT_EQ(battle.GetArmy(0)->units[1].command.c, CLandUnit::NO);
  view.mouse(nullptr, houseX, houseY, 5);
  EXPECT_EQ(battle.GetArmy(0)->units[1].command.c, CLandUnit::MOVE);
  EXPECT_TRUE(battle.GetArmy(0)->units[1].bFastMove);
  EXPECT_EQ(view.crosses, 1);
  // A click on an enemy sends the selected unit at it.
  ILandSoldier* enemy = battle.GetSoldiers()[10];
  view.mouse(enemy, 0, 0, 2);
  EXPECT_EQ(battle.GetArmy(0)->units[1].command.c, CLandUnit::ATTACK);
  EXPECT_EQ(battle.GetArmy(0)->units[1].command.unit, &battle.GetArmy(1)->units[0]);

  // The gates' display: a gate cell answers its HP, other cells none; a fallen gate's sound once.
  const CTownGrid::STargetBuilding& gate = battle.GetGrid()->GetTargetBuildings()[0];
  int32_t gx = -1, gy = -1;
  for (int32_t x = 0; x < 128 && gx < 0; ++x)
    for (int32_t y = 0; y < 226; ++y)
      if (battle.GetGrid()->TargetBuildingAt(CHouseMap::WalkX(x, y), CHouseMap::WalkY(x, y)) == 0) {
        gx = x, gy = y;
        break;
      }
  ASSERT_GE(gx, 0);
  EXPECT_EQ(view.gate(gx, gy), 100);
  EXPECT_EQ(view.gate(0, 0), -1);
  battle.GetGrid()->GetTargetBuildings()[0].hp = 0;
  EXPECT_EQ(view.gate(gx, gy), 0);
  view.gate(gx, gy);
  EXPECT_EQ(std::count(view.sounds.begin(), view.sounds.end(), CLandBattle::kSfxBuildingDown), 1);
  (void)gate;

  StepToEnd(h);
  EXPECT_EQ(view.removed.size(), view.soldiers.size());
  EXPECT_EQ(view.ends, 1);
  EXPECT_EQ(view.modes.back(), ILandBattleView::kViewTown);
}

TEST_F(LandBattleTest, ASeededBattleOfFourHundredSailorsEndsInTimeAndGainsNoMan) {
  CKonvoi& convoy = Attackers(400, 250, 250);
  Town(0).SetSoldiers(300);
  const int32_t sailors = convoy.GetCrew(), sabres = convoy.GetArmsAmount(0), muskets = convoy.GetArmsAmount(1);
  const CBattleHandle h = NewLandBattle(convoy.GetHandle());
  CLandBattle& battle = ToFight(h, 200);
  const uint32_t limit = battle.GetTimeLimit();
  uint32_t ticks = 0;
  while (battle.GetState() == CLandBattle::kFighting || battle.GetState() == CLandBattle::kRetreat) {
    battle.Step();
    if (++ticks % 50 == 0) {
      ASSERT_TRUE(MarksMatchUnits(battle)) << ticks;
    }
    ASSERT_LE(ticks, limit + 161);
  }
  EXPECT_TRUE(MarksMatchUnits(battle));
  StepToEnd(h);
  EXPECT_LE(convoy.GetCrew(), sailors);
  EXPECT_LE(convoy.GetArmsAmount(0), sabres);
  EXPECT_LE(convoy.GetArmsAmount(1), muskets);
  EXPECT_LE(Town(0).GetSoldiers(), 300);
}

// The land battles' round counter is the program's, not a battle's: a game left with its battle
// between two rounds must not shift the rounds of the next game's battles.
TEST_F(LandBattleTest, ABattleInANewGameFightsItsRoundsAsInTheFirst) {
  // The seeded battle of four hundred sailors, left after `leaveAfter` ticks of fighting or
  // fought to its end: the ticks fought and what each side kept.
  const auto fight = [this](uint32_t leaveAfter) {
    CKonvoi& convoy = Attackers(400, 250, 250);
    Town(0).SetSoldiers(300);
    const CBattleHandle h = NewLandBattle(convoy.GetHandle());
    CLandBattle& battle = ToFight(h, 200);
    const auto fighting = [&battle] {
      return battle.GetState() == CLandBattle::kFighting || battle.GetState() == CLandBattle::kRetreat;
    };
    uint32_t ticks = 0;
    for (; ticks < leaveAfter && fighting(); ++ticks) battle.Step();
    if (ticks == leaveAfter) return std::vector<int32_t>{};
    StepToEnd(h);
    return std::vector<int32_t>{int32_t(ticks), convoy.GetCrew(), Town(0).GetSoldiers()};
  };
  const auto newGame = [this] {
    TearDown();
    SetUp();
    LandBattles_Reset();
  };
  LandBattles_Reset();
  const std::vector<int32_t> first = fight(UINT32_MAX);
  // A game left seven ticks after a round.
  newGame();
  ASSERT_TRUE(fight(207).empty());
  newGame();
  EXPECT_EQ(fight(UINT32_MAX), first);
}

// ---------------------------------------------------------------------------------------------
// Every shipped plot

TEST(LandBattlePlots, EveryShippedPlotGivesAFieldToFightOn) {
  for (uint32_t n = 0; n < NTownNames::kPlotCount; n += (n < NTownNames::kTownCount ? 1 : 4)) {
    SCOPED_TRACE(NTownNames::GetName(n));
    std::unique_ptr<CTownGrid> owned = ShippedBattleGrid(n);
    CTownGrid& grid = *owned;
    EXPECT_TRUE(grid.IsPassable(grid.GetEntry()));
    ASSERT_EQ(grid.GetTargetBuildings().size(), 2u);
    // From the entry a unit finds its way to a free cell beside each gate.
    CLandUnit walker;
    CGridPathFinder finder(walker, grid);
    for (const CTownGrid::STargetBuilding& b : grid.GetTargetBuildings()) {
      SPathPos beside;
      ASSERT_TRUE(grid.FindFreeCell(b.Centre(), beside, b.Width() / 2 + 1));
      std::vector<SPathPos> path;
      EXPECT_TRUE(finder.FindPath(grid.GetEntry(), beside, path, true));
    }
    win::srand(n);
    CLandArmy army0(0, 1), army1(1, 0);
    PlaceArmies(grid, army0, army1, 200, 200, 150, 250, false);
    std::set<std::pair<int, int>> cells;
    for (const CLandArmy* army : {&army0, &army1})
      for (const CLandUnit& u : army->units) {
        if (!u.IsAlive()) continue;
        EXPECT_TRUE(grid.IsPassable(u.Cell()));
        const bool own = cells.insert({u.Cell().x, u.Cell().y}).second;
        EXPECT_TRUE(own);
      }
    EXPECT_EQ(cells.size(), 4u + 3u);  // 100 men a unit
  }
}
