#pragma once
// The host of the media player library: it asks the library for its music player, effect
// player and output device, opens the device for the game window with the data archives as
// the source of every sound file, and closes it all at the end. The music and sound-effect
// managers play through the two players; while they are null (before InitSound, after
// ExitSound) the managers stay silent.

#include "zor/Zor.h"

// Fills the three pointers from the library; false (and the library let go) when it fails.
bool LoadSoundPlayer(NZor::IMusicPlayer** music, NZor::IEffectPlayer** effects, NZor::ISoundDevice** device);
// Opens the output at 22,500 Hz, 16 bits, 64 voices; throws CException "Couldn't initialize
// Sound!" when no device opens, not even the silent one.
void InitSound();
void ExitSound();

NZor::IMusicPlayer* GetMusicPlayer();
NZor::IEffectPlayer* GetEffectPlayer();
NZor::ISoundDevice* GetSoundDevice();
