#pragma once
// The running game's interface as the main-game state and the game information see it: it
// opens and closes the game screen, shows the town or the chart a game starts on, selects the
// start convoy and runs the screen's frame step; it tells the game information what is shown
// before a save. Registered when the components start.

#include <memory>

#include "App/MainGameServices.h"
#include "Simulation/GameInfo.h"

class CGameScreen;

class CInGameInterface : public IMainGameScreens, public IGameInfoView {
 public:
  CInGameInterface();
  ~CInGameInterface() override;

  void Connect();
  void Disconnect();

  // The town view's drawable, the tooltips, the front end's feature and the game menu's frame
  // and refresh belong to their own subsystems; the game screen has nothing to do there.
  void Init() override {}
  void Exit() override;
  void InstallTooltips() override {}
  void Open(ISkarnelServer* server, int displaySize) override;
  void ShowTown(CStadtHandle town) override;
  void ShowSeaChart(uint16_t x, uint16_t y) override;
  void SelectConvoy(CConvoyHandle convoy) override;
  void Close() override;
  void ResetHotkeys() override;
  void ReleaseFrontEndFeature() override {}
  void UpdateScreenFrame() override;
  void RefreshMenuScreens() override {}
  void UpdateMenuFrame() override {}

  bool GetShownTown(CStadtHandle& town) override;
  void GetSeaChartPosition(uint16_t& x, uint16_t& y) override;
  CConvoyHandle GetSelectedConvoy() override;

  CGameScreen* Screen() const { return m_screen.get(); }

 private:
  std::unique_ptr<CGameScreen> m_screen;
};

CInGameInterface& GetInGameInterface();
