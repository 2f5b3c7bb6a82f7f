#pragma once
// The main menu on the game's own content in a test window: the user folders in a temporary
// tree, the layout templates of 1024 x 768, a server that notes the states asked for, and
// recording stand-ins for the sound, the running game's interface, the new-game stages, the
// town tables and the town view. Frames run on the test's clock.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "../InterfaceFixture.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MainMenuScreen.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/MainMenu/StepSequencer.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/Button.h"
#include "support/NoteServer.h"
#include "support/TempTree.h"

using Ids = std::vector<int32_t>;

class CMenuFakes : public IFrontEndSound,
                   public IFrontEndGame,
                   public INewGameSteps,
                   public IStartTownTables,
                   public ITownSceneLoader {
 public:
  // Sound.
  void LoadSetups(int32_t volume) override { Note("setups " + std::to_string(volume)); }
  void ReleaseSetups() override { Note("setups released"); }
  void UpdateMusic() override {}
  void UpdateEffects(uint32_t) override {}
  uint8_t GetVolume(int32_t) override { return volume; }
  void SetVolume(int32_t, uint8_t v) override {
    volume = v;
    volumes.push_back(v);
  }
  void StopAll() override { Note("music stopped at " + std::to_string(volume)); }
  void StartMenuMusic() override { Note("menu music"); }
  uint8_t GetCategoryVolume(int32_t category) override { return categories[size_t(category)]; }
  void SetCategoryVolume(int32_t category, uint8_t v) override { categories[size_t(category)] = v; }
  bool IsMuted() override { return muted; }
  void SetMute(bool on) override {
    muted = on;
    Note(on ? "muted" : "unmuted");
  }
  // The running game.
  uint32_t GetViewMode() override { return viewMode; }
  void AddMessage(const std::u16string&) override { Note("message"); }
  void PrepareLoad() override { Note("prepare load"); }
  void ShowLoadedGame(CStadtHandle, uint16_t, uint16_t, CConvoyHandle) override { Note("show loaded game"); }
  void RefreshAfterLoad() override { Note("refresh"); }
  void RefreshPlayerLogo() override { Note("player logo"); }
  void RefreshShortcutTooltips() override { Note("shortcut tooltips"); }
  // New-game stages: 0 to 10, then 11.
  void Begin(uint32_t) override { Note("new game begins"); }
  int32_t NewGameStep() override {
    if (stage > 11) stage = 0;
    if (stage == 0 && onFirstStage) onFirstStage();
    return stage++;
  }
  void StartPlay() override { Note("start play"); }
  // Town tables: the governor towns given, nations by number, positions on a line.
  bool Load() override { return tablesReadable; }
  bool IsGovernorTown(uint8_t town) override { return governors.count(town) != 0; }
  uint8_t GetNation(uint8_t town) override { return governors.count(town) ? governors.at(town) : uint8_t(255); }
  bool GetPosition(uint8_t town, NPlexa::CPoint& at) override {
    at = NPlexa::CPoint{town * 40, 100};
    return true;
  }
  void Free() override {}
  // Town view.
  void EnterTown(CStadtHandle town) override { Note("enter town " + std::to_string(town.GetValue())); }
  void RunStage(int32_t stage) override { stages.push_back(stage); }

  void Note(const std::string& what) { log.push_back(what); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  uint8_t volume = 200;
  std::array<uint8_t, IFrontEndSound::VOLUME_COUNT> categories{50, 50, 50, 50, 50};
  bool muted = false;
  std::vector<uint8_t> volumes;
  uint32_t viewMode = 1;
  int32_t stage = 0;
  std::function<void()> onFirstStage;
  bool tablesReadable = true;
  std::map<uint8_t, uint8_t> governors{{3, 0}, {7, 1}, {12, 2}};
  std::vector<int32_t> stages;
  std::vector<std::string> log;
};

class MenuTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    DestroyUserFiles();
    NKestrand::PluginManager().Register<ISkarnelServer>("SkarnelManager", &server);
    SFrontEndServices& services = GetFrontEndServices();
    services.sound = &fakes;
    services.game = &fakes;
    services.newGame = &fakes;
    services.townTables = &fakes;
    services.townScene = &fakes;
    LoadResolutionLayout(0);
    GetGameInfo().Reset();
    GetOptions() = COptions();
    CMainMenu::TownSceneCounter() = CMainMenu::kTownSceneWeight;
  }
  void TearDown() override {
    menu.Close();
    UnloadLayoutTemplates();
    GetFrontEndServices() = {};
    NKestrand::PluginManager().Remove("SkarnelManager");
    GetGameInfo().Reset();
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
    InterfaceTest::TearDown();
  }

  // Frames of 16 ms until every movement and delay has ended (three last steps stay current:
  // the refresh of the save list after a page change (5) and after a failed load (6), and the
  // mark that the way back to the game is done (10)).
  void Settle(int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      Step();
      const StepSequencer* seq = menu.Sequencer();
      const bool moving = seq && seq->IsRunning() && seq->Running()->id != 5 && seq->Running()->id != 6 && seq->Running()->id != 10;
      if (!moving && !menu.IsDelayPending() && !(menu.Board() && menu.Board()->IsBusy())) return;
    }
    ADD_FAILURE() << "the menu did not come to rest";
  }
  // Frames until the server was asked for a state.
  void RunUntilSelected(int maxFrames = 20000) {
    for (int i = 0; i < maxFrames && server.selected.empty(); ++i) Step();
  }
  // One frame of 16 ms: the menu's logic and the window's drawables (the hourglass follows its
  // value as it is drawn).
  void Step() {
    now += 16;
    menu.Logic();
    Frame(client->RootObject());
  }
  // Types into a box as the player would: '\b' deletes the character before the caret.
  void Type(NPlexa::CDrawable* box, const std::u16string& text) {
    box->SetFocus();
    for (char16_t c : text) client->MsgChar(c);
  }
  void Press(int32_t id) { menu.Board()->PressButton(id); }
  bool HasPlank(int32_t id) const { return menu.Board()->FindButton(id) != nullptr; }
  std::vector<int32_t> Planks() const {
    std::vector<int32_t> ids;
    for (const auto& p : menu.Board()->Buttons()) ids.push_back(p->id);
    return ids;
  }
  bool PlankEnabled(int32_t id) const {
    const BoardButton* b = menu.Board()->FindButton(id);
    return b && b->button && b->button->IsEnabled();
  }
  // Clicks the message box's button.
  void Answer(int button) {
    ASSERT_NE(menu.Message(), nullptr);
    menu.Message()->GetButton(button)->Click();
  }
  std::string SaveFolder() const { return GetUserFiles().FilePath(USERFILE_SAVE); }

  TempTree home{"menu"};
  CNoteServer server;
  CMenuFakes fakes;
  CMainMenu menu;
};
