// The world-wide Global_ script functions, group by group, on the shipped new game: Lua chunks
// run inside a test mission's handler and their results, their error reports and the world
// after them are checked. A fuzz run calls every registered function with random arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScriptWorldFixture.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Simulation/Events/EventMission.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Nation.h"
#include "Simulation/Options.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "missions/GlobalGameFunctions.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionEventServices.h"
#include "missions/MissionHandler.h"
#include "missions/ScenarioManager.h"
#include "missions/ScriptEnvironment.h"
#include "missions/ScriptVocabulary.h"
#include "missions/events/EventCountdown.h"
#include "missions/events/EventSeaMarkerTrigger.h"
#include "ScriptWorldFixture.h"
#include "support/ProgramWorld.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "support/TempTree.h"
#include "win/Time.h"

using namespace NGoods;

using namespace scriptworld;

namespace {

class GlobalFunctions : public CScriptWorldFixture {};

// Group: world, nation, number and name functions.
TEST_F(GlobalFunctions, WorldNumbersNamesAndNations) {
  CWelt& world = GetWelt();
  const uint32_t now = world.GetGameTime();
  Expect({
      {"return Global_GetPlayer()", N(GetPlayerHandle())},
      {"return Global_GetWorldTime()", N(now)},
      {"return Global_RandomNumber(0)", "0"},
      {"return Global_Rand(1)", "0"},
      {"return Global_Modulo(-7, 3)", "-1"},
      {"return Global_Modulo(7, 0)", "0"},
      {"return Global_RoundValue(101, 25)", "125"},
      {"return Global_RoundValue(100, 25)", "100"},
      {"return Global_RoundValue(7, 1)", "7"},
      {"return Global_RoundValue(-7, 5)", "0"},
      // Wraps instead of overflowing.
      {"return Global_RoundValue(2147483647, 2)", "-2147483648"},
      {"return Global_Sqrt(17)", "4"},
      {"return Global_Sqrt(-1)", "65535"},
      {"return Global_Sqrt(2.25)", "1.5"},
      {"return Global_Sqrt('x')", "!Bad lua cast (double)"},
      {"return Global_Modulo({}, 3)", "!Bad lua cast (int)"},
      {"return Global_IsWar(0, 4)", "!LUAGlobal_IsWar - invalid nation number(s)"},
      {"return Global_GetLastBuccActionDate(2, 2)", "!LUAGlobal_GetLastBuccActionDate - bad parameters"},
      {"return Global_GetRelationChangeDate(1, 1)", "!CEventPeace::ChangeDate - invalid nation pair"},
      {"return Global_GetRelationChangeDate(1, 5)", "0"},
      {"return Global_SetRelations(2, 2, 1, 5)", "nil"},
      {"return Global_SetRelations(0, 1, 7, 5)", "!LUAGlobal_SetRelations - invalid relation"},
      {"local n = Global_CreateName(1) return type(n.FN) .. type(n.LN)", "numbernumber"},
  });
  // Relations: a war with its next change date, seen from both sides.
  Expect({{"Global_SetRelations(0, 1, RELATIONS_WAR, " + N(now + 5000) +
               ") return Global_IsWar(0, 1) .. Global_IsWar(1, 0) .. ' ' .. Global_GetRelationChangeDate(1, 0)",
           "11 " + N(now + 5000)},
          {"Global_SetRelations(0, 1, RELATIONS_NEUTRAL, " + N(now + 6000) + ") return Global_IsWar(1, 0)", "0"}});

  // End dates and the clock-seeded generator.
  for (const auto& [time, days, end] : std::vector<std::tuple<uint32_t, int, uint32_t>>{
           {512, 0, 767}, {767, 0, 768}, {600, 2, 1279}}) {
    world.SetTime(time);
    EXPECT_EQ(Call("return Global_CalcEndDate(" + std::to_string(days) + ")"), std::to_string(end));
  }
  world.SetTime(now);
  win::SetTimeSource([] { return 123456u; });
  CRandom seeded;
  seeded.Seed(123456);
  EXPECT_EQ(Call("return Global_Rand(1000)"), std::to_string(seeded.Next() % 1000));
  win::SetTimeSource({});
}

// Group: convoy, ship and captain functions.
TEST_F(GlobalFunctions, ConvoysAndShips) {
  const std::string player = N(GetPlayerHandle()), home = N(Home());
  const size_t before = ConvoyCount();
  Expect({
      // An empty type list answers before the trader is read.
      {"return Global_CreateTraderConvoy('no trader', 'no town', {})", "196607"},
      {"return Global_CreateTraderConvoy(" + player + ", true, {TYP_FLEUTE})", "196607"},
      {"return Global_CreatePirateConvoy(0, " + Pos(LandPos()) + ", {TYP_BRIGG})", "-1"},
      {"return Global_CreatePirateConvoy(0, " + Pos(SeaPos()) + ", 5)", "-1"},
      {"return Global_CreateMissionConvoy(0, " + home + ", {}, {})", "!LUAGlobal_CreateMissionConvoy - no ships"},
      {"return Global_CreateMissionConvoy(0, " + Pos(LandPos()) + ", {}, {1})",
       "!LUAGlobal_CreateMissionConvoy - Received bad spawn coordinates"},
      {"return Global_CreateMilitaryConvoy(4, " + home + ")", "-1"},
      {"return Global_SetMilConvoys(4, 1)", "!LUAGlobal_SetMilConvoys - invalid nation id 4!"},
      {"return Global_RandomEscortShipType(4)", "!LUAGlobal_RandomEscortShipType - bad nation id"},
      {"for i = 1, 60 do if Global_RandomTransportShipType(0) == 255 then return 'bad' end end return 'ok'", "ok"},
      {"return Global_CreateShip(18, " + player + ", " + home + ")", "-1"},
      // A town handle where a convoy is expected is the unset convoy handle.
      {"return Global_DeleteConvoy(" + home + ")", "!CConvoyHandle::operator->() - object pointer is 0 at (65535 || 0)"},
      {"return Global_ConvoyExists(" + home + ")", "0"},
  });
  EXPECT_EQ(ConvoyCount(), before);

  // One Fleute: the type's crew as sailors and cutlasses, its cannons, ten times as much shot.
  const std::string fleute = Call("return Global_CreateTraderConvoy(" + player + ", " + home + ", {TYP_FLEUTE})");
  CConvoyHandle handle;
  handle.Assign(static_cast<uint32_t>(std::stol(fleute)));
  ASSERT_NE(handle.Get(), nullptr) << fleute;
  CKonvoi& convoy = *handle.Get();
  const CSchiff& ship = *convoy.GetShip(0);
  EXPECT_EQ(ship.GetType(), TYP_FLEUTE);
  EXPECT_EQ(convoy.GetOwner(), GetPlayerHandle());
  EXPECT_EQ(convoy.GetCrew(), ship.GetCrew());
  EXPECT_EQ(convoy.GetArmsAmount(ENTERMESSER), ship.GetCrew());
  EXPECT_EQ(convoy.GetArmsAmount(KANONEN), ship.GetGuns());
  for (uint8_t shot : {MASSIVKUGELN, STREUKUGELN, KETTENKUGELN}) EXPECT_EQ(convoy.GetArmsAmount(shot), 10 * ship.GetGuns());
  EXPECT_EQ(convoy.GetArmsAmount(MUSKETEN), 0);

  // Eleven types make ten ships; a pirate convoy's ships are all escorts; a mission convoy takes
  // five of its first list and fills up to ten from the other.
  const auto ships = [](const std::string& value) {
    CConvoyHandle c;
    c.Assign(static_cast<uint32_t>(std::stol(value)));
    return c.Get() ? int(c->GetShipCount()) : -1;
  };
  EXPECT_EQ(ships(Call("return Global_CreateTraderConvoy(" + player + ", " + Pos(SeaPos()) + ", {0,0,0,0,0,0,0,0,0,0,0})")), 10);
  const std::string pirate = Call("return Global_CreatePirateConvoy(0, " + Pos(SeaPos()) + ", {TYP_BRIGG, TYP_BARKE})");
  ASSERT_EQ(ships(pirate), 2);
  CConvoyHandle pirates;
  pirates.Assign(static_cast<uint32_t>(std::stol(pirate)));
  for (uint32_t i = 0; i < 2; ++i) EXPECT_TRUE(pirates->GetShip(i)->IsBattleShip()) << i;
  EXPECT_EQ(pirates->GetType(), CONVOY_PIRATE);
  EXPECT_EQ(ships(Call("return Global_CreateMissionConvoy(2, " + Pos(SeaPos()) + ", {}, {1,1,1,1,1,1})")), 5);
  EXPECT_EQ(ships(Call("return Global_CreateMissionConvoy(2, " + home + ", {1,1,1,1,1,1,1}, {1,1,1,1,1})")), 10);
  // Ship types above 17 end a list.
  EXPECT_EQ(ships(Call("return Global_CreateTraderConvoy(" + player + ", " + home + ", {1, 2, 40, 3})")), 2);

  // The convoy list of military convoys holds every one, from key 0.
  size_t military = 0;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle c) { military += c->GetType() == CONVOY_MILITARY; });
  EXPECT_EQ(Call("local l = Global_GetConvoyList(CONVOY_MILITARY, -1) return l.size .. ' ' .. tostring(l[0] ~= nil)"),
            std::to_string(military) + (military ? " true" : " false"));

  // A nation's military convoys brought to a count; negative counts delete non-buccaneers first.
  CNation& england = *GetWelt().GetNation(0);
  EXPECT_EQ(Call("Global_SetMilConvoys(0, 3) return 1"), "1");
  EXPECT_EQ(england.GetNumMilitaryConvoys(), 3u);
  EXPECT_EQ(Call("Global_SetMilConvoys(0, -5) return 1"), "1");
  EXPECT_EQ(england.GetNumMilitaryConvoys(), 0u);

  // A convoy deleted is gone; a ship deleted too.
  EXPECT_EQ(Call("Global_DeleteConvoy(" + fleute + ") return Global_ConvoyExists(" + fleute + ")"), "0");
  const std::string made = Call("return Global_CreateShip(TYP_BRIGG, " + player + ", " + home + ")");
  EXPECT_EQ(Call("Global_DeleteShip(" + made + ") return 1"), "1");
  EXPECT_NE(Call("Global_DeleteShip(" + made + ") return 1")[0], '1');
}

// Group: sea position, route and sea-marker functions.
TEST_F(GlobalFunctions, SeaPositionsAPointsAndMarkers) {
  const std::string sea = Pos(SeaPos()), land = Pos(LandPos());
  CSeaMarkerPosTable& points = GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces);
  const uint16_t count = points.GetCount();
  ASSERT_GT(count, 2);
  Expect({
      {"return Global_GetPosDescrIdx({X = 607, Y = 639})", "0"},
      {"return Global_GetPosDescrIdx({X = 608, Y = 640})", "9"},
      {"return Global_GetDirDescrIdx({X = 1216, Y = 1280})", "5"},
      {"return Global_GetPosDescrIdx({X = 1})", "!GetTableVar - variable 'Y' does not exist or is of wrong type!"},
      {"return Global_FindPosOnCircle(" + land + ", 50)", "!LUAGlobal_FindPosOnCircle - invalid postion"},
      {"return Global_CalcRoutePoint(" + sea + ", " + sea + ")", "!LUAGlobal_CalcRoutePoint - invalid number of arguments"},
      {"return Global_GetTravelTime(" + sea + ", {X = 2000, Y = 2000}, 0) == Global_GetTravelTime(" + sea +
           ", {X = 2000, Y = 2000}, 256)",
       "true"},
      {"return Global_GetAPointPos(" + std::to_string(count) + ")", "-1"},
      {"return Global_IsAPointUsed(" + std::to_string(count) + ")", "0"},
      {"return Global_CreatePiratePosMarker(30, " + sea + ")", "!LUAGlobal_CreatePiratePosMarker - failed to create SM!"},
      {"return Global_CreatePiratePosMarker(3, " + land + ")", "!LUAGlobal_CreatePiratePosMarker - invalid map position!"},
      {"return Global_DeleteSeaMarker(-1)", "!LUAGlobal_DeleteSeaMarker - Error executing function!"},
      {"return Global_FindSMPosOnSea(7)", "!CSeaMarker::Create - Attempted to create action seamarker"},
      {"local p = Global_CalcEuropePoint(0) return p.Y .. ' ' .. tostring(p.X >= 2580 and p.X < 4864)", "1 true"},
      {"return Global_CalcEuropePoint(1).X", "4863"},
  });
  // A circle of radius 3 is one of radius 10 around the centre.
  const CMapPos centre = SeaPos();
  const std::string found = Call("local p = Global_FindPosOnCircle(" + sea + ", 3) return (p.X - " +
                                 std::to_string(centre.x) + ")^2 + (p.Y - " + std::to_string(centre.y) + ")^2");
  EXPECT_GE(std::stod(found), 60.0);
  EXPECT_LE(std::stod(found), 101.0);

  // A-point counters stop at 250 and at 0; the random pick takes only free points, 0 when none.
  while (points.GetUse(1) < 250) points.IncUse(1);
  EXPECT_EQ(Call("Global_LockAPoint(1, 1) return Global_IsAPointUsed(1)"), "1");
  EXPECT_EQ(points.GetUse(1), 250);
  while (points.GetUse(1) > 0) points.ReleaseEntry(1, 0, 0);
  EXPECT_EQ(Call("Global_LockAPoint(1, 0) return Global_IsAPointUsed(1)"), "0");
  std::vector<uint8_t> uses(count);
  for (uint16_t i = 0; i < count; ++i) {
    uses[i] = points.GetUse(i);
    if (i != 2) points.IncUse(i);
  }
  EXPECT_EQ(Call("return Global_GetRandomAPoint()"), "2");
  points.IncUse(2);
  EXPECT_EQ(Call("return Global_GetRandomAPoint()"), "0");
  for (uint16_t i = 0; i < count; ++i)
    while (points.GetUse(i) > uses[i]) points.ReleaseEntry(i, 0, 0);

  // A trigger reports to the mission that made it, with its radius, convoy and nation.
  const std::string trigger = Call("return Global_CreateTrigger(" + sea + ", 77, -1, 255, Global_GetWorldTime() + 500)");
  CSeaMarkerHandle marker;
  marker.Assign(static_cast<uint32_t>(std::stol(trigger)));
  ASSERT_NE(marker.Get(), nullptr) << trigger;
  EXPECT_EQ(marker->GetKind(), CSeaMarker::kTrigger);
  EXPECT_EQ(marker->GetVisibilityRadius(), 77);
  EXPECT_EQ(marker->GetDataValue(0), 255);
  EXPECT_EQ(Call("Global_DeleteSeaMarker(" + trigger + ") return 1"), "1");
  EXPECT_EQ(marker.Get(), nullptr);
  // A scripted marker without a position takes an A-point and carries its artefact.
  const std::string wreck = Call("return Global_CreateSeaMarker(9, {}, Global_GetWorldTime() + 500)");
  marker.Assign(static_cast<uint32_t>(std::stol(wreck)));
  ASSERT_NE(marker.Get(), nullptr) << wreck;
  EXPECT_EQ(marker->GetKind(), CSeaMarker::kScripted);
  EXPECT_EQ(marker->GetDataValue(0), 9);
  EXPECT_GE(marker->GetPositionIndex(), 0);
}

// Group: town, island, goods and reward functions.
TEST_F(GlobalFunctions, TownsGoodsAndRewards) {
  CHaendler& player = Player();
  ASSERT_EQ(player.GetRank(), 0);
  const std::vector<CStadtHandle> towns = Towns();
  ASSERT_GT(towns.size(), 2u);
  Expect({
      {"return Global_CalcStandardReward(0)", "5000"},
      {"return Global_RewardBase(0)", "0"},
      {"return Global_RewardBase(2)", "!LUAGlobal_RewardBase - Failed to execute function!"},
      {"return Global_RewardBase(-1)", "!LUAGlobal_RewardBase - Failed to execute function!"},
      {"return Global_GetSWP(19)", "!LUAGlobal_GetSWP - invalid goods id"},
      {"return Global_GetSWP(275)", "!LUAGlobal_GetSWP - invalid goods id"},
      {"return Global_GetStockInDays(20, 255)", "!LUAGlobal_GetStockInDays - bad goods id"},
      {"return type(Global_GetStockInDays(19, 255))", "number"},
      // One goods at rank 0, when the town produces any of the twelve base goods.
      {"return Global_CalcStandardGoodsReward(" + N(Home()) + ", 10).size", (Home()->GetGoodsMask() & 0xF0FF) ? "1" : "0"},
      {"return Global_GetFirstTown()", N(towns.front())},
      {"return Global_GetNextTown(" + N(towns.back()) + ")", "-1"},
      {"return Global_GetNextTown(" + N(GetPlayerHandle()) + ")", "-1"},
      {"local n, t = 0, Global_GetFirstTown() while t ~= -1 do n = n + 1 t = Global_GetNextTown(t) end return n",
       std::to_string(towns.size())},
      {"return Global_GetTownHandleFromPos(200)", "131071"},
      {"return Global_RandomTown(9, 0)", "!LUAGlobal_RandomTown - No town found!"},
      {"return Global_DiscoverTown(-1)", "!CStadtHandle::operator->() - object pointer is 0"},
      {"return Global_GetDailyConsumption().size .. ' ' .. Global_GetSupplyDegree({0, 1}).size", "19 19"},
      {"return Global_IslandExists(-1) .. ' ' .. Global_GetRandomIsland()", "0 -1"},
      {"return Global_IsIslandActive(-1)", "!CIslandHandle::operator->() - object pointer is 0"},
      {"return Global_CreateBuilding(200, " + N(Home()) + ", -1)", "nil"},
  });
  // Shipyard towns only.
  for (int i = 0; i < 12; ++i) {
    CStadtHandle town;
    town.Assign(static_cast<uint32_t>(std::stol(Call("return Global_RandomTown(-1, 1)"))));
    ASSERT_NE(town.Get(), nullptr);
    EXPECT_TRUE(town->HasState(NTownState::kShipyardOpen));
  }
  // Supply degrees at the first and above the fourth summed threshold.
  const auto setStock = [&](uint8_t goods, uint8_t nation, int threshold, int32_t extra) {
    for (const CStadtHandle t : towns)
      if (t->GetNation() == nation) {
        CWarenLager& store = t->GetGoods();
        store.AlterAmount(goods, static_cast<int32_t>(t->GetThreshold(goods, threshold)) + extra - store.GetAmount(goods));
      }
  };
  const uint8_t nation = towns.front()->GetNation();
  const std::string mask = "{" + std::to_string(nation) + "}";
  setStock(3, nation, 0, 0);
  EXPECT_EQ(Call("return Global_GetSupplyDegree(" + mask + ")[3]"), "1.0");
  setStock(3, nation, 3, 1);
  EXPECT_EQ(Call("return Global_GetSupplyDegree(" + mask + ")[3]"), "4.0");
  EXPECT_EQ(Call("return Global_GetSupplyDegree({9})[3]"), "0.0");

  // Rewards at rank 15 and 16.
  player.SetRank(15);
  ASSERT_EQ(player.GetRank(), 15);
  EXPECT_EQ(Call("return Global_CalcStandardReward(1)"), std::to_string(52 * 5000));
  player.SetRank(16);
  EXPECT_EQ(Call("return Global_RewardBase(1)"), "100");
  EXPECT_EQ(Call("return Global_CalcStandardGoodsReward(" + N(Home()) + ", 1).size"), "4");
  // A goods event is scheduled and its handle given.
  const std::string event = Call("return Global_CreateTownGoodsEvent(" + N(Home()) + ", 2, 5, 1)");
  CEventHandle handle;
  handle.Assign(static_cast<uint32_t>(std::stol(event)));
  EXPECT_NE(GetEventSystem().GetElement(handle), nullptr) << event;
}

// Group: game-flow, interface, message and sound functions.
TEST_F(GlobalFunctions, GameFlowSwitchesAndDataFiles) {
  CGlobals& globals = GetGlobals();
  Expect({
      {"Global_SaveData('numbers.dat', {1, 2}, 0) return 1", "1"},
      {"Global_SaveData('empty.dat', {}, 0) return 1", "1"},
      {"Global_SaveData('scrambled.dat', {1}, 1) return 1", "1"},
      {"Global_SaveData('../outside.dat', {1}, 0) return 1", "!LUAGlobal_SaveData - Failed to open"},
      {"Global_SaveData('options.dat', {1}, 0) return 1", "!LUAGlobal_SaveData - Failed to open"},
      {"Global_SaveData('Voyage.CV2', {1}, 0) return 1", "!LUAGlobal_SaveData - Failed to open"},
      {"Global_SetGameSpeed(7) return Global_GetGameSpeed()", "0"},
      {"Global_SetGameSpeed(2) return Global_GetGameSpeed()", "2"},
      {"return Global_GetView() .. Global_IsMenuOpen(1, 0, -1, 0)", "00"},
      {"return Global_GetSelectedConvoy()", "-1"},
      {"return Global_GetViewTown()", "-1"},  // no town view
      {"Global_PlaySample(1, 0) Global_StopSamples(1, 0) Global_PlayVoice('x.ogg', 0) return 1", "1"},
      {"Global_FinishScenario(33) Global_FinishScenario(1) return 1", "1"},
  });
  EXPECT_EQ(GetSynchronisation().GetTickLength(), 80u);
  // Scenario 1's mark; scenario 33 has none to set (it would have marked scenario 1).
  EXPECT_EQ(GetOptions().Settings().scenarioGoals, 2u);
  const auto bytes = [&](const std::string& name) {
    std::ifstream in(GetUserFiles().FilePath(USERFILE_SAVE) + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes("numbers.dat"), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_TRUE(bytes("empty.dat").empty());
  const uint32_t scrambled = ScrambleScriptValue(1, GetScriptDataKey());
  EXPECT_EQ(bytes("scrambled.dat"), (std::vector<uint8_t>{uint8_t(scrambled), uint8_t(scrambled >> 8),
                                                          uint8_t(scrambled >> 16), uint8_t(scrambled >> 24)}));
  EXPECT_EQ(ScrambleScriptValue(0x01020304u, {0, 0}), 0x04030201u);
  EXPECT_FALSE(std::filesystem::exists(m_tree / "docs/outside.dat"));

  // A mission's save takes its name from the key's text, UTF-8 whole; a name the save folder
  // refuses writes nothing and ends the call quietly.
  const std::string names = "ID_GT_SAVE=Caf\xC3\xA9 \xE2\x9A\x93 harbour\nID_GT_ESCAPE=../escaped\n";
  NPlexa::g_pStringMgr->Add("globaltest saves", names.data(), names.size());
  Expect({
      {"Global_SaveGame('ID_GT_SAVE') return 1", "1"},
      {"Global_SaveGame('ID_GT_ESCAPE') return 1", "1"},
  });
  NPlexa::g_pStringMgr->Remove("globaltest saves");
  EXPECT_TRUE(std::filesystem::exists(GetUserFiles().FilePath(USERFILE_SAVE) + "Caf\xC3\xA9 \xE2\x9A\x93 harbour.cv2"));
  EXPECT_FALSE(std::filesystem::exists(m_tree / "docs/escaped.cv2"));

  // The game switches.
  Expect({{"Global_EnableLevelUpMessage(2) return 1", "1"}});
  EXPECT_FALSE(globals.IsOn(CGlobals::kLevelUpMessages));
  Expect({{"Global_LockMessageSystem(0) return 1", "1"}});
  EXPECT_TRUE(globals.IsOn(CGlobals::kMessages | CGlobals::kLevelUpMessages));
  Expect({{"Global_LockMessageSystem(1) Global_EnablePirates(0) Global_EnablePlagues(0) return 1", "1"}});
  EXPECT_EQ(globals.GetSwitches() & 0x35u, 0u);
  Expect({{"Global_EnablePirates(1) Global_EnablePiratesCreation(1) Global_EnablePlagues(5) return 1", "1"}});
  EXPECT_EQ(globals.GetSwitches() & 0x7u, 0x7u);

  // Messages need a calling mission; the automatic save does not.
  EXPECT_NE(Call("Global_AddMessage('ID_MISSION_OKGOLD') return 1"), "!");
  std::string outside;
  try {
    GetMissionsEnv().DoString("Global_AddMessage('ID_MISSION_OKGOLD')", "test");
  } catch (const CException& e) {
    outside = e.Text();
  }
  EXPECT_NE(outside.find("CMission::CalledMission - No mission on call stack!"), std::string::npos) << outside;
}

// Group: logbook, letter and map-letter functions.
TEST_F(GlobalFunctions, LogbookLettersAndMaps) {
  const auto letter = [](const std::string& value) {
    CLetterHandle h;
    h.Assign(static_cast<uint32_t>(std::stol(value)));
    return h.Get();
  };
  const auto text = [](CLetterBase* l) {
    std::u16string t;
    l->GetText(t);
    return NPlexa::Utf16ToUtf8(t);
  };
  const std::string log = Call("return Global_CreateLog('ID_MISSION_ACHIEVED', 'ID_MISSION_FAILED', 0)");
  const std::string hidden = Call("return Global_CreateHiddenLog('ID_MISSION_ACHIEVED', 'ID_MISSION_FAILED', 0)");
  CLetterBase* entry = letter(log);
  ASSERT_NE(entry, nullptr) << log;
  ASSERT_NE(letter(hidden), nullptr) << hidden;
  EXPECT_EQ(entry->GetCategory(), 3);
  EXPECT_EQ(letter(hidden)->GetCategory(), 5);
  EXPECT_EQ(text(entry), "The task has failed.");
  // Appended twice without a separator; gold in groups of three digits.
  Expect({{"Global_AddLogText(" + log + ", 'ID_MISSION_ACHIEVED') Global_AddLogText(" + log +
               ", 'ID_MISSION_ACHIEVED') Global_AddLogText(-1, 'ID_MISSION_ACHIEVED') return 1",
           "1"}});
  EXPECT_EQ(text(entry), "The task has failed.The task is done.The task is done.");
  Expect({{"Global_ChangeLog(" + log + ", 'ID_MISSION_ACHIEVED') Global_AddLogGold(" + log + ", 1234567) return 1", "1"}});
  EXPECT_EQ(text(entry), "The task is done.\nPaid on completion: " + NPlexa::Utf16ToUtf8(GroupDigits(1234567)) + " gold.");

  const std::string sea = Pos(SeaPos());
  const std::string map = Call("return Global_CreateMapLetter(" + sea + ")");
  ASSERT_NE(letter(map), nullptr) << map;
  EXPECT_EQ(letter(map)->GetType(), 6);
  const std::string chart = Call("return Global_CreatePosMapLetter(" + sea + ", 'ID_MISSION_TREASURE_MAP')");
  ASSERT_NE(letter(chart), nullptr) << chart;
  Expect({
      {"return Global_FindTreasure()", map},
      {"Global_AddLogGold(" + map + ", 5) return 1", "1"},
      {"return Global_ChangeLog(" + map + ", 'ID_MISSION_ACHIEVED')", "!LUAGlobal_ChangeLog - Attempted to modify non mission entry."},
      {"return Global_DeleteMapLetter(" + log + ")", "!LUAGlobal_DeleteMapLetter - Attempted to delete non map entry."},
      {"return Global_DeleteLog(" + map + ")", "!LUAGlobal_DeleteLog - Attempted to delete non mission entry."},
      {"return Global_AddLogGold(-1, 5)", "!CLetterHandle::operator->() - object pointer is 0"},
      {"Global_DeleteMapLetter(" + map + ") Global_DeleteMapLetter(" + chart + ") Global_DeleteLog(" + log +
           ") return Global_FindTreasure()",
       "-1"},
      {"return Global_DeleteLog(" + log + ")", "!CLetterHandle::operator->() - object pointer is 0"},
      {"Global_ClearChronicles(15) return 1", "1"},
  });
  EXPECT_NE(letter(hidden), nullptr);
}

// The shipped missions on these functions: the treasure hunt is won by stopping at the wreck,
// the delivery by bringing a convoy into its port; each writes its logbook entry and pays.
TEST_F(GlobalFunctions, TheTreasureHuntAndTheDeliveryRunToTheirEnds) {
  const auto field = [](CMissionHandle mission, const char* name) {
    GetMissionsEnv().DoString(("__field = MISSION_TABLE[" + N(mission.GetValue()) + "]." + name).c_str(), "test");
    NKestrand::CLuaState& env = GetMissionsEnv();
    env.GetGlobal("__field");
    const uint32_t value = static_cast<uint32_t>(env.ToNumber(-1));
    env.Pop(1);
    return value;
  };
  const auto logText = [](uint32_t value) {
    CLetterHandle handle;
    handle.Assign(value);
    std::u16string text;
    if (CLetterBase* letter = handle.Get()) letter->GetText(text);
    return NPlexa::Utf16ToUtf8(text);
  };
  const CConvoyHandle flagship = *Player().GetConvoys().begin();

  const CMissionHandle hunt = GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "TreasureHunt"));
  ASSERT_NE(hunt.Get(), nullptr);
  CSeaMarkerHandle wreck;
  wreck.Assign(field(hunt, "WRECK"));
  CLetterHandle map;
  map.Assign(field(hunt, "MAP"));
  const uint32_t log = field(hunt, "LOG");
  ASSERT_NE(wreck.Get(), nullptr);
  ASSERT_NE(map.Get(), nullptr);
  EXPECT_EQ(map->GetType(), 7);
  CEventSeaMarkerTrigger found(wreck, flagship);
  wreck->GetEventSource().TriggerEvent(found);
  EXPECT_EQ(wreck.Get(), nullptr);
  EXPECT_EQ(map.Get(), nullptr);
  EXPECT_EQ(hunt.Get(), nullptr);
  EXPECT_NE(logText(log).find("The wreck has been found"), std::string::npos) << logText(log);
  EXPECT_NE(logText(log).find("Paid on completion: "), std::string::npos) << logText(log);

  // The delivery belongs to the merchant's scenario.
  std::string merchant;
  for (uint32_t i = 0; i < GetScenarioManager().GetCount(); ++i)
    if (GetScenarioManager().GetInfo(i)->script_path.find("merchant") != std::string::npos)
      merchant = GetScenarioManager().GetInfo(i)->script_path;
  ASSERT_TRUE(CMission::LoadScriptPath(merchant));
  const CMissionHandle delivery = GetMissionHandler()->CreateMission(CMissionCreateInfo(Home(), CHaendlerHandle(), "Delivery"));
  ASSERT_NE(delivery.Get(), nullptr);
  CStadtHandle target;
  target.Assign(field(delivery, "TARGET"));
  const uint32_t entry = field(delivery, "LOG");
  ASSERT_NE(target.Get(), nullptr);
  EXPECT_NE(logText(entry).find("@"), 0u);
  const int32_t reward = static_cast<int32_t>(field(delivery, "REWARD"));
  const int32_t gold = Player().GetMoney();
  CMissionEventServices::RaiseConvoyEnterTown(flagship, target);
  EXPECT_EQ(delivery.Get(), nullptr);
  EXPECT_EQ(Player().GetMoney(), gold + reward);
  EXPECT_NE(logText(entry).find("Paid on completion: "), std::string::npos) << logText(entry);
}

// A failing handler of a timer is reported and the world goes on.
TEST_F(GlobalFunctions, AFailingTimerHandlerIsReportedAndTheWorldTicksOn) {
  ASSERT_EQ(Call("function GT.OnTimer(m, t) Global_IsWar(0, 9) end return Global_CreateTimer(Global_GetWorldTime() + 1) > 0"),
            "true");
  const uint32_t now = GetWelt().GetGameTime();
  // The world's own tick: a battle that the earlier cases' convoys start at sea (its question
  // unanswered here) would hold the synchronisation object's tick.
  for (int i = 0; i < 4; ++i) GetWelt().Tick();
  EXPECT_EQ(GetWelt().GetGameTime(), now + 4);
  EXPECT_NE(m_mission.Get(), nullptr);
}

// A timer's handler changes one pair's relation in the tick that the peace event is due at
// another pair's date: the peace event keeps its place one tick on and ends that war there.
TEST_F(GlobalFunctions, ARelationSetByATimerInThePeaceEventsTickLeavesItsChangeForTheNextTick) {
  CWelt& world = GetWelt();
  const uint32_t due = world.GetGameTime() + 20;
  const bool wasWar = world.GetNation(2)->IsAtWar(3);
  // The timer is made after the peace event took its date, so it runs first in that tick.
  ASSERT_EQ(Call("Global_SetRelations(0, 1, RELATIONS_WAR, " + N(due) + ") function GT.OnTimer(m, t) " +
                 "Global_SetRelations(2, 3, " + (wasWar ? "RELATIONS_NEUTRAL" : "RELATIONS_WAR") + ", " +
                 N(due + 5000) + ") end return Global_CreateTimer(" + N(due) + ") > 0"),
            "true");
  ASSERT_EQ(CEventPeace::Find()->GetDueTime(), due);
  CEventIterator events;
  const CEventBase* first = events.Next();
  while (first->GetDueTime() < due) first = events.Next();
  ASSERT_EQ(first->GetType(), CEventMission::kClass) << "the timer runs first";

  while (world.GetGameTime() < due) world.Tick();
  EXPECT_EQ(world.GetNation(2)->IsAtWar(3), !wasWar) << "the timer's change";
  ASSERT_NE(CEventPeace::Find(), nullptr) << "the peace event was lost";
  EXPECT_EQ(CEventPeace::Find()->GetDueTime(), due + 1);
  EXPECT_TRUE(world.GetNation(0)->IsAtWar(1));
  world.Tick();
  EXPECT_FALSE(world.GetNation(0)->IsAtWar(1)) << "the war's end owed at the date";
  const CEventPeace* peace = CEventPeace::Find();
  ASSERT_NE(peace, nullptr);
  // The war's end drew the pair's next date, 50 to 300 days on; the timer's date stands.
  const uint32_t drawn = peace->ChangeDate(0, 1) - (due + 1);
  EXPECT_EQ(drawn % 6400, 0u);
  EXPECT_GE(drawn, 2u * 6400);
  EXPECT_EQ(peace->ChangeDate(2, 3), due + 5000);
  uint32_t next = UINT32_MAX;
  for (uint8_t a = 0; a < 4; ++a)
    for (uint8_t b = a + 1; b < 4; ++b) next = std::min(next, peace->ChangeDate(a, b));
  EXPECT_EQ(peace->GetDueTime(), next);
}

// Every registered Global_ function with random arguments: each call returns or is
// reported, and a reported one leaves the world's save image as it was (the generators apart).
// The 25 rounds run in five shards, which ctest runs side by side.
constexpr int kGlobalFuzzRounds = 25, kGlobalFuzzShards = 5;
class GlobalFunctionsFuzz : public GlobalFunctions, public ::testing::WithParamInterface<int> {};

TEST_P(GlobalFunctionsFuzz, FuzzedCallsReturnOrAreReportedAndFailuresChangeNothing) {
  // Functions that leave the game or stop its clock are called once each at the end.
  const std::vector<std::string> last = {"Global_EndGame", "Global_ThrowException"};
  std::vector<std::string> names;
  for (const std::string& name : Registered({"Global_"}))
    if (std::find(last.begin(), last.end(), name) == last.end()) names.push_back(name);
  ASSERT_GT(names.size(), 80u);
  const int shard = GetParam(), rounds = kGlobalFuzzRounds / kGlobalFuzzShards;
  const auto [calls, failures] = Fuzz(names, shard * rounds, (shard + 1) * rounds, 20261215);
  EXPECT_EQ(calls, names.size() * rounds);
  EXPECT_GT(failures, calls / 10);
  EXPECT_GT(calls - failures, calls / 10);
  if (shard + 1 == kGlobalFuzzShards) {
    for (const std::string& name : last) EXPECT_EQ(Call("return " + name + "(0)").substr(0, 1), name == "Global_EndGame" ? "n" : "!");
  }
}

INSTANTIATE_TEST_SUITE_P(Rounds, GlobalFunctionsFuzz, ::testing::Range(0, kGlobalFuzzShards));

}  // namespace
