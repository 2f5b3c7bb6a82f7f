// The shipped mission content: every script configuration loads, every USES resolves, every
// script function the content calls is registered and every text key it names has its text; a
// new game of each scenario runs its start scripts and a month, then saves and loads; and the
// missions on the object functions run to their rewards and their failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "MissionFields.h"
#include "ScriptWorldFixture.h"
#include "Simulation/Battles/ConvoyBattleReport.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionEventServices.h"
#include "missions/MissionHandler.h"
#include "missions/ScenarioManager.h"
#include "missions/ScriptEnvironment.h"
#include "plexa/Text.h"
#include "support/BuildTree.h"
#include "support/ProgramWorld.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(SourcePath("data/") + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using missionfields::Evaluate;

// The script configurations the game ships: the free game's and each scenario's.
std::vector<std::string> Configurations() {
  std::vector<std::string> folders{""};
  for (uint32_t i = 0; i < GetScenarioManager().GetCount(); ++i)
    folders.push_back(GetScenarioManager().GetInfo(i)->script_path);
  return folders;
}

TEST(MissionContent, EveryConfigurationLoadsAndCallsOnlyRegisteredFunctions) {
  CProgramWorld program;
  ASSERT_EQ(GetScenarioManager().GetCount(), 3u);
  const std::regex call(
      R"(\b((Script|Mission|Player|Nation|Trader|Town|Office|House|Convoy|Ship|Captain|NPC|SeaMarker|MapLetter|Island|Global)_\w+)\s*\()");
  std::set<std::string> called;
  std::string sources = ReadSource("lua/data/missions.bin");
  for (const std::string& folder : Configurations()) {
    SCOPED_TRACE(folder);
    const std::string path = folder.empty() ? "lua/config/default/" : folder;
    GetMissionHandler()->Reset();
    EXPECT_TRUE(CMission::LoadScriptPath(folder));
    EXPECT_NE(Evaluate("next(SCRIPT_TABLE)"), "nil");
    // Every kept script's USES names a kept script.
    EXPECT_EQ(Evaluate("(function() for n, s in pairs(SCRIPT_TABLE) do for _, u in ipairs(s.USES or {}) do "
                       "if not SCRIPT_TABLE[u] then return n .. ' uses ' .. u end end end return 'ok' end)()"),
              "ok");
    sources += ReadSource(path + "include.ini") + ReadSource(path + "mstart.ini");
    EXPECT_FALSE(ReadSource(path + "mstart.ini").empty());
    // The texts a scenario names exist.
    std::u16string title;
    for (uint32_t i = 0; i < GetScenarioManager().GetCount(); ++i) {
      GetScenarioManager().GetTitle(i, title);
      EXPECT_NE(title, u"ERROR");
    }
  }
  for (std::sregex_iterator it(sources.begin(), sources.end(), call), end; it != end; ++it) called.insert((*it)[1]);
  EXPECT_GE(called.size(), 10u);
  for (const std::string& name : called) EXPECT_EQ(Evaluate("type(" + name + ")"), "function") << name;

  // Every text key the scripts name has its English text.
  const std::string texts = ReadSource("loca/missions.txt");
  const std::regex key(R"(\bID_MISSION_\w+)");
  size_t keys = 0;
  for (std::sregex_iterator it(sources.begin(), sources.end(), key), end; it != end; ++it, ++keys)
    EXPECT_NE(texts.find("\n" + it->str() + "="), std::string::npos) << it->str();
  EXPECT_GE(keys, 40u);
}

TEST(MissionContent, EachScenarioStartsItsMissionsRunsAMonthAndSavesAndLoads) {
  CProgramWorld program;
  CSynchronisation& sync = GetSynchronisation();
  for (uint32_t scenario = 0; scenario <= GetScenarioManager().GetCount(); ++scenario) {
    SCOPED_TRACE(scenario);
    // The last round is the free game.
    if (scenario < GetScenarioManager().GetCount())
      ASSERT_TRUE(GetScenarioManager().Choose(scenario));
    else
      GetGameInfo().Reset();
    CProgramWorld::RunStages(4242 + scenario);
    CProgramWorld::PreRunAndStart();
    EXPECT_GE(GetMissionHandler()->GetCount(), 1u);
    EXPECT_EQ(Evaluate("MISSION_TABLE[next(MISSION_TABLE)].STATE"), "2");  // accepted at once
    for (uint32_t tick = 0; tick < 30 * 256; ++tick) sync.DoTick(tick % 8 == 7);
    // Loading puts the filters of an event source in reverse order, so the image of a game
    // whose missions share a source (the world's) equals its own only after a second load.
    const auto load = [&](std::vector<uint8_t> copy) {
      MemStream in(copy.data(), copy.size());
      sync.LoadFromStream(in, false);
      EXPECT_EQ(in.GetRemaining(), 0u);
      return CProgramWorld::SaveImage();
    };
    const std::vector<uint8_t> image = CProgramWorld::SaveImage();
    const std::vector<uint8_t> second = load(image);
    EXPECT_EQ(second.size(), image.size());
    EXPECT_TRUE(load(second) == image);
    for (uint32_t tick = 0; tick < 256; ++tick) sync.DoTick(false);
  }
  GetGameInfo().Reset();
}

TEST(MissionContent, AConvoyEnteringATownReachesItsOwnFiltersAndThenTheWorlds) {
  CProgramWorld program;
  CProgramWorld::RunStages(77);
  CProgramWorld::PreRunAndStart();
  GetMissionsEnv().DoString(
      "ENTRIES = 0 W = Script_Register('Watcher', 'TEST', MTYPE_GLOBAL)\n"
      "function W.OnInit(m) return 1 end function W.OnCreate(m) Global_InstallEventFilter(MEVENT_CONVOY_ENTER_TOWN) "
      "end\n"
      "function W.OnConvoyEnterTown(m, convoy, town) ENTRIES = ENTRIES + 1 end",
      "test");
  const CMissionHandle watcher =
      GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "Watcher"));
  ASSERT_NE(watcher, CMissionHandle());
  const CConvoyHandle convoy = *GetPlayerHandle()->GetConvoys().begin();
  convoy->GetEventSource().InstallEventFilter(0x2000, watcher);
  const CStadtHandle home = GetPlayerHandle()->GetHomeTown();
  CMissionEventServices::RaiseConvoyEnterTown(convoy, home);
  EXPECT_EQ(Evaluate("ENTRIES"), "2");

  // Mission texts name the town of a town handle, and none for a number of another kind.
  CMission& mission = *GetMissionHandler()->GetElement(watcher);
  GetMissionsEnv().DoString(("MISSION_TABLE[" + std::to_string(int32_t(watcher.GetValue())) + "].HOME = " +
                             std::to_string(int32_t(home.GetValue())) + " MISSION_TABLE[" +
                             std::to_string(int32_t(watcher.GetValue())) + "].AWAY = " +
                             std::to_string(int32_t(convoy.GetValue())))
                                .c_str(),
                            "test");
  EXPECT_FALSE(GetNames().GetTownName(home).empty());
  EXPECT_EQ(mission.FillPlaceholders(u"@T$HOME$|@T$AWAY$"), GetNames().GetTownName(home) + u"|");
}

}  // namespace

namespace {

struct SAskedQuestions : IWorldQuestions {
  std::vector<int32_t> types;
  bool HasPendingQuestion() override { return false; }
  int32_t AddQuestion(int32_t type, uint32_t, uint32_t, uint32_t) override {
    types.push_back(type);
    return static_cast<int32_t>(types.size()) - 1;
  }
  size_t Count(int32_t type) const { return static_cast<size_t>(std::count(types.begin(), types.end(), type)); }
};

TEST(MissionContent, AFreeGameIsWelcomedATickAfterItStartsAndAPiratePositionExpires) {
  CProgramWorld program;
  SAskedQuestions questions;
  GetWorldServices().questions = &questions;
  CSynchronisation& sync = GetSynchronisation();
  for (bool free : {true, false}) {
    SCOPED_TRACE(free);
    questions.types.clear();
    if (free)
      GetGameInfo().Reset();
    else
      ASSERT_TRUE(GetScenarioManager().Choose(1));
    CProgramWorld::RunStages(31);
    CProgramWorld::PreRunAndStart();
    EXPECT_EQ(questions.Count(33), 0u);
    sync.DoTick(false);
    EXPECT_EQ(questions.Count(33), free ? 1u : 0u);
  }
  // A pirate position goes 320 ticks after it was made.
  CSeaMarker* marker = CSeaMarker::CreateAt(CSeaMarker::kPiratePosition, 1700, 450, 0);
  ASSERT_NE(marker, nullptr);
  const CSeaMarkerHandle handle = marker->GetHandle();
  for (int tick = 0; tick < 319; ++tick) sync.DoTick(false);
  EXPECT_NE(handle.Get(), nullptr);
  sync.DoTick(false);
  EXPECT_EQ(handle.Get(), nullptr);
  GetWorldServices().questions = nullptr;
  GetGameInfo().Reset();
}

}  // namespace

namespace {

using missionfields::Field;
using missionfields::HandleField;
using scriptworld::N;
using scriptworld::Pos;
using namespace NGoods;

// The shipped missions on the object functions, each made in the new free game of the script
// world and driven to its reward and to its failure through the world's own calls.
class ShippedMissions : public scriptworld::CScriptWorldFixture {
 protected:
  // Loads the first shipped configuration that keeps the script (the test mission's script
  // again after it) and makes the mission for the player.
  static CMissionHandle Start(const std::string& script) {
    bool kept = false;
    for (const std::string& folder : Configurations()) {
      EXPECT_TRUE(CMission::LoadScriptPath(folder));
      kept = Evaluate("SCRIPT_TABLE['" + script + "'] ~= nil") == "true";
      if (kept) break;
    }
    EXPECT_TRUE(kept) << script << " is kept by no shipped configuration";
    GetMissionsEnv().DoString(scriptworld::kTestScript, "test");
    return GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), script));
  }
  // The text of a mission's logbook entry, by the handle its LOG field holds.
  static std::string LogText(const std::string& log) {
    CLetterHandle entry;
    entry.Assign(static_cast<uint32_t>(std::stoll(log)));
    return missionfields::LetterText(entry);
  }
  // Runs a game-time timer of a mission now, as the event system runs it when it is due.
  static void Fire(CMissionHandle mission, const std::string& name) {
    std::unique_ptr<CEventBase> timer(GetEventSystem().RemoveElement(HandleField<CEventHandle>(mission, name)));
    ASSERT_NE(timer, nullptr) << name;
    timer->Work();
  }
  static bool TimerLives(uint32_t handle) {
    CEventHandle timer;
    timer.Assign(handle);
    return GetEventSystem().GetElement(timer) != nullptr;
  }
  static CConvoyHandle Flagship() { return *Player().GetConvoys().begin(); }
  // A convoy of the player of one fluyt, in a town or at a position.
  CConvoyHandle NewPlayerConvoy(const std::string& place) {
    CConvoyHandle convoy;
    convoy.Assign(static_cast<uint32_t>(
        std::stoll(Call("return Global_CreateTraderConvoy(Global_GetPlayer(), " + place + ", {TYP_FLEUTE})"))));
    return convoy;
  }
  std::string Is(const std::string& query, CStadtHandle town) { return Call("return " + query + "(" + N(town) + ")"); }
};

// The consignment rides in the flagship's hold; only that convoy, in its port, is paid.
TEST_F(ShippedMissions, TheConsignmentIsPaidWhenItsConvoyBringsTheChestIntoItsPort) {
  const CMissionHandle mission = Start("Consignment");
  ASSERT_NE(mission.Get(), nullptr);
  const CConvoyHandle convoy = HandleField<CConvoyHandle>(mission, "CONVOY");
  const CStadtHandle port = HandleField<CStadtHandle>(mission, "TARGET");
  const uint8_t seal = static_cast<uint8_t>(std::stoi(Field(mission, "SEAL")));
  EXPECT_EQ(convoy, Flagship());
  ASSERT_NE(port.Get(), nullptr);
  EXPECT_TRUE(convoy->HasPacket(mission.GetValue(), seal, PACKET_CHEST));
  const std::string log = Field(mission, "LOG");
  EXPECT_EQ(LogText(log).find('@'), std::string::npos) << LogText(log);

  const int32_t gold = Player().GetMoney();
  const CConvoyHandle other = NewPlayerConvoy(N(port));
  ASSERT_NE(other.Get(), nullptr);
  CMissionEventServices::RaiseConvoyEnterTown(other, port);
  for (const CStadtHandle town : Towns())
    if (!(town == port)) {
      CMissionEventServices::RaiseConvoyEnterTown(convoy, town);
      break;
    }
  ASSERT_NE(mission.Get(), nullptr);
  EXPECT_EQ(Player().GetMoney(), gold);

  const int32_t reward = std::stoi(Field(mission, "REWARD"));
  CMissionEventServices::RaiseConvoyEnterTown(convoy, port);
  EXPECT_EQ(mission.Get(), nullptr);
  EXPECT_EQ(Player().GetMoney(), gold + reward);
  EXPECT_FALSE(convoy->HasPacket(mission.GetValue(), seal, PACKET_CHEST));
  EXPECT_NE(LogText(log).find("its seal unbroken"), std::string::npos) << LogText(log);
  EXPECT_NE(LogText(log).find("Paid on completion: "), std::string::npos) << LogText(log);
  EXPECT_NE(LogText(log).find("The task is done."), std::string::npos) << LogText(log);
}

// Six weeks pass, or the convoy goes down: the chest is lost and nothing is paid. A lost
// flagship is replaced for the cases after it.
TEST_F(ShippedMissions, TheConsignmentFailsLateOrWithItsConvoy) {
  const struct {
    const char* name;
    bool sink;
    const char* text;
  } cases[] = {{"late", false, "The chest never reached "}, {"lost", true, "The convoy carrying the company's chest was lost"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CMissionHandle mission = Start("Consignment");
    ASSERT_NE(mission.Get(), nullptr);
    const CConvoyHandle convoy = HandleField<CConvoyHandle>(mission, "CONVOY");
    const uint8_t seal = static_cast<uint8_t>(std::stoi(Field(mission, "SEAL")));
    const std::string log = Field(mission, "LOG");
    const std::string check = Field(mission, "CHECK");
    const int32_t gold = Player().GetMoney();
    if (c.sink) {
      CConvoyCreate::DeleteKonvoi(convoy);
      EXPECT_FALSE(TimerLives(static_cast<uint32_t>(std::stoll(check))));
      ASSERT_NE(NewPlayerConvoy(N(Home())).Get(), nullptr);
    } else {
      Fire(mission, "CHECK");
      EXPECT_FALSE(convoy->HasPacket(mission.GetValue(), seal, PACKET_CHEST));
    }
    EXPECT_EQ(mission.Get(), nullptr);
    EXPECT_EQ(Player().GetMoney(), gold);
    EXPECT_EQ(LogText(log).rfind(c.text, 0), 0u) << LogText(log);
    EXPECT_NE(LogText(log).find("The task has failed."), std::string::npos) << LogText(log);
  }
}

// The blockaders circle the port and take its nation's ships; the town loses grain every week
// until the player sinks them, which pays the reward and the nation's thanks.
TEST_F(ShippedMissions, SinkingTheBlockadersBreaksTheBlockade) {
  const CMissionHandle mission = Start("Blockade");
  ASSERT_NE(mission.Get(), nullptr);
  const CConvoyHandle pirates = HandleField<CConvoyHandle>(mission, "PIRATES");
  const CStadtHandle port = HandleField<CStadtHandle>(mission, "PORT");
  ASSERT_NE(pirates.Get(), nullptr);
  ASSERT_NE(port.Get(), nullptr);
  const uint8_t nation = static_cast<uint8_t>(std::stoi(Is("Town_GetNation", port)));
  EXPECT_EQ(pirates->GetType(), CONVOY_PIRATE);
  EXPECT_EQ(pirates->GetTaskKind(), CKonvoi::kTaskCircle);
  EXPECT_EQ(pirates->GetTaskNation(), nation);
  EXPECT_TRUE(pirates->GetTaskCentre() == port->GetPos());
  const std::string log = Field(mission, "LOG");
  EXPECT_EQ(LogText(log).find('@'), std::string::npos) << LogText(log);

  // A week of the blockade: a quarter of the grain goes, and the next week is counted.
  Call("Town_AlterGoodsAmount(" + N(port) + ", WEIZEN, 100)");
  const int32_t grain = std::stoi(Call("return Town_GetGoodsAmount(" + N(port) + ", WEIZEN)"));
  const std::string week = Field(mission, "WEEK");
  Fire(mission, "WEEK");
  EXPECT_EQ(std::stoi(Call("return Town_GetGoodsAmount(" + N(port) + ", WEIZEN)")), grain - grain / 4);
  EXPECT_NE(Field(mission, "WEEK"), week);

  const int32_t gold = Player().GetMoney();
  const int32_t reward = std::stoi(Field(mission, "REWARD"));
  const int32_t standing = Player().GetReputation(nation);
  const uint32_t next = static_cast<uint32_t>(std::stoll(Field(mission, "WEEK")));
  // The battle the player's flagship wins sinks the last of them: it ends, their sunk ships
  // gone from the convoy, before the convoy goes down.
  pirates->ApplyHullDamage(1u << 30);
  ASSERT_EQ(pirates->GetShipCount(), 0);
  const CConvoyBattleReport report;
  GetMissionLink()->TriggerSeaBattleEnd(Flagship(), pirates, report, report, report);
  CConvoyCreate::DeleteKonvoi(pirates);
  EXPECT_EQ(mission.Get(), nullptr);
  EXPECT_EQ(Player().GetMoney(), gold + reward);
  EXPECT_EQ(Player().GetReputation(nation), std::min(standing + 5, 100));
  EXPECT_FALSE(TimerLives(next));
  EXPECT_NE(LogText(log).find("sent to the bottom"), std::string::npos) << LogText(log);
}

// Nobody comes: after two months the blockaders sail off (they leave the chart) unrewarded.
TEST_F(ShippedMissions, TheBlockadeLiftsByItselfAfterTwoMonths) {
  const CMissionHandle mission = Start("Blockade");
  ASSERT_NE(mission.Get(), nullptr);
  const CConvoyHandle pirates = HandleField<CConvoyHandle>(mission, "PIRATES");
  const uint32_t week = static_cast<uint32_t>(std::stoll(Field(mission, "WEEK")));
  const std::string log = Field(mission, "LOG");
  const int32_t gold = Player().GetMoney();
  Fire(mission, "CHECK");
  EXPECT_EQ(mission.Get(), nullptr);
  EXPECT_EQ(pirates.Get(), nullptr);
  EXPECT_FALSE(TimerLives(week));
  EXPECT_EQ(Player().GetMoney(), gold);
  EXPECT_EQ(LogText(log).rfind("The pirates have lifted the blockade", 0), 0u) << LogText(log);
}

// The plague strikes a port; a convoy of the player that brings the grain hands it to the
// market and is paid. One without enough grain, or a convoy of another trader, changes nothing.
TEST_F(ShippedMissions, PlagueReliefIsPaidForTheGrainAndTheMonthEndsItOtherwise) {
  for (const bool relieved : {true, false}) {
    SCOPED_TRACE(relieved);
    const CMissionHandle mission = Start("PlagueRelief");
    ASSERT_NE(mission.Get(), nullptr);
    const CStadtHandle port = HandleField<CStadtHandle>(mission, "PORT");
    ASSERT_NE(port.Get(), nullptr);
    EXPECT_EQ(Is("Town_IsPlague", port), "1");
    const uint8_t nation = static_cast<uint8_t>(std::stoi(Is("Town_GetNation", port)));
    const std::string log = Field(mission, "LOG");
    EXPECT_EQ(LogText(log).find('@'), std::string::npos) << LogText(log);
    const int32_t gold = Player().GetMoney(), standing = Player().GetReputation(nation);
    const int32_t amount = std::stoi(Field(mission, "AMOUNT")), reward = std::stoi(Field(mission, "REWARD"));

    const CConvoyHandle convoy = NewPlayerConvoy(N(port));
    ASSERT_NE(convoy.Get(), nullptr);
    convoy->AddGoods(WEIZEN, amount - 1);
    CMissionEventServices::RaiseConvoyEnterTown(convoy, port);
    ASSERT_NE(mission.Get(), nullptr);
    convoy->AddGoods(WEIZEN, 1);
    if (!relieved) {
      Fire(mission, "CHECK");
      EXPECT_EQ(mission.Get(), nullptr);
      EXPECT_EQ(LogText(log).rfind("The plague in ", 0), 0u) << LogText(log);
      EXPECT_EQ(Player().GetMoney(), gold);
      EXPECT_EQ(convoy->GetGoods(WEIZEN), amount);
      continue;
    }
    const int32_t grain = std::stoi(Call("return Town_GetGoodsAmount(" + N(port) + ", WEIZEN)"));
    CMissionEventServices::RaiseConvoyEnterTown(convoy, port);
    EXPECT_EQ(mission.Get(), nullptr);
    EXPECT_EQ(convoy->GetGoods(WEIZEN), 0);
    EXPECT_EQ(std::stoi(Call("return Town_GetGoodsAmount(" + N(port) + ", WEIZEN)")), grain + amount);
    EXPECT_EQ(Player().GetMoney(), gold + reward);
    EXPECT_EQ(Player().GetReputation(nation), std::min(standing + 5, 100));
    EXPECT_NE(LogText(log).find("blesses your name"), std::string::npos) << LogText(log);
  }
}

// The raid: the hideout is shown on the chart; a convoy of the player that reaches it burns
// its towers and is paid. Unvisited, the bounty lapses with its marker.
TEST_F(ShippedMissions, TheIslandRaidPaysAtTheHideoutAndLapsesUnvisited) {
  for (const bool reached : {true, false}) {
    SCOPED_TRACE(reached);
    const CMissionHandle mission = Start("IslandRaid");
    ASSERT_NE(mission.Get(), nullptr);
    const CIslandHandle island = HandleField<CIslandHandle>(mission, "ISLAND");
    const CSeaMarkerHandle marker = HandleField<CSeaMarkerHandle>(mission, "TRIGGER");
    ASSERT_NE(island.Get(), nullptr);
    ASSERT_NE(marker.Get(), nullptr);
    EXPECT_TRUE(island->IsKnown());
    EXPECT_TRUE(marker->GetPos() == island->GetPos());
    const std::string log = Field(mission, "LOG");
    EXPECT_EQ(LogText(log).find('@'), std::string::npos) << LogText(log);
    EXPECT_EQ(LogText(log).find("???"), std::string::npos) << LogText(log);
    const int32_t gold = Player().GetMoney(), reward = std::stoi(Field(mission, "REWARD"));
    if (!reached) {
      marker->Remove();
      EXPECT_EQ(mission.Get(), nullptr);
      EXPECT_EQ(Player().GetMoney(), gold);
      EXPECT_EQ(LogText(log).rfind("The bounty on ", 0), 0u) << LogText(log);
      continue;
    }
    Call("Island_SetCannons(" + N(island.GetValue()) + ", 4)");
    ASSERT_EQ(island->GetTowers(), 4);
    // A new convoy of the player at the hideout: the marker sees it within a few ticks.
    const CConvoyHandle convoy = NewPlayerConvoy(Pos(island->GetPos()));
    ASSERT_NE(convoy.Get(), nullptr);
    for (int tick = 0; tick < 8 && mission.Get(); ++tick) GetSynchronisation().DoTick(true);
    EXPECT_EQ(mission.Get(), nullptr);
    EXPECT_EQ(marker.Get(), nullptr);
    EXPECT_EQ(island->GetTowers(), 0);
    EXPECT_EQ(Player().GetMoney(), gold + reward);
    EXPECT_NE(LogText(log).find("have been burnt"), std::string::npos) << LogText(log);
    CConvoyCreate::DeleteKonvoi(convoy);
  }
}

}  // namespace
