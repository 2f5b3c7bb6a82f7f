// The settings file across the ends of a run, played as the entry point brings the program up on
// the offscreen driver: a file whose every key is 0 gives the default keyboard, which works in
// the game at once (Escape, keypad + and H), and the rest of the file stays; every way a run
// ends (quit from the start menu or from a game, leaving a game and quitting, the options pages
// of both menus, a signal, a fault that reaches the entry point in a game or at the start)
// leaves the settings in force in the file, every action's key among them.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "App/MainGame.h"
#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/StartMenu.h"
#include "App/WinMain.h"
#include "kestrand/Exception.h"
#include "zor/Zor.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Simulation/Options.h"
#include "support/LogCapture.h"
#include "support/PlayedGame.h"
#include "support/QuitMessage.h"

namespace {
using Bytes = std::vector<uint8_t>;

// options.dat as a player's machine was left with it: every key 0, the music's levels 0 and the
// effects' 100, the start town 59 of a game played with it.
const char kKeylessFile[] =
    "4f5054328e08000000640000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000202020101010001000000000100000000000000000000000000000001000000010100000001"
    "010000003b0100000001";

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

Bytes ReadOptionsFile() {
  std::ifstream in(COptions::FilePath(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteOptionsFile(const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(COptions::FilePath()).parent_path());
  std::ofstream(COptions::FilePath(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class SettingsFileProgram : public play::CPlayedGameTest {
 protected:
  SettingsFileProgram() : CPlayedGameTest("settings_file_keyless") {}
};
}  // namespace

TEST_F(SettingsFileProgram, AFileWithoutKeysGivesTheDefaultKeyboardInTheGame) {
  ASSERT_EQ(FromHex(kKeylessFile).size(), 172u);
  WriteOptionsFile(FromHex(kKeylessFile));
  const CLogCapture log;
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  EXPECT_EQ(log.Count("options.dat: no action has a key; the default keyboard is used"), 1u);
  // The rest of the file holds: the levels and the set-up's choices.
  EXPECT_EQ(GetSfxManager().GetVolume(), 100);
  EXPECT_EQ(GetMusicManager().GetAtmoVolume(), 0);
  EXPECT_EQ(GetOptions().Setup().startTown, 59);

  // Escape opens the in-game menu, and closes it again.
  play::CPlayHarness& player = Player();
  player.Press(win::VK_ESCAPE);
  ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_IN_GAME; }, 50));
  EXPECT_TRUE(GameMenu().IsLocked());
  ASSERT_TRUE(program.Until([&] { return !Menu()->Board()->IsBusy(); }, 600));
  player.Press(win::VK_ESCAPE);
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }, 100));

  // Keypad + speeds the game up.
  const uint32_t tick = GetSynchronisation().GetTickLength();
  player.Press(win::VK_ADD);
  EXPECT_LT(GetSynchronisation().GetTickLength(), tick);

  // H opens the trade window in the town.
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  player.Press('H');
  program.Frames(2);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
}

namespace {
enum class EEnd { QuitFromStartMenu, QuitFromGame, LeaveThenQuit, Signal, Fault, FaultAtStart };

std::string EndName(EEnd end) {
  switch (end) {
    case EEnd::QuitFromStartMenu: return "QuitFromStartMenu";
    case EEnd::QuitFromGame: return "QuitFromGame";
    case EEnd::LeaveThenQuit: return "LeaveThenQuit";
    case EEnd::Signal: return "Signal";
    case EEnd::Fault: return "Fault";
    case EEnd::FaultAtStart: return "FaultAtStart";
  }
  return "";
}

// The player's settings before the run: "time runs fast" on V and the music at 60.
constexpr int32_t kPlayersKey = 'V';
constexpr uint8_t kPlayersMusic = 60;
void WritePlayersFile() {
  COptions options;
  std::copy(std::begin(g_DefaultHotkeys), std::end(g_DefaultHotkeys), options.Settings().hotkeys);
  options.Settings().hotkeys[0] = kPlayersKey;
  options.Settings().musicVolume = kPlayersMusic;
  options.Settings().effectVolume = 70;
  ASSERT_TRUE(options.Save());
}

// The file holds the player's settings as written: every action's key, and the levels.
void ExpectPlayersFile(const Bytes& file) {
  ASSERT_GE(file.size(), 8 + OPTIONS_BLOCK_SIZE);
  const uint8_t* block = file.data() + 8;
  for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action) {
    const uint8_t* key = block + 8 + 4 * action;
    EXPECT_EQ(int32_t(key[0] | key[1] << 8 | key[2] << 16 | key[3] << 24),
              action == 0 ? kPlayersKey : g_DefaultHotkeys[action])
        << "action " << action;
  }
  EXPECT_EQ(block[0], kPlayersMusic);
  EXPECT_EQ(block[1], 70);  // the effects
}

class SettingsFileEndsProgram : public play::CPlayedGameTest, public ::testing::WithParamInterface<EEnd> {
 protected:
  SettingsFileEndsProgram() : CPlayedGameTest("settings_file_" + EndName(GetParam())) {}

  void AtRest(uint32_t page) {
    ASSERT_TRUE(program.Until([&] { return Menu()->Page() == page && !Menu()->Board()->IsBusy(); }, 600)) << page;
  }
  // The options pages of the menu, from its page `from` and back there.
  void VisitOptionsPages(uint32_t from) {
    ASSERT_NO_FATAL_FAILURE(ClickPlank(from, CMainMenu::BUTTON_OPTIONS));
    for (int32_t page : {CMainMenu::BUTTON_KEYBOARD, CMainMenu::BUTTON_SOUND, CMainMenu::BUTTON_GRAPHICS}) {
      ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_OPTIONS, page));
      ASSERT_NO_FATAL_FAILURE(AtRest(page == CMainMenu::BUTTON_KEYBOARD ? CMainMenu::PAGE_KEYBOARD
                                     : page == CMainMenu::BUTTON_SOUND  ? CMainMenu::PAGE_SOUND
                                                                        : CMainMenu::PAGE_GRAPHICS));
      ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(CMainMenu::BUTTON_BACK)));
    }
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_GAMEPLAY));
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_GAMEPLAY, CMainMenu::BUTTON_BACK));
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_BACK));
    ASSERT_NO_FATAL_FAILURE(AtRest(from));
  }
  // "Quit" on the page, asked first over a game, and the program ended as its entry point ends it.
  void Quit(uint32_t page) {
    ASSERT_NO_FATAL_FAILURE(ClickPlank(page, CMainMenu::BUTTON_EXIT));
    if (page == CMainMenu::PAGE_IN_GAME) {
      ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
      ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));
    }
    EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
    program.Shutdown();
  }
  void OpenInGameMenu() {
    Player().Press(win::VK_ESCAPE);
    ASSERT_NO_FATAL_FAILURE(AtRest(CMainMenu::PAGE_IN_GAME));
  }
};
}  // namespace

TEST_P(SettingsFileEndsProgram, WritesEveryActionsKeyInForce) {
  ASSERT_NO_FATAL_FAILURE(WritePlayersFile());
  const play::CUndrawnFrames undrawn;
  switch (GetParam()) {
    case EEnd::QuitFromStartMenu:
      ASSERT_TRUE(program.Start());
      program.Frames(3);
      ASSERT_NO_FATAL_FAILURE(AtRest(CMainMenu::PAGE_MAIN));
      ASSERT_NO_FATAL_FAILURE(VisitOptionsPages(CMainMenu::PAGE_MAIN));
      ASSERT_NO_FATAL_FAILURE(Quit(CMainMenu::PAGE_MAIN));
      break;
    case EEnd::QuitFromGame:
      ASSERT_NO_FATAL_FAILURE(StartFreeGame());
      ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
      ASSERT_NO_FATAL_FAILURE(VisitOptionsPages(CMainMenu::PAGE_IN_GAME));
      ASSERT_NO_FATAL_FAILURE(Quit(CMainMenu::PAGE_IN_GAME));
      break;
    case EEnd::LeaveThenQuit:
      ASSERT_NO_FATAL_FAILURE(StartFreeGame());
      ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
      ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_LEAVE));
      ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
      ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));
      ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetStartMenu(); }, 100));
      ASSERT_NO_FATAL_FAILURE(Quit(CMainMenu::PAGE_MAIN));
      break;
    case EEnd::Signal:
      // Over the game's options page, the process is asked to end: the entry point's loop runs
      // until the quit message, and the program ends as after it.
      ASSERT_NO_FATAL_FAILURE(StartFreeGame());
      ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
      ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_OPTIONS));
      ASSERT_NO_FATAL_FAILURE(AtRest(CMainMenu::PAGE_OPTIONS));
      ASSERT_EQ(std::raise(SIGTERM), 0);
      {
        int frames = 0;
        while (PumpMessages() && frames++ < 50) program.server->Update();
        EXPECT_LE(frames, 50) << "the signal did not end the message loop";
      }
      program.Shutdown();
      break;
    case EEnd::Fault:
      ASSERT_NO_FATAL_FAILURE(StartFreeGame());
      program.Frames(2);
      program.EndByFault();
      break;
    case EEnd::FaultAtStart:
      // A machine with no sound output at all, not even the silent one: the start menu's
      // start fails before it reads the settings.
      NZor::SetDriverChoice("no-such-driver", "no-such-driver-either");
      EXPECT_THROW(program.Start(), CException);
      NZor::SetDriverChoice("", "dummy");
      program.EndByFault();
      break;
  }
  ASSERT_TRUE(std::filesystem::exists(COptions::FilePath()));
  ExpectPlayersFile(ReadOptionsFile());
}

INSTANTIATE_TEST_SUITE_P(Ends, SettingsFileEndsProgram,
                         ::testing::Values(EEnd::QuitFromStartMenu, EEnd::QuitFromGame, EEnd::LeaveThenQuit,
                                           EEnd::Signal, EEnd::Fault, EEnd::FaultAtStart),
                         [](const ::testing::TestParamInfo<EEnd>& info) { return EndName(info.param); });
