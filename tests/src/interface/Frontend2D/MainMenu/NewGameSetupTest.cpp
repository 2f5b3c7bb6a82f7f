// The new-game set-up: names drawn when none are remembered, the town list with its fallback
// and a scenario's fixed town, the name limit, the start capital's text, the start plank, and
// the logo the new game reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/StartTownTables.h"
#include "MenuFixture.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "plexa/TextBox.h"

namespace fs = std::filesystem;

namespace {
class NewGameSetupTest : public MenuTest {
 protected:
  // The set-up as a free game reaches it; `before` runs after the main page reset the game
  // information, as a scenario would.
  CNewGameSetup& OpenSetup(const std::function<void()>& before = {}) {
    menu.Open(false, true, true);
    Settle();
    if (before) before();
    Press(CMainMenu::BUTTON_FREE_GAME);
    Settle();
    return *menu.NewGameSetup();
  }
  std::u16string TextOf(const char* control) const {
    return static_cast<NPlexa::CTextBox*>(FindAnyControl(control))->Text();
  }
  static bool IsTableText(const char* pattern, int count, const std::u16string& text) {
    for (int i = 0; i < count; ++i)
      if (NPlexa::g_pStringMgr->GetText(FormatText(pattern, i).c_str()) == text) return true;
    return false;
  }
};
}  // namespace

TEST_F(NewGameSetupTest, NamesAreDrawnFromTheNameTablesWhenNoneAreRemembered) {
  CNewGameSetup& setup = OpenSetup();
  const std::u16string first = setup.FirstNameBox()->Text(), last = setup.LastNameBox()->Text();
  EXPECT_TRUE(IsTableText("ID_VNAME_%03d", CNewGameSetup::kFirstNames, first)) << NPlexa::Utf16ToUtf8(first);
  EXPECT_TRUE(IsTableText("ID_NNAME_%03d", CNewGameSetup::kSurnames, last)) << NPlexa::Utf16ToUtf8(last);
  EXPECT_TRUE(PlankEnabled(CMainMenu::BUTTON_START));
  // Emptying a box disables the start plank; filling it again enables it.
  Type(setup.LastNameBox(), std::u16string(last.size(), u'\b'));
  EXPECT_TRUE(setup.LastNameBox()->Text().empty());
  EXPECT_FALSE(PlankEnabled(CMainMenu::BUTTON_START));
  Type(setup.LastNameBox(), u"H");
  EXPECT_TRUE(PlankEnabled(CMainMenu::BUTTON_START));
}

TEST_F(NewGameSetupTest, TheRememberedTownFallsBackToTheLastGovernorTown) {
  struct Case {
    uint8_t remembered;
    bool fixed;
    std::vector<uint8_t> listed;
    int chosen;
  } cases[] = {
      {7, false, {3, 7, 12}, 1},
      {5, false, {3, 7, 12}, 2},      // no governor town: the last one
      {5, true, {3, 5, 7, 12}, 1},    // a scenario's town is listed all the same
      {200, false, {3, 7, 12}, 2},    // out of any range
  };
  for (const Case& c : cases) {
    menu.Close();
    GetOptions().Setup().startTown = c.remembered;
    CNewGameSetup& setup = OpenSetup([&] {
      if (!c.fixed) return;
      GetGameInfo().m_iStartTown = c.remembered;
      GetGameInfo().m_abChoices[CGameInfo::kChoiceStartTown] = false;
    });
    std::vector<uint8_t> listed;
    for (const StartTownEntry& t : setup.Towns()) listed.push_back(t.town);
    EXPECT_EQ(listed, c.listed) << int(c.remembered);
    EXPECT_EQ(setup.TownChooser().GetIndex(), c.chosen) << int(c.remembered);
    const uint8_t town = c.listed[size_t(c.chosen)];
    EXPECT_EQ(TextOf("SE_TbValue_Stadt").rfind(NPlexa::g_pStringMgr->GetText(FormatText("ID_TOWN_%02d", town).c_str()), 0),
              0u);
  }
}

TEST_F(NewGameSetupTest, FirstAndLastNameTogetherStopAtTheNameLimit) {
  GetOptions().Setup().firstName = u"Bartholomew";
  GetOptions().Setup().surname = u"Harlowe";
  CNewGameSetup& setup = OpenSetup();
  EXPECT_EQ(setup.NameLimit(), 30u);
  NPlexa::CEditBox* first = setup.FirstNameBox();
  Type(first, std::u16string(20, u'a'));
  EXPECT_EQ(first->Text().size() + setup.LastNameBox()->Text().size(), 30u);
  // Deleting is always accepted.
  Type(first, u"\b");
  EXPECT_EQ(first->Text().size() + setup.LastNameBox()->Text().size(), 29u);
  // Tab moves to the other box.
  client->MsgKeyDown(9, false);
  EXPECT_TRUE(setup.LastNameBox()->HasFocus());
}

TEST_F(NewGameSetupTest, TheCapitalDescriptionNamesTheAmountOfTheDifficulty) {
  GetOptions().Setup().difficulty = 2;
  GetOptions().Setup().startKind = 0;
  OpenSetup();
  EXPECT_NE(TextOf("SE_TbEx_Startkapital").find(FormatGold(5000, false)), std::u16string::npos);
  EXPECT_EQ(TextOf("SE_TbValue_Startkapital"), u"Brig");
}

TEST_F(NewGameSetupTest, TheLogoComesOnlyFromTheLogoFolderOrTheDefaultLogos) {
  const std::string logos = GetUserFiles().FilePath(USERFILE_LOGOS);
  std::ofstream(logos + "mine.bmp", std::ios::binary) << "own logo";
  std::ofstream((home / "elsewhere.bmp").string(), std::ios::binary) << "not a logo";
  std::vector<uint8_t> defaultLogo, fifth;
  ASSERT_TRUE(CNewGameSetup::ReadLogo("DefaultLogos/Logo_00.bmp", defaultLogo));
  ASSERT_TRUE(CNewGameSetup::ReadLogo("DefaultLogos\\logo_05.bmp", fifth));
  struct Case {
    std::string remembered;
    std::string expected;
  } cases[] = {
      {logos + "mine.bmp", "own logo"},
      {"DefaultLogos/Logo_05.bmp", std::string(fifth.begin(), fifth.end())},
      {(home / "elsewhere.bmp").string(), std::string(defaultLogo.begin(), defaultLogo.end())},
      {logos + "../../elsewhere.bmp", std::string(defaultLogo.begin(), defaultLogo.end())},
      {"DefaultLogos/../scripts/game.ini", std::string(defaultLogo.begin(), defaultLogo.end())},
      {"", std::string(defaultLogo.begin(), defaultLogo.end())},
  };
  CNewGameSetup& setup = OpenSetup();
  for (const Case& c : cases) {
    GetOptions().Setup().logoFile = c.remembered;
    setup.Commit();
    std::ifstream in(GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, c.expected) << c.remembered;
  }
}

// The game's own tables: the seats of governors and viceroys, each with its nation and a place
// on the new-game map; the set-up marks them all, the chosen one apart.
TEST_F(NewGameSetupTest, TheShippedTablesListTheSeatsOnTheMap) {
  CStartTownTables tables;
  GetFrontEndServices().townTables = &tables;
  CNewGameSetup& setup = OpenSetup();
  ASSERT_EQ(setup.Towns().size(), 13u);  // 4 viceroys, 9 governors
  for (const StartTownEntry& town : setup.Towns()) {
    EXPECT_LE(town.nation, 3) << int(town.town);
    EXPECT_GT(town.position.x, 0) << int(town.town);
    EXPECT_LT(town.position.x, 4864) << int(town.town);
    EXPECT_GT(town.position.y, 0) << int(town.town);
    EXPECT_LT(town.position.y, 3840) << int(town.town);
  }
  // A number beyond the table is no town.
  ASSERT_TRUE(tables.Load());
  EXPECT_FALSE(tables.IsGovernorTown(200));
  EXPECT_EQ(tables.GetNation(200), 255);
  tables.Free();
  auto* map = dynamic_cast<CMinimap*>(FindAnyControl("SE_Map"));
  ASSERT_NE(map, nullptr);
  for (size_t i = 0; i < setup.Towns().size(); ++i)
    EXPECT_EQ(map->GetObjectMarkerType(uint32_t(i)), int(i) == setup.TownChooser().GetIndex() ? 3 : 4);
}
