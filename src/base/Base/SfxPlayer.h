#pragma once
// Sound effects by effect type, for the interface's clicks and the screens' noises, and the
// one looping storm sound of the sea chart. The sound-effect manager registers itself as the
// player (and as the storm sound) when it starts; until one is registered everything is
// silent.

#include <functional>

// The effect types the interface plays.
constexpr int SFX_TYP_INTERFACE_NEGATIV = 79;
constexpr int SFX_TYP_INTERFACE_FEDERKRITZEL = 80;
constexpr int SFX_TYP_EREIGNIS_NACHRICHT = 85;
constexpr int SFX_TYP_EREIGNIS_GEBAEUDEABRISS = 86;
constexpr int SFX_TYP_EREIGNIS_BETEN = 87;
constexpr int SFX_TYP_SEEKARTE_DONNER = 89;
constexpr int SFX_TYP_MENUCLICK_SOUND = 90;
constexpr int SFX_TYP_MENUCLICK_HOLZ = 91;

using SfxPlayer = std::function<void(int effectType)>;
// An empty player silences the effects again.
void SetSfxPlayer(SfxPlayer player);
void PlaySfx(int effectType);

// The storm sound: one for the whole program, started by the first storm drawn, its volume and
// pan following the storm's offset from the display's centre (pixels).
class IStormSound {
 public:
  virtual ~IStormSound() = default;
  // Nothing while it plays already.
  virtual void StartStorm(int dx, int dy) = 0;
  // Only while it plays.
  virtual void SetStormPosition(int dx, int dy) = 0;
  virtual void StopStorm() = 0;
};
// Null silences the storm again.
void SetStormSound(IStormSound* sound);
void StartStormSound(int dx, int dy);
void SetStormSoundPosition(int dx, int dy);
void StopStormSound();
