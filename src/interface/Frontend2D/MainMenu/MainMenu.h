#pragma once
// The one controller of the main menu, in the start menu before a game runs and over a running
// game. It owns the menu's stage (CMainMenuScreen), the plank board and the step sequencer,
// builds the pages of planks and the screens each page shows, changes pages with an animated
// transition, asks the quit and leave questions, keeps the one message box, saves quickly and
// leads a new game or a save game through the loading sequence into the main game.

#include <cstdint>
#include <memory>
#include <string>

#include "Frontend2D/MainMenu/StepSequencer.h"
#include "plexa/SigC.h"

class CBaseControl;
class CCreditsScreen;
class CGameplayOptions;
class CGenericDialog;
class CGraphicsOptions;
class CKeyboardOptions;
class CMainMenuScreen;
class CMenuBoard;
class CNewGameSetup;
class CProgressControl;
class CSaveLoadScreen;
class CSavegameInfoPanel;
class CScenarioChoice;
class CScenarioInfoPanel;
class CSoundOptions;

class CMainMenu : public virtual SigC::Object {
 public:
  // The pages of the menu.
  enum EPage : uint32_t {
    PAGE_NONE = 0,
    PAGE_MAIN = 1,
    PAGE_IN_GAME = 2,
    PAGE_SAVE_LOAD = 3,
    PAGE_SCENARIO = 4,
    PAGE_NEW_GAME = 6,
    PAGE_OPTIONS = 7,
    PAGE_SOUND = 8,
    PAGE_GRAPHICS = 9,
    PAGE_GAMEPLAY = 10,
    PAGE_KEYBOARD = 11,
    PAGE_LOADING = 12,
    PAGE_CREDITS = 13,
  };
  // Plank ids; the back and OK planks share one id on every page (the Escape key's).
  enum EButton : int32_t {
    BUTTON_DEFAULTS = 11, BUTTON_QUICKSAVE = 18, BUTTON_GRAPHICS = 22, BUTTON_SAVE_LOAD = 27, BUTTON_SOUND = 33,
    BUTTON_OPTIONS = 36, BUTTON_GAMEPLAY = 44, BUTTON_BACK = 45, BUTTON_START = 54, BUTTON_KEYBOARD = 55,
    BUTTON_EXIT = 63, BUTTON_DELETE = 66, BUTTON_LEAVE = 72, BUTTON_SCENARIO = 77, BUTTON_SAVE = 81,
    BUTTON_CREDITS = 88, BUTTON_LOAD = 90, BUTTON_FREE_GAME = 99,
  };
  // The weighted steps of loading.
  static constexpr int32_t kLoadWeight = 40;
  static constexpr int32_t kNewGameWeight = 11, kPreRunWeight = 25, kStartPlayWeight = 5, kTownSceneWeight = 15;
  // Real time a frame of loading may work in, so the screen is drawn at least this often.
  static constexpr uint32_t kFrameBudget = 25;
  static constexpr const char* kMessageScreen = "ALLGEMEINER_DIALOG_MM_800x600.screen";
  static constexpr const char* kLoadingScreen = "LOADING_800x600.screen";

  CMainMenu();
  ~CMainMenu();
  CMainMenu(const CMainMenu&) = delete;
  CMainMenu& operator=(const CMainMenu&) = delete;

  // Opens the menu (nothing while it is open): in game on the in-game page, else on the start
  // page with the menu's music.
  void Open(bool inGame, bool saveAllowed, bool loadAllowed);
  // Once a frame: the loading display, the end of a delay, the stage's and the board's steps.
  void Logic();
  void Close();
  void Destroy() { Close(); }

  void BuildPage(uint32_t page);
  void GoToPage(uint32_t page);
  void ShowMainPage(bool withDelay);
  void ShowNewGame();
  void ShowSaveLoad();
  void BackToGame();
  void GoToGameplayOptions();
  void QuickSave();
  void AskQuit(bool ask);
  void AskLeave(bool ask);
  // The one message box; none while one is open. The caller adds the buttons.
  CGenericDialog* ShowMessage(const std::u16string& caption, const std::u16string& text,
                              const sigc::slot<void()>& closed = sigc::slot<void()>());
  CGenericDialog* ShowMessage(const std::u16string& text, const sigc::slot<void()>& closed = sigc::slot<void()>());
  void CloseMessage();
  bool HasMessage() const { return m_message != nullptr; }
  // A box with one "OK"; closing it completes the running step.
  void ShowNotice(const std::u16string& text);
  void OnEscape();
  // A step that ends after this many milliseconds of timeGetTime (counted across its wrap).
  void SetDelay(uint32_t milliseconds);

  // The loading sequence.
  void StartGameSequence();
  // A save game of the save folder by its name (no folder, no ending).
  void LoadGame(const std::string& name);
  void RunLoading();
  void LoadFromMenu(const std::string& name);
  void LoadInGame(const std::string& name);
  void LoadFailed();
  void SwitchToMainGame();
  void ShowLoadingScreen();
  void FreezeBackground();
  void FadeMusic(uint32_t progress);
  int32_t StartPlayStep();
  int32_t TownSceneStep();
  void RefreshSaveLoad();

  // A new game can be made only once the synchronisation has its new-game stages.
  static bool CanStartNewGame();
  // The page the start menu opens on (1, or another page once, when a script asked for it).
  static void SetStartPage(uint32_t page);
  static uint32_t StartPage();
  // The loading sequence's town-scene stage counter (15: the next call starts a town).
  static int32_t& TownSceneCounter();

  bool IsOpen() const { return m_screen != nullptr; }
  bool IsInGame() const { return m_inGame; }
  bool IsSaveAllowed() const { return m_saveAllowed; }
  bool IsLoadAllowed() const { return m_loadAllowed; }
  bool IsScenarioFlow() const { return m_scenarioFlow; }
  bool IsBackToGameDone() const { return m_backToGameDone; }
  bool IsDelayPending() const { return m_delayPending; }
  uint32_t Page() const { return m_page; }
  uint32_t PreviousPage() const { return m_previousPage; }
  uint8_t SavedMusicVolume() const { return m_savedVolume; }
  CMainMenuScreen* Screen() const { return m_screen.get(); }
  CMenuBoard* Board() const { return m_board.get(); }
  StepSequencer* Sequencer() const { return m_sequencer.get(); }
  CProgressControl* Progress() const { return m_progress.get(); }
  CSaveLoadScreen* SaveLoad() const { return m_saveLoad.get(); }
  CSavegameInfoPanel* SavegameInfo() const { return m_savegameInfo.get(); }
  CNewGameSetup* NewGameSetup() const { return m_setup.get(); }
  CGraphicsOptions* GraphicsOptions() const { return m_graphics.get(); }
  CGameplayOptions* GameplayOptions() const { return m_gameplay.get(); }
  CSoundOptions* SoundOptions() const { return m_sound.get(); }
  CKeyboardOptions* KeyboardOptions() const { return m_keyboard.get(); }
  CScenarioChoice* ScenarioChoice() const { return m_scenarioChoice.get(); }
  CScenarioInfoPanel* ScenarioInfo() const { return m_scenarioInfo.get(); }
  CCreditsScreen* Credits() const { return m_credits.get(); }
  CGenericDialog* Message() const { return m_message.get(); }
  CBaseControl* LoadingScreen() const { return m_loadingScreen.get(); }

 private:
  void CloseSubScreens();
  // The four steps of a page change: out, a pause, the new page, in.
  void QueuePageChange(uint32_t page, bool keepInfo);
  void Back();
  void AddPlank(int32_t id, bool isLong, const char* key, const sigc::slot<void()>& action);
  template <class T>
  void CloseScreen(std::unique_ptr<T>& screen);
  // The page's screen made and set up on its first use; the page's panel of that kind.
  template <class T, class... Args>
  T* PagePanel(std::unique_ptr<T>& screen, int kind, Args... args);

  std::unique_ptr<CMainMenuScreen> m_screen;
  std::unique_ptr<CMenuBoard> m_board;
  std::unique_ptr<CProgressControl> m_progress;
  bool m_inGame = false;
  bool m_scenarioFlow = false;
  bool m_loadAllowed = false;
  bool m_saveAllowed = false;
  std::unique_ptr<CSaveLoadScreen> m_saveLoad;
  std::unique_ptr<CSavegameInfoPanel> m_savegameInfo;
  std::unique_ptr<CNewGameSetup> m_setup;
  std::unique_ptr<CGraphicsOptions> m_graphics;
  std::unique_ptr<CGameplayOptions> m_gameplay;
  std::unique_ptr<CSoundOptions> m_sound;
  std::unique_ptr<CKeyboardOptions> m_keyboard;
  std::unique_ptr<CScenarioChoice> m_scenarioChoice;
  std::unique_ptr<CScenarioInfoPanel> m_scenarioInfo;
  std::unique_ptr<CCreditsScreen> m_credits;
  uint32_t m_page = PAGE_NONE;
  uint32_t m_previousPage = PAGE_NONE;
  sigc::signal<void()> m_pageBuilt;
  std::unique_ptr<StepSequencer> m_sequencer;
  std::unique_ptr<CGenericDialog> m_message;
  uint8_t m_savedVolume = 0;
  // A pending delay: its start and length (so its end is counted across the clock's wrap).
  bool m_delayPending = false;
  uint32_t m_delayStart = 0;
  uint32_t m_delayLength = 0;
  bool m_backToGameDone = false;
  bool m_keepInfoPanel = false;
  bool m_gameplayFromSetup = false;
  std::unique_ptr<CBaseControl> m_loadingScreen;
};
