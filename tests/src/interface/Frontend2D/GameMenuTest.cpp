// The game menu: its counters and message boxes, the close order of its windows, the pause under
// the in-game main menu, the right click, Escape and the hotkey filter, the script query and its
// events, the videos, and the flag pictures of convoy owners.

#include <gtest/gtest.h>

#include <tuple>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "Simulation/Options.h"
#include "Simulation/PlayerData.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"

namespace {
using gamemenu::Event;
std::vector<Event>& g_events = gamemenu::Events();

// A page that says, when it closes, whether the trade connection was still there.
class CTradePage : public CBaseControl, public IGameMenuPage {
 public:
  CTradePage(sigc::connection* connection, bool* connectedAtClose) : m_connection(connection), m_seen(connectedAtClose) {}
  void Close() override { *m_seen = m_connection->connected(); }
  int32_t GetMenuMode() const override { return mode; }
  int32_t GetMenuHandle(int index) const override { return index == 0 ? 70 : 71; }
  int32_t mode = 0;

 private:
  sigc::connection* m_connection;
  bool* m_seen;
};

class GameMenuTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    gamemenu::RecordEvents();
    w.Build();
    GetWelt().SetTime(100);
  }
  void TearDown() override {
    w.Tear();
    SetGameMenuEventHook(nullptr);
    GetSynchronisation().Pause();
    InterfaceTest::TearDown();
  }
  CGameMenu& Menu() { return *w.menu; }
  // A plain own window of the game menu.
  CBaseControl* Window(const std::string& name) {
    auto* c = new CBaseControl;
    c->SetScreen(gamemenu::LoadScreenText("CScreen " + name + " 100 100 200 100\n", nullptr));
    return c;
  }
  CTabScreen* BarWindow() {
    Menu().ShowInterfaceBar(true);
    return Menu().GetInterfaceBar()->OpenTabWindow({0, NPlexa::CPoint{60, 200}, NPlexa::CPoint{400, 300}});
  }
  bool RightClick() {
    NPlexa::CMouseEvent event(NPlexa::EVENT_MOUSE_DOWN, {500, 300}, NPlexa::MOUSE_RIGHT);
    return Menu().EventFilter(nullptr, &event);
  }
  bool Key(int32_t action) { return GetHotkeyTable()->OnKey(g_DefaultHotkeys[action], true) | GetHotkeyTable()->OnKey(g_DefaultHotkeys[action], false); }

  gamemenu::SGameMenuWorld w;
};
}  // namespace

TEST_F(GameMenuTest, MessageBoxesCloseNewestFirstAndCountersStopAtZero) {
  Menu().CloseMessageBox(nullptr);  // an empty stack: nothing
  CGenericDialog* first = Menu().ShowMessageBox(u"One", u"The first.", true, false);
  Menu().ShowMessageBox(u"Two", u"The second.", true, false);
  CGenericDialog* third = Menu().ShowMessageBox(u"Three", u"The third.", true, false);
  EXPECT_EQ(Menu().GetOpenCount(), 3);
  EXPECT_EQ(Menu().GetModalCount(), 3);
  Menu().CloseMessageBox(nullptr);
  ASSERT_EQ(Menu().MessageBoxes().size(), 2u);
  for (const auto& e : Menu().MessageBoxes()) EXPECT_NE(e.box, third);
  Menu().CloseMessageBox(third);  // no longer on the stack: nothing
  EXPECT_EQ(Menu().MessageBoxes().size(), 2u);
  Menu().CloseMessageBox(first);
  EXPECT_EQ(Menu().MessageBoxes().size(), 1u);
  EXPECT_EQ(Menu().GetOpenCount(), 1);
  // A box without a modal background leaves the modal count alone, opening and closing.
  CGenericDialog* plain = Menu().ShowMessageBox(u"Plain", u"Not modal.", false, false);
  EXPECT_EQ(Menu().GetModalCount(), 1);
  Menu().CloseMessageBox(plain);
  EXPECT_EQ(Menu().GetModalCount(), 1);
  Menu().CloseMessageBoxes(true);
  for (int i = 0; i < 3; ++i) {
    Menu().ChangeOpenCount(false);
    Menu().SetModal(Window("EXTRA"), false);
  }
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetModalCount(), 0);
}

TEST_F(GameMenuTest, ClosingTheTradeDisconnectsBeforeThePageGoesAndTellsTheScripts) {
  sigc::signal<void()> tradeSignal;
  sigc::connection connection = tradeSignal.connect([] {});
  bool connectedAtClose = true;
  std::vector<std::unique_ptr<CBaseControl>> pages;
  pages.push_back(std::make_unique<CTradePage>(&connection, &connectedAtClose));
  Menu().AttachWindow(MENU_WND_TRADE, BarWindow(), std::move(pages), 70, 71, false);
  Menu().SetTradeConnection(connection);
  EXPECT_EQ(Menu().GetModalCount(), 1);
  Menu().CloseTrade();
  EXPECT_FALSE(connectedAtClose);
  EXPECT_EQ(Menu().GetInterfaceBar()->GetTabWindow(), nullptr);
  EXPECT_EQ(Menu().GetModalCount(), 0);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], Event(9, 0, false, -1, -1));
}

TEST_F(GameMenuTest, LockPausesUnderTheMainMenuAndUnlockResumesOnlyWhatRan) {
  struct SCase {
    bool running;
    bool otherLock;
  };
  for (const SCase c : {SCase{true, false}, SCase{false, false}, SCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.running << c.otherLock);
    if (c.running)
      GetSynchronisation().Resume();
    else
      GetSynchronisation().Pause();
    if (c.otherLock) w.screen->PushInputLock("Warehouse");
    Menu().Lock();
    ASSERT_TRUE(Menu().IsLocked());
    EXPECT_FALSE(GetSynchronisation().IsRunning());
    EXPECT_FALSE(GetHotkeyTable()->IsEnabled());
    EXPECT_TRUE(w.screen->IsInputLocked());
    EXPECT_EQ(w.screen->GetSeaChartPage()->IsInputEnabled(), false);
    Menu().Lock();  // once only
    Menu().UpdateFrame();
    gamemenu::CTestMainMenu::closeRequested = true;
    Menu().UpdateFrame();
    gamemenu::CTestMainMenu::closeRequested = false;
    EXPECT_FALSE(Menu().IsLocked());
    EXPECT_EQ(GetSynchronisation().IsRunning(), c.running);
    EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
    // The other screen's lock stays; "lock" itself is gone.
    EXPECT_EQ(w.screen->IsInputLocked(), c.otherLock);
    w.screen->PopInputLock("Warehouse");
  }
  EXPECT_EQ(w.log.calls, (std::vector<std::string>{"menu open 111", "menu logic", "menu close", "menu open 111",
                                                   "menu logic", "menu close", "menu open 111", "menu logic",
                                                   "menu close"}));
  // A game left from the menu ends under it: the menu goes and the keys come back for the next.
  Menu().Lock();
  Menu().Shutdown();
  EXPECT_FALSE(Menu().IsLocked());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
}

TEST_F(GameMenuTest, CloseAllKeepsTheRouteEditorOnlyWhenAskedAndUnmarkedBoxesStay) {
  Menu().ShowInterfaceBar(true);
  ASSERT_NE(w.control, nullptr);
  w.control->editor = true;
  CGenericDialog* kept = Menu().ShowMessageBox(u"Kept", u"Stays over menus.", true, false);
  Menu().ShowMessageBox(u"Gone", u"Goes with the menus.", true, true);
  Menu().AttachWindow(MENU_WND_LOGBOOK, Window("LOGBOOK"), {});
  Menu().SetQuestionOpen(true);
  Menu().CloseAll(true);
  EXPECT_TRUE(w.control->editor);
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_LOGBOOK));
  EXPECT_FALSE(Menu().IsQuestionOpen());
  ASSERT_EQ(Menu().MessageBoxes().size(), 1u);
  EXPECT_EQ(Menu().MessageBoxes()[0].box, kept);
  Menu().CloseAll(false);
  EXPECT_FALSE(w.control->editor);
  Menu().Lock();
  ASSERT_EQ(Menu().MessageBoxes().size(), 1u);
  Menu().Unlock();
}

TEST_F(GameMenuTest, APagesBoxesGoWithThePageUnansweredAndTheCountsFollow) {
  // Two questions of a page in a window that CloseAll takes, one of another page, one of nobody.
  bool answered = false;
  auto page = std::make_unique<CBaseControl>();
  const CBaseControl* asker = page.get();
  CBaseControl other;
  std::vector<std::unique_ptr<CBaseControl>> pages;
  pages.push_back(std::move(page));
  Menu().AttachWindow(MENU_WND_LOGBOOK, Window("LOGBOOK"), std::move(pages));
  for (int i = 0; i < 2; ++i)
    Menu().ShowMessageBox(u"Asked", u"The page's.", true, false, asker)->AddButton(2, u"Yes", true, [&] {
      answered = true;
    });
  CGenericDialog* others = Menu().ShowMessageBox(u"Other", u"Another page's.", true, false, &other);
  CGenericDialog* nobodys = Menu().ShowMessageBox(u"Plain", u"Nobody's.", false, false);
  EXPECT_EQ(Menu().GetOpenCount(), 5);
  EXPECT_EQ(Menu().GetModalCount(), 3);

  // The window goes, its page with it: the page's boxes go unanswered, the others stay.
  Menu().CloseAll(false);
  EXPECT_FALSE(answered);
  ASSERT_EQ(Menu().MessageBoxes().size(), 2u);
  EXPECT_EQ(Menu().MessageBoxes()[0].box, others);
  EXPECT_EQ(Menu().MessageBoxes()[1].box, nobodys);
  EXPECT_EQ(Menu().GetOpenCount(), 2);
  EXPECT_EQ(Menu().GetModalCount(), 1);

  // A box closed before its page goes leaves nothing behind for the page's end; a page that
  // outlives a menu's shutdown finds nothing to close either.
  Menu().CloseMessageBoxesOf(&other);
  EXPECT_EQ(Menu().MessageBoxes().size(), 1u);
  EXPECT_EQ(Menu().GetModalCount(), 0);
  auto later = std::make_unique<CBaseControl>();
  Menu().ShowMessageBox(u"Late", u"Still open at the end.", true, false, later.get());
  Menu().Shutdown();
  EXPECT_TRUE(Menu().MessageBoxes().empty());
  later.reset();
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetModalCount(), 0);
}

TEST_F(GameMenuTest, TheScriptQueryAnswersByItsTable) {
  auto* logbook = new CTabScreen;
  logbook->SetScreen(gamemenu::LoadScreenText("CScreen LOGBOOK 0 0 300 200\n", nullptr));
  Menu().AttachWindow(MENU_WND_LOGBOOK, logbook, {});
  sigc::connection none;
  bool seen = false;
  std::vector<std::unique_ptr<CBaseControl>> pages;
  auto* trade = new CTradePage(&none, &seen);
  pages.emplace_back(trade);
  Menu().AttachWindow(MENU_WND_TRADE, BarWindow(), std::move(pages), 70, 71);
  struct SCase {
    int32_t id, submenu, v1, v2;
    bool open;
  };
  // The trade window shows no tab 0x33: the goods query of the town side is false.
  for (const SCase c : {SCase{1, 0, -1, -1, true}, SCase{1, 4, -1, -1, false}, SCase{15, 0, -1, -1, false},
                        SCase{2, 0, -1, -1, false}, SCase{9, 0, -1, -1, true}, SCase{9, 7, -1, -1, false},
                        SCase{0, 0, -1, -1, false}, SCase{19, 0, -1, -1, false}})
    EXPECT_EQ(Menu().IsMenuOpen(c.id, c.submenu, c.v1, c.v2), c.open) << c.id << "," << c.submenu;
  // A screen without an id fires nothing, opening or closing; one with an id both.
  g_events.clear();
  Menu().AttachWindow(MENU_WND_CONVOY_LIST, Window("CONVOYS"), {});
  Menu().AttachWindow(MENU_WND_POLITICAL_MAP, Window("MAP"), {});
  Menu().CloseConvoyList();
  Menu().ClosePoliticalMap();
  EXPECT_TRUE(g_events.empty());
  Menu().AttachWindow(MENU_WND_TOWN_INFO, Window("TOWNINFO"), {}, 42, -1);
  EXPECT_TRUE(Menu().IsMenuOpen(3, 0, 42, -1));
  EXPECT_FALSE(Menu().IsMenuOpen(3, 0, 43, -1));
  Menu().CloseTownInfo();
  EXPECT_EQ(g_events, (std::vector<Event>{{3, 0, true, 42, -1}, {3, 0, false, 42, -1}}));
  // The trade page reads the locals above when it closes: close it while they stand.
  Menu().CloseTrade();
  EXPECT_FALSE(seen);
}

TEST_F(GameMenuTest, ARightClickClosesTheTopmostOrPassesToTheGameScreen) {
  EXPECT_FALSE(RightClick());  // nothing open
  CGenericDialog* box = Menu().ShowMessageBox(u"Box", u"Stays.", true, false);
  EXPECT_TRUE(RightClick());  // consumed, the box stays
  ASSERT_EQ(Menu().MessageBoxes().size(), 1u);
  Menu().CloseMessageBox(box);
  Menu().AttachWindow(MENU_WND_CHRONICLE, Window("CHRONICLE"), {});
  Menu().AttachWindow(MENU_WND_LOGBOOK, Window("LOGBOOK"), {});
  EXPECT_TRUE(RightClick());  // the logbook comes first in the order
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_LOGBOOK));
  EXPECT_TRUE(Menu().IsOpen(MENU_WND_CHRONICLE));
  // Escape closes the topmost, and with nothing open locks the game.
  Key(15);
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_CHRONICLE));
  Key(15);
  EXPECT_TRUE(Menu().IsLocked());
  Menu().ShowMessageBox(u"Box", u"Over the menu.", true, true);
  EXPECT_FALSE(RightClick());  // the in-game main menu is open
  Menu().Unlock();
}

TEST_F(GameMenuTest, AWindowsHotkeyTogglesItOutsideTheBattleViews) {
  // The logbook's opener binds its key.
  const sigc::slot<int()> open = [this] {
    Menu().AttachWindow(MENU_WND_LOGBOOK, Window("LOGBOOK"), {});
    return 1;
  };
  GetHotkeyTable()->SetSlots(10, &open, nullptr);
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  Key(10);
  EXPECT_TRUE(Menu().IsOpen(MENU_WND_LOGBOOK));
  Key(10);
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_LOGBOOK));
  w.screen->SetViewMode(CGameScreen::VIEW_SEA_BATTLE);
  Key(10);
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_LOGBOOK));
  // With the help window open only the help key's release passes.
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  Menu().AttachWindow(MENU_WND_HELP, Window("HELP"), {});
  for (int32_t action : {0, 10, 15, 26}) EXPECT_FALSE(Menu().FilterHotkey(action)) << action;
  EXPECT_TRUE(Menu().FilterHotkey(25));
}

TEST_F(GameMenuTest, QuickSaveIsRefusedWhileSavingIsNotAllowed) {
  Menu().ShowInterfaceBar(true);
  ASSERT_NE(w.book, nullptr);
  GetWelt().SetTime(0);  // a game that has not begun cannot be saved
  Menu().QuickSave();
  EXPECT_TRUE(w.book->entries.empty());
  GetWelt().SetTime(100);
  Menu().QuickSave();
  ASSERT_EQ(w.book->entries.size(), 1u);
  EXPECT_EQ(w.book->entries[0].first, -1);
}

TEST_F(GameMenuTest, BarsStayInTheDuelAndTheScreenMessageKeepsOneWindow) {
  Menu().ShowInterfaceBar(true);
  w.screen->SetViewMode(CGameScreen::VIEW_DUEL);
  Menu().ShowInterfaceBar(true);
  Menu().ShowBars(false);
  EXPECT_TRUE(Menu().GetInterfaceBar()->IsShown());
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  Menu().ShowBars(false);
  EXPECT_FALSE(Menu().GetInterfaceBar()->IsShown());
  Menu().ShowScreenMessage(true, u"The battle begins!");
  CBaseControl* message = Menu().GetScreenMessage();
  Menu().ShowScreenMessage(true, u"More ships are coming.");
  EXPECT_EQ(Menu().GetScreenMessage(), message);
  EXPECT_EQ(FindControl<NPlexa::CTextBoxEx>("SMSG_Txt", "CTextBoxEx")->Text(), u"More ships are coming.");
  Menu().ShowScreenMessage(false, u"");
  EXPECT_EQ(Menu().GetScreenMessage(), nullptr);
}

TEST_F(GameMenuTest, EventVideosWaitForAFreeFrameOnTheChartOrInTown) {
  w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
  ASSERT_NE(w.map, nullptr);
  Menu().PlayVideo(5, 0x001);  // the warehouse interior
  EXPECT_EQ(w.map->playing, "videos/innenraeume/lagerhaus.wmv");
  Menu().PlayVideo(91, 0x100);  // an event video while it plays: queued, once
  Menu().PlayVideo(91, 0x100);
  EXPECT_EQ(Menu().VideoQueue().size(), 1u);
  Menu().Update();
  EXPECT_EQ(Menu().GetCurrentVideo(), 5);
  Menu().StopVideo();
  w.screen->SetViewMode(CGameScreen::VIEW_SEA_BATTLE);
  Menu().Update();  // not in a battle view
  EXPECT_EQ(Menu().GetCurrentVideo(), -1);
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  Menu().Update();
  EXPECT_EQ(Menu().GetCurrentVideo(), 91);
  EXPECT_EQ(w.map->playing, "videos/00_Mission_erfuellt.wmv");
  EXPECT_TRUE(w.peers.log.Has("play 5,1"));
  Menu().OnVideoFinished();
  EXPECT_EQ(Menu().GetCurrentVideo(), -1);
  // Numbers outside the table play and queue nothing.
  for (int32_t bad : {-1, 106}) {
    Menu().PlayVideo(bad, 0x100);
    Menu().QueueVideo(bad);
  }
  EXPECT_TRUE(Menu().VideoQueue().empty());
  Menu().QueueVideo(92);
  Menu().Reset();
  EXPECT_TRUE(Menu().VideoQueue().empty());
}

TEST_F(GameMenuTest, WithVideosOffNothingPlaysOrWaits) {
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  ASSERT_NE(w.map, nullptr);
  GetOptions().Settings().videos = 0;
  Menu().PlayVideo(5, 0x001);
  Menu().PlayVideo(91, 0x100);
  GetOptions().Settings().videos = 1;
  EXPECT_EQ(Menu().GetCurrentVideo(), -1);
  EXPECT_TRUE(Menu().VideoQueue().empty());
  EXPECT_TRUE(w.map->playing.empty());
}

TEST_F(GameMenuTest, OwnersFlagsByNationAndPirateKind) {
  struct SCase {
    int32_t type;
    uint8_t nation;
    std::string flag;
  };
  for (const SCase& c : {SCase{4, 0, "images\\interface\\nation00.yor"}, SCase{4, 3, "images\\interface\\nation03.yor"},
                        SCase{7, 4, "images\\interface\\piraten\\spielerpirat.yor"},
                        SCase{8, 4, "images\\interface\\piraten\\spielerpirat.yor"}}) {
    CKonvoi& k = w.world->AddSeaConvoy(c.type, c.nation, CMapPos(300, 300), {2});
    EXPECT_EQ(GetOwnerFlagImage(k.GetHandle()), c.flag) << int(c.nation) << "," << c.type;
  }
  EXPECT_EQ(GetOwnerFlagImage(CConvoyHandle()), "");
  CKonvoi& own = w.world->AddTraderConvoy(w.player, w.town, {2});
  const std::string logo = GetOwnerFlagImage(own.GetHandle());
  EXPECT_EQ(logo.substr(logo.size() - 6), "/0.bmp");
  // A pirate with no island anywhere has no flag; with one, that island's pirate's.
  CKonvoi& pirate = w.world->AddSeaConvoy(3, 4, CMapPos(300, 300), {2});
  EXPECT_EQ(GetOwnerFlagImage(pirate.GetHandle()), "");
  w.world->islands.Add(CMapPos(320, 320));
  EXPECT_EQ(GetOwnerFlagImage(pirate.GetHandle()), "images\\interface\\piraten\\pirat03.yor");
}
