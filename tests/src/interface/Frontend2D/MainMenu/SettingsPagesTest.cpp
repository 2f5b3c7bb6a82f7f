// The settings pages of the menu: the keyboard page (the key names, the keys refused, a key
// moved and the defaults back, Escape as a key while the page waits), the graphics page (the
// water levels the device offers, the ends of the choosers), the sound page (its sliders and
// switch through the sound seam, a muted start, the defaults of the music configuration) and
// the gameplay page (fixed level and logo, the logo list and its wrap, the defaults, the logo
// written when the page is left).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Base/KeyName.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/MainMenu/GameplayOptions.h"
#include "Frontend2D/MainMenu/GraphicsOptions.h"
#include "Frontend2D/MainMenu/KeyboardOptions.h"
#include "Frontend2D/MainMenu/SoundOptions.h"
#include "MenuFixture.h"
#include "Simulation/Welt.h"
#include "plexa/ArchiveManager.h"
#include "plexa/Slider.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/BmpFile.h"
#include "support/BuildTree.h"
#include "support/DamagedText.h"
#include "support/WorldFakes.h"

namespace fs = std::filesystem;

namespace {
// Looks up the text shown for a string key. The tests compare against it, so the expected words
// come from the game's own tables.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// Every test starts with a hotkey table holding each action's default key, joined to the options
// through their hooks. The tear-down clears getHotkey, setHotkey and getDisplayCaps again, so no
// test inherits another's hooks.
class SettingsTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    CreateHotkeyTable();
    // The table is filled before ConnectHotkeyOptions, so the options see the default keys from
    // the start.
    for (int action = 0; action < HOTKEY_ACTION_COUNT; ++action)
      GetHotkeyTable()->AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
    ConnectHotkeyOptions();
  }
  void TearDown() override {
    // The menu closes while the hotkey table still exists. The table is destroyed only afterwards.
    menu.Close();
    DestroyHotkeyTable();
    COptions::Hooks().getHotkey = nullptr;
    COptions::Hooks().setHotkey = nullptr;
    COptions::Hooks().getDisplayCaps = nullptr;
    MenuTest::TearDown();
  }
  // The menu opened on a page and at rest.
  void OpenOn(uint32_t page, bool inGame = false) {
    menu.Open(inGame, true, true);
    Settle();
    // The page is changed only once the menu has settled on its main page. The assertion stops the
    // test if the page was not reached.
    menu.GoToPage(page);
    Settle();
    ASSERT_EQ(menu.Page(), page);
  }
  void ClickOn(const NPlexa::CDrawable* control) {
    ASSERT_NE(control, nullptr);
    // Clicks the middle of the control's rectangle. For example, left 100 and right 200 give x =
    // 150.
    const NPlexa::CRect r = control->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Key(int vk) {
    // A full press: key down, then key up, as the page would receive it from the window.
    client->MsgKeyDown(vk, false);
    client->MsgKeyUp(vk);
  }
  static void SetCapability(int capability) {
    // -1 makes the hook report failure, as a device with no answer would. Otherwise dot is on from
    // 1 and bump from 2. The water test below finds 0, 1, 2 and 3 levels for -1, 0, 1 and 2.
    COptions::Hooks().getDisplayCaps = [capability](bool& dot, bool& bump) {
      if (capability < 0) return false;
      dot = capability >= 1;
      bump = capability >= 2;
      return true;
    };
  }
};

// --- keyboard -------------------------------------------------------------------------------

TEST(KeyNameTest, NamedKeysHaveTheirTextsAndOthersTheirCharacter) {
  // A plain test without the fixture: it loads only the localisation archive from the binary
  // folder. It clears the string and archive managers before and after, so no other test sees
  // them.
  NPlexa::g_pStringMgr->Clear();
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetBaseFolder(BinaryPath("bin"));
  ASSERT_TRUE(NPlexa::g_pArchiveMgr->AddArchive("cv2_loca.quz"));
  // 112 is named by the text IDCV_VK_F1, which reads "F1".
  EXPECT_EQ(KeyName(112), Text("IDCV_VK_F1"));
  EXPECT_EQ(KeyName(112), u"F1");
  EXPECT_EQ(KeyName(27), u"Esc");
  // A key without a text of its own goes through the unknown-key format with its character, so 65
  // shows as "A".
  EXPECT_EQ(KeyName(65), NPlexa::g_pStringMgr->Format("IDCV_VK_UNKOWN_KEY", {u"A"}));
  EXPECT_EQ(KeyName(65), u"A");
  EXPECT_EQ(KeyName(0x51), u"Q");
  // Reserved: the number pad's and any key's "1" to "9", print and the Windows key.
  for (int vk : {int('5'), int('1'), int('9'), 97, 101, 105, 42, 44, 91}) EXPECT_TRUE(IsReservedKey(vk)) << vk;
  // None of these is reserved: the digit 0 is free while 1 to 9 are taken, and so are Escape and
  // F1.
  for (int vk : {int('0'), int('Q'), 96, 106, 27, 32, 112}) EXPECT_FALSE(IsReservedKey(vk)) << vk;
  NPlexa::g_pStringMgr->Clear();
  NPlexa::g_pArchiveMgr->Reset();
}

TEST_F(SettingsTest, AKeyIsTriedForTheChosenActionUntilOneIsFree) {
  // The keyboard page lists 15 actions; entry 3 is the dock. Clicking an entry selects it and
  // makes the page wait for a key, with the screen capturing keys.
  OpenOn(CMainMenu::PAGE_KEYBOARD);
  CKeyboardOptions* page = menu.KeyboardOptions();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Entries().size(), 15u);
  EXPECT_TRUE(PlankEnabled(CMainMenu::BUTTON_DEFAULTS));
  CHotkeyTable& table = *GetHotkeyTable();
  CScrollListEntry* dock = page->FindEntry(3);
  ClickOn(dock->drawable);
  ASSERT_EQ(page->Selected(), dock);
  EXPECT_TRUE(page->IsWaiting());
  EXPECT_TRUE(menu.Screen()->IsKeyCapture());
  const std::u16string pressKey = Text("IDCV_OEE_PRESS_KEY");
  EXPECT_EQ(page->Description()->Text(), pressKey);

  // Each case presses a key while the dock's entry waits, then checks the page's line and the
  // dock's key.
  struct Case {
    int key;
    std::u16string said;
    int32_t dockKey;
  } cases[] = {
      {'W', pressKey, 'W'},                                                            // its own key: nothing said
      {27, NPlexa::g_pStringMgr->Format("IDCV_OEE_IN_USE", {KeyName(27)}), 'W'},       // Escape, a fixed hotkey
      {'5', Text("IDCV_OEE_INVALID_KEY"), 'W'},                                        // the main keyboard's 5
      {101, Text("IDCV_OEE_INVALID_KEY"), 'W'},                                        // the number pad's 5
      {'R', NPlexa::g_pStringMgr->Format("IDCV_OEE_IN_USE", {KeyName('R')}), 'W'},     // repair's key
      {'Q', Text("IDCV_OEE_CHANGED"), 'Q'},
  };
  // Escape (27) does not leave the page here, because the waiting page captures it. Only Q, which
  // no action holds and which is not reserved, moves the dock from W to Q.
  for (const Case& c : cases) {
    Key(c.key);
    Settle();
    EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_KEYBOARD)) << c.key;
    EXPECT_EQ(page->Description()->Text(), c.said) << c.key;
    EXPECT_EQ(table.GetKey(3), c.dockKey) << c.key;
  }
  // The entry's own key column follows the change.
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(page->FindEntryControl(3, "KYB_TxtKey"))->Text(), u"Q");

  // The defaults give the dock its W back; an action without key stays without.
  table.SetKey(7, -1);
  // The defaults restore every key, as this shows: the dock gets W back and action 0 gets the
  // space bar. Action 7, set to -1 just before, keeps no key.
  Press(CMainMenu::BUTTON_DEFAULTS);
  EXPECT_EQ(table.GetKey(3), 'W');
  EXPECT_EQ(table.GetKey(7), -1);
  EXPECT_EQ(table.GetKey(0), ' ');

  // Deselected, the page waits no more and Escape leaves it again.
  page->Select(nullptr);
  // Deselecting ends the key capture, so Escape goes back to being the menu's way out. The next
  // keys check that it leaves to the options page and the keyboard page is destroyed.
  EXPECT_FALSE(menu.Screen()->IsKeyCapture());
  client->MsgKeyDown(27, false);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_OPTIONS));
  EXPECT_EQ(menu.KeyboardOptions(), nullptr);
}

TEST_F(SettingsTest, AChangedKeyIsWrittenWithTheOptionsAndReadAtTheNextStart) {
  OpenOn(CMainMenu::PAGE_KEYBOARD);
  CKeyboardOptions* page = menu.KeyboardOptions();
  page->Select(page->FindEntry(3));
  // Q is pressed without waiting for the menu to settle; the dock takes it at once.
  Key('Q');
  Press(CMainMenu::BUTTON_BACK);  // to the options page
  Settle();
  // Leaving the options page is what writes the options file.
  Press(CMainMenu::BUTTON_BACK);  // leaving it writes the options
  Settle();
  ASSERT_TRUE(fs::exists(COptions::FilePath()));
  // The next run: a table with the default keys, the options read and handed over.
  DestroyHotkeyTable();
  // A fresh table with default keys and fresh options stand in for the next run. Load then Apply
  // hands the stored keys over, so the dock has Q while repair (action 1) keeps its default R.
  CreateHotkeyTable();
  for (int action = 0; action < HOTKEY_ACTION_COUNT; ++action)
    GetHotkeyTable()->AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
  GetOptions() = COptions();
  ASSERT_TRUE(GetOptions().Load());
  GetOptions().Apply();
  EXPECT_EQ(GetHotkeyTable()->GetKey(3), 'Q');
  EXPECT_EQ(GetHotkeyTable()->GetKey(1), 'R');
}

// An action without key is kept without key by the options file too.
TEST_F(SettingsTest, AnActionWithoutKeyKeepsNoneAcrossARestart) {
  // -1 goes through Gather, Save and Load unchanged, and is never replaced by a default key.
  GetHotkeyTable()->SetKey(7, -1);
  GetOptions().Gather();
  ASSERT_TRUE(GetOptions().Save());
  GetOptions() = COptions();
  ASSERT_TRUE(GetOptions().Load());
  EXPECT_EQ(GetOptions().Settings().hotkeys[7], -1);
}

// --- graphics -------------------------------------------------------------------------------

TEST_F(SettingsTest, TheWaterOffersTheLevelsOfTheDevice) {
  // Traced: capability 0 offers one level, so its default is 0. Capabilities 1 and 2 offer two and
  // three levels with default 1. A failed query (-1) offers none, yet its default is still 1.
  struct Case {
    int capability;
    uint32_t waterLevels;
    uint8_t defaultWater;
  } cases[] = {{-1, 0, 1}, {0, 1, 0}, {1, 2, 1}, {2, 3, 1}};
  for (const Case& c : cases) {
    SetCapability(c.capability);
    // The stored level starts at 0 in every case, so the shown text and the buttons depend only on
    // the device.
    GetOptions().Settings().waterDetail = 0;
    OpenOn(CMainMenu::PAGE_GRAPHICS);
    CGraphicsOptions* page = menu.GraphicsOptions();
    ASSERT_NE(page, nullptr);
    CValueSpinner& water = page->Chooser(CGraphicsOptions::ROW_WATER);
    EXPECT_EQ(water.Count(), c.waterLevels) << c.capability;
    const auto* waterBox = static_cast<NPlexa::CTextBox*>(FindAnyControl("OGE_TbValue_Water"));
    // With any level, the box shows the lowest one; with none, it stays empty.
    EXPECT_EQ(waterBox->Text(), c.waterLevels ? Text("IDCV_LEVEL_NIEDRIG") : u"") << c.capability;
    // Low is as far as the water goes on a device of capability 0; without one it has no level.
    EXPECT_FALSE(FindAnyControl("OGE_BtnDec_Water")->IsEnabled()) << c.capability;
    // The increase button is on only when there is a level above the first.
    EXPECT_EQ(FindAnyControl("OGE_BtnInc_Water")->IsEnabled(), c.waterLevels > 1) << c.capability;
    // Besides the water, the defaults set ship and town detail to 2.
    Press(CMainMenu::BUTTON_DEFAULTS);
    EXPECT_EQ(GetOptions().Settings().waterDetail, c.defaultWater) << c.capability;
    EXPECT_EQ(GetOptions().Settings().shipDetail, 2);
    EXPECT_EQ(GetOptions().Settings().townDetail, 2);
    // Closed after each case, so the next OpenOn opens the menu afresh with the new capability.
    menu.Close();
  }
}

// A level stored above what the device offers is shown as its highest; the page writes only
// what the player picks.
TEST_F(SettingsTest, AWaterLevelAboveTheDeviceIsShownAsItsHighestAndKeptUntilChanged) {
  // Capability 1 offers levels 0 and 1, but 2 is stored. The box shows the highest offered level
  // (Normal), the increase button is off, and the stored 2 is left alone.
  SetCapability(1);
  GetOptions().Settings().waterDetail = 2;
  OpenOn(CMainMenu::PAGE_GRAPHICS);
  const auto* box = static_cast<NPlexa::CTextBox*>(FindAnyControl("OGE_TbValue_Water"));
  EXPECT_EQ(box->Text(), Text("IDCV_LEVEL_NORMAL"));
  EXPECT_FALSE(FindAnyControl("OGE_BtnInc_Water")->IsEnabled());
  EXPECT_EQ(GetOptions().Settings().waterDetail, 2);
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  ASSERT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_OPTIONS));
  EXPECT_EQ(GetOptions().Settings().waterDetail, 2) << "opening and closing the page changes nothing";
  Press(CMainMenu::BUTTON_GRAPHICS);
  Settle();
  ASSERT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_GRAPHICS));
  // One click down from the shown highest level (1) reaches 0, and only now is the level written.
  ClickOn(FindAnyControl("OGE_BtnDec_Water"));
  EXPECT_EQ(GetOptions().Settings().waterDetail, 0);
}

TEST_F(SettingsTest, TheLevelButtonsGoOffAtTheEndsAndChangesActAtOnce) {
  SetCapability(2);
  GetOptions().Settings().shipDetail = 1;
  // Traced: 1 shows Normal; one step up gives 2, High, with the up button off; two steps down give
  // 0 with the down button off. Each click writes the option at once.
  OpenOn(CMainMenu::PAGE_GRAPHICS);
  NPlexa::CDrawable* down = FindAnyControl("OGE_BtnDec_Ship");
  NPlexa::CDrawable* up = FindAnyControl("OGE_BtnInc_Ship");
  const auto* box = static_cast<NPlexa::CTextBox*>(FindAnyControl("OGE_TbValue_Ship"));
  EXPECT_EQ(box->Text(), Text("IDCV_LEVEL_NORMAL"));
  ClickOn(up);
  EXPECT_EQ(GetOptions().Settings().shipDetail, 2);
  EXPECT_EQ(box->Text(), Text("IDCV_LEVEL_HOCH"));
  EXPECT_FALSE(up->IsEnabled());
  ClickOn(down);
  ClickOn(down);
  EXPECT_EQ(GetOptions().Settings().shipDetail, 0);
  EXPECT_FALSE(down->IsEnabled());
  EXPECT_TRUE(up->IsEnabled());
}

// --- sound ----------------------------------------------------------------------------------

TEST_F(SettingsTest, TheSoundPageDrivesTheSoundAndShowsAMutedStart) {
  // Muted and with distinct volumes before opening, so the page must read both from the sound
  // seam. Slider c shows 10 × (c + 1): 10 for the first and 50 for the fifth.
  fakes.muted = true;
  fakes.categories = {10, 20, 30, 40, 50};
  OpenOn(CMainMenu::PAGE_SOUND);
  CSoundOptions* page = menu.SoundOptions();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->SoundOff()->IsChecked());
  for (int c = 0; c < IFrontEndSound::VOLUME_COUNT; ++c) EXPECT_EQ(page->Slider(c)->Value(), 10 * (c + 1)) << c;
  // A slider's arrow moves the volume; the switch turns the sound on.
  ClickOn(page->Slider(IFrontEndSound::VOLUME_MUSIC)->IncreaseButton());
  // The music category started at 20. The arrow raises it, and the slider shows the same value the
  // seam holds.
  EXPECT_GT(fakes.categories[IFrontEndSound::VOLUME_MUSIC], 20);
  EXPECT_EQ(fakes.categories[IFrontEndSound::VOLUME_MUSIC], page->Slider(IFrontEndSound::VOLUME_MUSIC)->Value());
  // Empties the log, so only the switch's note is compared.
  fakes.Take();
  ClickOn(page->SoundOff());
  EXPECT_FALSE(fakes.muted);
  EXPECT_EQ(fakes.Take(), std::vector<std::string>{"unmuted"});
}

TEST_F(SettingsTest, TheSoundDefaultsAreEightyWhereTheConfigurationGivesNone) {
  struct Case {
    std::string ini;
    std::array<uint8_t, IFrontEndSound::VOLUME_COUNT> volumes;
  } cases[] = {
      {"[MAINMENU]\nDir=music\n", {80, 80, 80, 80, 80}},
      {"[DefaultVol]\nSound=55\nMusic=60\nAtmo=65\nVideo=70\nVoice=250\n", {55, 60, 65, 70, 100}},
  };
  // Each case puts a music configuration on a temporary disc searched first. Without a DefaultVol
  // section, every volume defaults to 80. Otherwise each value is taken, with Voice=250 coming out
  // as 100.
  for (const Case& c : cases) {
    TempTree disc{"sound_defaults"};
    disc.Write("music/music_sarn.ini", c.ini);
    NPlexa::g_pArchiveMgr->SetDiscFolder(disc.Root().string());
    NPlexa::g_pArchiveMgr->SetDiscFirst(true);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    fakes.muted = true;
    // Muted with odd volumes, so the defaults visibly unmute and overwrite them.
    fakes.categories = {1, 2, 3, 4, 5};
    OpenOn(CMainMenu::PAGE_SOUND);
    Press(CMainMenu::BUTTON_DEFAULTS);
    EXPECT_EQ(fakes.categories, c.volumes);
    EXPECT_FALSE(fakes.muted);
    EXPECT_FALSE(menu.SoundOptions()->SoundOff()->IsChecked());
    EXPECT_EQ(menu.SoundOptions()->Slider(IFrontEndSound::VOLUME_VOICE)->Value(), c.volumes[4]);
    menu.Close();
    // Disc search goes off after each case, so the next case and later tests use the archives
    // again.
    NPlexa::g_pArchiveMgr->EnableDiscSearch(false);
  }
}

// --- gameplay -------------------------------------------------------------------------------

class GameplayTest : public SettingsTest {
 protected:
  // The own logos live in the user logo folder. The running game's flag is the run folder plus
  // CGameInfo::kLogoFile.
  std::string LogoFolder() const { return GetUserFiles().FilePath(USERFILE_LOGOS); }
  std::string GameFlag() const { return GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile; }
  void WriteLogo(const std::string& name, int width, int height) const {
    // A 24-bit bitmap whose pixel colours follow their position, so each file has real picture
    // data.
    std::ofstream(LogoFolder() + name, std::ios::binary) << Bmp24(width, height, [](int x, int y) {
      return uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | 0x40;
    });
  }
  CGameplayOptions* Page() const { return menu.GameplayOptions(); }
};

TEST_F(GameplayTest, OwnLogosOfTheRightSizeFollowTheDefaultOnesInNameOrder) {
  WriteLogo("Zebra.bmp", 96, 64);
  WriteLogo("Anchor.bmp", 96, 64);
  WriteLogo("Too wide.bmp", 100, 64);
  std::ofstream(LogoFolder() + "Broken.bmp") << "BM not a picture";
  std::ofstream(LogoFolder() + ".hidden.bmp", std::ios::binary) << Bmp24(96, 64, [](int, int) { return 0u; });
  CGameplayOptions::ListLogos();
  const std::vector<std::string>& logos = CGameplayOptions::LogoList();
  // Traced: 36 default logos (00 to 35) come first, then the own ones by name, Anchor before
  // Zebra. The 100-wide one, the non-picture and the hidden one are left out, giving 36 + 2 = 38.
  ASSERT_EQ(logos.size(), 38u);
  EXPECT_EQ(logos[0], "DefaultLogos/Logo_00.bmp");
  EXPECT_EQ(logos[35], "DefaultLogos/Logo_35.bmp");
  EXPECT_EQ(logos[36], LogoFolder() + "Anchor.bmp");
  EXPECT_EQ(logos[37], LogoFolder() + "Zebra.bmp");
}

// The player's own bitmaps are outside input: damaged ones are listed only when they still
// decode as 96 x 64, and reading them never harms the program.
TEST_F(GameplayTest, DamagedOwnLogosNeverHarmTheProgram) {
  const std::string valid = Bmp24(96, 64, [](int x, int y) { return uint32_t(x * 0x10203 + y * 0x30201); });
  // A fixed seed, so the same 120 damaged versions come every run.
  std::mt19937 rng(6012);
  size_t listed = 0;
  for (int i = 0; i < 120; ++i) {
    std::ofstream(LogoFolder() + "Mine.bmp", std::ios::binary | std::ios::trunc) << Mutate(valid, rng);
    CGameplayOptions::ListLogos();
    ASSERT_GE(CGameplayOptions::LogoList().size(), 36u);
    // With a single own file, each round adds 0 or 1 to the count. Between 0 and 120 means some
    // damaged files still decode as 96 x 64 and some do not.
    listed += CGameplayOptions::LogoList().size() - 36;
  }
  EXPECT_GT(listed, 0u);
  EXPECT_LT(listed, 120u);
}

TEST_F(GameplayTest, TheLogoButtonsWrapAndTheLogoIsOnlyRecordedInTheStartMenu) {
  WriteLogo("Mine.bmp", 96, 64);
  OpenOn(CMainMenu::PAGE_GAMEPLAY);
  CGameplayOptions* page = Page();
  ASSERT_NE(page, nullptr);
  const int32_t last = int32_t(CGameplayOptions::LogoList().size()) - 1;
  // 36 default logos plus Mine.bmp give a last index of 36.
  ASSERT_EQ(last, 36);
  EXPECT_EQ(page->LogoIndex(), 0);
  // Decreasing from index 0 wraps to the last index.
  ClickOn(FindAnyControl("OPE_Btn_logo_dec"));  // from the first to the last, the own one
  EXPECT_EQ(page->LogoIndex(), last);
  ClickOn(FindAnyControl("OPE_Btn_logo_inc"));  // and round to the first
  EXPECT_EQ(page->LogoIndex(), 0);
  ClickOn(FindAnyControl("OPE_Btn_logo_inc"));
  ClickOn(FindAnyControl("OPE_Btn_logo_inc"));
  // Two steps up from 0 give index 2, Logo_02.
  EXPECT_EQ(page->LogoIndex(), 2);
  fs::remove(GameFlag());
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(GetOptions().Setup().logoFile, "DefaultLogos/Logo_02.bmp");
  // In the start menu, leaving records the choice in the options but writes no flag file.
  EXPECT_FALSE(fs::exists(GameFlag()));
  // Opened again, the page shows the chosen logo.
  menu.GoToPage(CMainMenu::PAGE_GAMEPLAY);
  // Reopened, the page reads the recorded file back and shows index 2.
  Settle();
  EXPECT_EQ(Page()->LogoIndex(), 2);
}

TEST_F(GameplayTest, AScenarioThatFixesLevelOrLogoDisablesTheirButtons) {
  struct Case {
    bool levelFixed, logoFixed;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    menu.Open(false, true, true);
    Settle();
    // The choice flags are set after opening. Here the main page has already reset the game
    // information, as a scenario would, so the gameplay page sees them.
    GetGameInfo().m_abChoices[CGameInfo::kChoiceLevel] = !c.levelFixed;
    GetGameInfo().m_abChoices[CGameInfo::kChoiceLogo] = !c.logoFixed;
    GetGameInfo().m_uLevel = 2;
    GetOptions().Setup().difficulty = 2;
    menu.GoToPage(CMainMenu::PAGE_GAMEPLAY);
    Settle();
    // At level 2, the expectation has the increase button off in every case. The decrease button
    // is on only when the level is not fixed.
    for (const char* button : {"OPE_BtnDec_Level", "OPE_BtnInc_Level"})
      EXPECT_EQ(FindAnyControl(button)->IsEnabled(), !c.levelFixed && std::string(button) == "OPE_BtnDec_Level")
          << button;
    for (const char* button : {"OPE_Btn_logo_dec", "OPE_Btn_logo_inc"})
      EXPECT_EQ(FindAnyControl(button)->IsEnabled(), !c.logoFixed) << button;
    EXPECT_EQ(static_cast<NPlexa::CTextBox*>(FindAnyControl("OPE_TbValue_Level"))->Text(), Text("IDCV_LEVEL_2"));
    menu.Close();
    // The choice flags are cleared between cases, so each case fixes only what it names.
    GetGameInfo().Reset();
  }
}

TEST_F(GameplayTest, TheDefaultsAreEverySwitchButThePauseLevelOneAndTheFirstLogo) {
  GetOptions().Setup().difficulty = 2;
  GetOptions().Setup().logoFile = "DefaultLogos/Logo_05.bmp";
  SOptionsBlock& b = GetOptions().Settings();
  b.tooltips = b.videos = b.shipInformation = b.edgeScrolling = 0;
  b.pauseGame = 1;
  OpenOn(CMainMenu::PAGE_GAMEPLAY);
  // On opening, the game level comes from the remembered difficulty, 2.
  EXPECT_EQ(GetGameInfo().m_uLevel, 2);  // the level chosen last
  EXPECT_EQ(Page()->LogoIndex(), 5);
  EXPECT_TRUE(Page()->Switch(CGameplayOptions::SWITCH_PAUSE)->IsChecked());
  // A switch clicked writes its byte at once.
  ClickOn(Page()->Switch(CGameplayOptions::SWITCH_VIDEOS));
  // The switch was 0 and the click makes it 1 without leaving the page.
  EXPECT_EQ(b.videos, 1);
  Press(CMainMenu::BUTTON_DEFAULTS);
  EXPECT_EQ(b.tooltips, 1);
  EXPECT_EQ(b.videos, 1);
  EXPECT_EQ(b.shipInformation, 1);
  EXPECT_EQ(b.pauseGame, 0);
  EXPECT_EQ(b.edgeScrolling, 1);
  // The defaults set both the game's level and the remembered difficulty to 1.
  EXPECT_EQ(GetGameInfo().m_uLevel, 1);
  EXPECT_EQ(GetOptions().Setup().difficulty, 1);
  EXPECT_EQ(Page()->LogoIndex(), 0);
  for (int which = 0; which < CGameplayOptions::SWITCH_COUNT; ++which)
    EXPECT_EQ(Page()->Switch(which)->IsChecked(), which != CGameplayOptions::SWITCH_PAUSE) << which;
}

TEST_F(GameplayTest, TheHelpButtonsOpenTheMenusBoxWithOneOk) {
  OpenOn(CMainMenu::PAGE_GAMEPLAY);
  for (const char* help : {"OPE_Help_Diff", "OPE_Help_logo"}) {
    ClickOn(FindAnyControl(help));
    ASSERT_TRUE(menu.HasMessage()) << help;
    // Each help button opens the menu's message box with a single button. Answer(0) closes it
    // before the next one.
    ASSERT_EQ(menu.Message()->ButtonCount(), 1);
    Answer(0);
    EXPECT_FALSE(menu.HasMessage());
  }
}

// Sets the world's clock and enters the main game, so pages opened with inGame true sit over a
// running game. The tear-down resets that game before the base tear-down runs.
class InGameGameplayTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    GetWelt().SetTime(149504000);
    GetSynchronisation().EnterMainGame();
  }
  void TearDown() override {
    GetSynchronisation().ResetGame();
    GameplayTest::TearDown();
  }
  CFakeWorld world;
};

TEST_F(InGameGameplayTest, ARunningGameOpensOnItsFlagAndANewLogoBecomesTheFlag) {
  // Both directions are checked: from the flag's index -1, increasing and decreasing both land on
  // 0 rather than wrapping to the last logo.
  for (const bool next : {true, false}) {
    std::ofstream(GameFlag(), std::ios::binary) << Bmp24(96, 64, [](int, int) { return 0x102030u; });
    OpenOn(CMainMenu::PAGE_GAMEPLAY, true);
    // The flag written by the game is not in the logo list, so the page shows index -1.
    EXPECT_EQ(Page()->LogoIndex(), -1);
    ClickOn(FindAnyControl(next ? "OPE_Btn_logo_inc" : "OPE_Btn_logo_dec"));
    EXPECT_EQ(Page()->LogoIndex(), 0) << next;
    fakes.Take();
    Press(CMainMenu::BUTTON_BACK);
    Settle();
    // Leaving over a running game asks the game to refresh the player's logo, once.
    EXPECT_EQ(fakes.Take(), std::vector<std::string>{"player logo"});
    EXPECT_EQ(GetOptions().Setup().logoFile, "DefaultLogos/Logo_00.bmp");
    std::ifstream written(GameFlag(), std::ios::binary), shipped(SourcePath("data/DefaultLogos/Logo_00.bmp"),
                                                               std::ios::binary);
    // The flag written matches the shipped Logo_00 byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              std::string(std::istreambuf_iterator<char>(shipped), {}));
    menu.Close();
  }
}

// Over a running game the keyboard page renews the game menu's shortcut tooltips when it goes.
TEST_F(InGameGameplayTest, LeavingTheKeyboardPageRenewsTheShortcutTooltips) {
  // The log is emptied after opening, so only what leaving the page does is compared.
  OpenOn(CMainMenu::PAGE_KEYBOARD, true);
  fakes.Take();
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(fakes.Take(), std::vector<std::string>{"shortcut tooltips"});
}

TEST_F(InGameGameplayTest, AFlagThatCannotBeWrittenIsLoggedAndTheChoiceStays) {
  GetOptions().Setup().logoFile = "DefaultLogos/Logo_07.bmp";
  OpenOn(CMainMenu::PAGE_GAMEPLAY, true);
  ClickOn(FindAnyControl("OPE_Btn_logo_inc"));
  // The run folder made unwritable: a folder where the flag's file would go.
  fs::remove(GameFlag());
  // With a directory at the path the flag's file would use, the write fails.
  fs::create_directories(GameFlag() + ".tmp");
  fakes.Take();
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  // The page is left all the same, the remembered logo stays 07, and no logo refresh is noted.
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_OPTIONS));
  EXPECT_EQ(GetOptions().Setup().logoFile, "DefaultLogos/Logo_07.bmp");
  EXPECT_TRUE(fakes.Take().empty());
  // The blocking folder is removed, so the temporary tree can be cleaned up as usual.
  fs::remove_all(GameFlag() + ".tmp");
}
}  // namespace
