/*
 * Tests the sound players and device against SDL_mixer, with a fake clock driving fades and stream
 * ends. Before each test, the fixture points the time source at its own counter, writes three wave
 * files into a temporary tree and builds an archive set over that folder. It then starts the music
 * player, the effect player and the device. Teardown undoes these steps in reverse order and sets
 * the driver choice back to dummy. Every test except the last opens the device through OpenDevice
 * before it plays anything.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempTree.h"
#include "support/WavFile.h"
#include "win/Time.h"
#include "zor/Zor.h"

namespace {
using namespace NZor;

class ZorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads the member `now`, so a test moves time forward by adding to it; TearDown
    // clears the source before the fixture goes away.
    win::SetTimeSource([this] { return now; });
    tree.Write("sfx/one.wav", MakeWav(1000));
    tree.Write("sfx/short.wav", MakeWav(200));
    // The name passes the name checks, but the content is junk after the RIFF header, so opening
    // this file must fail on its content.
    tree.Write("sfx/bad.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
    archive = arc_CreateArchiveSet();
    arc_SetDiscFolder(archive, tree.Root().c_str(), true);
    ASSERT_TRUE(InitZORPlayer(&music, &effects, &device));
  }
  void TearDown() override {
    ExitZORPlayer(&music, &effects, &device);
    // The first test changes the driver choice, so this resets it for the tests that follow.
    SetDriverChoice("", "dummy");
    arc_ReleaseArchiveSet(archive);
    win::SetTimeSource(nullptr);
  }
  void OpenDevice() {
    // The first test reads the rate and voice count back through Mix_QuerySpec and
    // Mix_AllocateChannels.
    SZorSettings settings;
    settings.sampleRate = 22500;
    settings.bitsPerSample = 16;
    settings.flag = 1;
    settings.voices = 64;
    ASSERT_TRUE(device->Open(nullptr, "ZOR.Miles", settings));
    device->SetArchive(archive);
    PauseOutput(true);
  }

  uint32_t now = 1000;
  TempTree tree{"zor"};
  ARC_HANDLE archive = nullptr;
  IMusicPlayer* music = nullptr;
  IEffectPlayer* effects = nullptr;
  ISoundDevice* device = nullptr;
};

TEST_F(ZorTest, OpensTheDeviceAsSetAndFallsBackToTheSilentDriver) {
  OpenDevice();
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
  EXPECT_EQ(freq, 22500);
  EXPECT_EQ(format, AUDIO_S16SYS);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(Mix_AllocateChannels(-1), 64);
  EXPECT_EQ(music->GetMasterVolume(), 100);
  EXPECT_EQ(effects->GetMasterVolume(), 100);

  // The unknown first choice falls back to dummy and opens; with both choices unknown, Open fails.
  SetDriverChoice("no-such-driver", "dummy");
  EXPECT_TRUE(device->Open(nullptr, "ZOR.Miles", SZorSettings{}));
  SetDriverChoice("no-such-driver", "no-such-driver-either");
  EXPECT_FALSE(device->Open(nullptr, "ZOR.Miles", SZorSettings{}));
}

TEST_F(ZorTest, MusicPlaysFadesAndEndsOnTheClock) {
  OpenDevice();
  const uint32_t s = music->Open("SFX\\One.wav");
  ASSERT_NE(s, 0u);
  std::vector<std::pair<int, uint32_t>> events;
  music->SetCallback(s, [&](int e, uint32_t h) { events.push_back({e, h}); });
  EXPECT_FLOAT_EQ(music->GetLength(s), 1000.0f);
  const int ch = FindStream(s).channel;
  music->Play(s);
  EXPECT_EQ(Mix_Playing(ch), 1);
  music->SetVolume(s, 50);
  // A stream volume of 50 out of 100 gives a mixer volume of 64 out of 128; a master volume of 50
  // halves that again to 32.
  EXPECT_EQ(Mix_Volume(ch, -1), 64);
  music->SetMasterVolume(50);
  EXPECT_EQ(Mix_Volume(ch, -1), 32);
  music->SetMasterVolume(100);

  // After 200 ms the volume is halfway from 50 to 0, which is 25; at 400 ms the fade-done event
  // fires once, carrying the handle.
  music->FadeTo(s, 0, 400.0f);
  now += 200;
  music->Update();
  EXPECT_EQ(FindStream(s).volume, 25);
  now += 200;
  music->Update();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::pair<int, uint32_t>{kEventFadeDone, s}));
  EXPECT_EQ(Mix_Volume(ch, -1), 0);

  // Stopped at 400 ms, continued later from there.
  music->Stop(s);
  EXPECT_TRUE(music->IsHalted(s));
  now += 5000;
  // Time spent stopped does not move the position.
  EXPECT_FLOAT_EQ(music->GetPosition(s), 400.0f);
  music->Play(s);
  EXPECT_TRUE(music->IsPlaying(s));
  // Resumed at 400 ms of a 1000 ms stream, it ends after 600 ms: 599 raises nothing, and the next
  // millisecond raises kEventEnded.
  now += 599;
  music->Update();
  EXPECT_EQ(events.size(), 1u);
  now += 1;
  music->Update();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].first, kEventEnded);
  EXPECT_TRUE(music->IsHalted(s));
  EXPECT_EQ(Mix_Playing(ch), 0);
  music->Release(s);
  EXPECT_FALSE(music->IsValid(s));
  EXPECT_TRUE(StreamTable().empty());
}

TEST_F(ZorTest, EffectGroupsKeepTheirSamplesAndPan) {
  OpenDevice();
  const uint32_t a = effects->Open("CV2_SoundEffekte", "sfx/short.wav");
  const uint32_t b = effects->Open("CV2_SoundEffekte", "sfx/short.wav");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(FindStream(a).channel, FindStream(b).channel);
  effects->SetPan(a, 50);
  EXPECT_EQ(FindStream(a).pan, 50);
  // A master volume of 0 sets the played channel's mixer volume to 0.
  effects->SetMasterVolume(0);
  effects->Play(a);
  EXPECT_EQ(Mix_Volume(FindStream(a).channel, -1), 0);
  effects->ReleaseGroup("CV2_SoundEffekte");
  EXPECT_TRUE(StreamTable().empty());
}

TEST_F(ZorTest, RefusesForeignNamesBrokenFilesAndAFullTable) {
  OpenDevice();
  // Parent steps, absolute paths, drive prefixes, control characters, an empty name, a missing
  // file and a broken file each open as 0.
  for (const char* name : {"", "../sfx/one.wav", "sfx\\..\\..\\one.wav", "/etc/passwd", "c:sfx/one.wav", "sfx/\x01.wav",
                           "sfx/missing.wav", "sfx/bad.wav"})
    EXPECT_EQ(music->Open(name), 0u) << name;
  EXPECT_EQ(music->Open(nullptr), 0u);
  EXPECT_FALSE(IsArchiveName(std::string(300, 'a').c_str()));
  EXPECT_TRUE(IsArchiveName("music/a..b.ogg"));
  std::vector<uint32_t> streams;
  // 64 streams fill the table; the 65th opens as 0 until one is released.
  for (int i = 0; i < 64; ++i) streams.push_back(effects->Open("g", "sfx/short.wav"));
  for (uint32_t s : streams) EXPECT_NE(s, 0u);
  EXPECT_EQ(effects->Open("g", "sfx/short.wav"), 0u);
  effects->Release(streams[3]);
  EXPECT_NE(effects->Open("g", "sfx/short.wav"), 0u);
}

TEST_F(ZorTest, NothingOpensWithoutADevice) {
  // Without an open device, Open returns 0, and Play and Update on the unknown handle 7 leave it
  // halted.
  EXPECT_EQ(music->Open("sfx/one.wav"), 0u);
  music->Play(7);
  music->Update();
  EXPECT_TRUE(music->IsHalted(7));
}
}  // namespace
