#pragma once
// What the sea battle plays: its effects at a battle point, heard relative to the views'
// sound anchor (the offset PlayAt expects: the point's distance from the anchor over its zoom),
// and its voices and result heard everywhere. The effect types are the sound-effect manager's
// SFX_TYP_ numbers; its samples come from its own configuration.

#include <cstdint>

struct CSoundAnchor;

namespace NSeaBattleSound {
inline constexpr int kBroadsideX1 = 26, kBroadsideX3 = 27, kBroadsideX6 = 28, kBroadsideX10 = 29;
inline constexpr int kBroadsideX15 = 30, kBroadsideX20 = 31, kBroadsideX25 = 32;
inline constexpr int kHitRound = 33, kHitChain = 34, kHitGrape = 35, kSplash = 36, kGrounding = 37;
inline constexpr int kRamming = 38, kMastBreak = 39, kSinking = 40, kBoarding = 41, kWon = 42, kLost = 43;
inline constexpr int kTowerShot = 44, kTowerHit = 45;
inline constexpr int kVoiceShipBoarded = 60, kVoiceEnemyHit = 62, kVoiceMastPlayer = 63, kVoiceMastEnemy = 64;
inline constexpr int kVoiceSinkingPlayer = 65, kVoiceSinkingEnemy = 66, kVoiceRoundShot = 67, kVoiceChainShot = 68;
inline constexpr int kVoiceGrapeShot = 69, kVoiceBoardOrder = 70, kVoiceReady = 71, kVoiceReadyPort = 72;
inline constexpr int kVoiceReadyStarboard = 73, kVoiceBoardReady = 74, kVoiceAmmunitionGone = 75, kVoiceBoardingStart = 76;

// Impact codes: the ball's ammunition kind 1..4 for a hull hit, 0 in the rigging, 5 in open
// water, 6 near the coast.
inline constexpr uint8_t kImpactRigging = 0, kImpactWater = 5, kImpactCoast = 6;

// The effect of a broadside of n cannons (none for 0).
int BroadsideEffect(uint8_t cannons);
// The offset of a battle point from the anchor, over the zoom or not; each within the int range.
void Offset(const CSoundAnchor& anchor, float x, float y, bool zoomed, int& dx, int& dy);

void PlayBroadside(const CSoundAnchor& anchor, float x, float y, uint8_t cannons);
void PlayTowerShot(const CSoundAnchor& anchor, float x, float y);
void PlayImpact(const CSoundAnchor& anchor, float x, float y, uint8_t code);
void PlayRamming(const CSoundAnchor& anchor, float x, float y);
void PlayGrounding(const CSoundAnchor& anchor, float x, float y);
// p: a player's ship; c: the commanded one. The voice: the enemy's for p false, the player's for
// p and c, none for a player's ship not under command.
void PlayMastBreak(const CSoundAnchor& anchor, float x, float y, bool players, bool commanded);
// The sinking is heard without the zoom.
void PlaySinking(const CSoundAnchor& anchor, float x, float y, bool players, bool commanded);
void PlayBoardingStart(const CSoundAnchor& anchor, float x, float y);

void PlayResult(bool won);
void PlayAmmunitionVoice(uint8_t kind);
void PlayBoardOrder();
void PlayBoardReady();
void PlayAmmunitionGone();
// 1 port, 2 starboard, 3 both.
void PlayReadyToFire(uint8_t sides);
void PlayShipBoarded();
void PlayEnemyHit();
}  // namespace NSeaBattleSound
