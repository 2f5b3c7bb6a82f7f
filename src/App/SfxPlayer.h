#pragma once
// Sound effects by effect type, for the interface's clicks and the screens' noises. The
// sound-effect manager registers itself as the player when it starts; until one is
// registered every effect is silent.

#include <functional>

// The effect types the interface plays.
constexpr int SFX_TYP_EREIGNIS_NACHRICHT = 85;
constexpr int SFX_TYP_EREIGNIS_BETEN = 87;
constexpr int SFX_TYP_SEEKARTE_DONNER = 89;
constexpr int SFX_TYP_MENUCLICK_SOUND = 90;
constexpr int SFX_TYP_MENUCLICK_HOLZ = 91;

using SfxPlayer = std::function<void(int effectType)>;
// An empty player silences the effects again.
void SetSfxPlayer(SfxPlayer player);
void PlaySfx(int effectType);
