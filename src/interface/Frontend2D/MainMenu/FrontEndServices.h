#pragma once
// What the start menu and its front end call in the subsystems built on top of or beside them:
// music and sound effects, the running game's interface (for the in-game menu), the new-game
// stages of the synchronisation, the town definition and position tables of the set-up's town
// list, its map, and the town view's staged scene loading. Each owner registers its
// implementation in GetFrontEndServices() when it starts and clears it when it ends; an absent
// one is skipped as each caller says.

#include <cstdint>
#include <memory>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "plexa/Geometry.h"

namespace NPlexa {
class CDrawable;
}

// The music manager's configuration, whose [DefaultVol] the sound page's defaults come from.
inline constexpr const char* kMusicConfigFile = "music/music_sarn.ini";

// The music and sound-effect managers. Without them the menu is silent and a volume reads 0.
class IFrontEndSound {
 public:
  // The five volumes of the sound page, each 0 to 100.
  enum EVolume : int32_t { VOLUME_EFFECTS, VOLUME_MUSIC, VOLUME_AMBIENCE, VOLUME_VIDEO, VOLUME_VOICE, VOLUME_COUNT };

  virtual ~IFrontEndSound() = default;
  // Once, at the start menu's Init: the music and effect set-ups, and the effect volume of the
  // music ini's [DefaultVol] "Sound" (given here, 80 when the file lacks it).
  virtual void LoadSetups(int32_t defaultEffectVolume) = 0;
  // Once, at the start menu's Exit: the tracks released, the managers gone.
  virtual void ReleaseSetups() = 0;
  virtual void UpdateMusic() = 0;
  virtual void UpdateEffects(uint32_t elapsedMs) = 0;
  // The volume of a music group (0: the main menu's music).
  virtual uint8_t GetVolume(int32_t group) = 0;
  virtual void SetVolume(int32_t group, uint8_t volume) = 0;
  // Every music stopped at once.
  virtual void StopAll() = 0;
  // The main menu's music (mode 1) started.
  virtual void StartMenuMusic() = 0;
  virtual uint8_t GetCategoryVolume(int32_t category) = 0;
  virtual void SetCategoryVolume(int32_t category, uint8_t volume) = 0;
  // All sound off: the music muted, the effects' player group at 0 and their sound-on switch
  // cleared. The effect volume itself stays, so switching on again restores it.
  virtual bool IsMuted() = 0;
  virtual void SetMute(bool muted) = 0;
};

// The running game's interface as the in-game menu needs it (the game screen, the game menu,
// the selection, the town view and the message book).
class IFrontEndGame {
 public:
  virtual ~IFrontEndGame() = default;
  // 0 none, 1 sea chart, 2 town, others for the battles.
  virtual uint32_t GetViewMode() = 0;
  // A line in the game's message book.
  virtual void AddMessage(const std::u16string& text) = 0;
  // Before a load over the running game: view mode 0, no selection, the game menu reset, the
  // sea-chart page closed, the town view's scene released, the town and battle pages closed,
  // the extension's feature 12 reset when enabled.
  virtual void PrepareLoad() = 0;
  // After it: the sea-chart page made again, then the town shown (view mode 2) when it
  // exists, else the sea chart from the origin (mode 1); the convoy selected when it exists.
  virtual void ShowLoadedGame(CStadtHandle town, uint16_t viewX, uint16_t viewY, CConvoyHandle convoy) = 0;
  // The player display and the sea chart's player ship markers refreshed.
  virtual void RefreshAfterLoad() = 0;
  // The player's flag ("0.bmp" of the run folder) read again wherever it is shown: the game
  // menu's bars and the sea chart's player markers.
  virtual void RefreshPlayerLogo() = 0;
  // The key names in the game menu's shortcut tooltips renewed after a key was changed.
  virtual void RefreshShortcutTooltips() = 0;
};

// The new-game stages of the synchronisation (NewGameSteps.h connects them).
class INewGameSteps {
 public:
  virtual ~INewGameSteps() = default;
  // Before the first stage: the seed of the new world's generators.
  virtual void Begin(uint32_t seed) = 0;
  // One set-up stage per call: 0 to 10 on the first eleven calls, then 11 when done.
  virtual int32_t NewGameStep() = 0;
  // Creates the player and starts the scripts and events.
  virtual void StartPlay() = 0;
};

// The town definition table and the sea-marker position table of kind 2, read for the
// set-up's town list (StartTownTables.h connects them).
class IStartTownTables {
 public:
  virtual ~IStartTownTables() = default;
  // Reads both tables; false when they cannot be had.
  virtual bool Load() = 0;
  virtual bool IsGovernorTown(uint8_t town) = 0;
  // The town's nation, 255 for a town outside the table.
  virtual uint8_t GetNation(uint8_t town) = 0;
  // The town's position on the set-up map; false when the table has none.
  virtual bool GetPosition(uint8_t town, NPlexa::CPoint& position) = 0;
  // Frees what Load read.
  virtual void Free() = 0;
};

// The town view's staged loading of a town scene (the loading sequence's last fifteen stages).
class ITownSceneLoader {
 public:
  virtual ~ITownSceneLoader() = default;
  // Binds the town view to the town, without its own staged loading.
  virtual void EnterTown(CStadtHandle town) = 0;
  // Stage 0 map symbols, 1-5 and 9 the .let groups, 10 the per-type lists, 11-13 the .lcr
  // groups, 14 the harbour scene; 6 to 8 do nothing.
  virtual void RunStage(int32_t stage) = 0;
};

struct SFrontEndServices {
  IFrontEndSound* sound = nullptr;
  IFrontEndGame* game = nullptr;
  INewGameSteps* newGame = nullptr;
  IStartTownTables* townTables = nullptr;
  ITownSceneLoader* townScene = nullptr;
};

SFrontEndServices& GetFrontEndServices();
