#pragma once
// What the program's main-game state calls in the running game's interface (game menu, game
// screen, town view, tooltips, layout templates, hotkeys) and in the program's music and
// sound-effect managers. Each registers its implementation in GetMainGameServices() when it
// starts and clears it when it ends; an absent one is skipped.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

class ISkarnelServer;

class IMainGameScreens {
 public:
  virtual ~IMainGameScreens() = default;
  // At server start (after the main game registered its drawable class, the extended
  // tooltip): creates the town view drawable, hidden.
  virtual void Init() = 0;
  // At server shutdown: the tooltip drawable, the town view (reset, then deleted) and the
  // layout templates go.
  virtual void Exit() = 0;
  // Once per process, at the first entry into the main game: the tooltip groups, the tooltip
  // drawable placed from its layout, the tooltip delay.
  virtual void InstallTooltips() = 0;
  // Opening the game screen: the cached display texts, the layout templates of the display
  // size (0 1024 x 768, 1 1280 x 1024, else 800 x 600), the game screen attached to the game
  // menu and built for the server.
  virtual void Open(ISkarnelServer* server, int displaySize) = 0;
  // The game screen shows the town (view mode 2), or the sea chart from a view origin (mode 1).
  virtual void ShowTown(CStadtHandle town) = 0;
  virtual void ShowSeaChart(uint16_t x, uint16_t y) = 0;
  // The selection holds exactly this convoy.
  virtual void SelectConvoy(CConvoyHandle convoy) = 0;
  // Tears the game screen down, then the game menu; both can be opened again.
  virtual void Close() = 0;
  // Every hotkey signal disconnected, hotkey processing on.
  virtual void ResetHotkeys() = 0;
  // The front end's feature of the engine extension released, when it exists.
  virtual void ReleaseFrontEndFeature() = 0;
  // Per painted frame: the game screen's work, the refresh of the open menu screens (at most
  // every 500 ms unless the game time moved) and the menu's work.
  virtual void UpdateScreenFrame() = 0;
  virtual void RefreshMenuScreens() = 0;
  virtual void UpdateMenuFrame() = 0;
};

class IMainGameSound {
 public:
  virtual ~IMainGameSound() = default;
  virtual void UpdateMusic() = 0;
  // Stops every music at once, without fading.
  virtual void StopAllMusic() = 0;
  // The sound effects' step with the milliseconds since the previous logic step.
  virtual void UpdateEffects(uint32_t elapsedMs) = 0;
};

struct SMainGameServices {
  IMainGameScreens* screens = nullptr;
  IMainGameSound* sound = nullptr;
};

SMainGameServices& GetMainGameServices();
