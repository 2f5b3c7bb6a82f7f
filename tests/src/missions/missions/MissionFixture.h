#pragma once
// The mission handler over a fresh "Missions" environment, with the missions' seams answered
// from plain records, a few natives of the tests' own, and towns for the offers (the town
// seams answered for what a visit reads: traders, reputation, characters).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Simulation/MissionSeams.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
#include "missions/events/EventCountdown.h"
#include "plexa/StringManager.h"

namespace missionfake {

using NKestrand::CLuaState;

struct SPlayer : IMissionPlayer {
  bool exists = true;
  bool hasData = true;
  uint16_t accepted = 0, achieved = 0;
  bool HasPlayer() const override { return exists; }
  bool GetMissionCounts(uint16_t& a, uint16_t& b) const override {
    a = accepted;
    b = achieved;
    return hasData;
  }
  void SetMissionCounts(uint16_t a, uint16_t b) override {
    accepted = a;
    achieved = b;
  }
};

struct SMessages : IMissionMessages {
  std::vector<int32_t> kinds;
  void AddMessage(int32_t kind, int32_t, int32_t, int32_t) override { kinds.push_back(kind); }
};

struct SLog : IMissionLog {
  std::map<uint32_t, std::u16string> entries;  // the mission logbook entries by handle value
  std::map<uint32_t, bool> read;
  bool CloseLogEntry(CLetterHandle letter, const std::u16string& text) override {
    auto it = entries.find(letter.GetValue());
    if (it == entries.end()) return false;
    it->second += text;
    read[letter.GetValue()] = true;
    return true;
  }
};

struct SLicences : IMissionLicences {
  bool held = true;
  bool PlayerHoldsLicence(CStadtHandle) const override { return held; }
};

struct STownView : IMissionTownView {
  std::vector<CStadtHandle> refreshed;
  void RefreshMarkers(CStadtHandle town) override { refreshed.push_back(town); }
};

struct STimers : IMissionScriptTimers {
  std::vector<std::pair<std::string, uint32_t>> timers;
  void ScheduleScriptTimer(const std::string& script, uint32_t due) override { timers.emplace_back(script, due); }
};

// The town seams as far as a visit reads them.
class CTownWorld : public ITownWorld, public ITownNpcs {
 public:
  struct SNpc {
    uint8_t type = 0;
    uint8_t kind = 0;
  };
  uint8_t repLevel = 3;
  bool traderPresent = true;
  std::map<uint16_t, SNpc> npcs;
  CRandom random;

  uint32_t GetGameTime() const override { return 0; }
  uint16_t GetDayOfYear() const override { return 0; }
  uint8_t GetDayOfMonth() const override { return 1; }
  CRandom& GetWorldRandom() override { return random; }
  CRandom& GetSyncRandom() override { return random; }
  bool HasNation(uint8_t nation) const override { return nation < 4; }
  void AddTownToNation(uint8_t, CStadtHandle) override {}
  void RemoveTownFromNation(uint8_t, CStadtHandle) override {}
  uint32_t GetNationDemand(uint8_t, uint8_t) const override { return 0; }
  uint32_t GetNationPopulation(uint8_t) const override { return 0; }
  uint8_t CountMarkedTowns() const override { return 0; }
  void UpdateTreasureFleetFlag(CStadtHandle) override {}
  bool GetTownPosition(uint16_t, int16_t&, int16_t&) const override { return false; }
  CHaendlerHandle GetPlayerHandle() const override { return CHaendlerHandle::Make(0, 1); }
  bool IsTraderPresent(CHaendlerHandle) const override { return traderPresent; }
  uint8_t GetTraderKind(CHaendlerHandle) const override { return 0; }
  CFixed16 GetPriceSurcharge(CHaendlerHandle, uint8_t) const override { return CFixed16(); }
  uint8_t GetPlayerAttribute(CHaendlerHandle) const override { return 0; }
  uint8_t GetRank(CHaendlerHandle) const override { return 0; }
  int32_t GetMoney(CHaendlerHandle) const override { return 0; }
  uint16_t GetHireableSailors(CHaendlerHandle, CStadtHandle, uint16_t) const override { return 0; }
  void TakeSailors(CHaendlerHandle, CStadtHandle, uint16_t, uint16_t) override {}
  void AddTownSailors(CHaendlerHandle, CStadtHandle, uint16_t) override {}
  bool HasVisitedToday(CHaendlerHandle, CStadtHandle) const override { return false; }
  void MarkVisitedToday(CHaendlerHandle, CStadtHandle) override {}
  bool OwnsConvoy(CHaendlerHandle) const override { return false; }
  void AcquireConvoy(CHaendlerHandle) override {}
  void CreateTavernCaptain(CStadtHandle, uint8_t, uint8_t) override {}
  CNPCHandle GetWanderingNpc(uint8_t, CStadtHandle) override { return CNPCHandle(); }
  uint8_t GetRepLevel(CHaendlerHandle, uint8_t) const override { return repLevel; }
  bool FindLoanInTown(CHaendlerHandle, CStadtHandle) const override { return false; }

  uint8_t GetType(CNPCHandle npc) const override { return Find(npc).type; }
  uint8_t GetKind(CNPCHandle npc) const override { return Find(npc).kind; }
  bool IsImportant(CNPCHandle) const override { return false; }
  CHaendlerHandle GetClient(CNPCHandle) const override { return CHaendlerHandle(); }

 private:
  SNpc Find(CNPCHandle npc) const {
    auto it = npcs.find(npc.GetIndex());
    return it == npcs.end() ? SNpc() : it->second;
  }
};

// Natives of the tests, registered after each reset.
inline int TestCreateMission(CLuaState* state) {
  const CMissionCreateInfo info(CStadtHandle(), CHaendlerHandle(), NKestrand::lua_cast<const char*>(*state, -1));
  state->PushNumber(static_cast<int32_t>(GetMissionHandler()->CreateMission(info).GetValue()));
  return 1;
}
// The handle of the mission being called, -1 when none is.
inline int TestCalledMission(CLuaState* state) {
  CMission* mission = CMission::GetCallStackSize() ? CMission::CalledMission() : nullptr;
  state->PushNumber(mission ? static_cast<int32_t>(mission->GetHandle().GetValue()) : -1);
  return 1;
}
// Sends OnCountdown (id) to a mission (mission, id): a nested event when a handler calls it.
inline int TestCountdown(CLuaState* state) {
  const int32_t id = NKestrand::lua_cast<int>(*state, -1);
  CMissionHandle mission;
  mission.Assign(NKestrand::lua_cast<unsigned int>(*state, -2));
  CEventCountdown event(id);
  if (CMission* m = mission.Get()) m->Call(event);
  return 0;
}
// Reads a town handle with strict access.
inline int TestTownPopulation(CLuaState* state) {
  CStadtHandle town;
  town.Assign(NKestrand::lua_cast<unsigned int>(*state, -1));
  state->PushNumber(town->GetPopulation());
  return 1;
}

class CMissionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texts are the tests' own: a program world of an earlier test may have left the game's.
    NPlexa::g_pStringMgr->Clear();
    GetMissionSeams() = {&player, &messages, &log, &licences, &townView, nullptr};
    SetMissionCalls(GetMissionHandler());
    ResetMissions();
    GetWelt().GetRandom().Seed(4711);
  }
  void TearDown() override {
    GetMissionsEnv().SetLimits(NKestrand::kScriptInstructionBudget, NKestrand::kScriptMemoryLimit);
    GetMissionHandler()->Reset();
    GetMissionSeams() = {};
    SetMissionCalls(nullptr);
    SetTownSeams({});
    CStadtHandle::SetTable(nullptr);
  }
  void ResetMissions() {
    GetMissionHandler()->Reset();
    CLuaState& env = GetMissionsEnv();
    env.RegisterScriptFunction("TestCreateMission", TestCreateMission);
    env.RegisterScriptFunction("TestCalledMission", TestCalledMission);
    env.RegisterScriptFunction("TestCountdown", TestCountdown);
    env.RegisterScriptFunction("TestTownPopulation", TestTownPopulation);
    Run("LOG = {} function Log(text) LOG[#LOG + 1] = text end\n"
        "function COUNT(t) local n = 0 for _ in pairs(t or {}) do n = n + 1 end return n end");
  }
  // Runs a chunk in the environment; the text of the exception it ends in, "" when it runs.
  static std::string Run(const std::string& chunk) {
    try {
      GetMissionsEnv().DoString(chunk.c_str(), "test");
    } catch (const CException& e) {
      return e.Text();
    }
    return "";
  }
  static std::string TextOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const CException& e) {
      return e.Text();
    }
    return "";
  }
  // A global (or a field path evaluated by the script) as a number or a string.
  static int32_t Number(const std::string& expression) {
    Run("__value = " + expression);
    CLuaState& env = GetMissionsEnv();
    env.GetGlobal("__value");
    const int32_t value = env.ToNumber(-1);
    env.Pop(1);
    return value;
  }
  static std::string Text(const std::string& expression) {
    Run("__value = tostring(" + expression + ")");
    CLuaState& env = GetMissionsEnv();
    env.GetGlobal("__value");
    std::string value = env.IsString(-1) ? env.ToString(-1) : "";
    env.Pop(1);
    return value;
  }
  // The log lines the scripts wrote, joined by blanks.
  static std::string Log() { return Text("table.concat(LOG, ' ')"); }
  // A script of a type whose handlers log their calls; `body` adds to or replaces them.
  static void Script(const std::string& name, int type, const std::string& body = "") {
    const std::string s = "SCRIPTS_" + name;
    ASSERT_EQ(Run(s + " = Script_Register('" + name + "', 'G', " + std::to_string(type) + ")\n" +
                  "function " + s + ".OnInit(m) Log('init " + name + "') return 1 end\n" +
                  "function " + s + ".OnCreate(m) Log('create " + name + "') end\n" +
                  "function " + s + ".OnDestroy(m) Log('destroy " + name + "') end\n" +
                  "function " + s + ".OnCountdown(m, id) Log('countdown " + name + " ' .. id) end\n" + body),
              "");
  }
  static CMissionHandle Create(const std::string& script, CStadtHandle town = CStadtHandle()) {
    return GetMissionHandler()->CreateMission(CMissionCreateInfo(town, CHaendlerHandle(), script));
  }
  static size_t Missions() { return GetMissionHandler()->GetCount(); }
  // Sends OnCountdown (id) to a live mission; gives the state it returns.
  static int32_t Countdown(CMissionHandle mission, int32_t id) {
    CEventCountdown event(id);
    return GetMissionHandler()->GetElement(mission)->Call(event);
  }
  static std::string Id(CMissionHandle mission) { return std::to_string(static_cast<int32_t>(mission.GetValue())); }

  // A town for the offers: tavern open, a governor's seat with its governor.
  CStadt& Town(bool tavern = true, bool governor = true) {
    CStadtHandle::SetTable(&towns);
    SetTownSeams({&world, nullptr, &world, nullptr, nullptr, nullptr});
    CStadt& town = *towns.Insert().Get();
    if (tavern) town.SetStateBits(NTownState::kTavernOpen);
    if (governor) {
      town.SetStateFlags(NTownFlags::kGovernorSeat);
      const CNPCHandle npc = CNPCHandle::Make(static_cast<uint16_t>(world.npcs.size()), 1);
      world.npcs[npc.GetIndex()] = {CStadt::kGovernor, 0};
      town.GetNpcs().Append(npc);
      governorNpc = npc;
    }
    return town;
  }

  SPlayer player;
  SMessages messages;
  SLog log;
  SLicences licences;
  STownView townView;
  CTownWorld world;
  SimuArrayFixed<CStadt, CStadtHandle> towns{4};
  CNPCHandle governorNpc;
};

}  // namespace missionfake

using namespace missionfake;
