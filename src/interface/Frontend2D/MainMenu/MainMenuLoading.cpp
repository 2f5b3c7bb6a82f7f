// The loading sequence of the main menu: from the new-game page or from the save and load
// screen into the running game, with the weighted hourglass, the menu music fading as the
// sand runs, the switch to the main game and a failed load.

#include <functional>

#include "Base/ProgramObjects.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/LoadTimes.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MainMenuScreen.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Simulation/GameInfo.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/StringManager.h"
#include "win/Time.h"

namespace {
IFrontEndSound* Sound() { return GetFrontEndServices().sound; }
ISkarnelServer* Server() { return NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"); }

// A step's work, its real time counted for the log under the stage's name.
CProgressControl::WorkSlot Timed(const char* stage, std::function<int32_t()> work) {
  return [stage, work = std::move(work)] {
    const CLoadTimes::Clock::time_point start = CLoadTimes::Clock::now();
    const int32_t progress = work();
    GetLoadTimes().AddWork(stage, CLoadTimes::Clock::now() - start);
    return progress;
  };
}

// The pre-run takes 720 steps of 32 ticks: a frame runs as many as fit in its budget (and at
// most 64, whatever the clock says), so the sand still moves while ninety days pass in seconds.
int32_t PreRunFrame() {
  const uint32_t started = win::timeGetTime();
  int32_t report = 0;
  for (int step = 0; step < 64; ++step) {
    report = GetSynchronisation().PreRunStep();
    if (report < 0 || report >= CMainMenu::kPreRunWeight || win::timeGetTime() - started >= CMainMenu::kFrameBudget) break;
  }
  return report;
}
}  // namespace

void CMainMenu::StartGameSequence() {
  if (!m_sequencer || !m_screen || !CanStartNewGame()) return;
  GetLoadTimes().Start("New game");
  m_sequencer->Clear();
  if (m_setup) m_setup->Commit();
  m_sequencer->ConnectFinished(sigc::mem_fun(*this, &CMainMenu::SwitchToMainGame));
  m_sequencer->AddStep(1, [this] { m_screen->PanelsOut(false); });
  m_sequencer->AddStep(2, [this] { SetDelay(250); });
  m_sequencer->AddStep(3, [this] { FreezeBackground(); });
  m_sequencer->AddStep(4, [this] { BuildPage(PAGE_LOADING); });
  m_sequencer->AddStep(5, [this] { RunLoading(); });
  m_sequencer->Start();
}

void CMainMenu::FreezeBackground() {
  if (m_screen) m_screen->ShowBackground(false);
  if (m_sequencer) m_sequencer->Next();
}

void CMainMenu::RunLoading() {
  if (!m_progress || !m_sequencer) return;
  IFrontEndSound* sound = Sound();
  m_savedVolume = sound ? sound->GetVolume(0) : 0;
  GetLoadTimes().Mark("menu sequence");
  m_progress->Clear();
  m_progress->ConnectProgress([this](int progress) { FadeMusic(uint32_t(progress)); });
  // The new world is seeded from the clock: equal seeds and choices would build equal worlds.
  if (INewGameSteps* steps = GetFrontEndServices().newGame) steps->Begin(win::timeGetTime());
  m_progress->AddStep(
      101, Timed("new world", [] { return GetFrontEndServices().newGame ? GetFrontEndServices().newGame->NewGameStep() : -1; }),
      kNewGameWeight);
  m_progress->AddStep(100, Timed("pre-run", [] { return PreRunFrame(); }), kPreRunWeight);
  m_progress->AddStep(102, Timed("start of play", [this] { return StartPlayStep(); }), kStartPlayWeight);
  m_progress->AddStep(103, Timed("town scene", [this] { return TownSceneStep(); }), kTownSceneWeight);
  m_progress->ConnectFinished(sigc::mem_fun(*m_sequencer, &StepSequencer::Next));
  m_progress->Start();
}

int32_t CMainMenu::StartPlayStep() {
  if (INewGameSteps* steps = GetFrontEndServices().newGame) steps->StartPlay();
  return kStartPlayWeight;
}

int32_t CMainMenu::TownSceneStep() {
  int32_t& counter = TownSceneCounter();
  ITownSceneLoader* loader = GetFrontEndServices().townScene;
  if (counter >= kTownSceneWeight) {
    counter = 0;
    // The game information keeps the town the view opens in; anything else is no town.
    const CStadtHandle town(static_cast<uint32_t>(GetGameInfo().m_iTown));
    if (loader) loader->EnterTown(town);
  }
  // Without the town view a stage has nothing to load, but it counts.
  if (loader) loader->RunStage(counter);
  return ++counter;
}

void CMainMenu::FadeMusic(uint32_t progress) {
  if (m_inGame || !m_progress || !m_progress->Hourglass()) return;
  const uint32_t maximum = m_progress->Hourglass()->Maximum();
  if (maximum == 0) return;
  const uint32_t volume = m_savedVolume;
  const uint8_t drop = uint8_t(uint32_t(progress) * volume / maximum);
  IFrontEndSound* sound = Sound();
  if (!sound) return;
  sound->SetVolume(0, uint8_t(volume - drop));
  if (drop == volume) {
    // Silent at the end: stopped, and the volume setting as it was.
    sound->StopAll();
    sound->SetVolume(0, uint8_t(volume));
  }
}

void CMainMenu::SwitchToMainGame() {
  GetLoadTimes().Mark("hourglass");
  GetSynchronisation().EnterMainGame();
  if (ISkarnelServer* server = Server()) server->SelectClient("MainGame");
}

void CMainMenu::LoadGame(const std::string& name) {
  if (!m_sequencer || !m_screen) return;
  CloseMessage();
  m_sequencer->Clear();
  if (m_inGame) {
    GetLoadTimes().Start("Loading \"" + name + "\" in the game");
    m_sequencer->ConnectFinished(sigc::mem_fun(*this, &CMainMenu::BackToGame));
    m_sequencer->AddStep(1, [this] { m_screen->PanelsOut(false); });
    m_sequencer->AddStep(2, [this] { ShowLoadingScreen(); });
    m_sequencer->AddStep(3, [this] { SetDelay(100); });
    m_sequencer->AddStep(4, [this, name] { LoadInGame(name); });
  } else {
    GetLoadTimes().Start("Loading \"" + name + "\"");
    m_sequencer->ConnectFinished(sigc::mem_fun(*this, &CMainMenu::SwitchToMainGame));
    m_sequencer->AddStep(1, [this] { m_screen->PanelsOut(false); });
    m_sequencer->AddStep(3, [this] { SetDelay(250); });
    m_sequencer->AddStep(4, [this] { FreezeBackground(); });
    m_sequencer->AddStep(5, [this] { BuildPage(PAGE_LOADING); });
    m_sequencer->AddStep(6, [this, name] { LoadFromMenu(name); });
  }
  m_sequencer->Start();
}

void CMainMenu::ShowLoadingScreen() {
  if (!m_loadingScreen)
    m_loadingScreen = std::make_unique<CBaseControl>();
  else
    m_loadingScreen->Close();
  m_loadingScreen->SetupFromFile(nullptr, kLoadingScreen);
  PlaceDialog(m_loadingScreen.get(), true);
  if (m_sequencer) m_sequencer->Next();
}

void CMainMenu::LoadFromMenu(const std::string& name) {
  if (!m_progress || !m_sequencer) return;
  IFrontEndSound* sound = Sound();
  m_savedVolume = sound ? sound->GetVolume(0) : 0;
  GetLoadTimes().Mark("menu sequence");
  m_progress->Clear();
  m_progress->ConnectProgress([this](int progress) { FadeMusic(uint32_t(progress)); });
  m_progress->ConnectFailed(sigc::mem_fun(*this, &CMainMenu::LoadFailed));
  m_progress->AddStep(3, Timed("load", [name] { return GetSynchronisation().LoadStep(name); }), kLoadWeight);
  m_progress->ConnectFinished(sigc::mem_fun(*m_sequencer, &StepSequencer::Next));
  m_progress->Start();
}

void CMainMenu::LoadInGame(const std::string& name) {
  GetLoadTimes().Mark("menu sequence");
  IFrontEndGame* game = GetFrontEndServices().game;
  if (game) game->PrepareLoad();
  if (IFrontEndSound* sound = Sound()) sound->StopAll();
  if (!Timed("load", [&name] { return GetSynchronisation().LoadGame(name) ? 1 : 0; })()) {
    LoadFailed();
    return;
  }
  const CGameInfo& info = GetGameInfo();
  if (game) game->ShowLoadedGame(CStadtHandle(static_cast<uint32_t>(info.m_iTown)), info.m_uViewX, info.m_uViewY,
                                 info.m_SelectedConvoy);
  if (m_sequencer) m_sequencer->Next();
  if (game) game->RefreshAfterLoad();
  GetLoadTimes().GameShown();
  if (IMainGameState* mainGame = GetMainGameState()) mainGame->ResumeGame();
}

void CMainMenu::LoadFailed() {
  if (!m_sequencer || !m_screen) return;
  if (!m_inGame) {
    if (IFrontEndSound* sound = Sound()) sound->SetVolume(0, m_savedVolume);
    m_screen->ShowBackground(true);
  }
  if (m_progress) m_progress->Stop();
  m_sequencer->Clear();
  m_sequencer->AddStep(1, [this] { ShowNotice(NPlexa::g_pStringMgr->GetText("IDCV_SOG_LOAD_FAILED")); });
  m_sequencer->AddStep(3, [this] { m_screen->PanelsOut(false); });
  if (m_inGame) {
    // The running game is gone: the way leads to the start menu.
    m_inGame = false;
    m_sequencer->AddStep(4, [this] { AskLeave(false); });
  } else {
    m_sequencer->AddStep(4, [this] { BuildPage(PAGE_SAVE_LOAD); });
    m_sequencer->AddStep(5, [this] { m_screen->PanelsIn(false); });
    m_sequencer->AddStep(6, [this] { RefreshSaveLoad(); });
  }
  m_sequencer->Start();
}
