// A second game in one program run is the game a fresh start gives. A player rarely quits
// between games: he leaves for the start menu and starts another, or loads a save after playing
// a while; nothing the earlier game left in the program (a generator, a counter, a cache, the
// town view's objects) may change the next.
//
// The same new game twice: a free game begun from the start menu with the same choices at the
// same clock reading (so with the same seed), played for a stretch by the mouse and the keys (its
// start town's houses looked at, ten barrels bought, the convoy sent out to sea, the home town
// entered again and three weeks run), saved from the in-game menu and left for the start menu;
// then the same again. The two saves are equal byte for byte, and every house of the start
// town, market stalls included, has its object on its cell both times.
//
// A save loaded after another game is the save loaded in a fresh process: a save of one game,
// then another game played (towns entered, the trade window opened, a conversation held, a sea
// battle fought) and that save loaded over it from the in-game menu, and again from the start
// menu once that game is left, each run for some days, gives the image of the save loaded in a
// fresh process and run for the same days. The fresh process is this test program started again
// for this test alone, whatever ran in this process before.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/SaveFile.h"
#include "Synchronisation/Synchronisation.h"
#include "support/HouseCells.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"

extern char** environ;

namespace {

constexpr uint32_t kDay = 256;
constexpr const char* kQuickSave = "Quick save";

// Two images byte for byte, or where they first differ.
::testing::AssertionResult SameImages(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  const size_t at = size_t(std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(n), b.begin()).first - a.begin());
  if (a.size() == b.size() && at == n) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the images (" << a.size() << " and " << b.size()
                                       << " bytes) differ first at byte " << at;
}

// The image with its play times (the game information's seconds and the synchronisation
// object's milliseconds) cleared. Play time is the real time the game ran, the engine's waits
// for the next frame among it: a load by another way through the menus may wait once more.
std::vector<uint8_t> WithoutPlayTime(std::vector<uint8_t> image) {
  MemStream stream(image.data(), image.size());
  stream.ReadU32();
  for (int i = 0; i < 12; ++i) stream.ReadU8();
  stream.ReadWString();
  stream.ReadWString();
  stream.ReadString();
  const size_t seconds = stream.GetOffset();
  stream = MemStream(image.data(), image.size());
  const uint32_t version = stream.ReadU32();
  CGameInfo info;
  info.Load(stream, version, false);
  const size_t milliseconds = stream.GetOffset() + 12;
  std::fill_n(image.begin() + std::ptrdiff_t(seconds), 4, uint8_t(0));
  std::fill_n(image.begin() + std::ptrdiff_t(milliseconds), 8, uint8_t(0));
  return image;
}

class SecondGameTest : public play::CPlayedGameTest {
 protected:
  explicit SecondGameTest(const std::string& folder) : CPlayedGameTest(folder) {}

  // The menu's question answered with its first button, "yes".
  void ClickYes() {
    ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
    ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));
  }
  // Frames with the clock running fast (Space held) until the game has run `days` days; the
  // boxes the game shows meanwhile are answered with their first button.
  void RunDays(uint32_t days) {
    const uint32_t until = GetWelt().GetGameTime() + days * kDay;
    ASSERT_TRUE(RunFastUntil([&] { return GetWelt().GetGameTime() >= until; }))
        << "the game stands at " << GetWelt().GetGameTime() << ", not " << until;
  }
  // A quick save from the in-game menu, and its image.
  void QuickSave(std::vector<uint8_t>& image) {
    const std::string path = GetUserFiles().FilePath(USERFILE_SAVE) + kQuickSave + ".cv2";
    std::filesystem::remove(path);
    Player().Press(win::VK_ESCAPE);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
    ASSERT_TRUE(program.Until([&] { return std::filesystem::exists(path); }, 10));
    ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }));
    ASSERT_TRUE(ReadSaveImage(kQuickSave, image));
  }
  // The game left for the start menu by the in-game menu.
  void LeaveToStartMenu() {
    Player().Press(win::VK_ESCAPE);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_LEAVE));
    ASSERT_NO_FATAL_FAILURE(ClickYes());
    ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetStartMenu(); }, 100));
  }
  // The home town's houses on their cells in the town view, which shows it.
  void ExpectHousesOnTheirCells(const char* when) {
    CLightningView* view = GetLightningView();
    ASSERT_NE(view, nullptr);
    const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
    CStadt* town = home.Get();
    ASSERT_NE(town, nullptr);
    ASSERT_EQ(view->GetTown(), home);
    const play::SHouseCells cells = play::CheckHouseCells(*view, GetTownViewGrid(), *town);
    EXPECT_GT(cells.houses, 5) << when;
    EXPECT_GT(cells.stalls, 0) << when;
    for (const std::string& house : cells.misplaced) ADD_FAILURE() << when << ": " << house;
  }
  // On the chart with the convoy picked: a right click on the sea some way from its town sends
  // it there.
  void SendOutToSea(const CSeekarteStadt& marker, CConvoyHandle convoy) {
    CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
    const NPlexa::CPoint town = play::PicturePoint(marker), origin = chart->GetViewOrigin();
    std::optional<NPlexa::CPoint> sea;
    for (int r = 60; r <= 200 && !sea; r += 20)
      for (const NPlexa::CPoint d : {NPlexa::CPoint{r, 0}, {-r, 0}, {0, r}, {0, -r}, {r, r}, {-r, r}, {r, -r}, {-r, -r}}) {
        const NPlexa::CPoint p{town.x + d.x, town.y + d.y};
        if (!sea && Player().Reaches(p) == chart->GetChart() &&
            GetNavData()->IsSea(CMapPos(int16_t(origin.x + p.x), int16_t(origin.y + p.y - 26))))
          sea = p;
      }
    ASSERT_TRUE(sea);
    Player().ClickAt(*sea, play::CPlayHarness::RIGHT);
    program.Frames(3);
    ASSERT_NE(convoy.Get(), nullptr);
    EXPECT_NE(convoy.Get()->GetState(), SHIPSTATE_TOWN) << "the convoy sails";
  }
  // The trade window opened by a right click on the town with the convoy picked; ten barrels of
  // the first goods the market has twenty of bought into the convoy; Escape closes it.
  void BuyTen(const CSeekarteStadt& marker, CConvoyHandle convoy) {
    Player().ClickAt(play::PicturePoint(marker), play::CPlayHarness::RIGHT);
    program.Frames(2);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
    ASSERT_TRUE(Player().Click("HDF_UNITS_10"));
    const CStadt* town = marker.m_town.Get();
    int goods = -1;
    for (int g = 0; g < CHandelsFenster::kGoodsRows && goods < 0; ++g)
      if (town->GetGoods().GetUnits(uint8_t(g)) >= 20 && convoy.Get()->GetGoods(uint8_t(g)) == 0) goods = g;
    ASSERT_GE(goods, 0);
    ASSERT_TRUE(Player().Click("HDF_BtnRechts_" + std::string(goods < 9 ? "0" : "") + std::to_string(goods + 1)));
    EXPECT_EQ(convoy.Get()->GetGoods(uint8_t(goods)), 10);
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
  }
};

// ---------------------------------------------------------------------------------------------

class SecondGameProgram : public SecondGameTest {
 protected:
  SecondGameProgram() : SecondGameTest("second_game_program") {}

  // From the start menu: a free game in the third home port listed, begun at the clock reading
  // `start` (the first game's takes the clock as it stands), played as the file's head says, saved
  // and left.
  void PlayTheStretch(std::optional<uint32_t>& start, std::vector<uint8_t>& image, const char* which) {
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME));
    ASSERT_TRUE(program.Until([&] { return Menu()->NewGameSetup() && !Menu()->Board()->IsBusy(); }));
    CNewGameSetup* setup = Menu()->NewGameSetup();
    ASSERT_GT(setup->Towns().size(), 3u);
    for (int i = 0; i < 40 && setup->TownChooser().GetIndex() != 2; ++i)
      ASSERT_TRUE(Player().Click(setup->TownChooser().GetIndex() > 2 ? "SE_BtnDec_Stadt" : "SE_BtnInc_Stadt"));
    ASSERT_EQ(setup->TownChooser().GetIndex(), 2);
    // The set-up offers names of its own choosing: the player types his.
    for (const auto& [box, name] : {std::pair{"SE_Edit_Vorname", u"Anne"}, std::pair{"SE_Edit_Nachname", u"Bonny"}}) {
      ASSERT_TRUE(Player().Click(box));
      Player().Type(std::u16string(40, u'\b') + name);
    }
    // Both games begin at the same clock reading (the clock is set back for the second): a new
    // world is seeded from the clock.
    if (!start) start = program.now;
    program.SetClock(*start);
    program.Frames(1);
    {
      const play::CUndrawnFrames undrawn;
      ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START));
      ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
      ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the welcome
      ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the prologue's mission
    }
    // The town view opens as in a program just started.
    ASSERT_NE(GetLightningView(), nullptr);
    EXPECT_EQ(GetLightningView()->GetZoomLevel(), 1) << which;
    EXPECT_EQ(GetLightningView()->GetTargetZoomLevel(), 1) << which;
    EXPECT_EQ(GetGameInfo().m_sFirstName, u"Anne");
    EXPECT_EQ(GetGameInfo().m_sSurname, u"Bonny");
    ASSERT_NO_FATAL_FAILURE(ExpectHousesOnTheirCells(which));

    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    CSeekarteStadt* home = nullptr;
    CConvoyHandle convoy;
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(home, convoy));
    ASSERT_NO_FATAL_FAILURE(BuyTen(*home, convoy));
    ASSERT_NO_FATAL_FAILURE(SendOutToSea(*home, convoy));
    ASSERT_NO_FATAL_FAILURE(EnterTown(*home));
    // The wheel pulled toward the player: the town seen from further away.
    const NPlexa::CRect display = Player().Display();
    Player().Wheel({(display.left + display.right) / 2, (display.top + display.bottom) / 2}, -120);
    ASSERT_TRUE(program.Until([] { return GetLightningView()->GetZoomLevel() == 2; }, 6));
    ASSERT_NO_FATAL_FAILURE(RunDays(21));
    ASSERT_NO_FATAL_FAILURE(ExpectHousesOnTheirCells(which));
    ASSERT_NO_FATAL_FAILURE(QuickSave(image));
    ASSERT_NO_FATAL_FAILURE(LeaveToStartMenu());
  }
};

TEST_F(SecondGameProgram, TheSameNewGamePlayedTwiceInOneRunSavesTheSameImage) {
  ASSERT_TRUE(program.Start());
  program.Frames(3);
  std::optional<uint32_t> start;
  std::vector<uint8_t> first, second;
  ASSERT_NO_FATAL_FAILURE(PlayTheStretch(start, first, "the first game"));
  const uint32_t seed = GetSynchronisation().GetNewGameSeed();
  ASSERT_NO_FATAL_FAILURE(PlayTheStretch(start, second, "the second game"));
  EXPECT_EQ(GetSynchronisation().GetNewGameSeed(), seed);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(SameImages(first, second));
}

// ---------------------------------------------------------------------------------------------

// The save's path and the image's are handed to the fresh process by these variables: with them
// set the test plays the fresh process's part.
constexpr const char* kFreshSave = "CORVALA_FRESH_LOAD_SAVE";
constexpr const char* kFreshImage = "CORVALA_FRESH_LOAD_IMAGE";
constexpr uint32_t kLoadClock = 50000000;
constexpr uint32_t kDaysAfterLoad = 10;

class LoadedGameProgram : public SecondGameTest {
 protected:
  LoadedGameProgram() : SecondGameTest("loaded_game_program") {}

  // From the start menu: the quick save loaded at the same clock reading in either process, run
  // for some days and saved again; its image.
  void LoadAndRun(std::vector<uint8_t>& image) {
    ASSERT_TRUE(program.Until([&] { return Menu() && Menu()->Page() == CMainMenu::PAGE_MAIN && !Menu()->Board()->IsBusy(); }, 600));
    program.SetClock(kLoadClock);
    {
      const play::CUndrawnFrames undrawn;
      ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_MAIN));
      ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 5000));
    }
    ASSERT_NO_FATAL_FAILURE(RunDays(kDaysAfterLoad));
    ASSERT_NO_FATAL_FAILURE(QuickSave(image));
  }
  // The same over the running game, from the in-game menu, the running game given up.
  void LoadOverTheGameAndRun(std::vector<uint8_t>& image) {
    Player().Press(win::VK_ESCAPE);
    ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_IN_GAME && !Menu()->Board()->IsBusy(); }, 600));
    program.SetClock(kLoadClock);
    {
      const play::CUndrawnFrames undrawn;
      ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
      ASSERT_NO_FATAL_FAILURE(ClickYes());
      ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }, 600));
    }
    ASSERT_NO_FATAL_FAILURE(RunDays(kDaysAfterLoad));
    ASSERT_NO_FATAL_FAILURE(QuickSave(image));
  }
  // The fresh process's part: the save put in place as the quick save, loaded and run; its
  // image written where the test asked.
  void PlayTheFreshLoad(const std::string& save, const std::string& out) {
    ASSERT_TRUE(program.Start());
    program.Frames(3);
    const std::string quick = GetUserFiles().FilePath(USERFILE_SAVE) + kQuickSave + ".cv2";
    std::filesystem::create_directories(std::filesystem::path(quick).parent_path());
    std::filesystem::copy_file(save, quick, std::filesystem::copy_options::overwrite_existing);
    std::vector<uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(LoadAndRun(image));
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }
  // This test run again alone in a process of its own, playing the fresh process's part; its
  // image.
  std::vector<uint8_t> LoadInAFreshProcess(const std::string& save) {
    const std::string out = (program.home / "fresh.image").string();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {exe.data(), const_cast<char*>(filter.c_str()), nullptr};
    ::setenv(kFreshSave, save.c_str(), 1);
    ::setenv(kFreshImage, out.c_str(), 1);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv(kFreshSave);
    ::unsetenv(kFreshImage);
    int status = 0;
    EXPECT_EQ(spawned, 0);
    if (spawned == 0) ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh process failed";
    const std::string bytes = ReadWholeFile(out);
    return {bytes.begin(), bytes.end()};
  }
  // Another game played: a free game in the second home port listed, its town's market with the
  // festival organiser's page of the conversation window, the church, the trade window of its
  // convoy opened from the chart, the town entered again, and a pirate fought at sea to the end.
  void PlayAnotherGame() {
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME));
    ASSERT_TRUE(program.Until([&] { return Menu()->NewGameSetup() && !Menu()->Board()->IsBusy(); }));
    CNewGameSetup* setup = Menu()->NewGameSetup();
    for (int i = 0; i < 40 && setup->TownChooser().GetIndex() != 1; ++i)
      ASSERT_TRUE(Player().Click(setup->TownChooser().GetIndex() > 1 ? "SE_BtnDec_Stadt" : "SE_BtnInc_Stadt"));
    {
      const play::CUndrawnFrames undrawn;
      ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START));
      ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
      ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the welcome
      ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the prologue's mission
    }
    CStadt& town = *GetPlayerHandle().Get()->GetHomeTown().Get();
    Player().Press(g_DefaultHotkeys[7]);
    program.Frames(2);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_MARKET));
    ASSERT_NE(GameMenu().GetSharedNpcDialog(), nullptr);
    EXPECT_EQ(GameMenu().GetSharedNpcDialog()->GetNPC(), town.GetFestivalNPC());
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    Player().Press(g_DefaultHotkeys[12]);
    program.Frames(2);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_CHURCH));
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);

    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    CSeekarteStadt* home = nullptr;
    CConvoyHandle convoy;
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(home, convoy));
    ASSERT_NO_FATAL_FAILURE(BuyTen(*home, convoy));
    ASSERT_NO_FATAL_FAILURE(EnterTown(*home));
    ASSERT_NO_FATAL_FAILURE(RunDays(3));
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

    CConvoyHandle own, pirate;
    ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
    const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
    ASSERT_NE(battle.Get(), nullptr);
    Player().Press(win::VK_SPACE);
    AnswerBattleToItsEnd(battle);
    ASSERT_TRUE(program.Until([&] { return !battle.Get(); }, 100)) << "the battle ends";
    ASSERT_NO_FATAL_FAILURE(RunDays(2));
  }
};

// Why a fresh process: a load must not depend on what ran before it in the program, and the
// only load that surely had nothing before it is one in a process of its own.
TEST_F(LoadedGameProgram, ASaveLoadedAfterAnotherGameRunsAsInAFreshProcess) {
  if (const char* save = std::getenv(kFreshSave)) {
    const char* out = std::getenv(kFreshImage);
    ASSERT_NE(out, nullptr);
    PlayTheFreshLoad(save, out);
    return;
  }
  // A game begun and saved at once: the save.
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  std::vector<uint8_t> saved;
  ASSERT_NO_FATAL_FAILURE(QuickSave(saved));
  const std::string save = (program.home / "saved.cv2").string();
  std::filesystem::copy_file(GetUserFiles().FilePath(USERFILE_SAVE) + kQuickSave + ".cv2", save);
  const std::vector<uint8_t> fresh = LoadInAFreshProcess(save);
  ASSERT_FALSE(fresh.empty());

  // Another game played and the save loaded over it; then that game left and the save loaded
  // from the start menu.
  ASSERT_NO_FATAL_FAILURE(LeaveToStartMenu());
  ASSERT_NO_FATAL_FAILURE(PlayAnotherGame());
  std::vector<uint8_t> over, after;
  ASSERT_NO_FATAL_FAILURE(LoadOverTheGameAndRun(over));
  // Its way through the in-game menu is not the fresh process's: all but the play time.
  EXPECT_TRUE(SameImages(WithoutPlayTime(fresh), WithoutPlayTime(over))) << "loaded over the other game";
  ASSERT_NO_FATAL_FAILURE(LeaveToStartMenu());
  std::filesystem::copy_file(save, GetUserFiles().FilePath(USERFILE_SAVE) + kQuickSave + ".cv2",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(LoadAndRun(after));
  EXPECT_TRUE(SameImages(fresh, after)) << "loaded from the start menu";
}

}  // namespace
