/*
 * Drives the music manager through the sound fixture's files and clock: each test writes a music
 * ini and wav files into the fixture's tree, opens sound, loads the ini, then checks which entries
 * of the playing list belong to which group, how loud their streams are and when they start or
 * end. The tests move time with Step, which adds to now before each Update, so fades, ducking,
 * delays and waits are counted in those steps. LoadIni comes after OpenSound; a failed load leaves
 * the manager unloaded, and Reset clears it before another load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kestrand/Exception.h"
#include "support/SoundFixture.h"

namespace {
class MusicManagerTest : public SoundFixture {
 protected:
  // One sub-section per group the tests use and one wav for each pattern; the second number given
  // to Wav is the length the timed tests count on, e.g. b_00 at 1000 ends after one Step(1000) and
  // hello.wav at 5000 outlasts the two-second duck.
  void WriteStandard() {
    tree.Write("music/music_sarn.ini",
               MusicIni("[MAINMENU]\nFileNames=m_*.wav\nCount=1\n"
                        "[SEABATTLE_MUSIC]\nFileNames=b_*.wav\nCount=1\n[SEABATTLE_ATMO]\nFileNames=ba_*.wav\nCount=1\n"
                        "[ATMO_SEEKARTE]\nFileNames=sea_*.wav\nCount=1\n[ATMO_UNWETTER]\nFileNames=st_*.wav\nCount=2\n"
                        "[EVENT_POSITIV]\nFileNames=e_*.wav\nCount=1\n"
                        "[VIDEO_POSITIV]\nFileNames=v_*.wav\nCount=1\n[BG]\nFileNames=bg_*.wav\nCount=1\n"
                        "[POPUP_POSITIV]\nFileNames=p_*.wav\nCount=1\n"));
    Wav("music/MAINMENU/m_00.wav", 2000);
    Wav("music/SEABATTLE/b_00.wav", 1000);
    Wav("music/SEABATTLE/ba_00.wav", 1000);
    Wav("music/ATMOS/sea_00.wav", 40000);
    Wav("music/ATMOS/st_01.wav", 3000);
    Wav("music/EVENTS/e_00.wav", 1000);
    Wav("music/VIDEOS/v_00.wav", 1000);
    Wav("music/BG/bg_00.wav", 40000);
    Wav("music/POPUPS/p_00.wav", 1000);
    Wav("music/voice/hello.wav", 5000);
  }
  CMusicManager& Music() { return GetMusicManager(); }
  // Start plays the mode's own groups, which is why chart mode lists the sea ambience right after
  // Load.
  void Load(int mode) {
    OpenSound();
    Music().LoadIni();
    Music().SetMode(mode);
    Music().Start();
  }
  void Step(uint32_t ms) {
    now += ms;
    Music().Update();
  }
  // The playing entries of a group.
  int Playing(int group) {
    // A count, not a flag: the tests expect exactly one entry where a group plays, so a doubled
    // entry fails them.
    return int(std::count_if(Music().PlayingList().begin(), Music().PlayingList().end(),
                             [group](const MusicEntry& e) { return e.group == group; }));
  }
  // First entry of the group in list order, or nullptr when the group is silent; callers assert it
  // where it may be absent.
  const MusicEntry* Entry(int group) {
    for (const MusicEntry& e : Music().PlayingList())
      if (e.group == group) return &e;
    return nullptr;
  }
};

// The pattern's first * is numbered for each number below Count and only names the archive holds
// become tracks: Count=3 with files 00 and 02 gives two tracks, the second keeping index 2, while
// %s and the second * stay literal and the stored path takes backslashes.
TEST_F(MusicManagerTest, PatternsBecomeTheTracksTheArchivesHold) {
  tree.Write("music/music_sarn.ini", MusicIni("[MAINMENU]\nFileNames=name_*_%s*.wav\nCount=3\n"
                                              "[EVENT_NEGATIV]\nFileNames=late_*.wav\nCount=1\n"
                                              "[BUILDING_GOVERNOR]\nFileNames=single.wav\nCount=4\n"));
  Wav("music/MAINMENU/name_00_%s*.wav", 100);
  Wav("music/MAINMENU/name_02_%s*.wav", 100);
  Wav("music/EVENTS/late_00.wav", 100);
  Wav("music/BUILDING/single.wav", 100);
  OpenSound();
  Music().LoadIni();
  const MusicGroup& menu = Music().Group(MUSIC_GROUP_MAINMENU);
  ASSERT_EQ(menu.tracks.size(), 2u);
  EXPECT_EQ(menu.tracks[0]->m_sFile, "music\\MAINMENU\\name_00_%s*.wav");
  EXPECT_EQ(menu.tracks[1]->m_iIndex, 2);
  // The first sub-section of the events has no files: the group has none.
  EXPECT_TRUE(Music().Group(MUSIC_GROUP_EVENTS).tracks.empty());
  ASSERT_EQ(Music().Group(MUSIC_GROUP_BUILDING).tracks.size(), 1u);
  EXPECT_EQ(Music().Group(MUSIC_GROUP_BUILDING).tracks[0]->m_iSubId, 7);
  // The volumes this load leaves, 90 for music and 60 for ambience, are the ones the later stream
  // volumes are built from.
  EXPECT_EQ(Music().GetMusicVolume(), 90);
  EXPECT_EQ(Music().GetAtmoVolume(), 60);
}

// Each bad ini must throw CException with exactly its text and leave the manager unloaded; Reset
// before each load keeps one case out of the next. Count is accepted up to 1000 inclusive: 1001,
// -5 and no Count all throw, 1000 loads.
TEST_F(MusicManagerTest, MissingKeysAndCountsOutOfRangeThrow) {
  struct Case {
    std::string ini, text;
  } cases[] = {
      {MusicIni("[JINGLES]\nDir=x\nFadeOutTime=0\n", "JINGLES"), "load music ini :: invalid  key found: 'FadeInTime'"},
      {MusicIni("[BG]\nDir=x\nFadeInTime=0\n", "BG"), "load music ini :: invalid  key found: 'FadeOutTime'"},
      {MusicIni("[BG]\nFileNames=a_*.wav\nCount=1001\n"), "load music ini :: invalid  key found: 'Count'"},
      {MusicIni("[BG]\nFileNames=a_*.wav\n"), "load music ini :: invalid  key found: 'Count'"},
      {MusicIni("[BG]\nFileNames=a_*.wav\nCount=-5\n"), "load music ini :: invalid  key found: 'Count'"},
  };
  OpenSound();
  for (const Case& c : cases) {
    tree.Write("music/music_sarn.ini", c.ini);
    Music().Reset();
    try {
      Music().LoadIni();
      ADD_FAILURE() << c.text;
    } catch (const CException& e) {
      EXPECT_EQ(e.Text(), c.text);
    }
    EXPECT_FALSE(Music().IsLoaded());
  }
  tree.Write("music/music_sarn.ini", MusicIni("[BG]\nFileNames=a_*.wav\nCount=1000\n"));
  Music().Reset();
  EXPECT_NO_THROW(Music().LoadIni());
}

// In chart mode the main menu group is refused outright, not queued, while videos play in both
// chart and menu mode.
TEST_F(MusicManagerTest, GroupsPlayOnlyInTheirModes) {
  WriteStandard();
  Load(MUSIC_MODE_CHART);
  ASSERT_EQ(Playing(MUSIC_GROUP_ATMOS), 1);
  Music().Play(MUSIC_GROUP_MAINMENU, -1, -1, false);
  EXPECT_EQ(Playing(MUSIC_GROUP_MAINMENU), 0);
  EXPECT_TRUE(Music().PendingQueue().empty());
  Music().Play(MUSIC_GROUP_VIDEOS, 1, -1, false);
  ASSERT_EQ(Playing(MUSIC_GROUP_VIDEOS), 1);
  EXPECT_TRUE(Sounding(Entry(MUSIC_GROUP_VIDEOS)->track->m_uStream));
  EXPECT_TRUE(Music().IsPlaying(MUSIC_GROUP_VIDEOS, 1));
  Music().Stop(MUSIC_GROUP_VIDEOS, -1, false);
  Music().SetMode(MUSIC_MODE_MENU);
  Music().Play(MUSIC_GROUP_VIDEOS, 1, -1, false);
  EXPECT_EQ(Playing(MUSIC_GROUP_VIDEOS), 1);
  // Groups outside the ten are refused.
  Music().Play(10, -1, -1, false);
  Music().Stop(-2, -1, false);
  // A group out of range keeps no volume: setting 11 to 5 still reads 0.
  Music().SetGroupVolume(11, 5);
  EXPECT_EQ(Music().GetGroupVolume(11), 0);
}

// IsPlaying needs the group, the sub-category and a sounding stream all at once.
TEST_F(MusicManagerTest, ATrackPlaysWhileItsStreamSoundsAndIsNotStopped) {
  WriteStandard();
  Load(MUSIC_MODE_CHART);
  Music().Play(MUSIC_GROUP_VIDEOS, 1, -1, false);
  ASSERT_NE(Entry(MUSIC_GROUP_VIDEOS), nullptr);
  EXPECT_TRUE(Music().IsPlaying(MUSIC_GROUP_VIDEOS, 1));
  EXPECT_FALSE(Music().IsPlaying(MUSIC_GROUP_VIDEOS, 2)) << "another sub-category";
  EXPECT_FALSE(Music().IsPlaying(MUSIC_GROUP_EVENTS, 1)) << "another group";
  // Its stream stopped under the manager: listed, but no longer playing.
  GetMusicPlayer()->Stop(Entry(MUSIC_GROUP_VIDEOS)->track->m_uStream);
  ASSERT_NE(Entry(MUSIC_GROUP_VIDEOS), nullptr);
  EXPECT_FALSE(Music().IsPlaying(MUSIC_GROUP_VIDEOS, 1));
}

// Timeline: requested at 0, started at 10, over at 1010; a request at 21010 is dropped without
// queueing, one at 32010 starts ten milliseconds later, so the wait is longer than 21 s and no
// longer than 32 s.
TEST_F(MusicManagerTest, AnEventTuneWaitsThirtySecondsAfterTheLast) {
  WriteStandard();
  Load(MUSIC_MODE_CHART);
  Music().Play(MUSIC_GROUP_EVENTS, 5, -1, false);
  // The ambience makes way (no fade-out here), the tune starts at the next step.
  Step(10);
  ASSERT_EQ(Playing(MUSIC_GROUP_EVENTS), 1);
  Step(1000);  // it ends
  EXPECT_EQ(Playing(MUSIC_GROUP_EVENTS), 0);
  Step(20000);
  Music().Play(MUSIC_GROUP_EVENTS, 5, -1, false);
  EXPECT_EQ(Playing(MUSIC_GROUP_EVENTS), 0);
  EXPECT_TRUE(Music().PendingQueue().empty());
  Step(11000);
  Music().Play(MUSIC_GROUP_EVENTS, 5, -1, false);
  Step(10);
  EXPECT_EQ(Playing(MUSIC_GROUP_EVENTS), 1);
}

// Volumes multiply group by kind: ambience 100 x 60 = 60; the voice at 100 ducks it to 20 over two
// seconds; a popup during the voice starts at a third of 90, 30, which the mixer gets on its 0 to
// 128 scale as 30 * 128 / 100 = 38.
TEST_F(MusicManagerTest, APopupDuringAVoiceStartsAtAThird) {
  WriteStandard();
  Load(MUSIC_MODE_CHART);
  const MusicEntry* ambience = Entry(MUSIC_GROUP_ATMOS);
  ASSERT_TRUE(ambience);
  const uint32_t sea = ambience->track->m_uStream;
  EXPECT_EQ(NZor::FindStream(sea).volume, 60);  // group 100 x ambience 60
  Music().PlayFile(MUSIC_GROUP_VOICE, "music/voice/hello.wav", -1, false, 0);
  ASSERT_EQ(Playing(MUSIC_GROUP_VOICE), 1);
  EXPECT_EQ(NZor::FindStream(Entry(MUSIC_GROUP_VOICE)->track->m_uStream).volume, 100);
  Step(2000);  // the ambience is ducked over two seconds
  EXPECT_EQ(NZor::FindStream(sea).volume, 20);
  Music().Play(MUSIC_GROUP_POPUPS, 10, -1, false);
  ASSERT_EQ(Playing(MUSIC_GROUP_POPUPS), 1);
  const uint32_t popup = Entry(MUSIC_GROUP_POPUPS)->track->m_uStream;
  EXPECT_EQ(NZor::FindStream(popup).volume, 30);  // 90 / 3
  EXPECT_EQ(MixerVolume(popup), 30 * 128 / 100);
  // The voice ends, then the popup: the ambience comes back up.
  Step(3000);
  EXPECT_EQ(Playing(MUSIC_GROUP_VOICE), 0);
  // Two seconds after the voice, the ambience is back at its 60.
  Step(2000);
  EXPECT_EQ(NZor::FindStream(sea).volume, 60);
  // Scripts and questions give archive names only.
  Music().PlayFile(MUSIC_GROUP_VOICE, "../music/voice/hello.wav", -1, false, 0);
  // A 400-character name is refused like the path with .. and the missing file; none of the three
  // adds an entry.
  Music().PlayFile(MUSIC_GROUP_VOICE, std::string(400, 'a'), -1, false, 0);
  Music().PlayFile(MUSIC_GROUP_VOICE, "music/voice/missing.wav", -1, false, 0);
  EXPECT_EQ(Playing(MUSIC_GROUP_VOICE), 0);
  // A delayed line waits its time.
  Music().PlayFile(MUSIC_GROUP_VOICE, "music/voice/hello.wav", -1, false, 2000);
  // The delay is exact: at 1999 ms nothing plays, the next millisecond starts the line.
  Step(1999);
  EXPECT_EQ(Playing(MUSIC_GROUP_VOICE), 0);
  Step(1);
  EXPECT_EQ(Playing(MUSIC_GROUP_VOICE), 1);
}

// Muting stops every entry and empties the stream table, and Update starts nothing while muted;
// unmuting starts the mode's one entry again with a sounding stream.
TEST_F(MusicManagerTest, UnmutingRestartsTheModesMusic) {
  WriteStandard();
  Load(MUSIC_MODE_CHART);
  ASSERT_FALSE(Music().PlayingList().empty());
  Music().SetMute(true);
  EXPECT_TRUE(Music().PlayingList().empty());
  EXPECT_TRUE(NZor::StreamTable().empty());
  Step(100);
  EXPECT_TRUE(Music().PlayingList().empty());
  Music().SetMute(false);
  ASSERT_EQ(Music().PlayingList().size(), 1u);
  EXPECT_TRUE(Sounding(Music().PlayingList()[0].track->m_uStream));
}

// Sea-battle mode starts sub-category 8 once; after it ends the next update starts 9, and each
// later second finds that same track still sounding, so it loops rather than being replaced.
TEST_F(MusicManagerTest, BattleMusicOnceThenItsAmbienceLoops) {
  WriteStandard();
  Load(MUSIC_MODE_SEABATTLE);
  ASSERT_EQ(Playing(MUSIC_GROUP_SEABATTLE), 1);
  EXPECT_EQ(Entry(MUSIC_GROUP_SEABATTLE)->track->m_iSubId, 8);
  Step(1000);  // ends
  Step(10);
  ASSERT_EQ(Playing(MUSIC_GROUP_SEABATTLE), 1);
  const CMusicTrack* ambience = Entry(MUSIC_GROUP_SEABATTLE)->track;
  EXPECT_EQ(ambience->m_iSubId, 9);
  for (int round = 0; round < 3; ++round) {
    Step(1000);
    ASSERT_EQ(Playing(MUSIC_GROUP_SEABATTLE), 1);
    EXPECT_EQ(Entry(MUSIC_GROUP_SEABATTLE)->track, ambience);
    EXPECT_TRUE(Sounding(ambience->m_uStream));
  }
}

TEST_F(MusicManagerTest, StoppingFadesOutAndResumeBringsTheRestBack) {
  WriteStandard();
  // This ini replaces the standard one but keeps its wav files: no fade-in and a 1000 ms fade-out
  // for ATMOS, and 500 ms after Resume the ambience is back at 60.
  tree.Write("music/music_sarn.ini",
             MusicIni("[ATMO_SEEKARTE]\nFileNames=sea_*.wav\nCount=1\n[VIDEO_POSITIV]\nFileNames=v_*.wav\nCount=1\n"
                      "[ATMOS]\nDir=music\\ATMOS\nFadeInTime=0\nFadeOutTime=1000\n[MUSIC]\nFadeInPauseTime=500\n",
                      "ATMOS"));
  Load(MUSIC_MODE_CHART);
  const uint32_t sea = Entry(MUSIC_GROUP_ATMOS)->track->m_uStream;
  Music().Play(MUSIC_GROUP_VIDEOS, 1, -1, false);
  Step(2000);
  EXPECT_EQ(NZor::FindStream(sea).volume, 20);
  Music().Stop(MUSIC_GROUP_VIDEOS, -1, false);
  Music().Resume();
  Step(500);
  EXPECT_EQ(NZor::FindStream(sea).volume, 60);
  // Stopped with its fade: still there until the fade is done, also once the music is off.
  Music().SetMode(MUSIC_MODE_OFF);
  ASSERT_EQ(Playing(MUSIC_GROUP_ATMOS), 1);
  Step(500);
  // Halfway through the 1000 ms fade-out the ambience stands at half its 60.
  EXPECT_EQ(NZor::FindStream(sea).volume, 30);
  Step(500);
  // When the fade ends, the entry and its stream are both gone.
  EXPECT_EQ(Playing(MUSIC_GROUP_ATMOS), 0);
  EXPECT_TRUE(NZor::StreamTable().empty());
}
}  // namespace
