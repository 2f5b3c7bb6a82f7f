// Damaged music and effect set-ups and damaged sound files (a fixed seed): loading them either
// works or throws the loader's own error, and playing whatever they name never crashes.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kestrand/Exception.h"
#include "support/BuildTree.h"
#include "support/DamagedText.h"
#include "support/SoundFixture.h"

namespace {
class SoundDamageTest : public SoundFixture {};

TEST_F(SoundDamageTest, DamagedSetupsAndFilesNeverCrash) {
  const std::string data = SourcePath("data/");
  const std::string musicIni = ReadWholeFile(data + "music/music_sarn.ini");
  const std::string soundIni = ReadWholeFile(data + "sfx/sound.ini");
  const std::string ogg = ReadWholeFile(data + "music/jingles/Jingle_00.ogg");
  const std::string wav = ReadWholeFile(data + "sfx/effects/menuclick_sound.wav");
  ASSERT_FALSE(musicIni.empty() || soundIni.empty() || ogg.empty() || wav.empty());
  std::mt19937 rng(35);
  OpenSound();
  NZor::IMusicPlayer* player = GetMusicPlayer();
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    tree.Write("music/music_sarn.ini", Mutate(musicIni, rng));
    tree.Write("sfx/sound.ini", Mutate(soundIni, rng));
    // Every file the set-ups name is one damaged sound or another.
    const std::string track = Mutate(round % 2 ? ogg : wav, rng);
    for (const char* name : {"music/jingles/Jingle_00.ogg", "music/atmo/Sea_00.ogg", "music/mainmenu/Menu_00.ogg",
                             "sfx/effects/menuclick_sound.wav", "sfx/Seekarte/Sturm.wav"})
      tree.Write(name, track);
    CMusicManager& music = GetMusicManager();
    music.Reset();
    try {
      music.LoadIni();
    } catch (const CException&) {
    }
    CSfxManager& sfx = GetSfxManager();
    sfx.Unload();
    sfx.LoadIni();
    music.SetMode(round % 2 ? MUSIC_MODE_CHART : MUSIC_MODE_MENU);
    music.Start();
    for (int type = 0; type < SFX_TYPE_COUNT; type += 7) sfx.Play(type);
    sfx.Play(90);
    sfx.StartStorm(10, 10);
    const uint32_t direct = player->Open("music/jingles/Jingle_00.ogg");
    player->Play(direct);
    for (int step = 0; step < 5; ++step) {
      now += 700;
      music.Update();
      sfx.Update(700);
    }
    player->Release(direct);
    sfx.StopStorm();
  }
}
}  // namespace
