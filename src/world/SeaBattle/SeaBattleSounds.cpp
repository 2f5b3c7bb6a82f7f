/*
 * Turns sea battle events into sound effect calls. Positional effects go through Offset, which
 * divides a point's distance from the sound anchor by the anchor's zoom and clamps it into the int
 * range before PlaySfxAt. Voices and the battle result go through PlaySfx with no position.
 * BroadsideEffect picks one of seven broadside sounds by cannon count, and PlayImpact maps impact
 * codes through a small table. Mast breaks and sinkings add a voice chosen by whose ship it is.
 */
#include "SeaBattle/SeaBattleSounds.h"

#include <cmath>

#include "Base/SfxPlayer.h"
#include "SeaBattle/BulletArray.h"

namespace NSeaBattleSound {
namespace {
// Truncated towards zero; beyond the int range (or no number) the nearest end, or 0.
int Truncate(float v) {
  // NaN is the only value unequal to itself, so it yields 0.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31, so larger values are clamped here rather than
  // overflowing the int cast.
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483520.0f) return -2147483520;
  return static_cast<int>(v);
}

// The zoom is applied by default; only the sinking passes false.
void At(const CSoundAnchor& anchor, int type, float x, float y, bool zoomed = true) {
  int dx, dy;
  Offset(anchor, x, y, zoomed, dx, dy);
  PlaySfxAt(type, dx, dy);
}

// Returns -1 for a player's ship that is not under command, and callers skip that value.
int Voice(bool players, bool commanded, int playerVoice, int enemyVoice) {
  if (!players) return enemyVoice;
  return commanded ? playerVoice : -1;
}
}  // namespace

// The count bands pick the sound: 1–2 cannons give kBroadsideX1, 4 give kBroadsideX3, 12 give
// kBroadsideX10, and 25 or more give kBroadsideX25.
int BroadsideEffect(uint8_t n) {
  if (n == 0) return -1;
  if (n <= 2) return kBroadsideX1;
  if (n <= 5) return kBroadsideX3;
  if (n <= 9) return kBroadsideX6;
  if (n <= 14) return kBroadsideX10;
  if (n <= 19) return kBroadsideX15;
  if (n <= 24) return kBroadsideX20;
  return kBroadsideX25;
}

// Example: with the anchor at (100, 50) and zoom 2, the point (140, 30) gives dx 20 and dy -10.
void Offset(const CSoundAnchor& anchor, float x, float y, bool zoomed, int& dx, int& dy) {
  const float zoom = zoomed ? anchor.zoom : 1.0f;
  dx = Truncate((x - anchor.x) / zoom);
  dy = Truncate((y - anchor.y) / zoom);
}

void PlayBroadside(const CSoundAnchor& anchor, float x, float y, uint8_t cannons) {
  const int type = BroadsideEffect(cannons);
  if (type >= 0) At(anchor, type, x, y);
}

void PlayTowerShot(const CSoundAnchor& anchor, float x, float y) { At(anchor, kTowerShot, x, y); }

void PlayImpact(const CSoundAnchor& anchor, float x, float y, uint8_t code) {
  // Codes 0, 5 and 6 share the splash sound.
  static constexpr int kByCode[7] = {kSplash, kTowerHit, kHitRound, kHitGrape, kHitChain, kSplash, kSplash};
  // A code of 7 or more plays nothing.
  if (code < 7) At(anchor, kByCode[code], x, y);
}

void PlayRamming(const CSoundAnchor& anchor, float x, float y) { At(anchor, kRamming, x, y); }
void PlayGrounding(const CSoundAnchor& anchor, float x, float y) { At(anchor, kGrounding, x, y); }

void PlayMastBreak(const CSoundAnchor& anchor, float x, float y, bool players, bool commanded) {
  At(anchor, kMastBreak, x, y);
  const int voice = Voice(players, commanded, kVoiceMastPlayer, kVoiceMastEnemy);
  if (voice >= 0) PlaySfx(voice);
}

void PlaySinking(const CSoundAnchor& anchor, float x, float y, bool players, bool commanded) {
  At(anchor, kSinking, x, y, false);
  const int voice = Voice(players, commanded, kVoiceSinkingPlayer, kVoiceSinkingEnemy);
  if (voice >= 0) PlaySfx(voice);
}

void PlayBoardingStart(const CSoundAnchor& anchor, float x, float y) {
  // The voice is started before the positional boarding effect.
  PlaySfx(kVoiceBoardingStart);
  At(anchor, kBoarding, x, y);
}

void PlayResult(bool won) { PlaySfx(won ? kWon : kLost); }

void PlayAmmunitionVoice(uint8_t kind) {
  // Kind 0 plays the boarding order; kind 1 and kinds above 4 play nothing.
  switch (kind) {
    case 0: PlaySfx(kVoiceBoardOrder); break;
    case 2: PlaySfx(kVoiceRoundShot); break;
    case 3: PlaySfx(kVoiceGrapeShot); break;
    case 4: PlaySfx(kVoiceChainShot); break;
    default: break;
  }
}

void PlayBoardOrder() { PlaySfx(kVoiceBoardOrder); }
void PlayBoardReady() { PlaySfx(kVoiceBoardReady); }
void PlayAmmunitionGone() { PlaySfx(kVoiceAmmunitionGone); }

void PlayReadyToFire(uint8_t sides) {
  // Any value other than 1, 2 or 3 plays nothing.
  if (sides == 1) PlaySfx(kVoiceReadyPort);
  if (sides == 2) PlaySfx(kVoiceReadyStarboard);
  if (sides == 3) PlaySfx(kVoiceReady);
}

void PlayShipBoarded() { PlaySfx(kVoiceShipBoarded); }
void PlayEnemyHit() { PlaySfx(kVoiceEnemyHit); }
}  // namespace NSeaBattleSound
