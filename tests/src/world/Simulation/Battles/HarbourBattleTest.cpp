// The battles against towers: a harbour battle set up, played to its end, evaluated and led
// through its decision, raid, failed annexation and duel; the island battle played to its end,
// and its end with the island taken or kept and its felled towers credited; the island attack of
// the player's convoy, defender by defender; and the bounty for the guns a defender of the
// island loses at sea; and for every shipped town, where the player's ship starts and where the
// arena's land lies, against the town the battle draws; and for every shipped plot, that the
// ships bring their guns to bear on every tower site.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HarbourCoast.h"
#include "PlayedBattleFixture.h"
#include "BattleScreens.h"
#include "SeaBattle/CannonDeck.h"
#include "SeaBattle/Coast/CoastLine.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipGeometry.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/Battles/IslandMainBattle.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownNames.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/IniFile.h"
#include "support/IslandsScope.h"
#include "support/LogCapture.h"
#include "support/ShippedPlot.h"
#include "support/TempTree.h"
#include "vlkext/Coast.h"
#include "yor/Yor.h"

namespace {

using NBuildings::kCannonTower;

// The mission events the battles against towers raise.
struct STowerEvents : IMissionLink {
  STowerEvents() : previous(GetMissionLink()) { GetMissionLink() = this; }
  ~STowerEvents() override { GetMissionLink() = previous; }
  void TriggerSeaBattleStart(CBattleHandle) override {}
  void TriggerSeaBattleEnd(CConvoyHandle, CConvoyHandle, const CConvoyBattleReport&, const CConvoyBattleReport&,
                           const CConvoyBattleReport&) override {}
  void TriggerTraderEnterTown(CHaendlerHandle, CStadtHandle) override {}
  void TriggerGameMenu(int32_t, int32_t, bool, int32_t, int32_t) override {}
  void TriggerTownBattleEnd(CConvoyHandle, CStadtHandle town, bool land, bool wins, bool annexation) override {
    townEnds.push_back({town, land, wins, annexation});
  }
  void TriggerIslandBattleStart(CBattleHandle battle) override { islandStarts.push_back(battle); }
  void TriggerIslandBattleEnd(CBattleHandle, bool flag) override { islandEnds.push_back(flag); }
  void TriggerSeaMarkerDelete(CEventSource&, CSeaMarkerHandle) override {}
  void TriggerSeaMarkerTrigger(CEventSource&, CSeaMarkerHandle, CConvoyHandle) override {}
  bool FireMissionTimer(CMissionHandle, CEventHandle, bool) override { return false; }
  void EndScriptTimer(const std::string&) override {}
  void OfferMissions(CStadtHandle, CHaendlerHandle) override {}
  void ResetMissions() override {}
  struct STownEnd {
    CStadtHandle town;
    bool land, wins, annexation;
  };
  IMissionLink* previous;
  std::vector<STownEnd> townEnds;
  std::vector<CBattleHandle> islandStarts;
  std::vector<bool> islandEnds;
};

CTowerBattle* Tower(CBattleHandle h) {
  CBaseElement* e = h.Get();
  return e && (e->GetType() == BATTLE_HARBOUR || e->GetType() == BATTLE_ISLAND) ? static_cast<CTowerBattle*>(e) : nullptr;
}

// The battle read back from its own record with another state (and duel flag, unless -1).
void Reload(CTowerBattle& battle, uint32_t state, int duelFlag = -1) {
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  const size_t slots = battle.GetShipCount() * 10u + battle.GetTowerCount() * 11u;
  const size_t at = image.size() - slots - 12;
  for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(state >> (8 * i));
  if (duelFlag >= 0) image[at + 6] = uint8_t(duelFlag);
  MemStream in(image.data(), image.size());
  battle.Load(in, 2000);
}

// Every tower of the sea battle fallen but `standing` of them.
void FellTowers(CTowerBattle& battle, uint8_t standing) {
  for (uint8_t i = 0; i < battle.GetTowerCount(); ++i)
    if (CShipLocal* tower = battle.GetSeaBattle()->GetShip(battle.GetTowerSlot(i).tower.slot))
      tower->SetState(i < standing ? SEASHIP_TOWER : SEASHIP_TOWER_DESTROYED);
}

class TowerBattleFixture : public PlayedBattleFixture {
 protected:
  // Steps the battle until it is gone, the player's ships on automatic control, every question
  // answered with `answer`; the questions asked, in order.
  std::vector<int32_t> Play(CBattleHandle handle, int32_t answer, uint32_t limit = 60000) {
    std::vector<int32_t> asked;
    size_t seen = world->questions.asked.size();
    for (uint32_t t = 0; t < limit; ++t) {
      CTowerBattle* battle = Tower(handle);
      if (!battle) return asked;
      if (battle->GetState() == CTowerBattle::kReady && !GetSynchronisation().IsRunning()) {
        GetSynchronisation().Resume();
        COceanBattle::FightOnAutomatic(*battle->GetSeaBattle());
      }
      battle->Step();
      if (!Tower(handle)) return asked;
      while (seen < world->questions.asked.size()) {
        const auto question = world->questions.asked[seen++];
        asked.push_back(question.type);
        if (question.subject == handle.GetValue()) battle->OnAnswer(answer);
      }
    }
    ADD_FAILURE() << "the battle did not end";
    return asked;
  }
  int32_t LastQuestion() const { return world->questions.asked.empty() ? -1 : world->questions.asked.back().type; }
};

// ---------------------------------------------------------------------------------------
// The harbour battle

class HarbourBattleTest : public TowerBattleFixture {
 protected:
  void SetUp() override {
    PlayedBattleFixture::SetUp();
    AddTower(3, 5);
    AddTower(2, 4);
  }
  // A tower at the town view's cell (column, row): the house map's row and column.
  void AddTower(uint8_t column, uint8_t row) {
    Town(1).GetHouseList().Add(CKontorHandle(), kCannonTower, column, row, 0, towns[1]);
  }
  // A harbour battle of the player's three battle ships against the town's two towers.
  CTowerBattle& Start() {
    CKonvoi& convoy = Fleet(true, 3, 1);
    NewHarbourBattle(convoy.GetHandle());
    CTowerBattle* battle = Tower(convoy.GetBattle());
    EXPECT_NE(battle, nullptr);
    return *battle;
  }
};

TEST_F(HarbourBattleTest, TheConvoysBattleShipsMeetTheTownsTowersWhereTheirCellsPutThem) {
  for (const auto& [random, flag] : {std::pair{69u, 1}, {70u, 0}, {101u + 69u, 1}, {0u, 1}, {100u, 0}})
    EXPECT_EQ(CHarbourBattle::DuelFlagOf(random), flag) << random;

  CBattleScreens screens;
  CTowerBattle& battle = Start();
  EXPECT_EQ(battle.GetType(), BATTLE_HARBOUR);
  EXPECT_EQ(battle.GetTown(), towns[1]);
  EXPECT_TRUE(Town(1).HasState(NTownState::kHarbourBattle));
  EXPECT_EQ(battle.GetShipCount(), 3);
  ASSERT_EQ(battle.GetTowerCount(), 2);
  for (uint8_t i = 0; i < 2; ++i) {
    const CTowerBattle::STowerSlot& slot = battle.GetTowerSlot(i);
    const CShipLocal* tower = battle.GetSeaBattle()->GetShip(slot.tower.slot);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetState(), SEASHIP_TOWER);
    EXPECT_EQ(slot.owner, towns[1].GetValue());
    const bool first = slot.tower.column == 3;
    EXPECT_FLOAT_EQ(tower->GetX(), first ? 136.0f : 85.0f);
    EXPECT_NEAR(tower->GetY(), first ? 3760.4f : 3777.4f, 0.05f);
  }
  // A convoy already in battle, or one at sea, starts nothing.
  CKonvoi& other = Fleet(true, 1, 1);
  other.ReturnToSea();
  NewHarbourBattle(other.GetHandle());
  EXPECT_EQ(other.GetBattle().GetIndex(), NHandle::kNoIndex);

  // The scene: the harbour of the town, a marker over every ship and tower, the world paused.
  battle.Step();
  EXPECT_EQ(screens.calls.front(), "harbour");
  EXPECT_EQ(screens.markers.size(), 5u);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  EXPECT_EQ(battle.GetState(), CTowerBattle::kReady);
}

// The points of the hull of the player's first ship at its start that lie on the land of the
// shipped plot of entry n of the list, as the battle draws it: moved by its origin cell, with
// open sea where the moved plot leaves the map.
int StartPointsOnLand(CTowerBattle& battle, uint32_t number) {
  CHouseMap plot;
  LoadShippedPlot(number, plot);
  int32_t shiftX = 0, shiftY = 0;
  if (!NTownNames::GetHarbourBattleShift(number, shiftX, shiftY)) return -1;
  const CShipLocal* ship = nullptr;
  for (uint8_t slot = 0; slot < CShipLocal::kSlots && !ship; ++slot)
    if (const CShipLocal* s = battle.GetSeaBattle()->GetShip(slot); s && s->IsPlayers()) ship = s;
  if (!ship) return -1;
  // It waits outside the arena at its start point mirrored; the arena's y runs up the map.
  const float x = std::abs(ship->GetX()), y = 2373.0f - std::abs(ship->GetY()) * 21.0f / 34.0f;
  int onLand = 0;
  for (const auto& [dx, dy] : {std::pair{0, 0}, {-60, 0}, {60, 0}, {0, -40}, {0, 40}}) {
    const float px = x + float(dx - shiftX), py = y + float(dy - shiftY);
    if (px < 0 || py < 0 || px >= 4352 || py >= 2373) continue;  // open sea beyond the moved plot
    // The house map's (row, column) is the view's (column, row).
    const uint8_t ground = plot.GetCodeAt(int32_t(px) / 34, 2 * (int32_t(py) / 21));
    onLand += ground < CHouseMap::kWater ? 1 : 0;
  }
  return onLand;
}

// Every shipped town: the player's ship starts on the water the harbour battle draws, hull and
// all, not on the moved town's land.
TEST_F(HarbourBattleTest, ThePlayersShipStartsOnTheDrawnWaterOfEveryShippedTown) {
  for (uint8_t number = 0; number < NTownNames::CountTowns(); ++number) {
    Town(1).SetupHouseMap(number, false);
    CKonvoi& convoy = Fleet(true, 1, 1);
    NewHarbourBattle(convoy.GetHandle());
    CTowerBattle* battle = Tower(convoy.GetBattle());
    ASSERT_NE(battle, nullptr) << NTownNames::GetName(number);
    EXPECT_EQ(StartPointsOnLand(*battle, number), 0) << NTownNames::GetName(number);
  }
}

// The coast line a harbour battle builds from the shipped coast of entry n of the list, as the
// harbour's sea set-up builds it: moved by the town's harbour-battle shift and opened to its
// harbour direction's sea; the shift too.
void BuildShippedCoastLine(uint32_t number, CCoastLine& line, float& shiftX, float& shiftY) {
  const std::string name = NTownNames::GetName(number);
  const std::string bytes = ReadWholeFile(BinaryPath("data/townart/towns/Kuesten/" + name + "_Coast.coa"));
  NVlkExt::SCoastFile coast;
  std::string error;
  ASSERT_TRUE(coast.Parse(name, bytes, &error)) << error;
  int32_t dx = 0, dy = 0;
  ASSERT_TRUE(NTownNames::GetHarbourBattleShift(number, dx, dy)) << name;
  shiftX = float(dx);
  shiftY = float(dy);
  line.Build(coast.vertices.data(), NVlkExt::SCoastFile::kStride, coast.VertexCount(), shiftX, shiftY,
             NTownNames::GetHarbourDirection(number));
}

// The harbour battle's ground picture's texel under an arena point: land where it is drawn.
bool GroundDrawnAt(const NYor::CImage& ground, float x, float y) {
  const int u = int(x * 256.0f / 4352.0f), v = int((2373.0f - y * 21.0f / 34.0f) * 256.0f / 2373.0f);
  return u >= 0 && v >= 0 && u < ground.Width() && v < ground.Height() && (ground.At(u, v) >> 24) != 0;
}

// Every shipped town: the arena's land is the drawn town's. The coast line a harbour battle
// builds from the town's coast (moved by the harbour origin, opened to the harbour direction's
// sea, as the harbour's sea set-up builds it) must tell land where the battle's ground picture
// draws land, and water where it draws water, but within 20 units (a texel) of the drawn coast.
TEST(HarbourBattleGeometry, TheArenasLandIsTheDrawnTownsLandInEveryShippedTown) {
  for (uint8_t number = 0; number < NTownNames::CountTowns(); ++number) {
    const std::string name = NTownNames::GetName(number);
    CCoastLine line;
    float shiftX = 0, shiftY = 0;
    ASSERT_NO_FATAL_FAILURE(BuildShippedCoastLine(number, line, shiftX, shiftY));
    const std::unique_ptr<NYor::CImage> ground = NYor::LoadImageFile(BinaryPath("data/townart/towns/" + name + "_0_1.yor"));
    ASSERT_NE(ground, nullptr);
    const auto drawn = [&](float x, float y) { return GroundDrawnAt(*ground, x, y); };
    int land = 0, wrong = 0;
    // Off the texels' edges (a point on a north-south stretch of coast is either side's).
    for (float y = 20.5f; y < 3842; y += 40)
      for (float x = 20.5f; x < 4352; x += 40) {
        const bool drawnLand = drawn(x, y);
        bool nearCoast = false;
        for (float dy = -20; dy <= 20 && !nearCoast; dy += 10)
          for (float dx = -20; dx <= 20 && !nearCoast; dx += 10) nearCoast = drawn(x + dx, y + dy) != drawnLand;
        if (nearCoast) continue;
        land += drawnLand;
        wrong += line.IsOnLand(x, y) != drawnLand;
      }
    EXPECT_GT(land, 0) << name;
    EXPECT_EQ(wrong, 0) << name << ": points of the arena whose land the coast line does not tell as drawn";
  }
}

// Every shipped plot, town and hideout: a tower on any of its ten sites, placed as the battle
// places it and moved with the town as the town view draws it, stands in the arena on land, as
// the battle's ground picture draws it and as its coast line tells it; and water that a ship of
// the largest and of the smallest hull sails to from the open sea (clear of the coast where the
// battle brakes it hard, a hull length inside the arena's edges) lies within the farthest range
// of a ship's guns, as the battle computes it from the shipped battle constants.
TEST_F(HarbourBattleTest, EveryTowerSiteOfEveryShippedPlotStandsOnLandWithinGunRangeOfWaterTheShipsReach) {
  const float range = plotgen::GunRange(SourcePath("data/Data/BattleConst.ini"));
  // A hideout's four entries share its plot.
  for (uint32_t number = 0; number < NTownNames::kPlotCount;
       number += number < NTownNames::kTownCount ? 1 : NTownNames::kHideoutKinds) {
    const std::string name = NTownNames::GetName(number);
    CHouseMap plot;
    LoadShippedPlot(number, plot);
    Town(1).SetupHouseMap(uint8_t(number), false);
    Town(1).GetHouseList().Clear();
    for (uint8_t site = 0; site < 10; ++site) {
      const SMapPos cell = plot.GetTowerSite(site);
      Town(1).GetHouseList().Add(CKontorHandle(), kCannonTower, cell.row, cell.column, site, towns[1]);
    }
    CKonvoi& convoy = Fleet(true, 1, 1);
    NewHarbourBattle(convoy.GetHandle());
    CTowerBattle* battle = Tower(convoy.GetBattle());
    ASSERT_NE(battle, nullptr) << name;
    ASSERT_EQ(battle->GetTowerCount(), 10) << name;
    CCoastLine line;
    float shiftX = 0, shiftY = 0;
    ASSERT_NO_FATAL_FAILURE(BuildShippedCoastLine(number, line, shiftX, shiftY));
    const std::unique_ptr<NYor::CImage> ground = NYor::LoadImageFile(BinaryPath("data/townart/towns/" + name + "_0_1.yor"));
    ASSERT_NE(ground, nullptr) << name;
    CSeaBattle& sea = *battle->GetSeaBattle();
    // The town view moves the towers with the town as it shows the battle.
    sea.OffsetTowers(shiftX, shiftY);
    // Where each tower stands, and what is said of it.
    std::vector<std::pair<float, float>> points;
    std::vector<std::string> names;
    for (uint8_t i = 0; i < battle->GetTowerCount(); ++i) {
      const CTowerBattle::STowerSlot& slot = battle->GetTowerSlot(i);
      const CShipLocal* tower = sea.GetShip(slot.tower.slot);
      ASSERT_NE(tower, nullptr);
      const float x = tower->GetX(), y = tower->GetY();
      const std::string where = name + ": the tower of the cell " + std::to_string(slot.tower.column) + ", " +
                                std::to_string(slot.tower.row) + " at " + std::to_string(int(x)) + ", " +
                                std::to_string(int(y));
      EXPECT_TRUE(x > 0 && y > 0 && x < 4352 && y < 3842) << where << " stands outside the arena";
      EXPECT_TRUE(line.IsOnLand(x, y)) << where << " stands on water as the battle's coast tells it";
      EXPECT_TRUE(GroundDrawnAt(*ground, x, y)) << where << " stands on water as the battle's ground shows it";
      points.push_back({x, y});
      names.push_back(where);
    }
    for (const float hull : {plotgen::LargestHalfLength(), plotgen::SmallestHalfLength()}) {
      const plotgen::CReachedWater water(line, hull, int32_t(shiftX), int32_t(shiftY));
      for (size_t i = 0; i < points.size(); ++i)
        EXPECT_LE(water.DistanceTo(points[i].first, points[i].second), range)
            << names[i] << ", out of reach of a hull of half length " << hull;
    }
  }
}

TEST_F(HarbourBattleTest, AHarbourBattleIsPlayedToItsEndAndLetsTheConvoyGo) {
  // Left on automatic control the player's ships sail out of the harbour: the attack fails
  // and the convoy goes back to sea.
  CBattleScreens screens;
  STowerEvents events;
  CTowerBattle& battle = Start();
  const CConvoyHandle convoy = battle.GetConvoy(0);
  EXPECT_EQ(Play(battle.GetHandle(), 0), std::vector<int32_t>{CHarbourBattle::kQuestionFailed});
  ASSERT_EQ(events.townEnds.size(), 1u);
  EXPECT_FALSE(events.townEnds[0].land);
  EXPECT_FALSE(events.townEnds[0].wins);
  EXPECT_FALSE(Town(1).HasState(NTownState::kHarbourBattle));
  EXPECT_EQ(Town(1).GetHouseList().GetTowers(), 2);
  EXPECT_EQ(screens.calls.back(), "chart");
  ASSERT_NE(convoy.Get(), nullptr);
  EXPECT_EQ(Convoy(convoy).GetBattle().GetIndex(), NHandle::kNoIndex);
  EXPECT_EQ(Convoy(convoy).GetState(), SHIPSTATE_ONSEA);
}

TEST_F(HarbourBattleTest, TheAttackSucceedsOnlyWithShipsAfloatAndEveryTowerDown) {
  struct SCase {
    uint8_t standing;
    int duelFlag;
    uint32_t next;
  };
  for (const SCase& c : {SCase{0, 0, CHarbourBattle::kDecide}, SCase{0, 1, CTowerBattle::kDuelCheck},
                         SCase{1, 1, CHarbourBattle::kLost}, SCase{2, 0, CHarbourBattle::kLost}}) {
    SCOPED_TRACE(c.standing * 10 + c.duelFlag);
    STowerEvents events;
    CTowerBattle& battle = Start();
    FellTowers(battle, c.standing);
    Reload(battle, CTowerBattle::kEvaluate, c.duelFlag);
    battle.Step();
    EXPECT_EQ(battle.GetState(), c.next);
    // A fallen tower's building is gone from the town.
    EXPECT_EQ(Town(1).GetHouseList().GetTowers(), c.standing);
    if (c.next == CHarbourBattle::kLost) {
      EXPECT_FALSE(battle.GetDuelFlag());
      battle.Step();
      EXPECT_EQ(LastQuestion(), CHarbourBattle::kQuestionFailed);
      battle.OnAnswer(0);
      battle.Step();
      ASSERT_EQ(events.townEnds.size(), 1u);
      EXPECT_FALSE(events.townEnds[0].wins);
    }
    GetBattleArray()->Clear();
    for (int i = 0; i < 2 - c.standing; ++i) AddTower(uint8_t(4 + i), 7);
  }
}

TEST_F(HarbourBattleTest, TheDecisionRaidsOnAnswerZeroAndAnAnnexationNoNationTakesEndsWon) {
  for (const auto& [answer, next] : {std::pair{0, CHarbourBattle::kRaid}, {1, CHarbourBattle::kAnnex},
                                     {2, CHarbourBattle::kAnnex}, {-1, CHarbourBattle::kAnnex}}) {
    SCOPED_TRACE(answer);
    CTowerBattle& battle = Start();
    Reload(battle, CHarbourBattle::kDecide);
    battle.OnAnswer(answer);
    EXPECT_EQ(battle.GetState(), next);
    GetBattleArray()->Clear();
  }
  // No nation can take the town here: logged, and the battle ends won without question 7.
  CLogCapture log;
  STowerEvents events;
  CTowerBattle& battle = Start();
  const CConvoyHandle convoy = battle.GetConvoy(0);
  Reload(battle, CHarbourBattle::kAnnex);
  const size_t asked = world->questions.asked.size();
  battle.Step();
  EXPECT_EQ(battle.GetState(), CHarbourBattle::kWonFinal);
  EXPECT_EQ(log.Count("CHarbourBattle::HaBaStateAnnexation - annexation failed!"), 1u);
  battle.Step();
  EXPECT_EQ(world->questions.asked.size(), asked);
  ASSERT_EQ(events.townEnds.size(), 1u);
  EXPECT_TRUE(events.townEnds[0].wins);
  EXPECT_FALSE(events.townEnds[0].annexation);
  EXPECT_EQ(Convoy(convoy).GetState(), SHIPSTATE_TOWN);
  // The raid books the town's raid value and says so.
  CTowerBattle& raid = Start();
  Reload(raid, CHarbourBattle::kRaid, 0);
  const int32_t before = player.Get()->GetMoney();
  raid.Step();
  ASSERT_EQ(LastQuestion(), CHarbourBattle::kQuestionWon);
  EXPECT_EQ(world->questions.asked.back().first, 1u);
  EXPECT_EQ(player.Get()->GetMoney() - before, int32_t(world->questions.asked.back().second));
  raid.OnAnswer(0);
  EXPECT_EQ(raid.GetState(), CHarbourBattle::kScreen);
}

TEST_F(HarbourBattleTest, AWonDuelLeadsToTheDecisionAndALostOneToTheLostState) {
  for (const int32_t result : {0, 1}) {
    SCOPED_TRACE(result);
    CBattleScreens screens;
    screens.duelPage = true;
    CTowerBattle& battle = Start();
    Reload(battle, CTowerBattle::kDuelCheck, 1);
    battle.Step();
    ASSERT_EQ(battle.GetState(), CTowerBattle::kDuel);
    CBaseElement* duel = CBattleHandle(uint32_t(battle.GetQuestion())).Get();
    ASSERT_NE(duel, nullptr);
    EXPECT_EQ(duel->GetType(), BATTLE_DUEL);
    duel->OnSubBattleResult(result);
    if (result == 0) {
      // No nation may annex here: the decision goes on to the raid at once, after a duel.
      EXPECT_EQ(battle.GetState(), CHarbourBattle::kRaid);
      EXPECT_EQ(LastQuestion(), CHarbourBattle::kQuestionFencingWon);
    } else {
      EXPECT_EQ(battle.GetState(), CHarbourBattle::kDuelLost);
      EXPECT_EQ(LastQuestion(), CHarbourBattle::kQuestionFencingLost);
    }
    GetBattleArray()->Clear();
  }
  // Without a duel page no duel starts: the flag goes and the decision follows.
  CTowerBattle& battle = Start();
  Reload(battle, CTowerBattle::kDuelCheck, 1);
  battle.Step();
  EXPECT_EQ(battle.GetState(), CHarbourBattle::kDecide);
  EXPECT_FALSE(battle.GetDuelFlag());
}

TEST_F(HarbourBattleTest, DamagedRecordsAreRefusedAtTheirLines) {
  CTowerBattle& battle = Start();
  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
  const size_t counts = valid.size() - 3 * 10 - 2 * 11 - 8;
  struct SCase {
    size_t at;
    uint8_t value;
    int32_t line;
  };
  for (const SCase& c : {SCase{counts, 11, CHarbourBattle::kLineBadShips}, SCase{counts + 1, 11, CHarbourBattle::kLineBadTowers},
                         SCase{counts + 8 + 8, 15, CHarbourBattle::kLineBadShips},
                         SCase{valid.size() - 1, 20, CHarbourBattle::kLineBadTowers}}) {
    std::vector<uint8_t> image = valid;
    image[c.at] = c.value;
    MemStream in(image.data(), image.size());
    try {
      battle.Load(in, 2000);
      ADD_FAILURE() << "loaded at " << c.at;
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(e.GetLine(), c.line);
      EXPECT_STREQ(e.GetFile(), CHarbourBattle::kSource);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The island battles

class IslandBattleTest : public TowerBattleFixture {
 protected:
  void SetUp() override {
    PlayedBattleFixture::SetUp();
    islands = std::make_unique<CIslandsScope>();
    for (uint16_t i = 0; i < 4; ++i) {
      NestTableA().Add(CMapPos(static_cast<int16_t>(1400 + 300 * i), 600), static_cast<uint8_t>(i));
      NestTableB().Add(CMapPos(static_cast<int16_t>(1410 + 300 * i), 610), 0);
    }
    const CIslandHandle handle = CIslandHandle::GetTable()->Insert();
    handle.Get()->Setup(CStadtHandle(), 0, 255);
    island = handle;
    Island().Discover();
  }
  void TearDown() override {
    GetBattleArray()->Clear();
    islands.reset();
    PlayedBattleFixture::TearDown();
  }
  CPiratesIsland& Island() { return *island.Get(); }
  // The player's convoy at sea at the position.
  CKonvoi& AtSea(CMapPos pos, int n) {
    CKonvoi& convoy = Fleet(true, n);
    convoy.ReturnToSea();
    convoy.SetPosition(pos.x, pos.y);
    return convoy;
  }
  CSchiffHandle LayShip(uint8_t type) {
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), type);
    ship.Get()->LieAtIsland(island);
    return ship;
  }
  static CIslandMainBattle* Main(CBattleHandle h) {
    CBaseElement* e = h.Get();
    return e && e->GetType() == BATTLE_ISLAND_MAIN ? static_cast<CIslandMainBattle*>(e) : nullptr;
  }
  std::unique_ptr<CIslandsScope> islands;
  CIslandHandle island;
};

TEST_F(IslandBattleTest, AnAttackBeginsOnlyWhereTheCourseEndsOnAKnownIslandAndArmsATowerlessOne) {
  Island().SetCannonTowers(0);
  const CMapPos at = Island().GetPos();
  CKonvoi& off = AtSea(CMapPos(int16_t(at.x + 1), at.y), 2);
  TestIslandMainBattle(off.GetHandle());
  EXPECT_EQ(off.GetBattle().GetIndex(), NHandle::kNoIndex);
  EXPECT_EQ(Island().CountTowers(), 0);
  CKonvoi& on = AtSea(at, 2);
  TestIslandMainBattle(on.GetHandle());
  CIslandMainBattle* main = Main(on.GetBattle());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetIsland(), island);
  EXPECT_EQ(Island().CountTowers(), 1);
  main->Step();
  EXPECT_EQ(LastQuestion(), CIslandMainBattle::kQuestionAttack);
}

TEST_F(IslandBattleTest, DecliningTheAttackStillCallsTheIslandsConvoysHome) {
  CKonvoi& roaming = world->AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(600, 900), {TYP_BRIGG});
  roaming.SetPirateIsland(island);
  CKonvoi& mine = AtSea(Island().GetPos(), 2);
  TestIslandMainBattle(mine.GetHandle());
  const CBattleHandle h = mine.GetBattle();
  Main(h)->Step();
  Main(h)->OnAnswer(1);
  EXPECT_EQ(Main(h)->GetState(), CIslandMainBattle::kRelease);
  while (Main(h)) Main(h)->Step();
  EXPECT_EQ(mine.GetState(), SHIPSTATE_ONSEA);
  EXPECT_EQ(mine.GetBattle().GetIndex(), NHandle::kNoIndex);
  EXPECT_EQ(roaming.GetDestination().x, Island().GetPos().x);
  EXPECT_EQ(roaming.GetDestination().y, Island().GetPos().y);
}

TEST_F(IslandBattleTest, TheDefendersComeOneByOneAndTheFirstThatBeatsTheConvoyEndsTheAttack) {
  for (int i = 0; i < 7; ++i) LayShip(TYP_BRIGG);
  CKonvoi& mine = AtSea(Island().GetPos(), 3);
  TestIslandMainBattle(mine.GetHandle());
  const CBattleHandle h = mine.GetBattle();
  Main(h)->Step();
  Main(h)->OnAnswer(0);
  // The first defender, five ships, met through a choice battle under the main battle.
  Main(h)->Step();
  EXPECT_EQ(Main(h)->GetState(), CIslandMainBattle::kDefenders);
  CBaseElement* choice = mine.GetBattle().Get();
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetType(), BATTLE_CHOOSE);
  EXPECT_EQ(choice->GetConvoy(1).Get()->GetShipCount(), 5);
  // Won: the next defender (the last two ships); lost: the attack ends.
  Main(h)->OnSubBattleResult(1);
  EXPECT_EQ(Main(h)->GetState(), CIslandMainBattle::kDefenders);
  Main(h)->OnSubBattleResult(2);
  EXPECT_EQ(Main(h)->GetState(), CIslandMainBattle::kRelease);
  // Saved, loaded and saved again, the main battle's record is the same.
  const std::vector<uint8_t> first = MemStream::SaveTwoPass([&](MemStream& s) { Main(h)->Save(s); });
  MemStream in(const_cast<uint8_t*>(first.data()), first.size());
  Main(h)->Load(in, 2000);
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { Main(h)->Save(s); }), first);
}

// A hideout no view has shown yet has its towers in its house list but not on its ground plan:
// the battle gives each its site's cell, and moved with the island as the view draws it, every
// tower stands in the arena.
TEST_F(IslandBattleTest, TheTowersOfAHideoutNeverShownStandAtTheirSitesInTheArena) {
  Island().SetCannonTowers(3);
  CKonvoi& mine = AtSea(Island().GetPos(), 1);
  ASSERT_TRUE(NewIslandBattle(mine.GetHandle(), island));
  CTowerBattle* battle = Tower(mine.GetBattle());
  ASSERT_NE(battle, nullptr);
  ASSERT_EQ(battle->GetTowerCount(), 3);
  int32_t dx = 0, dy = 0;
  ASSERT_TRUE(NTownNames::GetHarbourBattleShift(Island().GetPlotNumber(), dx, dy));
  battle->GetSeaBattle()->OffsetTowers(float(dx), float(dy));
  for (uint8_t i = 0; i < 3; ++i) {
    const CTowerBattle::STowerSlot& slot = battle->GetTowerSlot(i);
    const CHouse* house = Island().GetHouses().Get(slot.building);
    ASSERT_NE(house, nullptr);
    uint8_t row = 0, column = 0;
    Island().GetTowerSite(house->GetTowerSlot(), row, column);
    EXPECT_EQ(slot.tower.column, row);
    EXPECT_EQ(slot.tower.row, column);
    const CShipLocal* tower = battle->GetSeaBattle()->GetShip(slot.tower.slot);
    ASSERT_NE(tower, nullptr);
    EXPECT_TRUE(tower->GetX() > 0 && tower->GetY() > 0 && tower->GetX() < 4352 && tower->GetY() < 3842)
        << "a tower at " << tower->GetX() << ", " << tower->GetY();
  }
}

// A hideout at a nest of each of the eight kinds, as the pirates set one up there: the battle
// draws every hideout moved by its origin cell, whichever side of the island its nest lies on,
// and the player's ship starts on the water drawn, not on the island.
TEST_F(IslandBattleTest, ThePlayersShipStartsOnTheDrawnWaterOfAHideoutAtANestOfEveryKind) {
  // The world's list of town places, whose length the hideouts' plots are numbered after.
  CSeaMarkerPosTable& places = GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions);
  while (places.GetCount() < NTownNames::kTownCount) places.Add(CMapPos(static_cast<int16_t>(100 + places.GetCount()), 100), 0);
  for (uint16_t i = 4; i < 8; ++i) {
    NestTableA().Add(CMapPos(static_cast<int16_t>(1400 + 300 * i), 600), static_cast<uint8_t>(i));
    NestTableB().Add(CMapPos(static_cast<int16_t>(1410 + 300 * i), 610), 0);
  }
  for (uint16_t nest = 0; nest < 8; ++nest) {
    const CIslandHandle hideout = nest == 0 ? island : CIslandHandle::GetTable()->Insert();
    hideout.Get()->Setup(CStadtHandle(), nest, 255);
    ASSERT_EQ(hideout.Get()->GetNestKind(), nest);
    CKonvoi& mine = AtSea(hideout.Get()->GetPos(), 1);
    ASSERT_TRUE(NewIslandBattle(mine.GetHandle(), hideout));
    CTowerBattle* battle = Tower(mine.GetBattle());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(StartPointsOnLand(*battle, hideout.Get()->GetPlotNumber()), 0)
        << "a hideout at a nest of kind " << nest << ", " << NTownNames::GetName(hideout.Get()->GetPlotNumber());
  }
}

TEST_F(IslandBattleTest, AnIslandBattleIsPlayedThroughItsSeaBattleToItsOwnEnd) {
  // The island's harbour scene (no town), a marker over every ship and tower, the world paused;
  // then the fight on automatic control to its end, and the convoy back at sea.
  CBattleScreens screens;
  STowerEvents events;
  Island().SetCannonTowers(2);
  CKonvoi& mine = AtSea(Island().GetPos(), 3);
  const CConvoyHandle convoy = mine.GetHandle();
  ASSERT_TRUE(NewIslandBattle(convoy, island));
  const CBattleHandle h = mine.GetBattle();
  ASSERT_NE(Tower(h), nullptr);
  EXPECT_EQ(Tower(h)->GetType(), BATTLE_ISLAND);
  Tower(h)->Step();
  ASSERT_EQ(screens.calls, std::vector<std::string>{"harbour"});
  EXPECT_EQ(screens.harbourTown, CStadtHandle());
  EXPECT_EQ(screens.markers.size(), 5u);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  const std::vector<int32_t> asked = Play(h, 0);
  EXPECT_EQ(h.Get(), nullptr);
  EXPECT_EQ(screens.calls.back(), "chart");
  ASSERT_EQ(events.islandStarts.size(), 1u);
  EXPECT_EQ(asked, std::vector<int32_t>{CIslandBattle::kQuestionFailed});
  EXPECT_TRUE(events.islandEnds.empty());
  ASSERT_NE(island.Get(), nullptr);
  EXPECT_GE(Island().CountTowers(), 1);
  ASSERT_NE(convoy.Get(), nullptr);
  EXPECT_EQ(Convoy(convoy).GetBattle().GetIndex(), NHandle::kNoIndex);
  EXPECT_EQ(Convoy(convoy).GetState(), SHIPSTATE_ONSEA);
}

TEST_F(IslandBattleTest, AWonIslandBattleTakesTheIslandAndALostOneLeavesItATower) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won);
    STowerEvents events;
    if (!island.Get()) {
      island = CIslandHandle::GetTable()->Insert();
      island.Get()->Setup(CStadtHandle(), 1, 255);
    }
    Island().SetCannonTowers(2);
    CKonvoi& mine = AtSea(Island().GetPos(), 3);
    ASSERT_TRUE(NewIslandBattle(mine.GetHandle(), island));
    EXPECT_FALSE(NewIslandBattle(mine.GetHandle(), island));
    CTowerBattle& battle = *Tower(mine.GetBattle());
    ASSERT_EQ(events.islandStarts.size(), 1u);
    EXPECT_EQ(battle.GetTowerCount(), 2);
    EXPECT_TRUE(battle.GetDuelFlag());
    // Won: both towers felled; lost: one of them.
    FellTowers(battle, won ? 0 : 1);
    if (!won) Island().SetCannonTowers(0);
    const uint16_t sunk = player.Get()->GetAccount().GetShipsSunk();
    Reload(battle, CTowerBattle::kEvaluate);
    battle.Step();
    // No duel page: the duel flag goes, and the booty (or the failure) is told.
    battle.Step();
    const int32_t before = player.Get()->GetMoney();
    battle.Step();
    EXPECT_EQ(LastQuestion(), won ? CIslandBattle::kQuestionBooty : CIslandBattle::kQuestionFailed);
    if (won) {
      EXPECT_EQ(player.Get()->GetMoney() - before, int32_t(world->questions.asked.back().first));
    }
    battle.OnAnswer(0);
    battle.Step();
    EXPECT_EQ(battle.GetState(), CIslandBattle::kFinished);
    // Every felled tower is credited to the attacker, won or lost.
    EXPECT_EQ(player.Get()->GetAccount().GetShipsSunk() - sunk, won ? 2 : 1);
    if (won) {
      ASSERT_EQ(events.islandEnds.size(), 1u);
      EXPECT_TRUE(events.islandEnds[0]);
      EXPECT_EQ(island.Get(), nullptr);
      EXPECT_NE(player.Get()->GetFlags() & 0x20, 0u);
    } else {
      EXPECT_TRUE(events.islandEnds.empty());
      EXPECT_EQ(Island().CountTowers(), 1);
    }
    EXPECT_EQ(mine.GetState(), SHIPSTATE_ONSEA);
    GetBattleArray()->Clear();
  }
}

TEST_F(IslandBattleTest, TheGunsADefenderOfTheIslandLosesAreTheIslandsBountyForThePlayer) {
  // The island's defender, unarmed, met under the attack on the island: taken and sunk.
  for (int i = 0; i < 2; ++i) LayShip(TYP_BRIGG);
  CKonvoi& mine = AtSea(Island().GetPos(), 2);
  TestIslandMainBattle(mine.GetHandle());
  const CBattleHandle attack = mine.GetBattle();
  mine.ReturnToSea();
  const CConvoyHandle defender = Island().FormConvoy();
  ASSERT_NE(defender.Get(), nullptr);
  const uint16_t guns = Convoy(defender).GetCannonCapacity();
  ASSERT_GT(guns, 0);
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (CSchiff* ship = Convoy(defender).GetShip(i)) ship->SetBattleShip(false);
  const uint8_t pirate = Island().GetNameIndex();
  const int32_t before = player.Get()->GetAccount().GetBounty(pirate);
  const CBattleHandle h = NewShipBattle(mine.GetHandle(), defender, attack);
  for (int step = 0; step < 20 && h.Get(); ++step) {
    const size_t asked = world->questions.asked.size();
    h.Get()->Step();
    if (h.Get() && world->questions.asked.size() > asked) h.Get()->OnAnswer(0);
  }
  EXPECT_EQ(h.Get(), nullptr);
  const int32_t factor = player.Get()->GetRewardFactor(0);
  EXPECT_EQ(player.Get()->GetAccount().GetBounty(pirate) - before, (factor * 30 + 100) * guns);
}

}  // namespace
