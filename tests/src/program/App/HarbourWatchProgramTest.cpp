// The letter from home in a new free game played by hand: its box answered with "I shall do
// so." by a click starts the harbour watch. The interface bar's mission panel names it as the
// current mission, and the logbook (opened by the top bar's gold button) lists it among the
// current missions. The start convoy, picked on the chart, is sent by right clicks to two other
// towns and home again; each port adds its line to the entry, and the third ends the watch: the
// message book writes that the mission is accomplished, the panel has no current mission left
// and the logbook's finished missions hold the entry with its outcome. With
// CORVALA_SCREENSHOT_DIR set the logbook's page with the entry is written there as
// logbook-mission.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/NachrichtenListe.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
std::string Utf8(const std::u16string& text) { return NPlexa::Utf16ToUtf8(text); }
std::string Text(const char* key) { return Utf8(NPlexa::g_pStringMgr->GetText(key)); }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class HarbourWatchProgram : public play::CPlayedGameTest {
 protected:
  HarbourWatchProgram() : CPlayedGameTest("harbour_watch_program") {}

  CMessageBox& Book() { return *dynamic_cast<CMessageBox*>(GameMenu().GetInterfaceBar()->GetMessageBox()); }
  // The panel's line once the bar has looked at the player's missions again (it does at least
  // every half second), the book's page is empty and that line has faded in.
  std::string PanelLine() {
    program.Frames(3);
    EXPECT_TRUE(program.Until(
        [&] {
          const CMessageBox& book = Book();
          return book.State() == CMessageBox::STATE_DEFAULT_SHOWN && book.DefaultBox()->Text() == book.DefaultText();
        },
        400));
    program.Frames(1);
    return Utf8(Book().DefaultBox()->Text());
  }
  // Ink in the rectangle of the last frame: pixels unlike the colour at its corner.
  int Ink(const NPlexa::CRect& r) {
    const play::SPicture shot = program.Grab();
    return shot.Differing(r, shot.At(r.left + 1, r.top + 1), 60);
  }
  // The logbook opened by the top bar's gold button; its news list, on the view it proposes.
  CNachrichtenListe* OpenLogbook() {
    EXPECT_TRUE(Player().Click("TMB_Gold"));
    program.Frames(3);
    auto* logbook = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_LOGBOOK).window);
    if (!logbook || !GameMenu().IsOpen(MENU_WND_LOGBOOK)) return nullptr;
    return dynamic_cast<CNachrichtenListe*>(logbook->GetTabPage(CNachrichtenListe::kNewsTabKey));
  }
  // The list's entries as the page shows them: caption and text of each.
  std::vector<std::pair<std::string, std::string>> Shown(CNachrichtenListe& list) {
    std::vector<std::pair<std::string, std::string>> shown;
    for (const CScrollListEntry* entry : list.Entries()) {
      auto* caption = dynamic_cast<NPlexa::CTextBox*>(list.FindEntryControl(entry->id, "LON_TmplCaption"));
      auto* body = dynamic_cast<NPlexa::CTextBoxEx*>(list.FindEntryControl(entry->id, "LON_TmplText"));
      if (caption && body) shown.emplace_back(Utf8(caption->Text()), Utf8(body->Text()));
    }
    return shown;
  }
  void CloseLogbook() {
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  }
  // With the convoy picked, a right click on the town's picture sends it there; the game runs
  // fast until the convoy lies in the town.
  void SailTo(const CSeekarteStadt& marker, CConvoyHandle convoy) {
    ASSERT_EQ(Player().Reaches(play::PicturePoint(marker)), &marker);
    Player().ClickAt(play::PicturePoint(marker), play::CPlayHarness::RIGHT);
    program.Frames(2);
    ASSERT_NE(convoy.Get(), nullptr);
    ASSERT_NE(convoy.Get()->GetState(), SHIPSTATE_TOWN) << "the convoy sails";
    const auto arrived = [&] {
      const CKonvoi* c = convoy.Get();
      return c && c->GetState() == SHIPSTATE_TOWN && c->GetTownHandle() == marker.m_town;
    };
    ASSERT_TRUE(RunFastUntil(arrived, 20, 2000)) << Utf8(GetNames().GetTownName(marker.m_town));
  }
};
}  // namespace

TEST_F(HarbourWatchProgram, TheLettersErrandShowsInThePanelAndTheLogbookUntilItsThirdPort) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGameWelcomed());
  // The letter from home, answered by its button.
  ASSERT_TRUE(program.UntilUndrawn([&] { return !GameMenu().MessageBoxes().empty(); }, 200));
  NPlexa::CButton* accept = BoxButton("ID_MISSION_PROLOGUE_ACCEPT");
  ASSERT_NE(accept, nullptr);
  ASSERT_TRUE(Player().Click(*accept));
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  const std::string title = Text("ID_MISSION_COURIER_TITLE");
  std::string task = Text("ID_MISSION_COURIER_LOG");

  // The logbook, opened by the top bar's gold button, proposes the view and its page shows the
  // entry, in ink.
  const auto expectLogbook = [&](int32_t view, const std::string& text, const char* shot) {
    CNachrichtenListe* list = OpenLogbook();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetView(), view);
    const auto shown = Shown(*list);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, title);
    EXPECT_EQ(shown[0].second, text);
    EXPECT_EQ(Player().Find("LON_NoEntry_1"), nullptr) << "the page says it is empty";
    program.Frames(1);
    if (shot) program.Screenshot(shot);
    EXPECT_GT(Ink(list->Entries().front()->drawable->AbsRect()), 300) << "the entry's date, caption and text";
    CloseLogbook();
  };
  // While the errand runs the mission panel names it as the current mission, and the logbook
  // lists it among the current missions.
  const auto expectRunning = [&](const char* shot) {
    EXPECT_EQ(PanelLine(), Text("IDCV_AKTUELLE_MISSION") + task);
    EXPECT_TRUE(Book().DefaultBox()->IsVisible());
    EXPECT_GT(Ink(Book().DefaultBox()->AbsRect()), 100);
    expectLogbook(CNachrichtenListe::kCurrentMissions, task, shot);
  };
  ASSERT_NO_FATAL_FAILURE(expectRunning(nullptr));

  // The two towns the chart shows nearest the home town, then the home port again: three
  // different ports since the letter.
  CSeekarteStadt* home = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(home, convoy));
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  std::vector<CSeekarteStadt*> ports;
  const CMapPos from = home->m_town.Get()->GetPos();
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    CSeekarteStadt* marker = chart->FindTownMarker(town);
    if (town == home->m_town || !marker || marker->GetKind() == CSeekarteStadt::kHidden) return;
    if (Player().Reaches(play::PicturePoint(*marker)) == marker) ports.push_back(marker);
  });
  const auto distance = [&](const CSeekarteStadt* m) {
    const CMapPos at = m->m_town.Get()->GetPos();
    return std::abs(at.x - from.x) + std::abs(at.y - from.y);
  };
  std::sort(ports.begin(), ports.end(), [&](auto* a, auto* b) { return distance(a) < distance(b); });
  ASSERT_GE(ports.size(), 2u) << "towns in view around the home town";
  ports.resize(2);
  ports.push_back(home);
  // Each port adds its line, which the panel and the logbook show while the errand runs.
  for (int i = 0; i < 2; ++i) {
    ASSERT_NO_FATAL_FAILURE(SailTo(*ports[i], convoy)) << i;
    task += "\nWord from " + Utf8(GetNames().GetTownName(ports[i]->m_town)) + " (" + std::to_string(i + 1) + " of 3).";
  }
  ASSERT_NO_FATAL_FAILURE(expectRunning("logbook-mission.png"));

  // The third port ends the watch: the book writes that the mission is accomplished, and the
  // panel has no current mission left.
  ASSERT_NO_FATAL_FAILURE(SailTo(*ports[2], convoy));
  const std::string accomplished = Text("ID_MSG_MISSION_ACHIEVED");
  const auto written = [&](const CMessageBoxEntry* entry) { return Has(Utf8(entry->text), accomplished); };
  const auto& entries = Book().Entries();
  EXPECT_TRUE(program.Until([&] { return std::any_of(entries.begin(), entries.end(), written); }, 50));
  EXPECT_EQ(PanelLine(), Text("IDCV_NO_MSG"));

  // The entry has gone to the finished missions with the third port's line and its outcome.
  const std::string last = Utf8(GetNames().GetTownName(home->m_town));
  const std::string outcome = Text("ID_MISSION_COURIER_DONE") + Text("ID_MISSION_ACHIEVED");
  ASSERT_NO_FATAL_FAILURE(
      expectLogbook(CNachrichtenListe::kFinishedMissions, task + "\nWord from " + last + " (3 of 3)." + outcome, nullptr));
}
