/*
 * Keeps one process-wide effect player; PlaySfx calls it only once one is set.
 */
#include "App/SfxPlayer.h"

namespace {
SfxPlayer& Player() {
  static SfxPlayer player;
  return player;
}
}  // namespace

void SetSfxPlayer(SfxPlayer player) { Player() = std::move(player); }

void PlaySfx(int effectType) {
  if (const SfxPlayer& player = Player()) player(effectType);
}
