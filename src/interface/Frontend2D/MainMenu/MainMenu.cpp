/*
 * Drives the start menu and the menu over a running game. A stage screen carries a board of planks
 * and one panel per page. A page change is queued on a StepSequencer as panels out, a delay,
 * BuildPage, then panels in. The screen's finished transitions, m_pageBuilt, the Logic delay timer
 * and a closed notice each call Next to move on. Open must run before any page call, since the
 * page methods do nothing without a sequencer and screen. Leaving the options or gameplay page
 * gathers and saves the options.
 */
#include "Frontend2D/MainMenu/MainMenu.h"

#include "Base/ProgramObjects.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/MainMenu/CreditsScreen.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/GameplayOptions.h"
#include "Frontend2D/MainMenu/GraphicsOptions.h"
#include "Frontend2D/MainMenu/KeyboardOptions.h"
#include "Frontend2D/MainMenu/MainMenuScreen.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/MainMenu/SavegameInfoPanel.h"
#include "Frontend2D/MainMenu/ScenarioChoice.h"
#include "Frontend2D/MainMenu/ScenarioInfoPanel.h"
#include "Frontend2D/MainMenu/SoundOptions.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/StringManager.h"
#include "win/Time.h"
#include "win/Window.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// Open reads this once and then sets it back to the main page, so a chosen start page applies to a
// single opening.
uint32_t g_uStartPage = CMainMenu::PAGE_MAIN;

IFrontEndSound* Sound() { return GetFrontEndServices().sound; }

// The server is looked up by name on each call and may be null.
ISkarnelServer* Server() { return NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"); }

// The menu's messages stand in the middle of the page's panel, clear of the planks.
void PlaceInPanel(CBaseControl* box) {
  NPlexa::CDrawable* screen = box->GetScreen();
  if (!screen || !HasLayoutTemplate("ML_MenuScreen")) return PlaceDialog(box, false);
  const NPlexa::CPoint at = GetLayoutPos("ML_MenuScreen");
  const NPlexa::CRect panel = GetLayoutRect("ML_MenuScreen");
  // The box is centred in the panel. For example, a 600-wide panel and a 400-wide box put it at
  // at.x + 100.
  screen->SetAbsPos(NPlexa::CPoint{at.x + (panel.AbsWidth() - screen->Width()) / 2,
                                   at.y + (panel.AbsHeight() - screen->Height()) / 2});
}
}  // namespace

SFrontEndServices& GetFrontEndServices() {
  static SFrontEndServices services;
  return services;
}

// Close brings every field to its closed state; with nothing open each CloseScreen returns early.
CMainMenu::CMainMenu() { Close(); }

CMainMenu::~CMainMenu() { Close(); }

bool CMainMenu::CanStartNewGame() { return GetFrontEndServices().newGame != nullptr; }
void CMainMenu::SetStartPage(uint32_t page) { g_uStartPage = page; }
uint32_t CMainMenu::StartPage() { return g_uStartPage; }

int32_t& CMainMenu::TownSceneCounter() {
  // A function-local static, so its count survives Close and every later Open.
  static int32_t counter = kTownSceneWeight;
  return counter;
}

void CMainMenu::Open(bool inGame, bool saveAllowed, bool loadAllowed) {
  // A second Open while the menu is open is ignored.
  if (m_screen) return;
  m_inGame = inGame;
  m_saveAllowed = saveAllowed;
  m_loadAllowed = loadAllowed;
  // The sequencer is made first so the screen's transition signal and m_pageBuilt can be tied to
  // its Next.
  m_sequencer = std::make_unique<StepSequencer>();
  m_screen = std::make_unique<CMainMenuScreen>(this);
  m_screen->Setup(nullptr);
  m_screen->ConnectTransitionFinished(sigc::mem_fun(*m_sequencer, &StepSequencer::Next));
  if (m_screen->GetScreen()) m_screen->GetScreen()->ToFront();
  m_board = std::make_unique<CMenuBoard>();
  m_board->Setup(nullptr);
  if (NPlexa::CDrawable* board = m_board->GetScreen()) {
    board->Show(false);
    board->ToFront();
  }
  m_pageBuilt.connect(sigc::mem_fun(*m_sequencer, &StepSequencer::Next));
  m_screen->SetBoard(m_board.get());
  m_screen->SetShowMode(inGame ? CMainMenuScreen::SHOW_STILL : CMainMenuScreen::SHOW_HARBOUR);
  m_screen->Layout();
  if (inGame) {
    GoToPage(PAGE_IN_GAME);
    return;
  }
  // Over a running game the menu music is not started.
  if (IFrontEndSound* sound = Sound()) sound->StartMenuMusic();
  if (g_uStartPage == PAGE_MAIN) {
    ShowMainPage(true);
  } else {
    GoToPage(g_uStartPage);
    g_uStartPage = PAGE_MAIN;
  }
}

void CMainMenu::Logic() {
  if (m_progress) m_progress->Update();
  // A pending delay ends once the elapsed time reaches its length, and then the sequencer moves on
  // exactly once.
  if (m_sequencer && m_delayPending && win::timeGetTime() - m_delayStart >= m_delayLength) {
    m_delayPending = false;
    m_sequencer->Next();
  }
  if (m_screen) m_screen->Update();
  if (m_board) m_board->Update();
}

template <class T>
void CMainMenu::CloseScreen(std::unique_ptr<T>& screen) {
  if (!screen) return;
  // Out of the stage first, so that nothing moves a screen that is gone.
  if (m_screen) {
    if (m_screen->Panel() == screen.get()) m_screen->ForgetPanel();
    if (m_screen->InfoPanel() == screen.get()) m_screen->HideInfoPanel(false);
  }
  std::unique_ptr<T> closing = std::move(screen);
  closing->Close();
}

void CMainMenu::Close() {
  // Both flags are cleared first so that CloseSubScreens closes the setup and the info panels as
  // well.
  m_keepInfoPanel = false;
  m_gameplayFromSetup = false;
  // Sub-screens close while m_page still names the open page, so the logo is written and the
  // options saved before the stage goes.
  CloseSubScreens();
  if (m_screen) {
    std::unique_ptr<CMainMenuScreen> screen = std::move(m_screen);
    screen->Close();
  }
  CloseScreen(m_board);
  CloseScreen(m_progress);
  if (m_sequencer) {
    std::unique_ptr<StepSequencer> sequencer = std::move(m_sequencer);
    sequencer->Clear();
  }
  m_inGame = false;
  m_scenarioFlow = false;
  m_saveAllowed = false;
  m_loadAllowed = false;
  m_delayPending = false;
  m_page = PAGE_NONE;
  m_previousPage = PAGE_NONE;
  m_pageBuilt.clear();
  m_backToGameDone = false;
}

template <class T, class... Args>
T* CMainMenu::PagePanel(std::unique_ptr<T>& screen, int kind, Args... args) {
  if (!screen) {
    screen = std::make_unique<T>(args...);
    screen->Setup(nullptr);
  }
  m_screen->SetPanel(screen.get(), kind);
  return screen.get();
}

void CMainMenu::CloseSubScreens() {
  // The logo chosen on the gameplay page is taken whenever the page is left, before the
  // options are written.
  if (m_page == PAGE_GAMEPLAY && m_gameplay) m_gameplay->WriteLogo();
  // The setup panel survives a trip to the gameplay page, so its settings are still there on
  // return.
  if (!m_gameplayFromSetup) CloseScreen(m_setup);
  CloseScreen(m_saveLoad);
  CloseScreen(m_graphics);
  CloseScreen(m_gameplay);
  CloseScreen(m_sound);
  CloseScreen(m_keyboard);
  CloseScreen(m_scenarioChoice);
  CloseScreen(m_credits);
  if (!m_keepInfoPanel) {
    CloseScreen(m_scenarioInfo);
    CloseScreen(m_savegameInfo);
  }
  CloseMessage();
  CloseScreen(m_loadingScreen);
  // Called from BuildPage, m_page is still the page being left, so the options are saved on
  // leaving these pages.
  if (m_page == PAGE_OPTIONS || m_page == PAGE_GAMEPLAY) {
    COptions& options = GetOptions();
    options.Gather();
    options.Save();
  }
}

void CMainMenu::SetDelay(uint32_t milliseconds) {
  m_delayPending = true;
  m_delayStart = win::timeGetTime();
  m_delayLength = milliseconds;
}

void CMainMenu::QueuePageChange(uint32_t page, bool keepInfo) {
  m_sequencer->AddStep(1, [this, keepInfo] { m_screen->PanelsOut(keepInfo); });
  m_sequencer->AddStep(2, [this] { SetDelay(100); });
  m_sequencer->AddStep(3, [this, page] { BuildPage(page); });
  m_sequencer->AddStep(4, [this, keepInfo] { m_screen->PanelsIn(keepInfo); });
}

void CMainMenu::GoToPage(uint32_t page) {
  if (!m_sequencer || !m_screen) return;
  // Clearing drops any steps still queued, so a later click replaces a change under way.
  m_sequencer->Clear();
  QueuePageChange(page, false);
  m_sequencer->Start();
}

void CMainMenu::ShowMainPage(bool withDelay) {
  if (!m_sequencer || !m_screen) return;
  m_sequencer->Clear();
  // The 750 ms pause comes only from Open's first showing of the main page.
  if (withDelay) m_sequencer->AddStep(0, [this] { SetDelay(750); });
  QueuePageChange(PAGE_MAIN, false);
  m_sequencer->Start();
}

void CMainMenu::ShowNewGame() {
  if (!m_sequencer || !m_screen) return;
  // The chosen scenario is applied before the setup page refreshes from it.
  if (m_scenarioChoice && m_scenarioFlow) m_scenarioChoice->ApplySelected();
  if (m_setup) m_setup->Update();
  // In the scenario flow the info panel stays up across the change to the new game page.
  m_keepInfoPanel = m_scenarioFlow;
  m_sequencer->Clear();
  QueuePageChange(PAGE_NEW_GAME, m_scenarioFlow);
  m_sequencer->Start();
}

void CMainMenu::ShowSaveLoad() {
  if (!m_sequencer || !m_screen) return;
  m_sequencer->Clear();
  QueuePageChange(PAGE_SAVE_LOAD, false);
  // Stays current until the next change clears it.
  m_sequencer->AddStep(5, [this] { RefreshSaveLoad(); });
  m_sequencer->Start();
}

void CMainMenu::RefreshSaveLoad() {
  if (m_saveLoad) m_saveLoad->RefreshList();
}

void CMainMenu::BackToGame() {
  if (!m_sequencer || !m_screen) return;
  m_sequencer->Clear();
  // No page is built here. After the panels are out, only m_backToGameDone is set.
  m_sequencer->AddStep(11, [this] { m_screen->PanelsOut(false); });
  m_sequencer->AddStep(10, [this] { m_backToGameDone = true; });
  m_sequencer->Start();
}

void CMainMenu::GoToGameplayOptions() {
  // Remembered so CloseSubScreens keeps the setup panel while the gameplay page is open.
  m_gameplayFromSetup = m_page == PAGE_NEW_GAME;
  GoToPage(PAGE_GAMEPLAY);
}

void CMainMenu::Back() {
  if (m_inGame)
    GoToPage(PAGE_IN_GAME);
  else
    ShowMainPage(false);
}

void CMainMenu::AddPlank(int32_t id, bool isLong, const char* key, const sigc::slot<void()>& action) {
  m_board->AddButton(id, isLong, Text(key), action);
}

void CMainMenu::BuildPage(uint32_t page) {
  // The gameplay page's OK plank reads this to go back to where it came from.
  m_previousPage = m_page;
  if (m_screen) {
    m_screen->ForgetPanel();
    if (!m_keepInfoPanel) m_screen->HideInfoPanel(false);
  }
  CloseSubScreens();
  if (m_board) m_board->ClearButtons();
  if (m_progress && m_progress->GetScreen()) m_progress->GetScreen()->Show(false);
  m_page = page;
  if (m_screen && page != PAGE_MAIN) m_screen->ShowLogo(false);
  if (!m_board || !m_screen) {
    // The signal is still emitted so the sequencer is not left waiting.
    m_pageBuilt.emit();
    return;
  }
  // Makes a slot that always goes to the page p given here.
  auto go = [this](uint32_t p) { return [this, p] { GoToPage(p); }; };
  auto back = [this] { Back(); };
  switch (page) {
    case PAGE_MAIN:
      AddPlank(BUTTON_FREE_GAME, false, "IDCV_MM_FREEGAME", [this] { ShowNewGame(); });
      AddPlank(BUTTON_SCENARIO, false, "IDCV_MM_SZENARIO", go(PAGE_SCENARIO));
      AddPlank(BUTTON_SAVE_LOAD, false, "IDCV_MM_LOAD", [this] { ShowSaveLoad(); });
      AddPlank(BUTTON_OPTIONS, false, "IDCV_MM_OPTIONS", go(PAGE_OPTIONS));
      AddPlank(BUTTON_CREDITS, false, "IDCV_MM_CREDITS", go(PAGE_CREDITS));
      AddPlank(BUTTON_EXIT, true, "IDCV_MM_EXIT", [this] { AskQuit(false); });
      m_scenarioFlow = false;
      m_inGame = false;
      // Back on the main page there is no game or scenario flow, and the game info is reset.
      GetGameInfo().Reset();
      m_board->EnableButton(BUTTON_SAVE_LOAD, m_loadAllowed || m_saveAllowed);
      m_screen->SetPanel(nullptr, CMainMenuScreen::PANEL_MENU);
      m_screen->ShowVersion(true);
      m_screen->ShowLogo(true);
      break;
    case PAGE_IN_GAME:
      AddPlank(BUTTON_QUICKSAVE, false, "IDCV_MM_QUICKSAVE", [this] { QuickSave(); });
      // The label is "load" only when loading is allowed and saving is not; every other case shows
      // save/load.
      AddPlank(BUTTON_SAVE_LOAD, false, m_saveAllowed || !m_loadAllowed ? "IDCV_MM_SAVELOAD" : "IDCV_MM_LOAD",
               [this] { ShowSaveLoad(); });
      AddPlank(BUTTON_OPTIONS, false, "IDCV_MM_OPTIONS", go(PAGE_OPTIONS));
      AddPlank(BUTTON_LEAVE, false, "IDCV_MM_QUIT", [this] { AskLeave(true); });
      AddPlank(BUTTON_EXIT, false, "IDCV_MM_EXIT", [this] { AskQuit(true); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_BACK_TO_GAME", [this] { BackToGame(); });
      m_board->EnableButton(BUTTON_SAVE_LOAD, m_loadAllowed || m_saveAllowed);
      m_board->EnableButton(BUTTON_QUICKSAVE, m_saveAllowed);
      m_screen->SetPanel(nullptr, CMainMenuScreen::PANEL_MENU);
      m_screen->ShowVersion(false);
      break;
    case PAGE_SAVE_LOAD: {
      // inGame is captured by value, so the Load plank keeps the mode the page was built in.
      const bool inGame = m_inGame;
      AddPlank(BUTTON_LOAD, false, "IDCV_MM_LOAD", [this, inGame] {
        if (m_saveLoad) m_saveLoad->Load(inGame);
      });
      // The load and save planks start disabled; UpdateBoardButton at the end hands them to the
      // save/load screen to set.
      m_board->EnableButton(BUTTON_LOAD, false);
      if (m_inGame) {
        AddPlank(BUTTON_SAVE, false, "IDCV_MM_SAVE", [this] {
          if (m_saveLoad) m_saveLoad->Save(true, u"");
        });
        m_board->EnableButton(BUTTON_SAVE, false);
      }
      AddPlank(BUTTON_DELETE, false, "IDCV_MM_DELETE", [this] {
        if (m_saveLoad) m_saveLoad->Delete(true);
      });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_BACK", back);
      // The info panel is made before the save/load screen so that screen can be given it. It
      // stays hidden until shown.
      if (!m_savegameInfo) {
        m_savegameInfo = std::make_unique<CSavegameInfoPanel>();
        m_savegameInfo->Setup(nullptr);
        if (m_savegameInfo->GetScreen()) m_savegameInfo->GetScreen()->Show(false);
      }
      if (!m_saveLoad) {
        m_saveLoad = std::make_unique<CSaveLoadScreen>(this);
        m_saveLoad->SetBoard(m_board.get());
        m_saveLoad->SetInfoPanel(m_savegameInfo.get());
        m_saveLoad->Setup(nullptr);
      }
      m_saveLoad->ShowNameEdit(m_inGame && m_saveAllowed);
      m_screen->SetPanel(m_saveLoad.get(), CMainMenuScreen::PANEL_MENU);
      for (int32_t id : {BUTTON_LOAD, BUTTON_SAVE, BUTTON_DELETE}) m_saveLoad->UpdateBoardButton(uint32_t(id));
      break;
    }
    case PAGE_SCENARIO:
      AddPlank(BUTTON_START, false, "IDCV_MM_EINSTELLUNGEN", [this] { ShowNewGame(); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_BACK", back);
      m_scenarioFlow = true;
      if (!m_scenarioInfo) {
        m_scenarioInfo = std::make_unique<CScenarioInfoPanel>();
        m_scenarioInfo->Setup(nullptr);
        if (m_scenarioInfo->GetScreen()) m_scenarioInfo->GetScreen()->Show(false);
      }
      if (!m_scenarioChoice) {
        m_scenarioChoice = std::make_unique<CScenarioChoice>(this);
        m_scenarioChoice->SetBoard(m_board.get());
        m_scenarioChoice->SetInfoPanel(m_scenarioInfo.get());
        m_scenarioChoice->Setup(nullptr);
      }
      m_screen->SetPanel(m_scenarioChoice.get(), CMainMenuScreen::PANEL_SCENARIO);
      break;
    case PAGE_NEW_GAME:
      AddPlank(BUTTON_START, false, "IDCV_MM_STARTGAME", [this] { StartGameSequence(); });
      AddPlank(BUTTON_GAMEPLAY, false, "IDCV_MM_GAMEPLAY", [this] { GoToGameplayOptions(); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_BACK", [this] {
        if (m_scenarioFlow)
          GoToPage(PAGE_SCENARIO);
        else
          ShowMainPage(false);
      });
      if (!m_setup) {
        m_setup = std::make_unique<CNewGameSetup>(m_board.get(), this);
        m_setup->Setup(nullptr);
      } else {
        // A kept setup panel is refreshed rather than rebuilt.
        m_setup->Update();
      }
      m_screen->SetPanel(m_setup.get(), CMainMenuScreen::PANEL_MENU);
      // Reset so the next page change closes the setup and info panels as usual.
      m_keepInfoPanel = false;
      m_gameplayFromSetup = false;
      break;
    case PAGE_OPTIONS:
      AddPlank(BUTTON_GRAPHICS, false, "IDCV_MM_GRAFIK", go(PAGE_GRAPHICS));
      AddPlank(BUTTON_SOUND, false, "IDCV_MM_SOUND", go(PAGE_SOUND));
      AddPlank(BUTTON_GAMEPLAY, false, "IDCV_MM_GAMEPLAY", [this] { GoToGameplayOptions(); });
      AddPlank(BUTTON_KEYBOARD, false, "IDCV_MM_TASTATUR", go(PAGE_KEYBOARD));
      AddPlank(BUTTON_BACK, true, "IDCV_MM_BACK", back);
      m_screen->SetPanel(nullptr, CMainMenuScreen::PANEL_MENU);
      break;
    case PAGE_SOUND: {
      CSoundOptions* sound = PagePanel(m_sound, CMainMenuScreen::PANEL_MENU);
      AddPlank(BUTTON_DEFAULTS, false, "IDCV_MM_STANDARD", [sound] { sound->SetDefaults(); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_OK", go(PAGE_OPTIONS));
      break;
    }
    case PAGE_GRAPHICS: {
      CGraphicsOptions* graphics = PagePanel(m_graphics, CMainMenuScreen::PANEL_MENU);
      AddPlank(BUTTON_DEFAULTS, false, "IDCV_MM_STANDARD", [graphics] { graphics->SetDefaults(); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_OK", go(PAGE_OPTIONS));
      break;
    }
    case PAGE_KEYBOARD: {
      CKeyboardOptions* keyboard = PagePanel(m_keyboard, CMainMenuScreen::PANEL_MENU, this);
      AddPlank(BUTTON_DEFAULTS, false, "IDCV_MM_STANDARD", [keyboard] { keyboard->SetDefaults(); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_OK", go(PAGE_OPTIONS));
      break;
    }
    case PAGE_GAMEPLAY: {
      CGameplayOptions* gameplay = PagePanel(m_gameplay, CMainMenuScreen::PANEL_MENU, this);
      AddPlank(BUTTON_DEFAULTS, false, "IDCV_MM_STANDARD", [gameplay] { gameplay->ResetToDefaults(); });
      AddPlank(BUTTON_BACK, true, "IDCV_MM_OK", [this] {
        // Coming from the new game page, OK returns there; otherwise it goes to the options.
        if (m_previousPage == PAGE_NEW_GAME)
          ShowNewGame();
        else
          GoToPage(PAGE_OPTIONS);
      });
      break;
    }
    // The loading page adds no planks; it only shows the progress panel in front.
    case PAGE_LOADING:
      if (!m_progress) {
        m_progress = std::make_unique<CProgressControl>();
        m_progress->Setup(nullptr);
      }
      if (m_progress->GetScreen()) {
        m_progress->GetScreen()->Show(true);
        m_progress->GetScreen()->ToFront();
      }
      m_screen->SetProgressPanel(m_progress.get());
      m_screen->ShowVersion(false);
      break;
    case PAGE_CREDITS:
      AddPlank(BUTTON_BACK, true, "IDCV_MM_BACK", [this] { ShowMainPage(false); });
      PagePanel(m_credits, CMainMenuScreen::PANEL_CREDITS, this);
      break;
    default: break;
  }
  m_pageBuilt.emit();
}

void CMainMenu::QuickSave() {
  // On a failed quicksave the menu stays open. On success the game gets a message and the menu
  // closes.
  if (!GetSynchronisation().QuickSave()) {
    // Said as the save page says it; the menu stays for the player's next choice.
    if (CGenericDialog* box = ShowMessage(Text("IDCV_SOG_SPEICHERN_MISSLUNGEN")))
      box->AddButton(2, Text("IDCV_OK"), true, [this] { CloseMessage(); });
    return;
  }
  if (IFrontEndGame* game = GetFrontEndServices().game) game->AddMessage(Text("IDCV_MM_SPIEL_GESPEICHERT"));
  BackToGame();
}

void CMainMenu::AskQuit(bool ask) {
  if (ask) {
    CGenericDialog* box = ShowMessage(Text("IDCV_CV2"), Text("IDCV_MM_SURE_QUIT"));
    if (!box) return;
    box->AddButton(2, Text("IDCV_JA"), true, [this] { AskQuit(false); });
    box->AddButton(2, Text("IDCV_NEIN"), true, [this] { CloseMessage(); });
    return;
  }
  // An autosave runs only over a game the world lets save, and only in view modes 1 and 2.
  if (m_inGame && GetWelt().CanSaveGame()) {
    IFrontEndGame* game = GetFrontEndServices().game;
    const uint32_t mode = game ? game->GetViewMode() : 0;
    if (mode == 1 || mode == 2) GetSynchronisation().AutoSave();
  }
  if (IMainGameState* mainGame = GetMainGameState()) mainGame->Leave();
  // A quit from the menu is an orderly end, like closing the window.
  win::PostQuitMessage(0);
}

void CMainMenu::AskLeave(bool ask) {
  if (ask) {
    CGenericDialog* box = ShowMessage(Text("IDCV_CV2"), Text("IDCV_MM_SURE_LEAVE"));
    if (!box) return;
    box->AddButton(2, Text("IDCV_JA"), true, [this] { AskLeave(false); });
    box->AddButton(2, Text("IDCV_NEIN"), true, [this] { CloseMessage(); });
    // Saved while the question is open, whatever the answer.
    GetSynchronisation().AutoSave();
    return;
  }
  // On yes, all sound stops and the server switches to its "StartMenu" client.
  if (IFrontEndSound* sound = Sound()) sound->StopAll();
  if (ISkarnelServer* server = Server()) server->SelectClient("StartMenu");
}

CGenericDialog* CMainMenu::ShowMessage(const std::u16string& caption, const std::u16string& text,
                                       const sigc::slot<void()>& closed) {
  // Only one message at a time. A second request gets null, which every caller here checks.
  if (m_message) return nullptr;
  m_message = std::make_unique<CGenericDialog>();
  CGenericDialog* box = m_message.get();
  box->SetSizeVariant(2);
  box->Setup(nullptr);
  box->SetAutoHeight(false);
  box->ShowFootLine(false);
  box->SetMargin(15);
  box->SetModal(true);
  box->ConnectCloseRequest([this] { CloseMessage(); });
  if (closed) box->ConnectClosed(closed);
  box->SetText(text);
  // An empty caption hides the caption line.
  if (caption.empty())
    box->ShowCaption(false);
  else
    box->SetCaption(caption);
  PlaceInPanel(box);
  return box;
}

CGenericDialog* CMainMenu::ShowMessage(const std::u16string& text, const sigc::slot<void()>& closed) {
  return ShowMessage(std::u16string(), text, closed);
}

void CMainMenu::CloseMessage() {
  if (!m_message) return;
  // Out of the field first: closing may run a step that asks for the box again.
  std::unique_ptr<CGenericDialog> box = std::move(m_message);
  box->SetModal(false);
  box->Close();
}

void CMainMenu::ShowNotice(const std::u16string& text) {
  sigc::slot<void()> closed;
  // Closing the notice advances the sequencer, so a notice shown inside a sequence holds it until
  // the player answers.
  if (m_sequencer) closed = sigc::mem_fun(*m_sequencer, &StepSequencer::Next);
  CGenericDialog* box = ShowMessage(text, closed);
  if (box) box->AddButton(2, Text("IDCV_OK"), true, [this] { CloseMessage(); });
}

void CMainMenu::OnEscape() {
  if (m_inGame) {
    // Escape while the planks roll up is ignored, so Back to game does not restart a closing
    // already under way.
    if (m_board && m_board->State() != CMenuBoard::STATE_ROLLING_UP) BackToGame();
    return;
  }
  // Outside a game Escape acts as the page's Back plank.
  if (m_board) m_board->PressButton(BUTTON_BACK);
}
