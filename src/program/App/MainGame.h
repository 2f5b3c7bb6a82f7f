#pragma once
// The main-game state: the state in which a game is played. Each logic step drives the
// simulation and the media in a fixed order; entering it opens the game screen and resumes
// the game, leaving it discards the game.

#include <cstdint>

#include "Frontend2D/Drawables/GameStates.h"
#include "plexa/SkarnelClient.h"

class ISkarnelServer;

class CMainGame : public IMainGameState {
 public:
  // The cursor shown in the main game.
  static constexpr int kCursor = 155;
  static constexpr uint32_t kRefreshInterval = 500;

  CMainGame();

  void Init() override;
  void Exit() override;
  void Enter() override;
  void Leave() override;
  void Render() override;
  void Logic() override;
  void Setup(NSkarnel::PresentationParameters& params) override;
  void OnExitResources() override;
  void OnInitResources() override;

  // The menus pause and resume the game through these.
  void ResumeGame() override;
  void PauseGame() override;
  bool IsGameRunning() const override;
  void RedrawWithoutTooltip() override;
  virtual void OpenGameScreen();
  virtual void CloseGameScreen();

  bool IsEntered() const { return m_bEntered; }
  // 0 1024 x 768, 1 1280 x 1024, another value the server's 800 x 600.
  int GetDisplaySize() const override { return m_iDisplaySize; }

 private:
  ISkarnelServer* m_pServer = nullptr;
  bool m_bEntered = false;
  int m_iDisplaySize = 0;
  uint32_t m_uLastRefreshGameTime = 0;
  uint32_t m_uLastRefreshClock = 0;
};

// The single instance, made on first use.
CMainGame*& GetMainGame();
void DestroyMainGame();

// The save the entry point makes of a running game when a fault ends the program. Throws
// when the save was not written, so that the report says it failed.
void SaveCrashGame(const char* name);
