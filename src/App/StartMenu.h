#pragma once
// The start-menu state. Its initialisation prepares what the whole program needs: the game's
// own drawable classes, the hotkey table with its default keys and the options file. Its
// front end (main menu, options, loading and saving, new-game set-up) is built on top of it;
// until its menus come, the program starts a new game from the start menu (the loading
// sequence runs in its logic) and shows the empty window meanwhile.

#include "plexa/SkarnelClient.h"

class CStartMenu : public NPlexa::CW32SkarnelClient {
 public:
  void Init() override;
  void Enter() override;
  void Leave() override;
  // Steps the front end: the loading sequence while one runs.
  void Logic() override;
  void Setup(NSkarnel::PresentationParameters& params) override;
  void OnExitResources() override;
  void OnInitResources() override;
  bool IsEntered() const { return m_entered; }

 private:
  bool m_entered = false;
};

CStartMenu* GetStartMenu();

// Gives the text formatting the interface's measures: the width of a line of text in a font
// (the default font for none) and the name of the key the hotkey table binds to an action.
void ConnectTextFormatHooks();
