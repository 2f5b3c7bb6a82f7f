#pragma once
// The running game's interface as the main-game state and the game information see it: it
// opens and closes the game screen, shows the town or the chart a game starts on, selects the
// start convoy and runs the screen's and the game menu's frame steps; it tells the game
// information what is shown before a save, raises OnGameMenu on the world's mission-event
// source, gives the game menu the start menu's main menu to open over the game and answers what
// that menu asks of the running game. Registered when the components start.

#include <memory>

#include "Frontend2D/Ingame/MainGameServices.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Simulation/GameInfo.h"

class CGameMenu;
class CGameScreen;

class CInGameInterface : public IMainGameScreens, public IGameInfoView, public IFrontEndGame {
 public:
  CInGameInterface();
  ~CInGameInterface() override;

  void Connect();
  void Disconnect();

  // The town view's drawable is made hidden here and goes at Exit, with the game's tooltip;
  // the front end's feature belongs to its own subsystem.
  void Init() override;
  void Exit() override;
  // The game's tooltip window ("Vorlune_Tooltip"), made once, with the look of the layout's
  // template and the bounds of the running display, so that no tooltip leaves the screen.
  void InstallTooltips() override;
  void Open(ISkarnelServer* server, int displaySize) override;
  void ShowTown(CStadtHandle town) override;
  void ShowSeaChart(uint16_t x, uint16_t y) override;
  void SelectConvoy(CConvoyHandle convoy) override;
  void Close() override;
  void ResetHotkeys() override;
  void ReleaseFrontEndFeature() override {}
  void UpdateScreenFrame() override;
  void RefreshMenuScreens() override;
  void UpdateMenuFrame() override;

  bool GetShownTown(CStadtHandle& town) override;
  void GetSeaChartPosition(uint16_t& x, uint16_t& y) override;
  CConvoyHandle GetSelectedConvoy() override;

  // What the main menu over the game asks: the view, a line in the message book, and the
  // running game's interface taken down before a load over it and put up again after it.
  uint32_t GetViewMode() override;
  void AddMessage(const std::u16string& text) override;
  void PrepareLoad() override;
  void ShowLoadedGame(CStadtHandle town, uint16_t viewX, uint16_t viewY, CConvoyHandle convoy) override;
  void RefreshAfterLoad() override;
  void RefreshPlayerLogo() override;
  void RefreshShortcutTooltips() override;

  CGameScreen* Screen() const { return m_screen.get(); }
  CGameMenu* Menu() const { return m_menu.get(); }

 private:
  std::unique_ptr<CGameMenu> m_menu;
  std::unique_ptr<CGameScreen> m_screen;
};

CInGameInterface& GetInGameInterface();
