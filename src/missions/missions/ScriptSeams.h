#pragma once
// What the script functions reach above the missions: the running game's interface (its view,
// its menus, its selection, the main menu's page) and the program's music. The interface and
// the program connect them at static initialisation, so that they stand whenever those layers
// are part of the program. Without them the scripts see no game screen, no open menu and no
// selection, and hear nothing.

#include <cstdint>
#include <string>

#include "Simulation/Templates/Handles.h"

class IScriptInterface {
 public:
  virtual ~IScriptInterface() = default;
  // The game screen's view mode; 0 without a game screen.
  virtual int32_t GetViewMode() const = 0;
  // Whether the game menu shows that menu; false without a game menu.
  virtual bool IsMenuOpen(int32_t menu, int32_t submenu, int32_t subject, int32_t extra) const = 0;
  // The first selected convoy; the unset handle without a selection.
  virtual CConvoyHandle GetSelectedConvoy() const = 0;
  // The ship the control interface shows while a live ship is selected; the unset handle
  // otherwise.
  virtual CSchiffHandle GetSelectedShip() const = 0;
  // Every convoy, or every ship, taken out of the selection with its notification (whose
  // handlers may close the game screen).
  virtual void ClearConvoySelection() = 0;
  virtual void ClearShipSelection() = 0;
  // The page the main menu opens on the next time.
  virtual void SetMainMenuStartPage(uint32_t page) = 0;
  // The message book's page emptied at once, forgetting what was still to be written.
  virtual void ClearMessagePage() = 0;
};

class IScriptMusic {
 public:
  virtual ~IScriptMusic() = default;
  // A sample of a group and sub-category, once.
  virtual void Play(int32_t group, int32_t subId) = 0;
  virtual void Stop(int32_t group, int32_t subId) = 0;
  // A file in a group, after the delay.
  virtual void PlayFile(int32_t group, const std::string& file, int32_t subId, int32_t delayMs) = 0;
};

struct SScriptSeams {
  IScriptInterface* gameInterface = nullptr;
  IScriptMusic* music = nullptr;
};

SScriptSeams& GetScriptSeams();
