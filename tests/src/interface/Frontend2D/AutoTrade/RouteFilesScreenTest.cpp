// The route files window: opened by the game menu for the control interface's convoy, its
// three tabs and their modes, saving (the question before replacing, names without case,
// names that cannot be file names), loading (unchanged, modified, unreadable), deleting, the
// empty folder, the refused characters, and the window as the player sees it.

#include <filesystem>
#include <fstream>

#include "Frontend2D/Ingame/GameMenu.h"
#include "RouteScreensFixture.h"
#include "plexa/EditBox.h"
#include "plexa/Event.h"

namespace fs = std::filesystem;

namespace {
class RouteFilesTest : public RouteScreensTest {
 protected:
  void SetUp() override {
    RouteScreensTest::SetUp();
    fs::create_directories(Folder());
    GetGameMenuParts().routeFiles = [this](CGameMenu& menu, CConvoyHandle c) {
      auto p = std::make_unique<CAutoHandelSpeichernLaden>();
      p->SetGameMenu(&menu);
      p->SetConvoy(c);
      page = p.get();
      return p;
    };
  }
  void TearDown() override {
    w.menu->CloseAll(false);
    RouteScreensTest::TearDown();
  }
  static std::string Folder() { return GetUserFiles().FilePath(USERFILE_AUTOROUTE); }
  // Opens the window the way the automatic-trade panel's button will.
  void Open() {
    w.control->shown = convoy;
    w.menu->OpenRouteFiles();
    ASSERT_TRUE(w.menu->IsOpen(MENU_WND_ROUTE_FILES));
    ASSERT_NE(page, nullptr);
  }
  CTabScreen& Tabs() { return *static_cast<CTabScreen*>(w.menu->Slot(MENU_WND_ROUTE_FILES).window); }
  void WriteRoute(const std::string& name, int age) {
    ASSERT_TRUE(Route(convoy).SaveRouteFile(Folder() + name + ".ahr"));
    fs::last_write_time(Folder() + name + ".ahr",
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000 - age))));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (CScrollListEntry* e : page->Entries()) names.push_back(static_cast<CAutoTradeFileEntry*>(e)->name);
    return names;
  }
  void Type(const std::u16string& name) {
    page->NameBox()->SetText(name);
  }
  void Choose(const std::string& name) {
    for (CScrollListEntry* e : page->Entries())
      if (static_cast<CAutoTradeFileEntry*>(e)->name == name) page->Select(e);
  }
  void Press(int index) {
    ASSERT_FALSE(w.menu->MessageBoxes().empty());
    w.menu->MessageBoxes().back().box->GetButton(index)->SignalClicked().emit();
    w.menu->UpdateFrame();  // the box goes at the next frame
  }
  CAutoHandelSpeichernLaden* page = nullptr;
};
}  // namespace

TEST_F(RouteFilesTest, TheTabsSetTheModesAndAnEmptyFolderSaysSo) {
  Open();
  EXPECT_EQ(Tabs().GetActiveTab(), 161);
  EXPECT_EQ(page->GetMode(), 0);
  EXPECT_TRUE(Visible("AHS_BoxMsgTxt"));
  EXPECT_TRUE(Visible("AHS_EditBox"));
  EXPECT_EQ(TextOf("AHS_Caption"), u"Save trade route");
  const int smallHeight = page->ScrollArea()->Height();
  Tabs().SelectTab(162);
  EXPECT_EQ(page->GetMode(), 1);
  EXPECT_FALSE(Visible("AHS_EditBox"));
  EXPECT_FALSE(Visible("AHS_EditCap_00"));
  EXPECT_GT(page->ScrollArea()->Height(), smallHeight);
  EXPECT_EQ(TextOf("AHS_Caption"), u"Load trade route");
  Tabs().SelectTab(163);
  EXPECT_EQ(page->GetMode(), 2);
  EXPECT_EQ(TextOf("AHS_Caption"), u"Delete trade route");
  // The window counts itself and its page, and keeps the game view's input away.
  EXPECT_EQ(w.menu->GetOpenCount(), 2);
  EXPECT_TRUE(w.screen->IsInputLocked());
  w.menu->CloseAutoTradeEditor();
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_FALSE(w.screen->IsInputLocked());
}

TEST_F(RouteFilesTest, SavingListsTheRouteAndAskesBeforeReplacingOneOfAnyCase) {
  Open();
  Type(u"Route");
  page->SaveRoute(true);
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"Route"});
  EXPECT_FALSE(Visible("AHS_BoxMsgTxt"));  // the first route hides the empty folder's note
  EXPECT_TRUE(fs::exists(Folder() + "Route.ahr"));

  Type(u"route");
  page->SaveRoute(true);
  ASSERT_EQ(w.menu->MessageBoxes().size(), 1u);
  EXPECT_EQ(BoxText(), Keyed("IDCV_AHS_UEBERSCHREIBEN", {u"route"}));
  Press(1);  // no: nothing changes
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"Route"});

  page->SaveRoute(true);
  Press(0);  // yes: the one entry is the new name, and the one file
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"route"});
  page->FillList();
  EXPECT_EQ(Names(), std::vector<std::string>{"route"});
}

TEST_F(RouteFilesTest, ANameThatCannotBeAFileNameIsRefusedAndNeverMatchesOthers) {
  WriteRoute("Havana run", 10);
  Open();
  // A pattern is a name like any other: it finds no file and no question is asked.
  EXPECT_FALSE(CAutoHandelSpeichernLaden::RouteFileExists("*"));
  EXPECT_FALSE(CAutoHandelSpeichernLaden::RouteFileExists("Havana*"));
  EXPECT_TRUE(CAutoHandelSpeichernLaden::RouteFileExists("havana run"));
  for (const std::u16string name : {u"..", u".hidden", u"tab\there"}) {
    Type(name);
    page->SaveRoute(true);
    ASSERT_EQ(w.menu->MessageBoxes().size(), 1u) << std::string(name.begin(), name.end());
    EXPECT_EQ(BoxText(), Keyed("IDCV_AHS_NAME_SAVE_FAILED"));
    Press(0);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"Havana run"});
  EXPECT_EQ(fs::directory_iterator(Folder())->path().filename(), "Havana run.ahr");
  // The edit box refuses the characters no file name may hold.
  NPlexa::CEditBox* box = page->NameBox();
  box->SetText(u"");
  for (char16_t c : std::u16string(u"A\\/:*?\"<>|b")) {
    NPlexa::CCharEvent event(c);
    box->OnChar(&event);
  }
  EXPECT_EQ(box->Text(), u"Ab");
}

TEST_F(RouteFilesTest, LoadingClosesTheWindowAndSaysWhenTheRouteWasChanged) {
  WriteRoute("all known", 20);
  WriteRoute("one unknown", 10);
  {
    std::ofstream damaged(Folder() + "damaged.ahr", std::ios::binary);
    damaged << "AHR";
  }
  Open();
  Tabs().SelectTab(162);
  EXPECT_EQ(Names(), (std::vector<std::string>{"damaged", "one unknown", "all known"}));

  // Unreadable: the window stays and says so; the route is untouched.
  Choose("damaged");
  page->OnAction();
  EXPECT_EQ(BoxText(), Keyed("IDCV_AHS_NAME_LOAD_FAILED"));
  Press(0);
  w.menu->UpdateFrame();
  EXPECT_TRUE(w.menu->IsOpen(MENU_WND_ROUTE_FILES));
  EXPECT_EQ(Route(convoy).GetStationCount(), 3);

  // A station in a town the player has not discovered is dropped: the window closes at the
  // next frame and the player is told.
  towns[2].Get()->ClearStateBits(NTownState::kKnown);
  Choose("one unknown");
  page->OnAction();
  w.menu->UpdateFrame();
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_ROUTE_FILES));
  EXPECT_EQ(Route(convoy).GetStationCount(), 2);
  EXPECT_FALSE(Route(convoy).IsActive());
  EXPECT_EQ(BoxText(), Keyed("IDCV_AHS_NAME_LOAD_MODIFIED"));
  Press(0);
  EXPECT_TRUE(w.menu->MessageBoxes().empty());

  // Unchanged: closed, no message.
  towns[2].Get()->SetStateBits(NTownState::kKnown);
  page = nullptr;
  Open();
  Tabs().SelectTab(162);
  Choose("all known");
  page->OnAction();
  w.menu->UpdateFrame();
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_ROUTE_FILES));
  EXPECT_TRUE(w.menu->MessageBoxes().empty());
  EXPECT_EQ(Route(convoy).GetStationCount(), 3);
}

TEST_F(RouteFilesTest, DeletingTakesTheFileAndItsEntry) {
  WriteRoute("old", 10);
  Open();
  Tabs().SelectTab(163);
  page->OnAction();  // nothing chosen: nothing happens
  EXPECT_EQ(Names().size(), 1u);
  Choose("old");
  page->OnAction();
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(fs::exists(Folder() + "old.ahr"));
  EXPECT_TRUE(Visible("AHS_BoxMsgTxt"));
}

TEST_F(RouteFilesTest, TheWindowShowsTheRoutesNewestFirstOnAlternatingRows) {
  WriteRoute("Sugar to Havana", 3600);
  WriteRoute("Rum circuit", 60);
  WriteRoute("Tobacco and cloth", 7200);
  WriteRoute("Gulf coast wood", 86400);
  Open();
  Type(u"Rum circuit");
  Choose("Rum circuit");
  auto shot = Draw(ScreenshotPath("route-files.png"));
  ASSERT_TRUE(shot);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rum circuit", "Sugar to Havana", "Tobacco and cloth", "Gulf coast wood"}));
  // The chosen row is dark behind light text; the next row is the plain parchment's.
  auto row = [&](const std::string& name) {
    for (CScrollListEntry* e : page->Entries())
      if (static_cast<CAutoTradeFileEntry*>(e)->name == name) return e->drawable->AbsRect();
    return NPlexa::CRect{};
  };
  const NPlexa::CRect chosen = row("Rum circuit"), second = row("Sugar to Havana");
  const uint32_t dark = shot->At(chosen.right - 3, chosen.top + 3);
  EXPECT_LT((dark >> 16) & 0xFF, 0xA0) << std::hex << dark;
  const uint32_t plain = shot->At(second.right - 3, second.top + 3);
  EXPECT_GT((plain >> 16) & 0xFF, 0xA0) << std::hex << plain;
  EXPECT_GT(chosen.AbsHeight(), 0);
  // Some ink of each name is on its row.
  int ink = 0;
  for (int y = second.top; y < second.bottom; ++y)
    for (int x = second.left; x < second.left + 120; ++x) ink += ((shot->At(x, y) >> 16) & 0xFF) < 0x60;
  EXPECT_GT(ink, 30);
  // The action button and the name box are shown in the save mode.
  EXPECT_TRUE(Visible("AHS_ActionBtn"));
  EXPECT_EQ(static_cast<NPlexa::CButton*>(FindAnyControl("AHS_ActionBtn"))->Caption(), u"Save");
}
