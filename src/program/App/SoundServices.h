#pragma once
// Connects the music and sound-effect managers to the rest of the program: the start menu and
// the main game step them, the front end, the game screen and the game menu drive the music,
// the interface's clicks and the sea chart's storm play effects, the options hand them their
// volumes and the sound switch, and the question store plays its tunes and the welcome voice.
// Registered as a component, so a running program has it from its initialisation to its end.

#include <cstdint>

#include "Base/SfxPlayer.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/MainGameServices.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"

class CSoundServices : public IFrontEndSound, public IMainGameSound, public IGameScreenSound, public IStormSound {
 public:
  // Every seam set to this object, and unset again.
  void Connect();
  void Disconnect();

  // The start menu and the main game.
  void LoadSetups(int32_t defaultEffectVolume) override;
  void ReleaseSetups() override;
  void UpdateMusic() override;
  void UpdateEffects(uint32_t elapsedMs) override;
  uint8_t GetVolume(int32_t group) override;
  void SetVolume(int32_t group, uint8_t volume) override;
  void StopAll() override;
  void StartMenuMusic() override;
  void StopAllMusic() override;
  // The sound page.
  uint8_t GetCategoryVolume(int32_t category) override;
  void SetCategoryVolume(int32_t category, uint8_t volume) override;
  bool IsMuted() override;
  void SetMute(bool muted) override;

  // The game screen and the game menu.
  void StopMusic(int group, int subCategory, bool fade) override;
  void StopAllMusic(bool fade) override;
  int GetMusicMode() override;
  void StartMusicMode(int mode) override;
  bool IsMusicPlaying(int group, int subCategory) override;
  void PlayMusic(int group, int subCategory) override;
  void PlayLoopingMusic(int group, int subCategory) override;
  void ResumeMusic() override;
  void SetEffectScene(int scene) override;
  void PlayFile(int group, const std::string& file, int subCategory, uint32_t delayMs) override;

  // The sea chart's storm.
  void StartStorm(int dx, int dy) override;
  void SetStormPosition(int dx, int dy) override;
  void StopStorm() override;
};

CSoundServices& GetSoundServices();
