/*
 * Holds the registered effect player and storm sound in file-local state. Each call checks for a
 * registration first, so calls made before one, or after an empty or null one, do nothing.
 */
#include "Base/SfxPlayer.h"

namespace {
SfxPlayer& Player() {
  static SfxPlayer player;
  return player;
}

IStormSound* g_pStormSound = nullptr;
}  // namespace

void SetSfxPlayer(SfxPlayer player) { Player() = std::move(player); }

void PlaySfx(int effectType) {
  if (const SfxPlayer& player = Player()) player(effectType);
}

void SetStormSound(IStormSound* sound) { g_pStormSound = sound; }

void StartStormSound(int dx, int dy) {
  if (g_pStormSound) g_pStormSound->StartStorm(dx, dy);
}

void SetStormSoundPosition(int dx, int dy) {
  if (g_pStormSound) g_pStormSound->SetStormPosition(dx, dy);
}

void StopStormSound() {
  if (g_pStormSound) g_pStormSound->StopStorm();
}
