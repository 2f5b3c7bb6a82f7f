/*
 * Chooses, starts, fades and stops music streams through the music player, using track lists read
 * from the music ini and the archive. LoadIni builds the tracks of each group once, and Start then
 * lets the periodic Update pick what plays next according to the mode. Play routes a request by
 * group and mode to start at once, queue in m_Pending after a fade-out, or wait. StartTrack
 * connects each track's signals, and the player's callbacks arrive through OnStreamEvent. Those
 * signals end in RemoveTrack, which records end times and undoes ducking. m_Delayed holds timed
 * starts from PlayFile, whose tracks m_Temporary owns until DropTemporary moves them to m_Dropped,
 * which Update clears.
 */
#include "App/MusicManager.h"

#include <algorithm>

#include "App/SoundHost.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "kestrand/Exception.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"
#include "win/Time.h"

namespace {
// Fade time for ducking, minimum gap after an event ends, minimum gap between jingles, and upper
// bound of a sub-section's Count.
constexpr uint32_t kDuckFadeMs = 2000;
constexpr uint32_t kEventPauseMs = 30000;
constexpr uint32_t kJinglePauseMs = 8000;
constexpr int32_t kMaxCount = 1000;

struct SSubSection {
  const char* name;
  int32_t firstSubId;
};
// The ini section of a group and its sub-sections. The first sub-section gets firstSubId and each
// next one the next number; ATMOS, for example, gives ATMO_SEEKARTE 13, ATMO_UNWETTER 14 and
// ATMO_STADTANSICHT 15.
struct SGroupSection {
  const char* section;
  std::vector<const char*> subs;
  int32_t firstSubId;
};

// Indexed by group number, so the order of the entries is the order of the MUSIC_GROUP_ values.
const SGroupSection kSections[MUSIC_GROUP_COUNT] = {
    {"MAINMENU", {"MAINMENU"}, -1},
    {"SEABATTLE", {"SEABATTLE_MUSIC", "SEABATTLE_ATMO"}, 8},
    {"JINGLES", {"JINGLES"}, -1},
    {"ATMOS", {"ATMO_SEEKARTE", "ATMO_UNWETTER", "ATMO_STADTANSICHT"}, 13},
    {"EVENTS", {"EVENT_POSITIV", "EVENT_NEGATIV"}, 5},
    {"VIDEOS", {"VIDEO_POSITIV", "VIDEO_NEUTRAL", "VIDEO_NEGATIV", "VIDEO_HEIRAT"}, 1},
    {"BG", {"BG"}, -1},
    {"BUILDING", {"BUILDING_GOVERNOR"}, 7},
    {"POPUPS", {"POPUP_POSITIV", "POPUP_NEGATIV", "POPUP_NEUTRAL"}, 10},
    {"VOICE", {"VOICE"}, 16},
};

bool ValidGroup(int32_t group) { return group >= 0 && group < MUSIC_GROUP_COUNT; }

// Thrown from within LoadIni, which then returns before m_bLoaded is set.
[[noreturn]] void InvalidKey(const char* key) {
  throw CException(0, std::string("load music ini :: invalid  key found: '") + key + "'");
}

// The file names of a pattern: its first "*" becomes the two-digit number, the rest is
// copied as it stands; without "*" the pattern names one file.
std::vector<std::pair<std::string, int32_t>> PatternFiles(const std::string& folder, const std::string& pattern,
                                                          int32_t count) {
  // Example: folder "music" and pattern "theme*.mp3" with count 3 give music\theme00.mp3,
  // music\theme01.mp3 and music\theme02.mp3 with indices 0 to 2.
  const std::string path = folder.empty() ? pattern : folder + "\\" + pattern;
  std::vector<std::pair<std::string, int32_t>> files;
  const size_t star = path.find('*');
  if (star == std::string::npos) {
    // A pattern without "*" yields one file with index 0, and only when count is positive.
    if (count > 0) files.push_back({path, 0});
    return files;
  }
  for (int32_t j = 0; j < count; ++j) {
    char number[8];
    // "%02d" pads to two digits; numbers from 100 up to kMaxCount give three, which still fit in
    // number.
    std::snprintf(number, sizeof number, "%02d", int(j));
    files.push_back({path.substr(0, star) + number + path.substr(star + 1), j});
  }
  return files;
}

uint8_t Percent(int value) { return uint8_t(std::clamp(value, 0, 100)); }
}  // namespace

// Constructed on first call, and destroyed at program end, when the destructor's Reset releases
// the streams.
CMusicManager& GetMusicManager() {
  static CMusicManager manager;
  return manager;
}

CMusicManager::CMusicManager() { Reset(); }
CMusicManager::~CMusicManager() { Reset(); }

// Disconnects every track's handlers before releasing its stream, then empties all lists and
// returns to the unloaded, stopped, off state. After this, LoadIni reads the file again.
void CMusicManager::Reset() {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  auto release = [player](CMusicTrack& track) {
    track.m_FadeDoneLink.disconnect();
    track.m_EndedLink.disconnect();
    track.m_RemovedLink.disconnect();
    if (player && track.m_uStream) player->Release(track.m_uStream);
    track.m_uStream = 0;
  };
  for (MusicGroup& group : m_Groups) {
    for (auto& track : group.tracks) release(*track);
    // Replacing the group destroys its tracks, whose streams were released just above.
    group = MusicGroup();
  }
  for (auto& track : m_Temporary) release(*track);
  m_Temporary.clear();
  m_Dropped.clear();
  m_Playing.clear();
  m_Pending.clear();
  m_Delayed.clear();
  m_iMode = MUSIC_MODE_OFF;
  m_uLastUpdate = m_uLastJingle = m_uLastEventEnd = 0;
  m_bEventEnded = false;
  m_iJingleBudget = 0;
  m_bLoaded = m_bRunning = m_bMuted = m_bDamped = false;
  m_bNextBackground = false;
  m_uJingleFrequency = 0;
  m_uResumeFadeIn = 0;
  m_uSeaBattleStage = 0;
  m_Volumes.fill(0);
}

void CMusicManager::LoadIni() {
  if (m_bLoaded) return;
  NPlexa::CIniFile ini;
  ini.Load(kMusicConfigFile);
  // Each category volume defaults to 80 and is clamped to 0..100.
  m_Volumes[kMusic] = Percent(ini.GetPrivateProfileIntA("DefaultVol", "Music", 80));
  m_Volumes[kAtmo] = Percent(ini.GetPrivateProfileIntA("DefaultVol", "Atmo", 80));
  m_Volumes[kVideo] = Percent(ini.GetPrivateProfileIntA("DefaultVol", "Video", 80));
  m_Volumes[kVoice] = Percent(ini.GetPrivateProfileIntA("DefaultVol", "Voice", 80));
  m_Rand.Seed(win::timeGetTime());
  // Without an archive, every file is skipped at the exists test, so all groups stay empty.
  ARC_HANDLE archive = NPlexa::g_pArchiveMgr ? NPlexa::g_pArchiveMgr->ArchiveHandle() : nullptr;
  for (int32_t g = 0; g < MUSIC_GROUP_COUNT; ++g) {
    const SGroupSection& section = kSections[g];
    MusicGroup& group = m_Groups[size_t(g)];
    group.folder = ini.GetString(section.section, "Dir");
    // A default of -1 marks a missing key, which makes the load throw.
    const int fadeIn = ini.GetPrivateProfileIntA(section.section, "FadeInTime", -1);
    const int fadeOut = ini.GetPrivateProfileIntA(section.section, "FadeOutTime", -1);
    if (fadeIn < 0) InvalidKey("FadeInTime");
    if (fadeOut < 0) InvalidKey("FadeOutTime");
    group.fadeIn = uint32_t(fadeIn);
    group.fadeOut = uint32_t(fadeOut);
    group.volume = Percent(ini.GetPrivateProfileIntA(section.section, "Volume", 100));
    int32_t subId = section.firstSubId;
    for (const char* sub : section.subs) {
      const std::string pattern = ini.GetString(sub, "FileNames");
      // An empty pattern ends this group's sub-sections: the later ones are neither read nor
      // numbered.
      if (pattern.empty()) break;
      const int count = ini.GetPrivateProfileIntA(sub, "Count", -1);
      if (count < 0 || count > kMaxCount) InvalidKey("Count");
      for (const auto& [file, index] : PatternFiles(group.folder, pattern, count)) {
        // Only files present in the archive become tracks. m_iIndex keeps the pattern number, so
        // FindTrack still finds a track when files before it are missing.
        if (!archive || !arc_Exists(archive, file.c_str())) continue;
        auto track = std::make_unique<CMusicTrack>();
        track->m_sFile = file;
        track->m_iSubId = subId;
        track->m_iIndex = index;
        group.tracks.push_back(std::move(track));
      }
      ++subId;
    }
  }
  m_uResumeFadeIn = uint32_t(std::max(0, ini.GetPrivateProfileIntA("MUSIC", "FadeInPauseTime", 2000)));
  // A percentage of an atmosphere track's length that becomes the jingle budget.
  m_uJingleFrequency = uint8_t(std::clamp(ini.GetPrivateProfileIntA("JINGLES", "Frequency", 20), 0, 255));
  if (NZor::IMusicPlayer* player = GetMusicPlayer()) player->SetMasterVolume(100);
  m_bLoaded = true;
}

// Example: group volume 100 and Atmo 80 give 80 for an atmosphere; damped, this becomes 80/3 = 26.
// Building tracks ignore the category, and an invalid group uses a group volume of 100.
int32_t CMusicManager::EffectiveVolume(int32_t group, bool damped) const {
  int32_t category = 100;
  switch (group) {
    case MUSIC_GROUP_ATMOS: category = m_Volumes[kAtmo]; break;
    case MUSIC_GROUP_VIDEOS: category = m_Volumes[kVideo]; break;
    case MUSIC_GROUP_VOICE: category = m_Volumes[kVoice]; break;
    case MUSIC_GROUP_BUILDING: category = 100; break;
    default: category = m_Volumes[kMusic]; break;
  }
  const int32_t groupVolume = ValidGroup(group) ? m_Groups[size_t(group)].volume : 100;
  int32_t v = groupVolume * category / 100;
  if (damped) v /= 3;
  return v;
}

bool CMusicManager::IsInPlayingList(const CMusicTrack* track) const {
  return std::any_of(m_Playing.begin(), m_Playing.end(), [track](const MusicEntry& e) { return e.track == track; });
}

void CMusicManager::OnStreamEvent(CMusicTrack* track, int event, uint32_t handle) {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  // Events for a handle the track no longer holds, or for a track already out of m_Playing, are
  // dropped.
  if (!player || !player->IsValid(handle) || track->m_uStream != handle || !IsInPlayingList(track)) return;
  if (event == NZor::kEventEnded)
    track->m_Ended.emit();
  else if (event == NZor::kEventFadeDone)
    track->m_FadeDone.emit();
}

bool CMusicManager::StartTrack(CMusicTrack* track, int32_t group, bool loop) {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  // Refuses when stopped, off, muted or without a player; the stream is opened once and reused on
  // later starts.
  if (!track || !m_bRunning || m_iMode == MUSIC_MODE_OFF || m_bMuted || !player) return false;
  if (!track->m_uStream) track->m_uStream = player->Open(track->m_sFile.c_str());
  if (!track->m_uStream) return false;
  // Clears the previous start's handlers, so a restarted track reacts only to this start's loop
  // setting.
  track->m_EndedLink.disconnect();
  track->m_RemovedLink.disconnect();
  if (group == MUSIC_GROUP_VOICE) {
    // Ducking runs before the voice is pushed to m_Playing, so the voice itself keeps its full
    // volume. Its removal undoes the ducking.
    SetDucked(true, true);
    track->m_RemovedLink = track->m_Removed.connect([this] { UndoDucking(); });
  }
  player->SetCallback(track->m_uStream,
                      [this, track](int event, uint32_t handle) { OnStreamEvent(track, event, handle); });
  // A looping track plays its own stream again when it ends; any other track removes itself.
  if (loop)
    track->m_EndedLink = track->m_Ended.connect([track] {
      if (NZor::IMusicPlayer* p = GetMusicPlayer(); p && track->m_uStream) p->Play(track->m_uStream);
    });
  else
    track->m_EndedLink = track->m_Ended.connect([this, track] { RemoveTrack(track); });
  const uint32_t fadeIn = ValidGroup(group) ? m_Groups[size_t(group)].fadeIn : 0;
  const int32_t volume = EffectiveVolume(group, m_bDamped);
  // A fading track starts silent and comes up to its volume.
  player->SetVolume(track->m_uStream, fadeIn > 0 ? 0 : volume);
  player->Play(track->m_uStream);
  if (fadeIn > 0) player->FadeTo(track->m_uStream, volume, float(fadeIn));
  // Looping lives in the ended handler, not in the entry's loop field.
  m_Playing.push_back({track, group, 0, 1, 0xFFFFFFFF});
  return true;
}

void CMusicManager::SetDucked(bool fade, bool damped) {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  if (!player) return;
  for (const MusicEntry& e : m_Playing) {
    // Entries fading out are inactive and are skipped, so their fade to silence is not
    // overwritten.
    if (!e.active || !player->IsPlaying(e.track->m_uStream)) continue;
    const int32_t volume = EffectiveVolume(e.group, damped);
    if (fade)
      player->FadeTo(e.track->m_uStream, volume, float(kDuckFadeMs));
    else
      player->SetVolume(e.track->m_uStream, volume);
  }
}

void CMusicManager::UndoDucking() {
  // RemoveTrack stops a voice before emitting its removal, so the ending voice no longer counts
  // here.
  if (!IsGroupPlaying(MUSIC_GROUP_VOICE, false)) SetDucked(true, false);
}

void CMusicManager::PlayOrQueue(CMusicTrack* track, int32_t group, bool loop) {
  // Something is playing: everything fades out and the track waits in m_Pending, which Update
  // reads in chart and town mode once m_Playing is empty.
  if (!m_Playing.empty()) {
    StopTracks(true, -1, -1);
    m_Pending.push_back({track, group, uint8_t(loop), 1, 0xFFFFFFFF});
  } else {
    StartTrack(track, group, loop);
  }
}

void CMusicManager::Play(int32_t group, int32_t subId, int32_t index, bool loop) {
  if (!m_bRunning || m_iMode == MUSIC_MODE_OFF || m_bMuted) return;
  if (group == -1) {
    StopTracks(true, -1, -1);
    return;
  }
  if (!ValidGroup(group)) return;
  // An index of -1 picks a random track of the sub-section; any other index selects that exact
  // track.
  auto choose = [&] { return index != -1 ? FindTrack(group, subId, index) : PickTrack(group, subId); };
  const bool videoOrPopup = IsGroupPlaying(MUSIC_GROUP_VIDEOS, false) || IsGroupPlaying(MUSIC_GROUP_POPUPS, false);
  // Only one video or popup plays at a time. The others are ducked while it plays. When a voice
  // already holds them damped, m_bDamped makes the new track itself start damped, and only for
  // this start.
  if (group == MUSIC_GROUP_VIDEOS || group == MUSIC_GROUP_POPUPS) {
    if (videoOrPopup) return;
    CMusicTrack* track = choose();
    if (!track) return;
    const bool voice = IsGroupPlaying(MUSIC_GROUP_VOICE, false);
    m_bDamped = voice;
    if (!voice) SetDucked(true, true);
    const bool started = StartTrack(track, group, loop);
    m_bDamped = false;
    if (started) track->m_RemovedLink = track->m_Removed.connect([this] { UndoDucking(); });
    else if (!voice) SetDucked(true, false);
    return;
  }
  // Menu and sea battle mode accept only their own group, which replaces what plays.
  if ((m_iMode == MUSIC_MODE_MENU && group == MUSIC_GROUP_MAINMENU) ||
      (m_iMode == MUSIC_MODE_SEABATTLE && group == MUSIC_GROUP_SEABATTLE)) {
    if (CMusicTrack* track = choose()) PlayOrQueue(track, group, loop);
    return;
  }
  if (m_iMode != MUSIC_MODE_CHART && m_iMode != MUSIC_MODE_TOWN) return;
  NZor::IMusicPlayer* player = GetMusicPlayer();
  const bool building = IsGroupPlaying(MUSIC_GROUP_BUILDING, false);
  // While a video, popup or voice plays, atmospheres and events wait in m_Pending instead of
  // fading the others out.
  const bool held = videoOrPopup || IsGroupPlaying(MUSIC_GROUP_VOICE, false);
  switch (group) {
    case MUSIC_GROUP_JINGLES: {
      CMusicTrack* track = choose();
      if (track && StartTrack(track, group, loop) && player)
        m_iJingleBudget -= int32_t(player->GetLength(track->m_uStream));
      break;
    }
    case MUSIC_GROUP_ATMOS: {
      CMusicTrack* track = choose();
      if (!track) return;
      if (held)
        m_Pending.push_back({track, group, uint8_t(loop), 1, 0xFFFFFFFF});
      else if (building)
        StartTrack(track, group, loop);
      else
        PlayOrQueue(track, group, loop);
      // The budget comes from the new track's length, also when it waits in the queue.
      if (player && !track->m_uStream) track->m_uStream = player->Open(track->m_sFile.c_str());
      const int64_t length = player && track->m_uStream ? int64_t(player->GetLength(track->m_uStream)) : 0;
      // Example: length 200000 and frequency 20 give a budget of 40000; the 64-bit product keeps
      // the multiplication from overflowing.
      m_iJingleBudget = int32_t(length * m_uJingleFrequency / 100);
      // The next pick in Update is a background track, which clears this flag, so atmosphere and
      // background take turns.
      m_bNextBackground = true;
      break;
    }
    case MUSIC_GROUP_EVENTS: {
      if (IsGroupPlaying(MUSIC_GROUP_EVENTS, false)) return;
      // Example: an event that ended at 100000 and an Update at 120000 give 20000 < 30000, so the
      // request is refused.
      if (m_bEventEnded && m_uLastUpdate - m_uLastEventEnd < kEventPauseMs) return;
      CMusicTrack* track = choose();
      if (!track) return;
      if (held) {
        // At most one event waits. Atmospheres and jingles are cut at once so that the event comes
        // next.
        if (std::any_of(m_Pending.begin(), m_Pending.end(),
                        [](const MusicEntry& e) { return e.group == MUSIC_GROUP_EVENTS; }))
          return;
        StopTracks(false, -1, MUSIC_GROUP_ATMOS);
        StopTracks(false, -1, MUSIC_GROUP_JINGLES);
        m_Pending.push_back({track, group, uint8_t(loop), 1, 0xFFFFFFFF});
      } else if (building) {
        StartTrack(track, group, loop);
      } else {
        PlayOrQueue(track, group, loop);
      }
      break;
    }
    case MUSIC_GROUP_BG: {
      if (CMusicTrack* track = choose()) {
        // A building loop that is playing is kept, and the new track plays alongside it.
        if (building)
          StartTrack(track, group, loop);
        else
          PlayOrQueue(track, group, loop);
      }
      m_bNextBackground = false;
      break;
    }
    case MUSIC_GROUP_BUILDING: {
      CMusicTrack* track = choose();
      if (!track) return;
      StopTracks(false, -1, MUSIC_GROUP_VIDEOS);
      // Building tracks always loop, whatever loop says, and cut any video first.
      StartTrack(track, group, true);
      break;
    }
    case MUSIC_GROUP_VOICE:
      if (CMusicTrack* track = choose()) StartTrack(track, group, loop);
      break;
    default: break;
  }
}

void CMusicManager::PlayFile(int32_t group, const std::string& file, int32_t subId, bool loop, int32_t delayMs) {
  if (!m_bLoaded || !m_bRunning || m_iMode == MUSIC_MODE_OFF || m_bMuted || !GetMusicPlayer()) return;
  // The file must be a non-empty archive name of at most MUSIC_MAX_FILE_NAME characters.
  if (!ValidGroup(group) || file.empty() || file.size() > MUSIC_MAX_FILE_NAME || !NZor::IsArchiveName(file.c_str()))
    return;
  auto owned = std::make_unique<CMusicTrack>();
  CMusicTrack* track = owned.get();
  track->m_sFile = file;
  track->m_iSubId = subId;
  track->m_iIndex = -1;
  track->m_bTemporary = true;
  m_Temporary.push_back(std::move(owned));
  if (delayMs > 0) {
    // Due times are compared by their signed difference in Update, so the clock wrapping does not
    // stall them.
    m_Delayed.push_back({track, group, uint8_t(loop), 1, win::timeGetTime() + uint32_t(delayMs)});
  } else if (!StartTrack(track, group, loop)) {
    DropTemporary(track);
  }
}

// The track moves to m_Dropped instead of being destroyed. A track dropped from inside one of its
// own signal handlers therefore outlives that call until the next Update clears m_Dropped.
void CMusicManager::DropTemporary(CMusicTrack* track) {
  if (NZor::IMusicPlayer* player = GetMusicPlayer(); player && track->m_uStream) player->Release(track->m_uStream);
  track->m_uStream = 0;
  track->m_FadeDoneLink.disconnect();
  track->m_EndedLink.disconnect();
  track->m_RemovedLink.disconnect();
  auto it = std::find_if(m_Temporary.begin(), m_Temporary.end(), [track](const auto& t) { return t.get() == track; });
  if (it == m_Temporary.end()) return;
  m_Dropped.push_back(std::move(*it));
  m_Temporary.erase(it);
}

void CMusicManager::Stop(int32_t group, int32_t subId, bool fade) {
  if (group != -1 && !ValidGroup(group)) return;
  // A group of -1 stops everything; a subId of -1 stops the whole group.
  StopTracks(fade, subId, group);
}

// Also clears the queue. Delayed entries match group -1 and are dropped too. After this, only
// Start or unmuting makes the manager run again.
void CMusicManager::StopAll(bool fade) {
  if (!m_bRunning) return;
  StopTracks(fade, -1, -1);
  m_Pending.clear();
  m_bRunning = false;
}

void CMusicManager::StopTracks(bool fade, int32_t subId, int32_t group) {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  auto matches = [subId, group](const MusicEntry& e) {
    // Example: group ATMOS with subId 14 matches only ATMO_UNWETTER entries.
    return group == -1 || (e.group == group && (subId == -1 || e.track->m_iSubId == subId));
  };
  // Copied first, because RemoveTrack erases from m_Playing during the loop.
  std::vector<MusicEntry> stopping;
  for (const MusicEntry& e : m_Playing)
    if (matches(e)) stopping.push_back(e);
  for (const MusicEntry& e : stopping) {
    auto it = std::find_if(m_Playing.begin(), m_Playing.end(), [&e](const MusicEntry& p) { return p.track == e.track; });
    if (it == m_Playing.end()) continue;
    const uint32_t fadeOut = ValidGroup(e.group) ? m_Groups[size_t(e.group)].fadeOut : 0;
    // A fade needs a player and a positive fadeOut for the group; otherwise the track is removed
    // at once.
    if (fade && fadeOut > 0 && player) {
      // An inactive entry stays in m_Playing until its fade is done, and Resume, SetDucked and
      // SetVolumes skip it.
      it->active = 0;
      CMusicTrack* track = e.track;
      track->m_FadeDoneLink.disconnect();
      track->m_FadeDoneLink = track->m_FadeDone.connect([this, track] { RemoveTrack(track); });
      player->FadeTo(track->m_uStream, 0, float(fadeOut));
    } else {
      it->active = 0;
      RemoveTrack(e.track);
    }
  }
  for (auto it = m_Delayed.begin(); it != m_Delayed.end();) {
    if (!matches(*it)) {
      ++it;
      continue;
    }
    CMusicTrack* track = it->track;
    it = m_Delayed.erase(it);
    if (track->m_bTemporary) DropTemporary(track);
  }
}

void CMusicManager::RemoveTrack(CMusicTrack* track) {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  // Repeats until no entry of the track is left; a temporary track ends the loop once it has been
  // dropped.
  for (;;) {
    auto it = std::find_if(m_Playing.begin(), m_Playing.end(), [track](const MusicEntry& e) { return e.track == track; });
    if (it == m_Playing.end()) break;
    const int32_t group = it->group;
    m_Playing.erase(it);
    const uint32_t now = win::timeGetTime();
    // These end times feed the event pause in Play and the jingle pause in JingleDue.
    if (group == MUSIC_GROUP_EVENTS) {
      m_uLastEventEnd = now;
      m_bEventEnded = true;
    }
    if (group == MUSIC_GROUP_JINGLES) m_uLastJingle = now;
    track->m_EndedLink.disconnect();
    track->m_FadeDoneLink.disconnect();
    // Halted before the others hear of it, so that the track no longer counts as playing.
    if (player && track->m_uStream) player->Stop(track->m_uStream);
    track->m_Removed.emit();
    track->m_RemovedLink.disconnect();
    if (player && track->m_uStream) player->Release(track->m_uStream);
    track->m_uStream = 0;
    if (track->m_bTemporary) {
      DropTemporary(track);
      break;
    }
  }
}

bool CMusicManager::IsGroupPlaying(int32_t group, bool exclusive) const {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  if (!player) return false;
  auto counts = [player, group](const MusicEntry& e) {
    return e.group == group && player->IsPlaying(e.track->m_uStream) && !player->IsHalted(e.track->m_uStream);
  };
  // Halted or finished streams do not count. Exclusive means every entry is of this group, and an
  // empty list gives false.
  if (!exclusive) return std::any_of(m_Playing.begin(), m_Playing.end(), counts);
  return !m_Playing.empty() && std::all_of(m_Playing.begin(), m_Playing.end(), counts);
}

bool CMusicManager::IsPlaying(int32_t group, int32_t subId) const {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  if (!player) return false;
  return std::any_of(m_Playing.begin(), m_Playing.end(), [&](const MusicEntry& e) {
    return e.group == group && e.track->m_iSubId == subId && player->IsPlaying(e.track->m_uStream) &&
           !player->IsHalted(e.track->m_uStream);
  });
}

CMusicTrack* CMusicManager::PickTrack(int32_t group, int32_t subId) {
  if (!ValidGroup(group)) return nullptr;
  auto& tracks = m_Groups[size_t(group)].tracks;
  if (tracks.empty()) return nullptr;
  // With subId -1, any track of the group can be picked.
  if (subId == -1) return tracks[size_t(Rand()) % tracks.size()].get();
  // LoadIni appends tracks sub-section by sub-section, so the tracks of one subId form a run.
  // Example: subIds 13,13,14,15,15,15 give three tracks for 15, and the pick is Rand() % 3 within
  // that run.
  auto first = std::find_if(tracks.begin(), tracks.end(), [subId](const auto& t) { return t->m_iSubId == subId; });
  if (first == tracks.end()) return nullptr;
  auto last = std::find_if(first, tracks.end(), [subId](const auto& t) { return t->m_iSubId != subId; });
  return (first + Rand() % (last - first))->get();
}

CMusicTrack* CMusicManager::FindTrack(int32_t group, int32_t subId, int32_t index) {
  if (!ValidGroup(group)) return nullptr;
  for (auto& track : m_Groups[size_t(group)].tracks)
    if (track->m_iSubId == subId && track->m_iIndex == index) return track.get();
  return nullptr;
}

void CMusicManager::Start() {
  // LoadIni must have run first; the first Update runs at once.
  if (!m_bLoaded || m_bRunning) return;
  m_bRunning = true;
  Update();
}

void CMusicManager::SetMode(int32_t mode) {
  if (mode == m_iMode) return;
  m_iMode = mode;
  // Restarting at stage 1 plays sub-section 8 (SEABATTLE_MUSIC) once, then sub-section 9
  // (SEABATTLE_ATMO) in a loop.
  if (mode == MUSIC_MODE_SEABATTLE) {
    m_uSeaBattleStage = 1;
    Update();
  } else if (mode == MUSIC_MODE_OFF) {
    // Off mode fades out all tracks and stops running, so a later mode change picks nothing until
    // Start.
    StopAll(true);
  } else {
    Update();
  }
}

void CMusicManager::SetMute(bool muted) {
  if (muted == m_bMuted) return;
  m_bMuted = muted;
  if (muted) {
    // Muting cuts all tracks at once; unmuting a loaded manager makes it run again.
    StopAll(false);
  } else {
    if (m_bLoaded && !m_bRunning) m_bRunning = true;
    Update();
  }
}

void CMusicManager::Resume() {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  if (!m_bLoaded || !m_bRunning || m_Playing.empty() || !player) return;
  for (const MusicEntry& e : m_Playing) {
    if (!e.active) continue;
    player->Play(e.track->m_uStream);
    // Active entries play again and fade over m_uResumeFadeIn to their current effective volume.
    player->FadeTo(e.track->m_uStream, EffectiveVolume(e.group, m_bDamped), float(m_uResumeFadeIn));
  }
}

void CMusicManager::SetVolumes(int32_t group) {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  if (!player) return;
  for (const MusicEntry& e : m_Playing)
    if (e.active && (group == -1 || e.group == group))
      player->SetVolume(e.track->m_uStream, EffectiveVolume(e.group, m_bDamped));
}

void CMusicManager::SetMusicVolume(uint8_t volume) {
  // Percent clamps the value, so anything above 100 becomes 100.
  m_Volumes[kMusic] = Percent(volume);
  SetVolumes(-1);
}
void CMusicManager::SetAtmoVolume(uint8_t volume) {
  m_Volumes[kAtmo] = Percent(volume);
  SetVolumes(-1);
}
void CMusicManager::SetVideoVolume(uint8_t volume) {
  m_Volumes[kVideo] = Percent(volume);
  SetVolumes(-1);
}
void CMusicManager::SetVoiceVolume(uint8_t volume) {
  m_Volumes[kVoice] = Percent(volume);
  SetVolumes(-1);
}

void CMusicManager::SetGroupVolume(int32_t group, uint8_t volume) {
  if (!ValidGroup(group)) return;
  m_Groups[size_t(group)].volume = Percent(volume);
  SetVolumes(group);
}

uint8_t CMusicManager::GetGroupVolume(int32_t group) const {
  return ValidGroup(group) ? m_Groups[size_t(group)].volume : 0;
}

bool CMusicManager::JingleDue() {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  // A jingle needs a positive budget, no jingle playing, kJinglePauseMs since the last one, and an
  // atmosphere to play over.
  if (!player || IsGroupPlaying(MUSIC_GROUP_JINGLES, false) || m_iJingleBudget <= 0) return false;
  const uint32_t now = win::timeGetTime();
  if (now - m_uLastJingle < kJinglePauseMs) return false;
  // Set before the roll, so a roll that fails waits another pause.
  m_uLastJingle = now;
  auto ambience = std::find_if(m_Playing.begin(), m_Playing.end(),
                               [](const MusicEntry& e) { return e.group == MUSIC_GROUP_ATMOS; });
  if (ambience == m_Playing.end()) return false;
  const int64_t remaining =
      int64_t(player->GetLength(ambience->track->m_uStream)) - int64_t(player->GetPosition(ambience->track->m_uStream));
  if (remaining <= 0) return m_iJingleBudget > 0;
  // The chance grows with the budget against the rest of the atmosphere. Example: a budget of
  // 40000 with 160000 left gives a ratio of 25, and the roll passes when Rand() % 101 is at most
  // 25.
  const int64_t ratio = int64_t(m_iJingleBudget) * 100 / remaining;
  if (ratio >= 100) return true;
  return Rand() % 101 <= ratio;
}

void CMusicManager::Update() {
  NZor::IMusicPlayer* player = GetMusicPlayer();
  if (!player) return;
  // Tracks dropped since the last step are destroyed here, after the handlers that dropped them
  // have returned.
  m_Dropped.clear();
  if (m_bLoaded && m_bRunning && m_iMode != MUSIC_MODE_OFF && !m_bMuted) {
    const uint32_t now = win::timeGetTime();
    for (size_t i = 0; i < m_Delayed.size();) {
      // Example: due 0x10 and now 0xFFFFFFF0 give a difference of -32, so the entry is not due yet
      // despite the wrap.
      if (int32_t(now - m_Delayed[i].due) < 0) {
        ++i;
        continue;
      }
      const MusicEntry e = m_Delayed[i];
      m_Delayed.erase(m_Delayed.begin() + std::ptrdiff_t(i));
      if (!StartTrack(e.track, e.group, e.loop != 0) && e.track->m_bTemporary) DropTemporary(e.track);
    }
    switch (m_iMode) {
      case MUSIC_MODE_MENU:
        // Menu tracks do not loop, so a new random pick follows each one.
        if (m_Playing.empty()) Play(MUSIC_GROUP_MAINMENU, -1, -1, false);
        break;
      case MUSIC_MODE_SEABATTLE:
        if (m_Playing.empty()) {
          if (m_uSeaBattleStage == 1) {
            Play(MUSIC_GROUP_SEABATTLE, 8, -1, false);
            m_uSeaBattleStage = 2;
          } else {
            Play(MUSIC_GROUP_SEABATTLE, 9, -1, true);
          }
        }
        break;
      case MUSIC_MODE_CHART:
      case MUSIC_MODE_TOWN:
        // With nothing playing, or only the building loop, the newest queued entry starts first;
        // otherwise the choice is background or atmosphere.
        if (m_Playing.empty() || IsGroupPlaying(MUSIC_GROUP_BUILDING, true)) {
          if (!m_Pending.empty()) {
            const MusicEntry e = m_Pending.back();
            m_Pending.pop_back();
            StartTrack(e.track, e.group, e.loop != 0);
          } else if (m_bNextBackground) {
            Play(MUSIC_GROUP_BG, -1, -1, false);
          } else {
            // From kSections, 13 is ATMO_SEEKARTE for the chart and 15 is ATMO_STADTANSICHT for
            // the town.
            Play(MUSIC_GROUP_ATMOS, m_iMode == MUSIC_MODE_CHART ? 13 : 15, -1, false);
          }
        } else if (IsGroupPlaying(MUSIC_GROUP_ATMOS, false) && JingleDue()) {
          Play(MUSIC_GROUP_JINGLES, -1, -1, false);
        }
        break;
      default: break;
    }
  }
  // The player's step runs also while the music is stopped, so that fade-outs finish.
  player->Update();
  // m_uLastUpdate is the time the event pause in Play measures against.
  m_uLastUpdate = win::timeGetTime();
}
