#pragma once
// The start-menu state: the state of the main menu before a game runs. Its initialisation
// prepares what the whole program needs: the game's own drawable classes, the hotkey table with
// its default keys, the sound set-ups and the options file, which its end writes back. Entering
// it opens the main menu (made once, kept for the whole run); its logic steps the menu and the
// sound.

#include <cstdint>
#include <memory>

#include "plexa/SkarnelClient.h"

class CMainMenu;

class CStartMenu : public NPlexa::CW32SkarnelClient {
 public:
  CStartMenu();
  ~CStartMenu() override;

  void Init() override;
  void Exit() override;
  void Enter() override;
  void Leave() override;
  void Logic() override;
  void Render() override;
  void Setup(NSkarnel::PresentationParameters& params) override;
  void OnExitResources() override;
  void OnInitResources() override;
  // The library's two further hooks open and close the sound output.
  void OnStartup() override;
  void OnShutdown() override;
  bool IsEntered() const { return m_entered; }
  // The one main menu, made at the first entry and kept for the whole run. Over the running
  // game the game menu opens it on its in-game page and closes it once IsBackToGameDone();
  // the main game steps it while it is open there, and the start menu closes it when it is
  // entered again.
  CMainMenu* FrontEnd() const { return m_frontEnd.get(); }

 private:
  std::unique_ptr<CMainMenu> m_frontEnd;
  bool m_entered = false;
  // From the end of Init, once the options are read and handed to their owners, to the end of
  // Exit: only then are the hotkey table's keys and the sound managers' levels the player's
  // settings, and only then are they written back.
  bool m_optionsInForce = false;
  // The sound effects count their time from the previous logic step of this state.
  bool m_effectsClockStarted = false;
  uint32_t m_previousLogicTime = 0;
};

CStartMenu* GetStartMenu();

// Gives the text formatting the interface's measures: the width of a line of text in a font
// (the default font for none) and the name of the key the hotkey table binds to an action.
void ConnectTextFormatHooks();
