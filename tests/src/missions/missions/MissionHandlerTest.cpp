// The mission handler and its missions: creation, the call stack, the end of a mission, the
// offers in a town, the script timers and the countdowns.

#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "Simulation/RTEventSystem.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/MissionCountdown.h"
#include "support/LogCapture.h"

namespace {
class MissionHandlerTest : public CMissionFixture {};
}  // namespace

// An OnInit that returns 0 and an OnCreate that sets MSTATE_ENDED both make Create give the
// invalid handle and leave no instance, counter or table entry behind. The 'init EndsAtOnce' entry
// is not in that script's body, so it comes from the handlers that Script installs by default.
TEST_F(MissionHandlerTest, AScriptThatRefusesOrEndsAtOnceLeavesNothing) {
  const struct {
    const char* name;
    const char* body;
    const char* log;
  } cases[] = {
      {"Refuses", "function SCRIPTS_Refuses.OnInit(m) Log('init Refuses') return 0 end", "init Refuses"},
      {"EndsAtOnce", "function SCRIPTS_EndsAtOnce.OnCreate(m) Log('create') m.STATE = MSTATE_ENDED end", "init EndsAtOnce create"},
  };
  // LOG is emptied before each case, so Log() shows only what this case's creation wrote.
  for (const auto& c : cases) {
    Script(c.name, 1, c.body);
    Run("LOG = {}");
    EXPECT_EQ(Create(c.name), CMissionHandle()) << c.name;
    EXPECT_EQ(Log(), c.log) << c.name;  // no OnDestroy either
    EXPECT_EQ(Missions(), 0u) << c.name;
    // I_COUNT is the script table's count of live instances; after a refused or at-once-ended
    // creation it must be back at 0.
    EXPECT_EQ(Number(std::string("SCRIPTS_") + c.name + ".I_COUNT"), 0) << c.name;
    // COUNT(MISSION_TABLE) being 0 shows that the script-side instance table holds no leftover
    // entry either.
    EXPECT_EQ(Number("COUNT(MISSION_TABLE)"), 0) << c.name;
  }
}

// The log traces the order: countdown 1 sets the state to ended, then a nested countdown 2 still
// runs and 'back' is written. Only after the outermost call returns does 'destroy Nested' appear,
// once.
TEST_F(MissionHandlerTest, AMissionLivesUntilItsOutermostCallEndsAndGetsOnDestroyOnce) {
  // The handler ends the mission and then sends it a second event: it still runs that one.
  Script("Nested", 1,
         "function SCRIPTS_Nested.OnCountdown(m, id) Log('countdown ' .. id)\n"
         "  if id == 1 then m.STATE = MSTATE_ENDED TestCountdown(m.ID, 2) Log('back') end end");
  const CStadtHandle town = CStadtHandle::Make(2, 5);
  const CMissionHandle mission = Create("Nested", town);
  ASSERT_NE(mission, CMissionHandle());
  EXPECT_EQ(Number("SCRIPTS_Nested.I_COUNT"), 1);
  EXPECT_EQ(Number("MISSION_TABLE[" + Id(mission) + "].VERSION"), 2000);
  // Countdown reports the state the mission had when the outer call returned, here MSTATE_ENDED.
  EXPECT_EQ(Countdown(mission, 1), CMission::MSTATE_ENDED);
  EXPECT_EQ(Log(), "init Nested create Nested countdown 1 countdown 2 back destroy Nested");
  EXPECT_EQ(Missions(), 0u);
  EXPECT_EQ(Number("SCRIPTS_Nested.I_COUNT"), 0);
  // After destruction the mission's entry in MISSION_TABLE is gone, so reading it gives nil.
  EXPECT_EQ(Text("MISSION_TABLE[" + Id(mission) + "]"), "nil");
  // No call stack entries may be left over once the nested calls have unwound.
  EXPECT_EQ(CMission::GetCallStackSize(), 0u);
  // The town view learns that a mission of its town ended.
  EXPECT_EQ(townView.refreshed, std::vector<CStadtHandle>{town});
}

TEST_F(MissionHandlerTest, AScriptWithoutOnDestroyEndsCleanly) {
  // Setting the state to 5 ends the mission, since 5 is the script value of MSTATE_ENDED (checked
  // in the reset test). OnDestroy is set to nil so the end runs with no handler to call.
  Script("Plain", 1, "SCRIPTS_Plain.OnDestroy = nil function SCRIPTS_Plain.OnCountdown(m) m.STATE = 5 end");
  const CMissionHandle mission = Create("Plain");
  EXPECT_EQ(Countdown(mission, 1), CMission::MSTATE_ENDED);
  EXPECT_EQ(Missions(), 0u);
  EXPECT_EQ(Number("SCRIPTS_Plain.I_COUNT"), 0);
  EXPECT_EQ(Text("MISSION_TABLE[" + Id(mission) + "]"), "nil");

  // An OnDestroy that fails still removes the mission; the failure is reported.
  Script("Failing", 1, "function SCRIPTS_Failing.OnDestroy(m) error('late') end function SCRIPTS_Failing.OnCountdown(m) m.STATE = 5 end");
  const CMissionHandle failing = Create("Failing");
  // The error text raised in OnDestroy ('late') reaches the caller, yet the next lines show the
  // mission is removed and its count lowered.
  EXPECT_NE(TextOf([&] { Countdown(failing, 1); }).find("late"), std::string::npos);
  EXPECT_EQ(Missions(), 0u);
  EXPECT_EQ(Number("SCRIPTS_Failing.I_COUNT"), 0);
}

// Outer's OnCreate creates Inner, and Inner's OnInit records which mission the call stack names.
// It names Outer, because Inner's OnInit runs inside Outer's handler.
TEST_F(MissionHandlerTest, TheCallStackNamesTheMissionWhoseHandlerRuns) {
  Script("Inner", 1, "function SCRIPTS_Inner.OnInit(m) INNER_INIT_CALLER = TestCalledMission() return 1 end");
  Script("Outer", 1, "function SCRIPTS_Outer.OnCreate(m) OUTER = m.ID INNER = TestCreateMission('Inner') end");
  // With an empty call stack, CalledMission throws this exact text.
  EXPECT_EQ(TextOf([] { CMission::CalledMission(); }), "CMission::CalledMission - No mission on call stack!");
  const CMissionHandle outer = Create("Outer");
  EXPECT_EQ(Number("INNER_INIT_CALLER"), Number("OUTER"));
  EXPECT_EQ(Number("OUTER"), static_cast<int32_t>(outer.GetValue()));
  // The inner creation succeeded, so the stored handle is not the invalid one.
  EXPECT_NE(Number("INNER"), static_cast<int32_t>(CMissionHandle().GetValue()));
  EXPECT_EQ(Missions(), 2u);
  // Without a mission being called, OnInit sees none.
  Create("Inner");
  // A creation with no mission being called makes TestCalledMission give -1, overwriting the value
  // stored by the first run.
  EXPECT_EQ(Number("INNER_INIT_CALLER"), -1);
  EXPECT_EQ(CMission::GetCallStackSize(), 0u);
}

// A Lua error inside a handler (indexing nil) must unwind both the mission call stack and the
// mission's own call depth, and leave the Lua stack at the height recorded before.
TEST_F(MissionHandlerTest, FailuresLeaveTheCallStackAndTheScriptStackAsTheyWere) {
  Script("Broken", 1, "function SCRIPTS_Broken.OnCountdown(m) local x = nil; x.y = 1 end");
  Script("NoCreate", 1, "SCRIPTS_NoCreate.OnCreate = nil");
  const CMissionHandle broken = Create("Broken");
  CLuaState& env = GetMissionsEnv();
  const int top = env.GetTop();
  EXPECT_NE(TextOf([&] { Countdown(broken, 1); }).find("attempt to index"), std::string::npos);
  EXPECT_EQ(CMission::GetCallStackSize(), 0u);
  // The per-mission call depth is also back at 0, not just the global call stack.
  EXPECT_EQ(GetMissionHandler()->GetElement(broken)->GetCallDepth(), 0);
  EXPECT_EQ(env.GetTop(), top);
  // A failed creation leaves no half-made mission behind.
  EXPECT_EQ(TextOf([] { Create("NoCreate"); }), "CMission::Call - Failed to execute event!");
  // An unregistered script name fails earlier, while the mission's script table is being built.
  EXPECT_EQ(TextOf([] { Create("Unknown"); }), "CMission::_CreateVTbl - Execution of function failed!");
  // Only the Broken mission remains after both failed creations.
  EXPECT_EQ(Missions(), 1u);
  EXPECT_EQ(Number("SCRIPTS_NoCreate.I_COUNT"), 0);
  // Reading a field many times leaves the stack alone.
  CMission& mission = *GetMissionHandler()->GetElement(broken);
  // 5000 reads would show any value left on the Lua stack per read as a changed top.
  for (int i = 0; i < 5000; ++i) mission.GetTown();
  EXPECT_EQ(env.GetTop(), top);
  // Setting TOWN to a string makes GetTown throw a wrong-type error, and even that failing read
  // leaves the stack height unchanged.
  Run("MISSION_TABLE[" + Id(broken) + "].TOWN = 'x'");
  EXPECT_NE(TextOf([&] { mission.GetTown(); }).find("GetTableVar - variable 'TOWN' does not exist or is of wrong type!"),
            std::string::npos);
  EXPECT_EQ(env.GetTop(), top);
}

// Registering the name again replaces its table, so the M_COUNT and T_COUNT set on the old table
// do not carry over.
TEST_F(MissionHandlerTest, ScriptTablesCountTheirMissionsAndTimers) {
  // Registering a name again replaces its table and its counters.
  Script("Counted", 2, "SCRIPTS_Counted.M_COUNT = 3 SCRIPTS_Counted.T_COUNT = 2");
  // OLD keeps the first table so the next line can check that SCRIPT_TABLE now holds a different
  // one.
  Run("OLD = SCRIPTS_Counted SECOND = Script_Register(1, 2, 'Counted', 'G2', MTYPE_GOVERNOR)");
  EXPECT_EQ(Text("SCRIPT_TABLE.Counted == SECOND and SCRIPT_TABLE.Counted ~= OLD"), "true");
  // The concatenation reads GROUP "G2", TYPE "3", T_COUNT "0", M_COUNT "1" and I_COUNT "0": the
  // new table starts with fresh counts rather than the 2 and 3 set before.
  EXPECT_EQ(Text("SECOND.GROUP .. SECOND.TYPE .. SECOND.T_COUNT .. SECOND.M_COUNT .. SECOND.I_COUNT"), "G23010");
  // Registering without a name fails with this message, which Run returns as text.
  EXPECT_NE(Run("Script_Register(nil, 'G', 1)").find("a script needs a name"), std::string::npos);

  // A script timer that runs out lowers T_COUNT; a script that is gone is a failure.
  Run("SECOND.T_COUNT = 2");
  // Each call stands for one expired timer of the named script; two calls take T_COUNT from 2 to
  // 0.
  CMission::OnScriptTimer("Counted");
  CMission::OnScriptTimer("Counted");
  EXPECT_EQ(Number("SECOND.T_COUNT"), 0);
  // A timer for a script name that is not registered is reported as a failure with this text.
  EXPECT_EQ(TextOf([] { CMission::OnScriptTimer("Gone"); }), "CMission::OnScriptTimer - Error executing function");
}

// Script_SetTimer exists only when a script-timer sink is set in the seams before the missions are
// reset; each timer raises T_COUNT and is due at the world time plus its delay.
TEST_F(MissionHandlerTest, ScriptTimersNeedTheirEventsAndCountUntilTheyRunOut) {
  Script("Cooling", 2, "function SCRIPTS_Cooling.OnCountdown(m, id) Script_SetTimer(id) end");
  const CMissionHandle mission = Create("Cooling");
  // Without the game-time events the function is not there.
  EXPECT_NE(TextOf([&] { Countdown(mission, 256); }).find("Script_SetTimer"), std::string::npos);

  STimers timers;
  // The sink is set first and the missions are reset afterwards, so the rebuilt script environment
  // gets the timer functions.
  GetMissionSeams().scriptTimers = &timers;
  ResetMissions();
  Script("Cooling", 2, "function SCRIPTS_Cooling.OnCountdown(m, id) Script_SetTimer(id) end");
  const CMissionHandle cooling = Create("Cooling");
  // With the world time at 1000, delays 256 and 512 make timers due at 1256 and 1512, as checked
  // below.
  GetWelt().SetTime(1000);
  Countdown(cooling, 256);
  Countdown(cooling, 512);
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 2);
  ASSERT_EQ(timers.timers.size(), 2u);
  EXPECT_EQ(timers.timers[0], (std::pair<std::string, uint32_t>{"Cooling", 1256}));
  EXPECT_EQ(timers.timers[1].second, 1512u);
  CMission::OnScriptTimer("Cooling");
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 1);
  CMission::OnScriptTimer("Cooling");
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 0);
  // A timer that would never run out is refused and changes nothing.
  for (int32_t delay : {0, -5, INT32_MIN}) {
    EXPECT_NE(TextOf([&] { Countdown(cooling, delay); }).find("LUAScript_SetTimer - Invalid timer value!"),
              std::string::npos)
        << delay;
    EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 0) << delay;
    EXPECT_EQ(timers.timers.size(), 2u) << delay;
  }
  // A broken instance changes nothing.
  Run("MISSION_TABLE[" + Id(cooling) + "].SCRIPT = 5");
  EXPECT_NE(TextOf([&] { Countdown(cooling, 1); }).find("variable 'SCRIPT'"), std::string::npos);
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 0);
  EXPECT_EQ(timers.timers.size(), 2u);
  // The world time is set back to 0 for the tests that follow.
  GetWelt().SetTime(0);
}

// Countdown 0 calls Mission_Accept; any other id calls Mission_Complete with the success flag and
// logbook entry taken from ARGS.
TEST_F(MissionHandlerTest, AcceptingAndCompletingCountForThePlayer) {
  Script("Job", 3,
         "function SCRIPTS_Job.OnCountdown(m, id) if id == 0 then Mission_Accept() else Mission_Complete(ARGS[1], ARGS[2]) end end");
  // Two logbook entries are prepared, so the test can show that only the one named in the
  // arguments is closed.
  const CLetterHandle ownLog = CLetterHandle::Make(3, 1), otherLog = CLetterHandle::Make(4, 1);
  log.entries[ownLog.GetValue()] = u"own: ";
  log.entries[otherLog.GetValue()] = u"other: ";
  // Each case gives the player's counts before the call, whether to accept first, and the expected
  // state, achieved count, message kind and error text.
  const struct {
    const char* arguments;  // success, log
    uint16_t accepted, achievedBefore;
    bool accept;
    int32_t state;
    uint16_t achieved;
    int32_t message;  // 0: none
    const char* error;
  } cases[] = {
      {"1, OTHER_LOG", 1, 0, false, CMission::MSTATE_ACHIEVED, 1, 2, ""},
      {"0, -1", 1, 0, false, CMission::MSTATE_FAILED, 0, 3, ""},
      {"1, -1", 2, 2, false, CMission::MSTATE_ACHIEVED, 2, 2, ""},  // never above the accepted
      {"1, -1", 0, 0, true, CMission::MSTATE_ACHIEVED, 1, 2, ""},   // accepted first
      {"1, 'x'", 1, 0, false, CMission::MSTATE_OFFERING, 0, 0, "Bad lua cast (int)"},
      {"{}, -1", 1, 0, false, CMission::MSTATE_OFFERING, 0, 0, "Bad lua cast (int)"},
  };
  for (const auto& c : cases) {
    Run("LOG = {}");
    const CMissionHandle job = Create("Job");
    // The player's counters are set per case because Create does not reset them.
    player.accepted = c.accepted;
    player.achieved = c.achievedBefore;
    messages.kinds.clear();
    if (c.accept) {
      Countdown(job, 0);
      // Accepting raises the player's accepted count by one and makes the mission running.
      EXPECT_EQ(player.accepted, c.accepted + 1);
      EXPECT_EQ(GetMissionHandler()->GetElement(job)->GetState(), CMission::MSTATE_RUNNING);
    }
    // OTHER_LOG holds the other entry's raw handle value, so the first case closes an entry that
    // is not the player's own.
    Run(std::string("OTHER_LOG = ") + std::to_string(static_cast<int32_t>(otherLog.GetValue())) + " ARGS = {" +
        c.arguments + "}");
    const std::string error = TextOf([&] { Countdown(job, 1); });
    EXPECT_NE(error.find(c.error), std::string::npos) << c.arguments << ": " << error;
    // Cases with a bad argument stop here; they only check the error, and the state stays
    // OFFERING.
    if (*c.error) continue;
    EXPECT_EQ(GetMissionHandler()->GetElement(job)->GetState(), c.state) << c.arguments;
    EXPECT_EQ(player.achieved, c.achieved) << c.arguments;
    EXPECT_EQ(messages.kinds, std::vector<int32_t>{c.message}) << c.arguments;
  }
  // The logbook entry named is closed, whoever's it is; -1 touches none.
  EXPECT_EQ(log.entries[otherLog.GetValue()], u"other: [ID_MISSION_ACHIEVED]");
  EXPECT_EQ(log.entries[ownLog.GetValue()], u"own: ");
  EXPECT_TRUE(log.read[otherLog.GetValue()]);

  // The state is the script's value of the global; no player, no change.
  const CMissionHandle job = Create("Job");
  // Redefining MSTATE_ACHIEVED as 9 makes the completed mission take state 9, so the handler reads
  // the script's global rather than a fixed constant.
  Run("MSTATE_ACHIEVED = 9 ARGS = {1, -1}");
  Countdown(job, 1);
  EXPECT_EQ(GetMissionHandler()->GetElement(job)->GetState(), 9);
  // With no player the failed completion leaves the state at 9, and accepting then fails on an
  // empty trader handle.
  player.exists = false;
  Run("MSTATE_FAILED = 8 ARGS = {0, -1}");
  Countdown(job, 1);
  EXPECT_EQ(GetMissionHandler()->GetElement(job)->GetState(), 9);
  EXPECT_EQ(TextOf([&] { Countdown(job, 0); }), "CHaendlerHandle::operator->() - object pointer is 0 at (65535 || 0)");
  // Outside every mission there is no caller.
  EXPECT_NE(Run("Mission_Accept()").find("No mission on call stack"), std::string::npos);
}

// The tavern scripts (type 2) are tried in shuffled order until one accepts; the governor script
// (type 3) is also offered, and the type 1 script is not. Each accepted script shows init twice:
// once to test it, once for the real creation.
TEST_F(MissionHandlerTest, AVisitOffersTheFirstAcceptingScriptOfEachKind) {
  CStadt& town = Town();
  const CHaendlerHandle trader = CHaendlerHandle::Make(2, 1);
  for (const char* name : {"TavernA", "TavernB", "TavernC"}) Script(name, 2);
  Script("Refusing", 2, "function SCRIPTS_Refusing.OnInit(m) Log('init Refusing') return 0 end");
  Script("Governor", 3);
  Script("Global", 1);
  Run("LOG = {}");
  GetMissionHandler()->OfferMissions(town.GetHandle(), trader);

  // The tavern list in key order, shuffled by the world's generator as it stood.
  std::vector<std::string> tavern{"Refusing", "TavernA", "TavernB", "TavernC"};
  // The expected order is rebuilt by shuffling the same list with a generator seeded the same way.
  CRandom random;
  random.Seed(4711);
  CMissionHandler::ShuffleScriptNames(tavern, random);
  std::string expected;
  // Refusing only writes its trial init; the first other name adds its second init and create, and
  // the loop stops because only one tavern mission is made.
  for (const std::string& name : tavern) {
    expected += "init " + name + " ";
    if (name != "Refusing") {
      expected += "init " + name + " create " + name + " ";
      break;
    }
  }
  expected += "init Governor init Governor create Governor";
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(Missions(), 2u);
  EXPECT_EQ(Number("COUNT(MISSION_TABLE)"), 2);  // no entry of the scratch mission
  // Every mission made by the visit belongs to the visited town.
  for (CMission* m = GetMissionHandler()->GetFirst(); m; m = GetMissionHandler()->GetNext(m->GetHandle()))
    EXPECT_EQ(m->GetTown(), town.GetHandle());
}

// Each case sets the town, the licence, the reputation level and the trader's presence, and checks
// which of T (tavern) and G (governor) get created.
TEST_F(MissionHandlerTest, AVisitOffersOnlyWhatTheTownAndTheTraderAllow) {
  const CHaendlerHandle trader = CHaendlerHandle::Make(2, 1);
  const struct {
    const char* what;
    bool tavernOpen, governorSeat;
    bool licence;
    uint8_t repLevel;
    bool traderPresent;
    const char* setup;
    const char* created;
  } cases[] = {
      {"both", true, true, true, 2, true, "", "T G"},
      {"no tavern", false, true, true, 3, true, "", "G"},
      {"no governor", true, false, true, 3, true, "", "T"},
      {"no licence", true, true, false, 3, true, "", "T"},
      {"reputation 1", true, true, true, 1, true, "", "T"},
      {"trader gone", true, true, true, 3, false, "", ""},
      {"T at its count", true, true, true, 3, true, "SCRIPTS_T.T_COUNT = 1 SCRIPTS_T.M_COUNT = 2 SCRIPTS_T.I_COUNT = 1", "G"},
      {"T below its count", true, true, true, 3, true, "SCRIPTS_T.T_COUNT = 1 SCRIPTS_T.M_COUNT = 3 SCRIPTS_T.I_COUNT = 1", "T G"},
  };
  // The missions are reset for each case, so counts and owners from the previous case cannot
  // decide the next one.
  for (const auto& c : cases) {
    ResetMissions();
    CStadt& town = Town(c.tavernOpen, c.governorSeat);
    licences.held = c.licence;
    world.repLevel = c.repLevel;
    world.traderPresent = c.traderPresent;
    Script("T", 2, "function SCRIPTS_T.OnCreate(m) Log('T') end");
    // G makes the governor the owner of its mission, the same owner the last check of this test
    // asks about.
    Script("G", 3, "function SCRIPTS_G.OnCreate(m) Log('G') m.OWNER = " + std::to_string(governorNpc.GetValue()) + " end");
    Run(c.setup);
    Run("LOG = {}");
    GetMissionHandler()->OfferMissions(town.GetHandle(), trader);
    // The gsub drops every 'init X ' entry (%a matches one letter, fitting the names T and G),
    // leaving only the OnCreate logs.
    EXPECT_EQ(Text("table.concat(LOG, ' '):gsub('init %a ', '')"), c.created) << c.what;
  }
  // A governor who owns a running mission offers none.
  ResetMissions();
  CStadt& town = Town();
  licences.held = true;
  world.traderPresent = true;
  Script("G", 3, "function SCRIPTS_G.OnCreate(m) m.OWNER = " + std::to_string(governorNpc.GetValue()) + " m.STATE = 2 end");
  Run("SCRIPTS_G.M_COUNT = 5");
  GetMissionHandler()->OfferMissions(town.GetHandle(), trader);
  GetMissionHandler()->OfferMissions(town.GetHandle(), trader);
  // The second visit makes nothing because the governor already owns the mission made on the
  // first.
  EXPECT_EQ(Missions(), 1u);
  EXPECT_TRUE(GetMissionHandler()->OwnsOpenMission(governorNpc));
}

// Each Fire delivers one countdown, even repeated with the same id, and a countdown whose handle
// names no live mission is dropped silently.
TEST_F(MissionHandlerTest, CountdownsReachOnlyAMissionThatStillExists) {
  Script("Timed", 1, "function SCRIPTS_Timed.OnCountdown(m, id) Log('countdown ' .. id) if id == 9 then m.STATE = 5 end end");
  const CMissionHandle mission = Create("Timed");
  Run("LOG = {}");
  CMissionCountdown(mission.GetValue(), 4).Fire();
  CMissionCountdown(mission.GetValue(), 4).Fire();
  EXPECT_EQ(Log(), "countdown 4 countdown 4");
  // Through the real-time queue: it fires once its seconds have passed.
  GetRTEventSystem().Add(new CMissionCountdown(mission.GetValue(), 9), 0);
  GetRTEventSystem().RunDue();
  EXPECT_EQ(Missions(), 0u);
  Run("LOG = {}");
  CMissionCountdown(mission.GetValue(), 5).Fire();               // the mission has ended
  // A town handle's value is not a mission handle, so nothing is delivered.
  CMissionCountdown(CStadtHandle::Make(1, 1).GetValue(), 5).Fire();  // no mission handle at all
  EXPECT_EQ(Log(), "");
  // A raw value that names no mission gives the invalid handle.
  EXPECT_EQ(CMissionCountdown(0x10005, 1).GetMission(), CMissionHandle());
}

// The filter ties a countdown mask to the mission, so triggering the event calls that mission's
// OnCountdown with the event's id.
TEST_F(MissionHandlerTest, TheEventSourcesReachMissionsThroughTheHandler) {
  Script("Listening", 1);
  const CMissionHandle mission = Create("Listening");
  CEventSource source;
  source.InstallEventFilter(CEventCountdown::kMask, mission);
  Run("LOG = {}");
  CEventCountdown event(3);
  source.TriggerEvent(event);
  EXPECT_EQ(Log(), "countdown Listening 3");
  EXPECT_EQ(GetMissionHandler()->GetScriptName(mission), "Listening");
  // The source's filters are removed before the test ends.
  source.Clear();
}

// Errors in a mission handler are logged and the call skipped, whether the call comes from an
// event source, a countdown, a script creating a mission or a town visit; none of these calls
// throw.
TEST_F(MissionHandlerTest, AFailingHandlerIsLoggedAndSkippedWhoeverCallsIt) {
  const CLogCapture log;
  // An event source meets a mission that fails, one that ends itself and then fails, and one
  // that works (newest filter first): the walk goes on, the ended mission ends.
  Script("Failing", 1, "function SCRIPTS_Failing.OnCountdown(m, id) Log('failing') error('broken ' .. id) end");
  Script("Ending", 1, "function SCRIPTS_Ending.OnCountdown(m, id) m.STATE = MSTATE_ENDED error('after the end') end");
  Script("Working", 1);
  const CMissionHandle failing = Create("Failing"), ending = Create("Ending"), working = Create("Working");
  CEventSource source;
  for (CMissionHandle mission : {failing, ending, working}) source.InstallEventFilter(CEventCountdown::kMask, mission);
  Run("LOG = {}");
  CEventCountdown event(3);
  EXPECT_NO_THROW(source.TriggerEvent(event));
  source.Clear();
  // Working runs first as the newest filter; Ending is destroyed although its handler then failed;
  // Failing's own log entry is still written before its error.
  EXPECT_EQ(Log(), "countdown Working 3 destroy Ending failing");
  EXPECT_EQ(Missions(), 2u);
  EXPECT_EQ(Number("SCRIPTS_Ending.I_COUNT"), 0);
  EXPECT_EQ(Text("MISSION_TABLE[" + Id(ending) + "]"), "nil");
  EXPECT_EQ(log.Count("mission 'Failing' failed, the call is skipped"), 1u);
  EXPECT_EQ(log.Count("mission 'Ending' failed, the call is skipped"), 1u);
  EXPECT_EQ(log.Count("broken 3"), 1u);
  // The failing script is named once in the log of executed scripts.
  EXPECT_EQ(log.Count("Executed script: 'Failing'"), 1u);
  // A countdown and a timer of the game's clocks the same.
  EXPECT_NO_THROW(CMissionCountdown(failing.GetValue(), 4).Fire());
  EXPECT_EQ(log.Count("broken 4"), 1u);

  // A mission that a script creates and whose OnCreate fails is removed; the creating handler
  // goes on with the invalid handle, as after a refusal.
  Script("BadStart", 1, "function SCRIPTS_BadStart.OnCreate(m) error('cannot start') end");
  // AFTER being set shows that the creating handler went on after the failed creation.
  Script("Creator", 1, "function SCRIPTS_Creator.OnCountdown(m) CREATED = Global_CreateMission('BadStart', -1) AFTER = 1 end");
  const CMissionHandle creator = Create("Creator");
  EXPECT_EQ(TextOf([&] { Countdown(creator, 1); }), "");
  EXPECT_EQ(Number("CREATED"), static_cast<int32_t>(CMissionHandle().GetValue()));
  EXPECT_EQ(Number("AFTER"), 1);
  // Failing, Working and Creator remain; BadStart left no instance.
  EXPECT_EQ(Missions(), 3u);
  EXPECT_EQ(Number("SCRIPTS_BadStart.I_COUNT"), 0);
  EXPECT_EQ(log.Count("mission 'BadStart' failed, the call is skipped"), 1u);

  // A visit to a town: a tavern script whose OnInit fails is passed over, a governor script
  // whose OnCreate fails leaves nothing, and a script table that cannot be read offers
  // nothing; the visit never fails.
  CStadt& town = Town();
  const CHaendlerHandle trader = CHaendlerHandle::Make(2, 1);
  Script("BadTavern", 2, "function SCRIPTS_BadTavern.OnInit(m) error('no room at the inn') end");
  Script("BadGovernor", 3, "function SCRIPTS_BadGovernor.OnCreate(m) error('no audience') end");
  EXPECT_NO_THROW(GetMissionHandler()->OfferMissions(town.GetHandle(), trader));
  EXPECT_EQ(Missions(), 3u);
  EXPECT_EQ(Number("COUNT(MISSION_TABLE)"), 3);
  EXPECT_EQ(log.Count("no room at the inn"), 1u);
  EXPECT_EQ(log.Count("no audience"), 1u);
  // A string TYPE makes the script table unreadable for the visit, which fails as a whole and is
  // logged once without throwing.
  Run("SCRIPTS_BadTavern.TYPE = 'tavern'");
  EXPECT_NO_THROW(GetMissionHandler()->OfferMissions(town.GetHandle(), trader));
  EXPECT_EQ(log.Count("the mission offers of a town failed"), 1u);
  EXPECT_EQ(CMission::GetCallStackSize(), 0u);
  // After all these failures neither the call stack nor the Lua stack holds anything.
  EXPECT_EQ(GetMissionsEnv().GetTop(), 0);
}

// The game reset removes missions, stray globals, SCRIPT_TABLE and GLOBALS contents, while the
// script constants are set again.
TEST_F(MissionHandlerTest, TheGameResetEmptiesTheMissionsAndTheScriptGlobals) {
  Script("Lasting", 1);
  Create("Lasting");
  Run("GLOBALS.kept = 1 stray = 2");
  GetSynchronisation().ResetGame();
  EXPECT_EQ(Missions(), 0u);
  EXPECT_EQ(Text("stray"), "nil");
  EXPECT_EQ(Text("SCRIPT_TABLE"), "nil");
  EXPECT_EQ(Text("next(GLOBALS)"), "nil");
  EXPECT_EQ(Number("MSTATE_ENDED"), 5);
}
