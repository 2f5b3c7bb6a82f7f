// The menu's settings, scenarios and credits played by hand in the program as the entry point
// brings it up with "/novideo" on the offscreen driver: every options page changed by clicks and
// keys (a ship detail, the sound switch and a volume, a switch and the logo, a key moved, Escape
// refused as a key), the credits rolling, a scenario chosen by a click on its row and started
// through its set-up, the options over that running game acting at once (a key moved works in
// the game at once, a new logo becomes the flag the chart's markers draw), and everything read
// again from options.dat when the program starts the next time. Pixels are checked at each
// page. With CORVALA_SCREENSHOT_DIR set, the pictures are written there: graphics.png,
// sound.png, options.png (the gameplay page), keyboard.png, credits.png and scenarios.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "App/MainGame.h"
#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/StartMenu.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/PlayerLogo.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/MainMenu/CreditsScreen.h"
#include "Frontend2D/MainMenu/GameplayOptions.h"
#include "Frontend2D/MainMenu/KeyboardOptions.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/ScenarioChoice.h"
#include "Frontend2D/MainMenu/ScenarioInfoPanel.h"
#include "Frontend2D/MainMenu/SoundOptions.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/ScenarioManager.h"
#include "plexa/EngineLink.h"
#include "plexa/Slider.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/BuildTree.h"
#include "support/OffscreenEngine.h"
#include "support/PlayHarness.h"
#include "support/QuitMessage.h"
#include "yor/Yor.h"

namespace {
std::string Plank(int32_t id) { return "MAT_MenuBtn_" + std::to_string(id); }
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

class SettingsProgram : public ::testing::Test {
 protected:
  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  CGameMenu* GameMenu() const { return GetInGameInterface().Menu(); }
  play::CPlayHarness& Player() { return *program->player; }

  bool AtRest(uint32_t page) {
    return program->Until([&] { return Menu()->Page() == page && Menu()->Board()->State() == CMenuBoard::STATE_SHOWN; },
                          200);
  }
  // A plank clicked on its wood once the menu is at rest on the page.
  void ClickPlank(uint32_t page, int32_t id) {
    ASSERT_TRUE(AtRest(page)) << "page " << page;
    ASSERT_TRUE(Player().Click(Plank(id))) << "plank " << id;
  }
  // The page's panel stands where it slid to: mostly parchment, with ink on it.
  void ExpectPanel(const char* background) {
    const NPlexa::CDrawable* panel = Player().Find(background);
    ASSERT_NE(panel, nullptr) << background;
    const NPlexa::CRect r = panel->AbsRect();
    const play::SPicture shot = program->Grab();
    const uint32_t paper = shot.At(r.left + 40, r.bottom - 12);
    EXPECT_GT(shot.Matching(r, paper, 40, 4), shot.Samples(r, 4) / 3) << background;
    EXPECT_GT(shot.Differing(r, paper, 60, 2), 200) << background;
  }
  // The game menu's boxes answered with their first button until none comes for a while.
  void AnswerBoxes() {
    for (int quiet = 0; quiet < 10;) {
      program->Frames(1);
      if (GameMenu()->MessageBoxes().empty()) {
        ++quiet;
        continue;
      }
      quiet = 0;
      ASSERT_TRUE(Player().Click(*GameMenu()->MessageBoxes().front().box->GetButton(0)));
    }
  }
  // The pixels of the chart's player logo texture and of a picture file.
  static std::vector<uint32_t> LogoTexture() {
    const NSkarnel::TextureHandle logo = CPlayerLogo::Get();
    NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
    if (!logo || !textures) return {};
    std::vector<uint32_t> pixels(size_t(textures->GetWidth(logo)) * textures->GetHeight(logo));
    if (!textures->ReadPixels(logo, pixels.data(), textures->GetWidth(logo) * 4)) return {};
    return pixels;
  }
  static std::vector<uint32_t> Picture(const std::string& file) {
    const std::unique_ptr<NYor::CImage> image = NYor::LoadImageFile(SourcePath("data/") + file);
    return std::vector<uint32_t>(image->Pixels(), image->Pixels() + size_t(image->Width()) * size_t(image->Height()));
  }

  // The music's and the effects' settings outlive the program in the process (the options
  // themselves go back with the program, play::CPlayedProgram): the tests after this one in the
  // process get back the sound it found.
  void TearDown() override {
    program.reset();
    CMusicManager& music = GetMusicManager();
    music.SetMusicVolume(musicVolumes[0]);
    music.SetVideoVolume(musicVolumes[1]);
    music.SetAtmoVolume(musicVolumes[2]);
    music.SetVoiceVolume(musicVolumes[3]);
    music.SetMute(musicMuted);
    GetSfxManager().SetVolume(effectVolume);
    GetSfxManager().SetOn(effectsOn);
  }

  const uint8_t musicVolumes[4] = {GetMusicManager().GetMusicVolume(), GetMusicManager().GetVideoVolume(),
                                   GetMusicManager().GetAtmoVolume(), GetMusicManager().GetVoiceVolume()};
  const bool musicMuted = GetMusicManager().IsMuted();
  const int effectVolume = GetSfxManager().GetVolume();
  const bool effectsOn = GetSfxManager().IsOn();
  std::unique_ptr<play::CPlayedProgram> program = std::make_unique<play::CPlayedProgram>("settings_program");
};
}  // namespace

TEST_F(SettingsProgram, EveryPageActsAtOnceOverTheStartMenuAndTheGameAndLastsAcrossARestart) {
  ASSERT_TRUE(program->Start());
  play::CPlayHarness& player = Player();
  program->Frames(3);
  const SOptionsBlock& settings = GetOptions().Settings();

  // Graphics: the ships one level down.
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_OPTIONS);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_GRAPHICS);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_GRAPHICS));
  ExpectPanel("OGE_Bg");
  EXPECT_EQ(settings.shipDetail, 2);
  ASSERT_TRUE(player.Click("OGE_BtnDec_Ship"));
  EXPECT_EQ(settings.shipDetail, 1);
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(player.Find("OGE_TbValue_Ship"))->Text(), Text("IDCV_LEVEL_NORMAL"));
  // A device that offers every water level.
  EXPECT_TRUE(player.Find("OGE_BtnDec_Water")->IsEnabled());
  program->Frames(1);
  program->Screenshot("graphics.png");

  // Sound: the music a step quieter, then all sound off.
  ClickPlank(CMainMenu::PAGE_GRAPHICS, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_SOUND);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_SOUND));
  ExpectPanel("OSE_Bg");
  const uint8_t music = GetMusicManager().GetMusicVolume();
  ASSERT_TRUE(player.Click(*Menu()->SoundOptions()->Slider(IFrontEndSound::VOLUME_MUSIC)->DecreaseButton()));
  EXPECT_LT(GetMusicManager().GetMusicVolume(), music);
  const uint8_t quieter = GetMusicManager().GetMusicVolume();
  ASSERT_TRUE(player.Click("OSE_Btn_NoSound"));
  EXPECT_TRUE(GetMusicManager().IsMuted());
  EXPECT_FALSE(GetSfxManager().IsOn());
  program->Frames(1);
  program->Screenshot("sound.png");

  // Gameplay: the tooltips off and the third logo, cross-faded into its frame.
  ClickPlank(CMainMenu::PAGE_SOUND, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_GAMEPLAY);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_GAMEPLAY));
  ASSERT_TRUE(player.Click("OPE_Btn_Tooltips"));
  EXPECT_EQ(settings.tooltips, 0);
  ASSERT_TRUE(player.Click("OPE_Btn_logo_inc"));
  ASSERT_TRUE(player.Click("OPE_Btn_logo_inc"));
  EXPECT_EQ(Menu()->GameplayOptions()->LogoIndex(), 2);
  program->Frames(4);  // the 400 ms fade
  program->Screenshot("options.png");
  ExpectPanel("OPE_Bg");
  {
    const play::SPicture shot = program->Grab();
    const NPlexa::CRect logo = player.Find("OPE_LogoDisplay1")->AbsRect();
    const std::vector<uint32_t> third = Picture("DefaultLogos/Logo_02.bmp");
    EXPECT_TRUE(ColourNear(shot.At(logo.left + 48, logo.top + 32), third[32 * 96 + 48], 12));
  }

  // Keyboard: "time runs fast" moved from Space to X; Escape is refused as a key there.
  ClickPlank(CMainMenu::PAGE_GAMEPLAY, CMainMenu::BUTTON_BACK);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_OPTIONS));
  EXPECT_EQ(GetOptions().Setup().logoFile, "DefaultLogos/Logo_02.bmp");
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_KEYBOARD);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_KEYBOARD));
  ExpectPanel("OEE_Bg");
  CKeyboardOptions* keys = Menu()->KeyboardOptions();
  ASSERT_TRUE(player.Click(*keys->FindEntry(0)->drawable));
  player.Press('X');
  EXPECT_EQ(GetHotkeyTable()->GetKey(0), 'X');
  EXPECT_EQ(keys->Description()->Text(), Text("IDCV_OEE_CHANGED"));
  player.Press(win::VK_ESCAPE);
  program->Frames(3);
  EXPECT_EQ(Menu()->Page(), uint32_t(CMainMenu::PAGE_KEYBOARD));
  EXPECT_EQ(keys->Description()->Text(), NPlexa::g_pStringMgr->Format("IDCV_OEE_IN_USE", {Text("IDCV_VK_ESCAPE")}));
  program->Screenshot("keyboard.png");
  {
    // The page's answer stands light on its dark board.
    const play::SPicture shot = program->Grab();
    const NPlexa::CRect said = keys->Description()->AbsRect();
    EXPECT_GT(shot.Differing(said, shot.At(said.left + 2, said.top + 2), 80, 1), 80);
  }
  ClickPlank(CMainMenu::PAGE_KEYBOARD, CMainMenu::BUTTON_BACK);
  std::filesystem::remove(COptions::FilePath());
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_BACK);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_MAIN));
  EXPECT_TRUE(std::filesystem::exists(COptions::FilePath()));

  // The credits roll up through their window.
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_CREDITS);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_CREDITS));
  CCreditsScreen* credits = Menu()->Credits();
  ASSERT_NE(credits, nullptr);
  const int rollStart = credits->Roll()->Pos().y;
  {
    // 14 s at the script's 40 pixels a second; only the last frame is looked at.
    const play::CUndrawnFrames undrawn;
    program->Frames(69);
  }
  program->Frames(1);
  EXPECT_LT(credits->Roll()->Pos().y, rollStart - 500);
  program->Screenshot("credits.png");
  {
    const play::SPicture shot = program->Grab();
    const NPlexa::CRect window = player.Find("CR_scroller")->AbsRect();
    const uint32_t paper = shot.At(window.left + 6, window.bottom - 6);
    EXPECT_GT(shot.Differing(window, paper, 60, 2), 300);  // the words and pictures that rose
  }
  ClickPlank(CMainMenu::PAGE_CREDITS, CMainMenu::BUTTON_BACK);

  // A scenario chosen by a click on its row: its text beside the list, then its set-up.
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_SCENARIO);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_SCENARIO));
  CScenarioChoice* choice = Menu()->ScenarioChoice();
  ASSERT_EQ(choice->Entries().size(), GetScenarioManager().GetCount());
  EXPECT_FALSE(player.Find(Plank(CMainMenu::BUTTON_START))->IsEnabled());
  ASSERT_TRUE(player.Click(*choice->FindEntry(1)->drawable));
  EXPECT_TRUE(player.Find(Plank(CMainMenu::BUTTON_START))->IsEnabled());
  program->Frames(8);  // the panel slides in
  program->Screenshot("scenarios.png");
  ExpectPanel("SZA_Bg");
  ExpectPanel("SZI_Bg");
  std::u16string title;
  GetScenarioManager().GetTitle(1, title);
  EXPECT_EQ(Menu()->ScenarioInfo()->Caption()->Text(), title);
  ClickPlank(CMainMenu::PAGE_SCENARIO, CMainMenu::BUTTON_START);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_NEW_GAME));
  EXPECT_FALSE(player.Find("SE_BtnInc_Stadt")->IsEnabled());  // the scenario's home port
  EXPECT_TRUE(player.Find("SZI_Bg")->IsVisible());
  ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START);
  ASSERT_TRUE(program->UntilUndrawn([&] { return program->server->CurrentClient() == GetMainGame(); }, 20000));
  const CScenarioInfo* merchant = GetScenarioManager().GetInfo(1);
  EXPECT_EQ(GetGameInfo().m_uGameKind, 3);
  EXPECT_TRUE(GetGameInfo().m_bScenario);
  EXPECT_EQ(GetGameInfo().m_iStartTown, merchant->start_town);
  EXPECT_EQ(GetGameInfo().m_uLevel, merchant->difficulty);
  AnswerBoxes();

  // In the game: X runs time fast at once, and the flag is the logo chosen in the start menu.
  player.KeyDown('X');
  EXPECT_TRUE(GetSynchronisation().IsFastForward());
  player.KeyUp('X');
  player.KeyDown(win::VK_SPACE);
  EXPECT_FALSE(GetSynchronisation().IsFastForward());
  player.KeyUp(win::VK_SPACE);
  program->Frames(2);
  EXPECT_EQ(LogoTexture(), Picture("DefaultLogos/Logo_02.bmp"));

  // The options over the game: "time runs fast" moved to V, the flag to the first logo.
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_OPTIONS);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_KEYBOARD);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_KEYBOARD));
  ASSERT_TRUE(player.Click(*Menu()->KeyboardOptions()->FindEntry(0)->drawable));
  player.Press('V');
  // Over the game too, Escape while the page waits is a key like any other: the menu stays.
  player.Press(win::VK_ESCAPE);
  program->Frames(3);
  EXPECT_EQ(Menu()->Page(), uint32_t(CMainMenu::PAGE_KEYBOARD));
  EXPECT_TRUE(GameMenu()->IsLocked());
  EXPECT_EQ(GetHotkeyTable()->GetKey(0), 'V');
  ClickPlank(CMainMenu::PAGE_KEYBOARD, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_GAMEPLAY);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_GAMEPLAY));
  EXPECT_EQ(Menu()->GameplayOptions()->LogoIndex(), -1);  // the game's own flag
  ASSERT_TRUE(player.Click("OPE_Btn_logo_inc"));
  EXPECT_EQ(Menu()->GameplayOptions()->LogoIndex(), 0);
  ClickPlank(CMainMenu::PAGE_GAMEPLAY, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_BACK);
  ASSERT_TRUE(program->Until([&] { return !GameMenu()->IsLocked(); }));
  player.KeyDown('V');
  EXPECT_TRUE(GetSynchronisation().IsFastForward());
  player.KeyUp('V');
  player.KeyDown('X');
  EXPECT_FALSE(GetSynchronisation().IsFastForward());
  player.KeyUp('X');
  program->Frames(2);
  EXPECT_EQ(LogoTexture(), Picture("DefaultLogos/Logo_00.bmp"));

  // "Quit" over the game; the options written on the way out are read at the next start.
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_EXIT);
  ASSERT_TRUE(program->Until([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(player.Click(*Menu()->Message()->GetButton(0)));
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
  program->Shutdown();
  std::string optionsFile;
  {
    std::ifstream in(COptions::FilePath(), std::ios::binary);
    optionsFile.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(optionsFile.empty());
  // The first program goes before the next comes: going, it takes its user folders along, and
  // the next one's would then be the home folder that tests running beside this one share.
  program.reset();
  program = std::make_unique<play::CPlayedProgram>("settings_program_again");
  ASSERT_EQ(COptions::FilePath().rfind(program->home.Root().string(), 0), 0u) << COptions::FilePath();
  std::ofstream(COptions::FilePath(), std::ios::binary) << optionsFile;
  GetOptions() = COptions();
  ASSERT_TRUE(program->Start());
  program->Frames(3);
  EXPECT_EQ(GetOptions().Settings().shipDetail, 1);
  EXPECT_EQ(GetOptions().Settings().tooltips, 0);
  EXPECT_EQ(GetOptions().Setup().logoFile, "DefaultLogos/Logo_00.bmp");
  EXPECT_TRUE(GetMusicManager().IsMuted());
  EXPECT_EQ(GetMusicManager().GetMusicVolume(), quieter);
  EXPECT_EQ(GetHotkeyTable()->GetKey(0), 'V');
  // The pages show them.
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_OPTIONS);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_SOUND);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_SOUND));
  EXPECT_TRUE(Menu()->SoundOptions()->SoundOff()->IsChecked());
  ClickPlank(CMainMenu::PAGE_SOUND, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_KEYBOARD);
  ASSERT_TRUE(AtRest(CMainMenu::PAGE_KEYBOARD));
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(Menu()->KeyboardOptions()->FindEntryControl(0, "KYB_TxtKey"))->Text(), u"V");
  ClickPlank(CMainMenu::PAGE_KEYBOARD, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_BACK);
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_EXIT);
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
}
