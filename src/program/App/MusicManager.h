#pragma once
// Everything that is not a short effect: the main-menu and sea-battle music, the ambience of
// the sea chart, the storm and the town with background music between, jingles over the
// ambience, event and pop-up tunes, the sound of the event videos, the governor's building
// music and spoken voices. Tracks come from "music/music_sarn.ini"; the manager picks them at
// random within a group, fades them in and out, queues what must wait, ducks the rest under
// voices, videos and pop-ups, and follows the game's mode. It plays through the media
// player's music player and does nothing while that is absent.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plexa/SigC.h"
#include "win/Rand.h"

constexpr int MUSIC_GROUP_COUNT = 10;
constexpr int MUSIC_GROUP_MAINMENU = 0, MUSIC_GROUP_SEABATTLE = 1, MUSIC_GROUP_JINGLES = 2, MUSIC_GROUP_ATMOS = 3,
              MUSIC_GROUP_EVENTS = 4, MUSIC_GROUP_VIDEOS = 5, MUSIC_GROUP_BG = 6, MUSIC_GROUP_BUILDING = 7,
              MUSIC_GROUP_POPUPS = 8, MUSIC_GROUP_VOICE = 9;
// Modes: off, main menu, sea battle, sea chart, town.
constexpr int MUSIC_MODE_OFF = 0, MUSIC_MODE_MENU = 1, MUSIC_MODE_SEABATTLE = 2, MUSIC_MODE_CHART = 3,
              MUSIC_MODE_TOWN = 4;
// The longest file name a script or a question may hand over.
constexpr size_t MUSIC_MAX_FILE_NAME = 259;

class CMusicTrack {
 public:
  std::string m_sFile;  // the archive path
  uint32_t m_uStream = 0;
  int32_t m_iSubId = -1;
  int32_t m_iIndex = -1;  // the number in the file pattern, -1 for a single file
  bool m_bTemporary = false;
  sigc::signal<void()> m_FadeDone, m_Ended, m_Removed;
  sigc::connection m_FadeDoneLink, m_EndedLink, m_RemovedLink;
};

struct MusicEntry {
  CMusicTrack* track = nullptr;
  int32_t group = 0;
  uint8_t loop = 0;
  uint8_t active = 0;
  uint32_t due = 0xFFFFFFFF;  // only in the delayed list
};

struct MusicGroup {
  std::vector<std::unique_ptr<CMusicTrack>> tracks;
  uint32_t fadeIn = 1000;
  uint32_t fadeOut = 1000;
  uint8_t volume = 100;
  std::string folder;
};

class CMusicManager : public virtual SigC::Object {
 public:
  CMusicManager();
  ~CMusicManager();
  CMusicManager(const CMusicManager&) = delete;
  CMusicManager& operator=(const CMusicManager&) = delete;

  // Once; throws CException for a group without fade times or a Count that is missing or
  // out of range.
  void LoadIni();
  void Play(int32_t group, int32_t subId, int32_t index, bool loop);
  void PlayFile(int32_t group, const std::string& file, int32_t subId, bool loop, int32_t delayMs);
  void Stop(int32_t group, int32_t subId, bool fade);
  void StopAll(bool fade);
  void Start();
  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_iMode; }
  void SetMute(bool muted);
  bool IsMuted() const { return m_bMuted; }
  // Continues what was stopped and brings it back up over the resume fade-in.
  void Resume();
  void SetMusicVolume(uint8_t volume);
  void SetAtmoVolume(uint8_t volume);
  void SetVideoVolume(uint8_t volume);
  void SetVoiceVolume(uint8_t volume);
  uint8_t GetMusicVolume() const { return m_Volumes[kMusic]; }
  uint8_t GetAtmoVolume() const { return m_Volumes[kAtmo]; }
  uint8_t GetVideoVolume() const { return m_Volumes[kVideo]; }
  uint8_t GetVoiceVolume() const { return m_Volumes[kVoice]; }
  void SetGroupVolume(int32_t group, uint8_t volume);
  uint8_t GetGroupVolume(int32_t group) const;
  // A track of the group with this sub id whose stream plays and is not halted.
  bool IsPlaying(int32_t group, int32_t subId) const;
  bool IsGroupPlaying(int32_t group, bool exclusive) const;
  void Update();
  void Reset();

  bool IsLoaded() const { return m_bLoaded; }
  bool IsRunning() const { return m_bRunning; }
  const MusicGroup& Group(int32_t group) const { return m_Groups[size_t(group)]; }
  const std::vector<MusicEntry>& PlayingList() const { return m_Playing; }
  const std::vector<MusicEntry>& PendingQueue() const { return m_Pending; }
  const std::vector<MusicEntry>& DelayedList() const { return m_Delayed; }
  int32_t EffectiveVolume(int32_t group, bool damped) const;

 private:
  enum { kMusic, kAtmo, kVideo, kVoice };

  bool StartTrack(CMusicTrack* track, int32_t group, bool loop);
  void SetDucked(bool fade, bool damped);
  void PlayOrQueue(CMusicTrack* track, int32_t group, bool loop);
  void StopTracks(bool fade, int32_t subId, int32_t group);
  void RemoveTrack(CMusicTrack* track);
  void UndoDucking();
  void OnStreamEvent(CMusicTrack* track, int event, uint32_t handle);
  bool JingleDue();
  CMusicTrack* PickTrack(int32_t group, int32_t subId);
  CMusicTrack* FindTrack(int32_t group, int32_t subId, int32_t index);
  bool IsInPlayingList(const CMusicTrack* track) const;
  // A temporary track goes once nothing refers to it: at the next step, so that a signal of
  // its own that led here is not destroyed while it runs.
  void DropTemporary(CMusicTrack* track);
  void SetVolumes(int32_t group);
  int Rand() { return m_Rand.Next(); }

  std::array<MusicGroup, MUSIC_GROUP_COUNT> m_Groups;
  std::vector<std::unique_ptr<CMusicTrack>> m_Temporary;
  std::vector<std::unique_ptr<CMusicTrack>> m_Dropped;
  int32_t m_iMode = MUSIC_MODE_OFF;
  uint32_t m_uLastUpdate = 0;
  uint32_t m_uLastJingle = 0;
  uint32_t m_uLastEventEnd = 0;
  bool m_bEventEnded = false;  // no event tune has ended yet
  int32_t m_iJingleBudget = 0;
  bool m_bLoaded = false, m_bRunning = false, m_bMuted = false, m_bDamped = false;
  std::vector<MusicEntry> m_Playing, m_Pending, m_Delayed;
  bool m_bNextBackground = false;
  uint8_t m_uJingleFrequency = 20;
  uint32_t m_uResumeFadeIn = 2000;
  uint8_t m_uSeaBattleStage = 0;
  std::array<uint8_t, 4> m_Volumes{};
  win::CRand m_Rand;
};

// The one music manager, made on first use.
CMusicManager& GetMusicManager();
