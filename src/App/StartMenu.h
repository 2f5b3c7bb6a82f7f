#pragma once
// The start-menu state. Its front end (main menu, options, loading and saving, new-game
// set-up) is built on top of it; until then it shows the empty window.

#include "plexa/SkarnelClient.h"

class CStartMenu : public NPlexa::CW32SkarnelClient {
 public:
  void Enter() override;
  void Leave() override;
  void Setup(NSkarnel::PresentationParameters& params) override;
  void OnExitResources() override;
  void OnInitResources() override;
  bool IsEntered() const { return m_entered; }

 private:
  bool m_entered = false;
};

CStartMenu* GetStartMenu();
