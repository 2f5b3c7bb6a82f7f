// The logbook and the chronicle in a game played by hand: a free game started from the menu,
// its start town left for the chart; the logbook key opens the logbook on the tab its news list
// proposes, the chronicle key the chronicle on its events, and the top bar's gold and clock
// buttons open the same windows; each window's parchment and page are looked at in the picture;
// the success page's artifact button shows the highest artifact found.
// With CORVALA_SCREENSHOT_DIR set the logbook's letters are written there as
// logbook-letters.png. A second game runs a year (the world stepped as the year run steps it,
// the questions answered by the headless player) and its company, success, statistics and
// events pages are looked at (logbook.png, logbook-success.png, chronicle.png,
// chronicle-events.png). A third deletes a news letter on its page and switches the mail
// chime off: the letter stays gone after a quick save is loaded, and the chime stays off after
// the program ends and starts again. In a scenario the finished missions tell a blockade that
// the sea ended (logbook-blockade.png).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Logbook/ChronikEntries.h"
#include "Frontend2D/Logbook/ErfolgsPage.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Logbook/NachrichtenListe.h"
#include "Frontend2D/Logbook/StatisticPage.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Questions/GameMenuQuestions.h"
#include "Simulation/Events/EventNationStatistic.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Options.h"
#include "Simulation/RTEventSystem.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/TextBoxEx.h"
#include "support/HeadlessPlayer.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"
#include "src/program/ShippedGame/MissionFields.h"

namespace {
class LogbookProgram : public play::CPlayedGameTest {
 protected:
  LogbookProgram() : CPlayedGameTest("logbook_program") {}
  CTabScreen* Window(EMenuWindow which) { return dynamic_cast<CTabScreen*>(GameMenu().Slot(which).window); }
  // The window stands over the chart with its parchment, and its page draws on it.
  void ExpectDrawn(CTabScreen& window) {
    const play::SPicture picture = program.Grab();
    const NPlexa::CRect r = window.GetScreen()->AbsRect();
    // Below the page's list, left of its scroll bar.
    const uint32_t parchment = picture.At(r.left + 64, r.bottom - 6);
    EXPECT_GT(picture.Matching(r, parchment, 24, 4), picture.Samples(r, 4) / 3);
    EXPECT_GT(picture.Differing(r, parchment, 60, 4), 50);
  }
  // The world run on for whole days as the year run runs it: each tick the synchronisation
  // object's step and the real-time events, the questions answered by the headless player;
  // `each`, when given, after every tick, ends the run early by answering true.
  void RunDays(uint32_t days, const std::function<bool()>& each = nullptr) {
    {
      CHeadlessPlayer answers(7);
      CSynchronisation& sync = GetSynchronisation();
      const uint32_t end = GetWelt().GetGameTime() + days * CWelt::kTicksPerDay;
      for (uint32_t step = 0; GetWelt().GetGameTime() < end; ++step) {
        ASSERT_LT(step, days * CWelt::kTicksPerDay * 4) << "the world stands still";
        if (!sync.IsRunning()) {
          answers.AnswerQuestions();
          sync.Resume();
        }
        // The program's clock moves on by one tick length a step.
        program.now += sync.IsBattleFastMode() ? sync.GetFastTickLength() : sync.GetTickLength();
        sync.Step();
        GetRTEventSystem().RunDue();
        answers.AnswerQuestions();
        if (each && each()) break;
      }
    }
    // The game menu shows the questions again.
    ConnectQuestionStore(&GameMenu(), GetQuestionStore());
    program.Frames(2);
  }
  void OpenTab(CTabScreen& window, int32_t key) {
    CIconButton* button = window.GetTabButton(key);
    ASSERT_NE(button, nullptr) << key;
    ASSERT_TRUE(Player().Click(*button));
    program.Frames(3);
    ASSERT_EQ(window.GetActiveTab(), key);
  }
  void Close(EMenuWindow which) {
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    EXPECT_FALSE(GameMenu().IsOpen(which));
  }
};
}  // namespace

TEST_F(LogbookProgram, TheKeysAndTheTopBarOpenTheLogbookAndTheChronicle) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

  // The logbook key: the news list proposes its tab (the missions without any finished one).
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  CTabScreen* logbook = Window(MENU_WND_LOGBOOK);
  ASSERT_NE(logbook, nullptr);
  auto* news = dynamic_cast<CNachrichtenListe*>(logbook->GetTabPage(CNachrichtenListe::kNewsTabKey));
  ASSERT_NE(news, nullptr);
  const int32_t proposed = news->GetMissionView();
  EXPECT_EQ(logbook->GetActiveTab(), proposed == 0 ? CNachrichtenListe::kNewsTabKey : CNachrichtenListe::kMissionsTabKey);
  EXPECT_EQ(news->GetView(), proposed);
  ExpectDrawn(*logbook);
  program.Screenshot("logbook-letters.png");
  Close(MENU_WND_LOGBOOK);

  // The chronicle key: the chronicle on its events.
  Player().Press(g_DefaultHotkeys[9]);
  program.Frames(3);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_CHRONICLE));
  CTabScreen* chronicle = Window(MENU_WND_CHRONICLE);
  ASSERT_NE(chronicle, nullptr);
  EXPECT_EQ(chronicle->GetActiveTab(), CChronikEntries::kTabKey);
  ExpectDrawn(*chronicle);
  Close(MENU_WND_CHRONICLE);

  // The top bar's gold button opens the logbook, its clock the chronicle.
  ASSERT_TRUE(Player().Click("TMB_Gold"));
  program.Frames(3);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  Close(MENU_WND_LOGBOOK);
  ASSERT_TRUE(Player().Click("TMB_Zeit"));
  program.Frames(3);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_CHRONICLE));
  Close(MENU_WND_CHRONICLE);

  // Two artifacts found: the success page's button shows the higher one in the artifact
  // display, with the logbook out of the way until it closes.
  GetPlayerHandle().Get()->AddArtifact(3);
  GetPlayerHandle().Get()->AddArtifact(12);
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  logbook = Window(MENU_WND_LOGBOOK);
  ASSERT_NE(logbook, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenTab(*logbook, CErfolgsPage::kTabKey));
  ASSERT_TRUE(Player().Click("LOE_Btn_Artefakte"));
  program.Frames(3);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_ARTIFACTS));
  auto* display = dynamic_cast<CArtifactDisplay*>(GameMenu().Slot(MENU_WND_ARTIFACTS).window);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetCurrent(), 12);
  EXPECT_FALSE(logbook->GetScreen()->IsVisible());
  // Its close button brings the logbook back.
  ASSERT_NE(display->GetButton(0), nullptr);
  ASSERT_TRUE(Player().Click(*display->GetButton(0)));
  program.Frames(3);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_ARTIFACTS));
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  EXPECT_TRUE(logbook->GetScreen()->IsVisible());
  Close(MENU_WND_LOGBOOK);
}

TEST_F(LogbookProgram, AYearOfPlayFillsTheCompanySuccessStatisticsAndEventsPages) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  ASSERT_NO_FATAL_FAILURE(RunDays(360));
  ASSERT_GE(CEventNationStatistic::GetInstance()->GetSampleCount(), 14);

  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  CTabScreen* logbook = Window(MENU_WND_LOGBOOK);
  ASSERT_NE(logbook, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenTab(*logbook, 819));
  ExpectDrawn(*logbook);
  program.Screenshot("logbook.png");
  ASSERT_NO_FATAL_FAILURE(OpenTab(*logbook, 1638));
  ExpectDrawn(*logbook);
  program.Screenshot("logbook-success.png");
  Close(MENU_WND_LOGBOOK);

  Player().Press(g_DefaultHotkeys[9]);
  program.Frames(3);
  CTabScreen* chronicle = Window(MENU_WND_CHRONICLE);
  ASSERT_NE(chronicle, nullptr);
  ExpectDrawn(*chronicle);
  program.Screenshot("chronicle-events.png");
  ASSERT_NO_FATAL_FAILURE(OpenTab(*chronicle, 204));
  auto* statistics = dynamic_cast<CStatisticPage*>(chronicle->GetTabPage(204));
  ASSERT_NE(statistics, nullptr);
  EXPECT_FALSE(statistics->HasNoData());
  EXPECT_EQ(statistics->Diagram()->Curves().size(), 4u) << "a line for each nation";
  // The nations' lines are drawn in their colours over the parchment.
  const play::SPicture picture = program.Grab();
  const NPlexa::CRect plot = statistics->Diagram()->AbsRect();
  int coloured = 0;
  for (uint32_t colour : {0x6400B4u, 0xFF3200u})
    coloured += picture.Matching(plot, colour, 40, 1);
  EXPECT_GT(coloured, 20);
  program.Screenshot("chronicle.png");
  Close(MENU_WND_CHRONICLE);
}

// "The Governor's Trust" begun from the menu: storms ride over the blockaders of its blockade at
// every tick until the sea takes them. The logbook's finished missions tell the blockade lost
// to the sea, not sunk by another captain (logbook-blockade.png).
TEST_F(LogbookProgram, TheFinishedMissionsTellABlockadeLostToTheSea) {
  ASSERT_NO_FATAL_FAILURE(StartScenario(0));
  program.Frames(2);
  const std::string blockade = missionfields::Evaluate(
      "(function() for h, m in pairs(MISSION_TABLE) do if m.SCRIPT == 'Blockade' then return h end end end)()");
  ASSERT_FALSE(blockade.empty());
  const CConvoyHandle pirates(uint32_t(std::stoll(missionfields::Evaluate("MISSION_TABLE[" + blockade + "].PIRATES"))));
  ASSERT_NE(pirates.Get(), nullptr);
  CLetterHandle log;
  log.Assign(uint32_t(std::stoll(missionfields::Evaluate("MISSION_TABLE[" + blockade + "].LOG"))));
  ASSERT_NO_FATAL_FAILURE(RunDays(30, [&] {
    const CKonvoi* convoy = pirates.Get();
    if (convoy && convoy->GetState() == SHIPSTATE_ONSEA)
      for (int i = 0; i < 8; ++i) CUnwetter::Create(convoy->GetPos(), convoy->GetPos());
    return missionfields::Evaluate("MISSION_TABLE[" + blockade + "] == nil") == "true";
  }));
  ASSERT_EQ(pirates.Get(), nullptr) << "the blockaders outlast the storms";

  // The logbook key, its missions tab and the finished missions: the blockade's entry.
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  CTabScreen* logbook = Window(MENU_WND_LOGBOOK);
  ASSERT_NE(logbook, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenTab(*logbook, CNachrichtenListe::kMissionsTabKey));
  ASSERT_TRUE(Player().Click("LON_BtnMissonsDone"));
  program.Frames(3);
  auto* entry = dynamic_cast<NPlexa::CTextBoxEx*>(Player().Find("Entry_" + std::to_string(int(log.GetValue())) + "_LON_TmplText"));
  ASSERT_NE(entry, nullptr) << "the blockade's entry shown";
  const std::string text = NPlexa::Utf16ToUtf8(entry->Text());
  EXPECT_NE(text.find("The sea has taken the blockaders"), std::string::npos) << text;
  EXPECT_EQ(text.find("Another captain"), std::string::npos) << text;
  ExpectDrawn(*logbook);
  program.Screenshot("logbook-blockade.png");
  Close(MENU_WND_LOGBOOK);
}

TEST_F(LogbookProgram, ADeletedLetterStaysGoneAfterALoadAndTheChimeAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  // Two letters from a nation in the player's mailbox.
  for (const char16_t* header : {u"Kept", u"Gone"}) {
    SMissionLetterRecord record{{15}, u"A letter", header, 2, CLetterBase::kCategoryLetter};
    ASSERT_NE(GetLetterHandler().CreateAndGet(record), nullptr);
  }
  auto letterNamed = [](const std::u16string& header) {
    for (CLetterHandle handle : GetPlayerHandle().Get()->GetLetters()) {
      const CLetterBase* letter = GetLetterHandler().GetElement(handle);
      std::u16string text;
      if (letter) letter->GetHeader(text);
      if (text == header) return handle;
    }
    return CLetterHandle();
  };
  const CLetterHandle gone = letterNamed(u"Gone");
  ASSERT_NE(gone, CLetterHandle());

  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  CTabScreen* logbook = Window(MENU_WND_LOGBOOK);
  ASSERT_NE(logbook, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenTab(*logbook, CNachrichtenListe::kNewsTabKey));
  ASSERT_TRUE(Player().Click("Entry_" + std::to_string(int(gone.GetValue())) + "_LON_BtnRemove"));
  program.Frames(2);
  EXPECT_EQ(letterNamed(u"Gone"), CLetterHandle());
  // The chime off by its bell.
  ASSERT_TRUE(Player().Click("LON_BtnMissonsOpen"));
  EXPECT_EQ(GetOptions().Settings().mailChime, 0);
  Close(MENU_WND_LOGBOOK);

  Player().Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
  ASSERT_TRUE(program.UntilUndrawn([&] { return program.server->CurrentClient() == GetMainGame() && !GameMenu().IsLocked(); }));
  Player().Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  ASSERT_TRUE(program.UntilUndrawn([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
  ASSERT_TRUE(program.UntilUndrawn([&] { return program.server->CurrentClient() == GetMainGame() && !GameMenu().IsLocked(); }, 600));
  // The loaded mailbox holds the kept letter and no handle of nothing.
  EXPECT_NE(letterNamed(u"Kept"), CLetterHandle());
  EXPECT_EQ(letterNamed(u"Gone"), CLetterHandle());
  for (CLetterHandle handle : GetPlayerHandle().Get()->GetLetters()) EXPECT_NE(GetLetterHandler().GetElement(handle), nullptr);

  program.Shutdown();
  GetOptions().Settings().mailChime = 1;
  ASSERT_TRUE(program.Start());
  program.Frames(3);
  EXPECT_EQ(GetOptions().Settings().mailChime, 0) << "options.dat keeps the chime";
}
