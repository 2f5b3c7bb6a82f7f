#pragma once
// The sound output on SDL's dummy driver, held still, on a set clock, with the game's files
// read from a temporary folder: the tests look at what plays (the player's stream table and
// the mixer's channels), never at timing.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>

#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/SoundHost.h"
#include "plexa/ArchiveManager.h"
#include "support/TempTree.h"
#include "support/WavFile.h"
#include "win/Time.h"

// A music ini with every group and no fades (volumes are set at once); sections named in
// skip are left out, extra is added at the end.
inline std::string MusicIni(const std::string& extra = "", const std::string& skip = "") {
  static const char* kGroups[] = {"MAINMENU", "SEABATTLE", "JINGLES", "ATMOS", "EVENTS",
                                  "VIDEOS",   "BG",        "BUILDING", "POPUPS", "VOICE"};
  std::string ini = "[DefaultVol]\nMusic=90\nAtmo=60\nVideo=80\nVoice=100\n";
  for (const char* g : kGroups)
    if (skip != g) ini += std::string("[") + g + "]\nDir=music\\" + g + "\nFadeInTime=0\nFadeOutTime=0\n";
  return ini + extra;
}

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SetTimeSource([this] { return now; });
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  }
  void TearDown() override {
    GetMusicManager().Reset();
    GetSfxManager().Unload();
    GetSfxManager().SetOn(true);
    GetSfxManager().SetScene(5);
    GetSfxManager().SetSourceCollector(nullptr);
    ExitSound();
    NPlexa::g_pArchiveMgr->Reset();
    win::SetTimeSource(nullptr);
  }
  // After the files are written: the device opened, held still.
  void OpenSound() {
    InitSound();
    NZor::PauseOutput(true);
  }
  void Wav(const std::string& name, uint32_t ms) { tree.Write(name, MakeWav(ms, 8000)); }
  // The mixer channel's volume of a stream, 0..128.
  static int MixerVolume(uint32_t stream) {
    const int channel = NZor::FindStream(stream).channel;
    return channel < 0 ? -1 : Mix_Volume(channel, -1);
  }
  static bool Sounding(uint32_t stream) {
    const int channel = NZor::FindStream(stream).channel;
    return channel >= 0 && Mix_Playing(channel) == 1 && NZor::FindStream(stream).playing;
  }

  uint32_t now = 100000;
  TempTree tree{"sound"};
};
