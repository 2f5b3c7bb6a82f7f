// The mission events on their routes (the world's source, a mission directly), the Global_
// functions with which missions control themselves, and the timers behind them.

#include <gtest/gtest.h>

#include <memory>

#include "Base/TextFormat.h"
#include "MissionFixture.h"
#include "Simulation/Events/EventMission.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventPlayerQuestion.h"
#include "Simulation/Events/EventRTTimer.h"
#include "Simulation/Events/EventScriptTimer.h"
#include "Simulation/Events/EventSeaMarker.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Names.h"
#include "Simulation/WorldServices.h"
#include "missions/MissionEventServices.h"
#include "missions/MissionGlobalFunctions.h"
#include "missions/NPCDialogData.h"
#include "missions/events/EventGameMenu.h"
#include "missions/events/EventSeaBattleStart.h"
#include "missions/events/EventText.h"
#include "missions/events/EventVoice.h"
#include "plexa/StringManager.h"
#include "src/world/Simulation/Battles/TestBattle.h"

namespace {

// Fake clocks that SetUp hands to the world and the event system; tests move them by assigning
// directly.
uint32_t g_uNow = 1000;
uint32_t g_uPlaySeconds = 0;

struct SQuestions : IWorldQuestions {
  struct SAsked {
    int32_t type;
    uint32_t subject, first, second;
  };
  std::vector<SAsked> asked;
  // A question counts as pending as soon as any has been asked.
  bool HasPendingQuestion() override { return !asked.empty(); }
  int32_t AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) override {
    asked.push_back({type, subject, first, second});
    return static_cast<int32_t>(asked.size()) - 1;
  }
};

class MissionEventTest : public CMissionFixture {
 protected:
  void SetUp() override {
    CMissionFixture::SetUp();
    g_uNow = 1000;
    g_uPlaySeconds = 0;
    // World time and the event system's clock both follow g_uNow, and play-time timers read
    // g_uPlaySeconds. Tick can therefore drive both kinds of timer.
    GetWelt().SetTime(g_uNow);
    GetEventSystem().Clear();
    GetEventSystem().SetWorldClock([] { return g_uNow; });
    CEventRTTimer::SetPlayClock([] { return g_uPlaySeconds; });
    // Replaces the base fixture's empty script-timer seam with the real timer class, so
    // Script_SetTimer schedules actual events.
    GetMissionSeams().scriptTimers = &scriptTimers;
    GetWorldServices().questions = &questions;
    // Runs after the event system is cleared and the seams are set, giving a fresh handler with
    // the test natives and LOG re-registered.
    ResetMissions();
  }
  void TearDown() override {
    // World filters are cleared so one test's event masks never reach the next.
    GetWelt().GetEventSource().Clear();
    GetEventSystem().Clear();
    CEventRTTimer::SetPlayClock(nullptr);
    GetWorldServices().questions = nullptr;
    CMissionFixture::TearDown();
  }
  // One tick of game time: the due events run.
  static void Tick() {
    // Advances the clock first and then runs what is due at the new time. A timer due at g_uNow +
    // 1 therefore fires on the next Tick.
    ++g_uNow;
    GetWelt().SetTime(g_uNow);
    GetEventSystem().RunDue(g_uNow);
  }
  CEventScriptTimer scriptTimers;
  SQuestions questions;
};

TEST_F(MissionEventTest, WorldEventsReachTheMissionsWhoseFiltersShareABit) {
  Script("Listener", 1,
         "function SCRIPTS_Listener.OnTraderEnterTown(m, trader, town) Log('enter ' .. trader .. ' ' .. town) end\n"
         "function SCRIPTS_Listener.OnPauseGame(m, paused) Log('pause ' .. paused) end\n"
         "function SCRIPTS_Listener.OnCreate(m) Global_InstallEventFilter(MEVENT_TRADER_ENTER_TOWN) "
         "Global_InstallEventFilter(MEVENT_CONVOY_ENTER_TOWN) end\n"
         "function SCRIPTS_Listener.OnCountdown(m, id) if id == 1 then Global_UnInstallEventFilter(4) else "
         "Global_UnInstallEventFilter(0x2000) end end");
  const CMissionHandle mission = Create("Listener");
  CEventSource& world = GetWelt().GetEventSource();
  // The mask is the union of both filters' bits: 0x2004 = 4 | 0x2000. The source holds one
  // mission.
  EXPECT_EQ(world.GetMask(mission), 0x2004u);
  EXPECT_EQ(world.GetCount(), 1);

  Run("LOG = {}");
  const CHaendlerHandle trader = CHaendlerHandle::Make(3, 1);
  const CStadtHandle town = CStadtHandle::Make(7, 2);
  CMissionEventServices::RaiseTraderEnterTown(trader, town);
  CMissionEventServices::RaisePauseGame(true);  // no bit for it: not delivered
  EXPECT_EQ(Log(),
            "enter " + std::to_string(int32_t(trader.GetValue())) + " " + std::to_string(int32_t(town.GetValue())));

  // Countdown 1 uninstalls bit 4, leaving only 0x2000.
  Countdown(mission, 1);
  EXPECT_EQ(world.GetMask(mission), 0x2000u);
  Countdown(mission, 1);  // bits it no longer has: nothing changes
  EXPECT_EQ(world.GetMask(mission), 0x2000u);
  // Uninstalling the last bit clears the mask and drops the mission from the source's count.
  Countdown(mission, 2);
  EXPECT_EQ(world.GetCount(), 0);
  EXPECT_EQ(world.GetMask(mission), 0u);
}

TEST_F(MissionEventTest, MissingHandlersFailTheCallRaiseAScriptErrorOrDoNothing) {
  // Bare has only the fixture's default handlers, with no OnVoice or OnGameMenu.
  Script("Bare", 1);
  const CMissionHandle mission = Create("Bare");
  CMission& m = *GetMissionHandler()->GetElement(mission);
  // OnVoice without a handler: no voice and no failure; with one, its answer.
  CEventVoice voice(CNPCHandle::Make(1, 1));
  // A missing OnVoice is tolerated: the voice stays empty and nothing is thrown. A missing
  // OnGameMenu raises a script error instead.
  m.Call(voice);
  EXPECT_EQ(voice.GetVoice(), "");
  CEventGameMenu menu(22, 0, true, -1, -1);
  EXPECT_NE(TextOf([&] { m.Call(menu); }).find("GetTableVar - variable 'OnGameMenu' does not exist"),
            std::string::npos);
  Run("function SCRIPTS_Bare.OnVoice(m, npc) return 'voice_' .. npc end");
  m.Call(voice);
  EXPECT_EQ(voice.GetVoice(), "voice_" + std::to_string(int32_t(CNPCHandle::Make(1, 1).GetValue())));
  // Returning a table where a string is expected fails the cast and throws.
  Run("function SCRIPTS_Bare.OnVoice(m, npc) return {} end");
  EXPECT_NE(TextOf([&] { m.Call(voice); }).find("Bad lua cast (const char*)"), std::string::npos);

  // A battle at a town is no sea battle.
  CBattleArray battles(4);
  CBattleHandle::SetTable(&battles);
  auto* atTown = new CTestBattle(BATTLE_HARBOUR);
  atTown->town = CStadtHandle::Make(2, 1);
  const CBattleHandle battle = battles.Insert(atTown);
  CEventSeaBattleStart start(battle);
  EXPECT_EQ(TextOf([&] { m.Call(start); }), "CEventSeaBattleStart::Work - not a seabattle");
  CBattleHandle::SetTable(nullptr);
}

TEST_F(MissionEventTest, DialogAndQuestionTextsAreFormattedFromTheInstance) {
  // MT_A uses a town placeholder, MT_B a grouped-number placeholder, and MT_NO a @Q placeholder
  // whose field X is never set.
  const std::string table =
      "MT_A=Deliver to @T$TOWN$ \nMT_B=for @I$PAY$ coins.\nMT_YES=Yes\nMT_NO=No @Q$X$\nMT_T=Title\n";
  NPlexa::g_pStringMgr->Add("missiontest", table.data(), table.size());
  Script("Talk", 1,
         "function SCRIPTS_Talk.OnCreate(m) m.PAY = 12345 end\n"
         "function SCRIPTS_Talk.OnText(m, npc, trader) return DIALOG_STANDARD, {'MT_A', 'MT_B', 5}, {'MT_YES', "
         "'MT_NO'} end\n"
         "function SCRIPTS_Talk.OnPopupText(m, n) return 'MT_T', {'MT_B'}, {'MT_YES'} end\n"
         "function SCRIPTS_Talk.OnPopupClose(m, q, a) Log('close ' .. q .. ' ' .. a) end");
  const CMissionHandle mission = Create("Talk");
  CNPCDialogData page;
  // A stale answer is placed first; the call leaves exactly two answers, those of OnText.
  page.m_Answers.push_back({u"stale", 0});
  CEventText text(CNPCHandle::Make(1, 1), CHaendlerHandle::Make(2, 1), page);
  GetMissionHandler()->GetElement(mission)->Call(text);
  EXPECT_EQ(page.m_iType, 1);
  // The town handle names no town here: an empty name.
  EXPECT_EQ(page.m_sText, u"Deliver to  for " + GroupDigits(12345) + u" coins.");
  ASSERT_EQ(page.m_Answers.size(), 2u);
  EXPECT_EQ(page.m_Answers[1].text, u"No ???");
  EXPECT_EQ(page.m_Answers[1].flag, 1);

  SPopupText texts;
  EXPECT_TRUE(CMissionEventServices::AskPopupTexts(mission, 0, texts));
  EXPECT_EQ(texts.header, u"Title");
  EXPECT_EQ(texts.body, u"for " + GroupDigits(12345) + u" coins.");
  EXPECT_EQ(texts.buttons, std::vector<std::u16string>{u"Yes"});
  Run("LOG = {}");
  // The question 4 and answer 1 reach OnPopupClose unchanged.
  CMissionEventServices::ReportPopupAnswer(mission, 4, 1);
  EXPECT_EQ(Log(), "close 4 1");
  // A null mission handle gives no texts.
  EXPECT_FALSE(CMissionEventServices::AskPopupTexts(CMissionHandle(), 0, texts));
  NPlexa::g_pStringMgr->Remove("missiontest");
}

TEST_F(MissionEventTest, PlaceholdersFillFromTheirFieldsAndIncompleteOnesStayAsTheyAre) {
  Script("Fmt", 1);
  CMission& m = *GetMissionHandler()->GetElement(Create("Fmt"));
  // LN = 255 yields only the first name, while FULL joins the first name and the surname with a
  // blank.
  Run("MISSION_TABLE[" + Id(m.GetHandle()) + "].NAME = {FN = 3, LN = 255}");
  Run("MISSION_TABLE[" + Id(m.GetHandle()) + "].FULL = {FN = 3, LN = 4}");
  Run("MISSION_TABLE[" + Id(m.GetHandle()) + "].N = 1234567");
  const CNames& names = GetNames();
  const struct {
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {u"plain text", u"plain text"},
      {u"@N$NAME$!", names.GetText(CNames::kFirstName, 3) + u"!"},
      {u"@N$FULL$", names.GetText(CNames::kFirstName, 3) + u" " + names.GetText(CNames::kSurname, 4)},
      {u"[@Q$NOWHERE$]", u"[???]"},
      {u"@I$N$", GroupDigits(1234567)},
      {u"a @ b", u"a @ b"},
      {u"@I", u"@I"},
      {u"@I$N", u"@I$N"},
      {u"mail@", u"mail@"},
  };
  // Markers lacking a letter, a closing $ or a name stay as written; a lone @ is plain text.
  for (const auto& c : cases) EXPECT_EQ(m.FillPlaceholders(c.text), c.expected);
  EXPECT_NE(TextOf([&] { m.FillPlaceholders(u"@I$MISSING$"); }).find("variable 'MISSING'"), std::string::npos);
}

TEST_F(MissionEventTest, GameTimeTimersFireOnceAndOnlyTheirOwnMissionMayDeleteThem) {
  // The script text is built while g_uNow is 1000. Countdown 1 sets a timer due at 1001, and
  // countdown 2 one due at the current time 1000.
  Script("Timed", 1,
         "function SCRIPTS_Timed.OnTimer(m, t) Log('timer ' .. (t == m.T and 'own' or 'other')) end\n"
         "function SCRIPTS_Timed.OnCountdown(m, id) if id == 1 then m.T = Global_CreateTimer(" +
             std::to_string(g_uNow + 1) + ") elseif id == 2 then Global_CreateTimer(" + std::to_string(g_uNow) +
             ") elseif id == 3 then Global_DeleteTimer(OTHER) elseif id == 4 then Global_DeleteTimer(m.T) "
             "elseif id == 5 then m.R = Global_CreateRTTimer(0, 0) OTHER = m.R end end");
  const CMissionHandle a = Create("Timed"), b = Create("Timed");
  // A timer due at the current time is rejected.
  EXPECT_NE(TextOf([&] { Countdown(a, 2); }).find("LUAGlobal_CreateTimer - Invalid timer value!"), std::string::npos);
  Countdown(a, 1);
  Run("OTHER = MISSION_TABLE[" + Id(a) + "].T LOG = {}");
  // Mission b cannot delete mission a's game-time timer.
  EXPECT_NE(TextOf([&] { Countdown(b, 3); }).find("LUAGlobal_DeleteEvent - Error executing function!"),
            std::string::npos);
  // The clock moves to 1001 and a's timer fires, matching m.T.
  Tick();
  EXPECT_EQ(Log(), "timer own");
  // A fired timer can no longer be deleted.
  EXPECT_NE(TextOf([&] { Countdown(a, 4); }).find("LUAGlobal_DeleteEvent"), std::string::npos);
  // Another mission's play-time timer may be deleted.
  Countdown(a, 5);
  EXPECT_EQ(TextOf([&] { Countdown(b, 3); }), "");
  // OTHER now names no event.
  EXPECT_EQ(GetEventSystem().GetElement(CEventHandle(static_cast<uint32_t>(Number("OTHER")))), nullptr);
  // Outside a mission call there is no calling mission.
  EXPECT_NE(Run("Global_CreateTimer(5000)").find("No mission on call stack"), std::string::npos);
}

// Script_SetTimer through the real script-timer seam: a game-time event of the script's name,
// due after the delay, which counts the script's timers down when it runs.
TEST_F(MissionEventTest, AScriptTimerIsAGameTimeEventThatCountsItsScriptDown) {
  Script("Cooling", 2, "function SCRIPTS_Cooling.OnCountdown(m, id) Script_SetTimer(id) end");
  const CMissionHandle mission = Create("Cooling");
  // Now is 1000, so the script timer is due at 1005.
  Countdown(mission, 5);
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 1);
  CEventIterator timers(CEventScriptTimer::kClass);
  const CEventBase* timer = timers.Next();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(static_cast<const CEventScriptTimer*>(timer)->GetScriptName(), "Cooling");
  EXPECT_EQ(timer->GetDueTime(), g_uNow + 5);
  // Ticks to 1001 through 1004 leave the count at 1. The tick to 1005 runs the timer, brings the
  // count to 0 and removes the event.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 1);
  Tick();
  EXPECT_EQ(Number("SCRIPTS_Cooling.T_COUNT"), 0);
  EXPECT_EQ(CEventIterator(CEventScriptTimer::kClass).Next(), nullptr);
}

TEST_F(MissionEventTest, PlayTimeTimersCheckEveryDelayAndFireAtTheFirstCheckAtOrAfterTheirDue) {
  Script("Rt", 1,
         "function SCRIPTS_Rt.OnTimer(m, t) Log('rt ' .. (t == m.R and 'own' or 'other')) end\n"
         "function SCRIPTS_Rt.OnCountdown(m, id) m.R = Global_CreateRTTimer(id, 0) end");
  const CMissionHandle mission = Create("Rt");
  // Global_CreateRTTimer(3, 0) gives a timer that is checked every tick.
  Countdown(mission, 3);  // due at play second 3, looked at every tick
  auto* timer = static_cast<CEventRTTimer*>(
      GetEventSystem().GetElement(CEventHandle(static_cast<uint32_t>(Number("MISSION_TABLE[" + Id(mission) + "].R")))));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetCheckDelay(), 1u);
  Run("LOG = {}");
  // Play seconds 0, 1 and 2 are all before the due second, so nothing fires.
  for (g_uPlaySeconds = 0; g_uPlaySeconds < 3; ++g_uPlaySeconds) Tick();
  EXPECT_EQ(Log(), "");
  // Jumping to 7 skips past 3. The timer fires at this first check, once, and does not repeat on
  // the next tick.
  g_uPlaySeconds = 7;
  Tick();
  EXPECT_EQ(Log(), "rt own");
  Tick();
  EXPECT_EQ(Log(), "rt own");  // once

  // A timer whose mission is gone logs and ends, at its due and never again.
  Countdown(mission, 8);
  Run("MISSION_TABLE[" + Id(mission) + "].STATE = MSTATE_ENDED");
  Countdown(mission, 9);  // ends the mission
  ASSERT_EQ(Missions(), 0u);
  // At second 20 the timer finds its mission gone and removes itself without firing.
  g_uPlaySeconds = 20;
  Tick();
  CEventIterator left(CEventRTTimer::kClass);
  EXPECT_EQ(left.Next(), nullptr);
}

TEST_F(MissionEventTest, CountdownsFiltersPopupsAndExceptionsOfTheGlobalFamily) {
  Script("Pop", 1,
         "function SCRIPTS_Pop.OnCountdown(m, id)\n"
         "  if id == 1 then Global_CreateGoodsPopup({3}, {})\n"
         "  elseif id == 2 then Global_CreateGoodsPopup({1, 2, 4, 5}, {100, 70000, 9})\n"
         "  elseif id == 3 then Global_CreatePopup()\n"
         "  elseif id == 4 then Global_ThrowException()\n"
         "  elseif id == 5 then Global_ThrowException('sails torn') end end");
  const CMissionHandle mission = Create("Pop");
  Countdown(mission, 1);
  Countdown(mission, 2);
  Countdown(mission, 3);
  ASSERT_EQ(questions.asked.size(), 3u);
  EXPECT_EQ(questions.asked[0].type, kQuestionMissionGoodsPopup);
  EXPECT_EQ(questions.asked[0].subject, mission.GetValue());
  // Goods ids fill 5-bit fields, and unused slots hold 31. Amounts follow from bit 15, then
  // continue in the second word.
  EXPECT_EQ(questions.asked[0].first, 3u | 31u << 5 | 31u << 10);
  EXPECT_EQ(questions.asked[0].second, 0u);
  EXPECT_EQ(questions.asked[1].first, 1u | 2u << 5 | 4u << 10 | 100u << 15);
  // 70000 keeps only its low 16 bits, 4464, and the third amount 9 sits in the upper 16 bits.
  EXPECT_EQ(questions.asked[1].second, (70000u & 0xFFFF) | 9u << 16);
  EXPECT_EQ(questions.asked[2].type, kQuestionMissionPopup);
  EXPECT_EQ(questions.asked[2].first, 0u);
  // Without a message the exception carries a fixed placeholder text.
  EXPECT_NE(TextOf([&] { Countdown(mission, 4); }).find("LUA Script Exception - <missing user string>"),
            std::string::npos);
  EXPECT_NE(TextOf([&] { Countdown(mission, 5); }).find("LUA Script Exception - sails torn"), std::string::npos);
}

TEST_F(MissionEventTest, CharacterMarkerAndWelcomeTimersEndQuietlyWithoutTheirSubject) {
  // A character timer without the characters' callback (or its character) does nothing.
  CEventHandle npcTimer;
  // Both timers share npcTimer, which ends up holding the second timer's handle.
  CEventNPC::Create(npcTimer, 7, CNPCHandle::Make(4, 1), g_uNow + 1);
  // Static so the callback lambda can use it without a capture.
  static std::vector<CNPCHandle> called;
  called.clear();
  CEventNPC::Create(npcTimer, 8, CNPCHandle::Make(5, 1), g_uNow + 2);
  // The first timer, due at g_uNow + 1, fires while no callback is set and does nothing. The
  // second fires after the callback is installed.
  Tick();
  CEventNPC::SetCallback([](CNPCHandle npc) {
    called.push_back(npc);
    return true;
  });
  Tick();
  CEventNPC::SetCallback(nullptr);
  EXPECT_EQ(called, std::vector<CNPCHandle>{CNPCHandle::Make(5, 1)});
  EXPECT_EQ(GetEventSystem().GetElement(npcTimer), nullptr);

  // A marker expiry whose marker is gone does nothing.
  CEventHandle expiry;
  // The handle names no live marker; the event still runs and is removed.
  CEventSeaMarker::Create(expiry, CSeaMarkerHandle::Make(3, 1), g_uNow + 1);
  Tick();
  EXPECT_EQ(GetEventSystem().GetElement(expiry), nullptr);

  // The welcome question comes a tick later.
  CEventPlayerQuestion::Create();
  EXPECT_TRUE(questions.asked.empty());
  Tick();
  ASSERT_EQ(questions.asked.size(), 1u);
  EXPECT_EQ(questions.asked[0].type, 33);
  // The second value is all ones.
  EXPECT_EQ(questions.asked[0].second, 0xFFFFFFFFu);
}

TEST_F(MissionEventTest, TimerRecordsRoundTripAndDamagedOnesFailToLoad) {
  Script("Saved", 1);
  const CMissionHandle mission = Create("Saved");
  CEventHandle h;
  CEventRTTimer::Create(mission, "Saved", 77, 5);
  CEventScriptTimer::Create("Saved", g_uNow + 9);
  CEventNPC::Create(h, 42, CNPCHandle::Make(1, 2), g_uNow + 3);
  CEventSeaMarker::Create(h, CSeaMarkerHandle::Make(6, 1), g_uNow + 4);
  CEventPlayerQuestion::Create();
  // Every kind of event created above goes through a write, a read and a second write that must
  // match the first record.
  for (CEventIterator it; CEventBase* event = it.Next();) {
    SCOPED_TRACE(int(event->GetType()));
    std::vector<uint8_t> record = MemStream::SaveTwoPass([&](MemStream& s) { event->Write(s); });
    MemStream in(record.data(), record.size());
    std::unique_ptr<CEventBase> copy = CEventBase::Read(in, 2000);
    ASSERT_TRUE(copy);
    EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { copy->Write(s); }), record);
    // Each proper prefix of a record must throw on load, from one byte up to one short of the
    // whole.
    for (size_t cut = 1; cut < record.size(); ++cut) {
      MemStream shortIn(record.data(), cut);
      EXPECT_THROW(CEventBase::Read(shortIn, 2000), CLoadExeption) << cut;
    }
  }
  // A script name beyond any script's length is damage.
  CEventScriptTimer::Create(std::string(300, 'x'), g_uNow + 9);
  for (CEventIterator it(CEventScriptTimer::kClass); CEventBase* event = it.Next();) {
    // Skips the "Saved" timer created earlier, which reads back fine.
    if (static_cast<CEventScriptTimer*>(event)->GetScriptName().size() < 300) continue;
    std::vector<uint8_t> record = MemStream::SaveTwoPass([&](MemStream& s) { event->Write(s); });
    MemStream in(record.data(), record.size());
    EXPECT_THROW(CEventBase::Read(in, 2000), CLoadExeption);
  }
}

}  // namespace
