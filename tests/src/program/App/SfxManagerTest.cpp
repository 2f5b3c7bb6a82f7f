/*
 * Tests the sound-effect manager and the sound options that drive it, against a sound tree built
 * for each test. The fixture writes a sound.ini with one 200 ms sample per effect type, opens the
 * device, loads the ini and sets the volume to 100. Each test then plays effects and checks
 * channels, instance counts, cooldowns and the stream table. Step moves the fixture clock and
 * calls Update by the same amount, so samples end and cooldowns run out on a known schedule. The
 * later tests connect the options and the sound page, which route volumes and the sound switch to
 * both the effect and music managers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

#include "App/SoundServices.h"
#include "Base/UserFiles.h"
#include "kestrand/Exception.h"
#include "Simulation/Options.h"
#include "support/SoundFixture.h"

namespace {
// Effect type indices that the tests pass to Play and PlayAt.
constexpr int kChurch = 8, kShotX1 = 26, kButton = 77, kThunder = 89, kClick = 90, kHarbourCannon = 11;

class SfxManagerTest : public SoundFixture {
 protected:
  // Every type gets one sample of 200 ms; some sections are replaced.
  void Write(const std::string& extra = "", const std::vector<int>& skip = {}) {
    // Builds one ini section per type, leaving out the types in skip, so a test can append its own
    // section for those types through extra without a duplicate section.
    std::string ini;
    for (int t = 0; t < SFX_TYPE_COUNT; ++t)
      if (std::find(skip.begin(), skip.end(), t) == skip.end())
        ini += std::string("[") + GetSfxTypeInfo(t).name + "]\nCount=1\nDirectory=sfx\\fx\nSound0=a.wav\n";
    tree.Write("sfx/sound.ini", ini + extra);
    // a.wav and b.wav match the 200 ms that the tests step by to end an effect.
    Wav("sfx/fx/a.wav", 200);
    Wav("sfx/fx/b.wav", 200);
    // The storm sample lasts 500 ms, so Step(500) in the storm test reaches its end and makes it
    // loop.
    Wav("sfx/Seekarte/Sturm.wav", 500);
  }
  void Load() {
    OpenSound();
    Sfx().LoadIni();
    Sfx().SetVolume(100);
  }
  CSfxManager& Sfx() { return GetSfxManager(); }
  // Moves the fixture clock and the manager by the same amount, so samples end and cooldowns run
  // out on the schedule the tests count in.
  void Step(uint32_t ms) {
    now += ms;
    Sfx().Update(ms);
  }
  // Returns the first channel that has this type and a live handle, or -1 if there is none;
  // callers that index Channel with the result assert first that the type plays.
  int ChannelOf(int type) {
    for (int c = 0; c < SFX_CHANNEL_COUNT; ++c)
      if (Sfx().Channel(c).type == type && Sfx().Channel(c).handle) return c;
    return -1;
  }
};

// The sample lasts 200 ms, so Step(200) ends it and starts a 30000 ms cooldown. After 29000 ms the
// request is still refused, and it succeeds once the last 1000 ms have passed.
TEST_F(SfxManagerTest, TheChurchWaitsThirtySecondsAfterItsEnd) {
  Write();
  Load();
  Sfx().Play(kChurch);
  ASSERT_EQ(Sfx().Instances(kChurch), 1);
  EXPECT_TRUE(Sounding(Sfx().Channel(ChannelOf(kChurch)).handle));
  Step(200);  // ends
  EXPECT_EQ(Sfx().Instances(kChurch), 0);
  EXPECT_EQ(Sfx().Cooldown(kChurch), 30000);
  Step(29000);
  Sfx().Play(kChurch);
  EXPECT_EQ(Sfx().Instances(kChurch), 0);
  Step(1000);
  Sfx().Play(kChurch);
  EXPECT_EQ(Sfx().Instances(kChurch), 1);
}

// The shot type allows two instances, so the third Play is dropped, and one shot holds channel 9.
TEST_F(SfxManagerTest, LimitsMasksAndPrioritiesDecideWhatSounds) {
  Write();
  Load();
  for (int i = 0; i < 3; ++i) Sfx().Play(kShotX1);
  EXPECT_EQ(Sfx().Instances(kShotX1), 2);
  ASSERT_EQ(Sfx().Channel(9).type, kShotX1);
  // The button has channel 9 only and is never cut off; a shot may be.
  Sfx().Play(kButton);
  // The button takes channel 9 from the shot, which leaves one shot and the button, hence two
  // streams.
  EXPECT_EQ(Sfx().Channel(9).type, kButton);
  EXPECT_EQ(Sfx().Instances(kShotX1), 1);
  EXPECT_EQ(NZor::StreamTable().size(), 2u);
  // A second button finds its only channel taken by itself, so the count stays at 1.
  Sfx().Play(kButton);
  EXPECT_EQ(Sfx().Instances(kButton), 1);
  // Thunder: a limit of five, but two channels.
  for (int i = 0; i < 3; ++i) Sfx().Play(kThunder);
  EXPECT_EQ(Sfx().Instances(kThunder), 2);
  EXPECT_EQ(Sfx().Channel(0).type, kThunder);
  EXPECT_EQ(Sfx().Channel(1).type, kThunder);
  // Nothing outside the 97 types.
  Sfx().Play(-1);
  Sfx().Play(SFX_TYPE_COUNT);
  Sfx().PlayAt(1000, 0, 0);
  // A scene change stops everything at once.
  Sfx().SetScene(3);
  EXPECT_TRUE(NZor::StreamTable().empty());
  for (int t : {kThunder, kButton, kShotX1}) EXPECT_EQ(Sfx().Instances(t), 0);
  for (int c = 0; c < SFX_CHANNEL_COUNT; ++c) EXPECT_EQ(Sfx().Channel(c).handle, 0u);
}

// At x=800 the harbour cannon is too far to play at all; at 400 it plays at volume 75 and pan 50.
TEST_F(SfxManagerTest, PlacedSoundsFadeWithDistanceAndPan) {
  Write();
  Load();
  Sfx().PlayAt(kHarbourCannon, 800, 0);
  EXPECT_EQ(Sfx().Instances(kHarbourCannon), 0);
  Sfx().PlayAt(kHarbourCannon, 400, 0);
  ASSERT_EQ(Sfx().Instances(kHarbourCannon), 1);
  const NZor::SStreamInfo row = NZor::FindStream(Sfx().Channel(ChannelOf(kHarbourCannon)).handle);
  EXPECT_EQ(row.volume, 75);
  EXPECT_EQ(row.pan, 50);
  // The stream volume of 75 on a 0..100 scale reaches the mixer as 75 * 128 / 100 = 96 of
  // SDL_mixer's 128.
  EXPECT_EQ(Mix_Volume(row.channel, -1), 75 * 128 / 100);
  // The second shot goes to channel 1, because channel 0 still holds the first; x=-399 is expected
  // to give pan -49, not -50.
  Sfx().PlayAt(kHarbourCannon, -399, 10);
  EXPECT_EQ(NZor::FindStream(Sfx().Channel(1).handle).pan, -49);
}

// At (300, 400) the storm is expected at volume 50 and pan 58. A second StartStorm while it plays
// keeps the same stream, and moving it to x=-2000 gives volume 0 and full left pan.
TEST_F(SfxManagerTest, TheStormFollowsItsPlaceAndLoops) {
  Write();
  Load();
  Sfx().StartStorm(300, 400);
  const uint32_t storm = Sfx().StormStream();
  ASSERT_NE(storm, 0u);
  EXPECT_EQ(NZor::FindStream(storm).volume, 50);
  EXPECT_EQ(NZor::FindStream(storm).pan, 58);
  Sfx().StartStorm(0, 0);  // plays already
  EXPECT_EQ(Sfx().StormStream(), storm);
  Sfx().SetStormPosition(-2000, 0);
  EXPECT_EQ(NZor::FindStream(storm).volume, 0);
  EXPECT_EQ(NZor::FindStream(storm).pan, -100);
  // Sturm.wav lasts 500 ms, so this step ends it. The manager starts a new stream, which keeps the
  // last pan.
  Step(500);  // ends and starts again where it was
  ASSERT_NE(Sfx().StormStream(), 0u);
  EXPECT_NE(Sfx().StormStream(), storm);
  EXPECT_TRUE(Sounding(Sfx().StormStream()));
  EXPECT_EQ(NZor::FindStream(Sfx().StormStream()).pan, -100);
  Sfx().StopStorm();
  EXPECT_EQ(Sfx().StormStream(), 0u);
  EXPECT_TRUE(NZor::StreamTable().empty());
}

// The appended sections replace three types. Click has a Directory with a trailing backslash and
// two zero weights. Church declares Count=101. Thunder names a file outside the sound tree.
TEST_F(SfxManagerTest, BrokenSectionsStaySilentAndZeroWeightsPlayTheFirst) {
  const std::string click = GetSfxTypeInfo(kClick).name;
  const std::string church = GetSfxTypeInfo(kChurch).name;
  const std::string thunder = GetSfxTypeInfo(kThunder).name;
  Write("[" + click + "]\nCount=2\nDirectory=sfx\\fx\\\nSound0=b.wav\nSound1=a.wav\nPriority0=0\nPriority1=0\n[" +
            church + "]\nCount=101\nDirectory=sfx\\fx\nSound0=a.wav\n[" + thunder +
            "]\nCount=1\nDirectory=sfx\\fx\nSound0=../../etc/passwd\n",
        {kClick, kChurch, kThunder});
  Load();
  ASSERT_EQ(Sfx().Samples(kClick).size(), 2u);
  // The trailing backslash in Directory does not double the separator in the sample path.
  EXPECT_EQ(Sfx().Samples(kClick)[0].file, "sfx\\fx\\b.wav");
  Sfx().Play(kClick);
  // With both weights 0 the first sample, b.wav, is the one that plays; click uses channel 10.
  EXPECT_EQ(NZor::FindStream(Sfx().Channel(10).handle).file, "sfx\\fx\\b.wav");
  // A Count of 101 leaves the church with no samples, so its Play does nothing.
  EXPECT_TRUE(Sfx().Samples(kChurch).empty());
  Sfx().Play(kChurch);
  Sfx().Play(kThunder);
  // The thunder sample outside the tree yields no instance and no channel.
  EXPECT_EQ(Sfx().Instances(kThunder), 0);
  EXPECT_EQ(ChannelOf(kThunder), -1);
}

// In scene 0 each Update asks the collector once for sound sources. The collector adds 120 sources
// that alternate between two kinds, at squared distance 100*i*i, plus a building site at distance
// 50 placed first. The nearest source of each type gets a channel: housing at 0 (owner 1000), the
// site at 50 (owner 7) and the church at 100 (owner 1001).
TEST_F(SfxManagerTest, TownBuildingsSoundNearestFirstOnTheFirstFiveChannels) {
  Write();
  Load();
  Sfx().SetScene(0);
  int asked = 0;
  Sfx().SetSourceCollector([&asked](std::vector<SfxSourceRequest>& requests) {
    ++asked;
    for (int i = 0; i < 120; ++i) {
      SfxSourceRequest r;
      r.kind = int16_t(i % 2 ? 30 : 63);  // church, housing
      r.x = int16_t(10 * i);
      r.owner = intptr_t(1000 + i);
      r.distance2 = 100 * i * i;
      requests.push_back(r);
    }
    SfxSourceRequest site;
    // Kind 5 gets the building-site type because of SFX_REQUEST_BUILDING, not because of its kind.
    site.kind = 5;  // no sound of its own, but being built
    site.flags = SFX_REQUEST_BUILDING;
    site.owner = 7;
    site.distance2 = 50;
    requests.insert(requests.begin(), site);
  });
  Step(16);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Sfx().Channel(0).type, 12);  // housing at the centre
  EXPECT_EQ(Sfx().Channel(0).owner, 1000);
  EXPECT_EQ(Sfx().Channel(1).type, SFX_TYP_STADT_GEBAEUDE_BAU);
  EXPECT_EQ(Sfx().Channel(1).owner, 7);
  EXPECT_EQ(Sfx().Channel(2).type, kChurch);
  EXPECT_EQ(Sfx().Channel(2).owner, 1001);
  // Each type at its limit of one: the rest wait.
  EXPECT_EQ(Sfx().Channel(3).handle, 0u);
  // Only in the town.
  Sfx().SetScene(5);
  Step(16);
  EXPECT_EQ(asked, 1);
}

// The options through the sound's connection: sound off silences the effects and mutes the
// music, Gather reads it back, and the volumes last across runs.
TEST_F(SfxManagerTest, OptionsSwitchTheSoundAndKeepTheVolumes) {
  // Sound off must mute the music, switch the effects off and set the effect master to 0 while
  // keeping 70 as the stored effect volume.
  Write();
  tree.Write("music/music_sarn.ini", MusicIni());
  ::setenv("XDG_DOCUMENTS_DIR", (tree.Root() / "docs").c_str(), 1);
  DestroyUserFiles();
  Load();
  GetMusicManager().LoadIni();
  GetSoundServices().Connect();
  COptions options;
  SOptionsBlock& b = options.Settings();
  b.musicVolume = 40;
  b.effectVolume = 70;
  b.videoVolume = 30;
  b.ambienceVolume = 20;
  b.voiceVolume = 10;
  b.soundOff = 1;
  options.Apply();
  EXPECT_TRUE(GetMusicManager().IsMuted());
  EXPECT_FALSE(Sfx().IsOn());
  EXPECT_EQ(GetEffectPlayer()->GetMasterVolume(), 0);
  PlaySfx(kClick);
  EXPECT_EQ(Sfx().Instances(kClick), 0);
  // Clearing the block and then calling Gather shows that the switch and every volume come back
  // from the live managers, not from the block.
  b = SOptionsBlock();
  options.Gather();
  EXPECT_EQ(b.soundOff, 1);
  EXPECT_EQ(b.musicVolume, 40);
  EXPECT_EQ(b.effectVolume, 70);
  EXPECT_EQ(b.ambienceVolume, 20);

  b.soundOff = 0;
  options.Apply();
  // Switching the sound on again restores the stored 70 as the effect master.
  EXPECT_EQ(GetEffectPlayer()->GetMasterVolume(), 70);
  PlaySfx(kClick);
  EXPECT_EQ(Sfx().Instances(kClick), 1);
  ASSERT_TRUE(options.Save());

  // The next run.
  GetMusicManager().Reset();
  GetMusicManager().LoadIni();
  Sfx().SetVolume(80);
  COptions next;
  ASSERT_TRUE(next.Load());
  next.Apply();
  EXPECT_EQ(GetMusicManager().GetMusicVolume(), 40);
  EXPECT_EQ(GetMusicManager().GetVideoVolume(), 30);
  EXPECT_EQ(GetMusicManager().GetVoiceVolume(), 10);
  EXPECT_EQ(Sfx().GetVolume(), 70);
  EXPECT_FALSE(GetMusicManager().IsMuted());
  GetSoundServices().Disconnect();
  DestroyUserFiles();
  ::unsetenv("XDG_DOCUMENTS_DIR");
}

// The sound page's switch: while all sound is off an effect volume moved on its slider is kept
// without reaching the player; switching on again uses it. The four music volumes go to the
// music manager.
TEST_F(SfxManagerTest, TheSoundPageStoresVolumesSilentlyWhileAllSoundIsOff) {
  // While muted, a volume set on the sound page is stored and read back, but the player master
  // stays 0 until SetMute(false) applies the 35.
  Write();
  tree.Write("music/music_sarn.ini", MusicIni());
  Load();
  GetMusicManager().LoadIni();
  CSoundServices& page = GetSoundServices();
  page.SetMute(true);
  EXPECT_TRUE(page.IsMuted());
  EXPECT_FALSE(Sfx().IsOn());
  page.SetCategoryVolume(IFrontEndSound::VOLUME_EFFECTS, 35);
  EXPECT_EQ(page.GetCategoryVolume(IFrontEndSound::VOLUME_EFFECTS), 35);
  EXPECT_EQ(GetEffectPlayer()->GetMasterVolume(), 0);
  PlaySfx(kClick);
  EXPECT_EQ(Sfx().Instances(kClick), 0);
  page.SetMute(false);
  EXPECT_FALSE(page.IsMuted());
  EXPECT_EQ(GetEffectPlayer()->GetMasterVolume(), 35);
  Sfx().Play(kClick);
  EXPECT_EQ(Sfx().Instances(kClick), 1);

  const struct {
    int32_t category;
    uint8_t (CMusicManager::*get)() const;
  } music[] = {{IFrontEndSound::VOLUME_MUSIC, &CMusicManager::GetMusicVolume},
               {IFrontEndSound::VOLUME_AMBIENCE, &CMusicManager::GetAtmoVolume},
               {IFrontEndSound::VOLUME_VIDEO, &CMusicManager::GetVideoVolume},
               {IFrontEndSound::VOLUME_VOICE, &CMusicManager::GetVoiceVolume}};
  // Volumes 11, 22, 33 and 44 differ, so a category routed to the wrong music getter fails.
  uint8_t volume = 11;
  for (const auto& m : music) {
    page.SetCategoryVolume(m.category, volume);
    EXPECT_EQ((GetMusicManager().*m.get)(), volume) << m.category;
    EXPECT_EQ(page.GetCategoryVolume(m.category), volume) << m.category;
    volume = uint8_t(volume + 11);
  }
}
}  // namespace

namespace {
// The host opens the device as the game sets it up, with both masters full; with no device at
// all, not even the silent one, it throws.
TEST_F(SfxManagerTest, TheHostOpensTheDeviceOrThrows) {
  // Opening the device must give 22500 Hz, 16-bit samples, 64 mixer channels and both masters at
  // 100; ExitSound clears the music player.
  OpenSound();
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
  EXPECT_EQ(freq, 22500);
  EXPECT_EQ(SDL_AUDIO_BITSIZE(format), 16);
  EXPECT_EQ(Mix_AllocateChannels(-1), 64);
  EXPECT_EQ(GetMusicPlayer()->GetMasterVolume(), 100);
  EXPECT_EQ(GetEffectPlayer()->GetMasterVolume(), 100);
  ExitSound();
  EXPECT_EQ(GetMusicPlayer(), nullptr);
  // With both driver choices unknown, InitSound must throw a CException with this text.
  NZor::SetDriverChoice("no-such-driver", "no-such-driver-either");
  try {
    InitSound();
    ADD_FAILURE() << "no exception";
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "Couldn't initialize Sound!");
  }
  // Sets the dummy driver back so later tests can open the device.
  NZor::SetDriverChoice("", "dummy");
}
}  // namespace
