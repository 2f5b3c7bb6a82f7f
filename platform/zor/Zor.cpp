/*
 * Plays music and sound effects on SDL_mixer, one stream per mixer channel. A single CMixer serves
 * as the sound device, the music player and, through CEffectFace, the effect player. InitZORPlayer
 * makes both objects once and hands out the same pointers on every call; ExitZORPlayer destroys
 * them. The device's Open and SetArchive must come before any stream opens, because decoding reads
 * files from that archive through an open mixer. Positions and ends are tracked on the timeGetTime
 * clock rather than asked of the mixer, and each player's Update advances fades and ends only for
 * its own kind of stream.
 */
#include "zor/Zor.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

#include "win/Time.h"

namespace NZor {
namespace {

// One open stream, keyed by its handle in m_streams. channel indexes both m_channels and the
// mixer's own channels.
struct SStream {
  uint32_t handle = 0;
  int channel = -1;
  Mix_Chunk* chunk = nullptr;
  bool ownsChunk = false;  // music streams own theirs; effect groups keep theirs
  bool music = false;
  std::string file, group;
  uint32_t lengthMs = 0;
  int volume = 100;  // percent of the stream, before the master
  int pan = 0;
  enum class EState { kOpen, kPlaying, kStopped, kEnded } state = EState::kOpen;
  uint32_t playedMs = 0;    // before the current run
  uint32_t runStart = 0;    // clock at Play
  bool fading = false;
  int fadeFrom = 0, fadeTo = 0;
  uint32_t fadeStart = 0, fadeMs = 0;
  EventCallback callback;
};

// Builds the effect cache key: lower case, with backslashes turned into slashes. For example,
// "SFX\Boom.WAV" and "sfx/boom.wav" share one decoded chunk.
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

class CMixer;
// Lets StreamTable and FindStream reach the mixer; it is null whenever no mixer exists.
CMixer* g_pMixer = nullptr;
// An empty name makes TryOpen leave SDL's own driver choice untouched.
std::string g_firstDriver;
std::string g_fallbackDriver = "dummy";

// Open is overloaded three ways: the device's Open with settings, the music player's Open with a
// file, and the effect Open with a group and a file.
class CMixer final : public IMusicPlayer, public ISoundDevice {
 public:
  ~CMixer() override { Close(); }

  // --- device ---
  bool Open(win::HWND, const char*, const SZorSettings& settings) override {
    // Reopening closes first, which drops every stream and every cached chunk.
    Close();
    m_rate = settings.sampleRate > 0 ? settings.sampleRate : 22050;
    m_format = settings.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    const int voices = std::clamp(settings.voices, 1, 256);
    if (!TryOpen(g_firstDriver)) {
      std::cerr << "Sound device failed (" << SDL_GetError() << "): playing on the silent '" << g_fallbackDriver
                << "' driver\n";
      if (!TryOpen(g_fallbackDriver)) return false;
    }
    // Every slot starts at 0 (free). The number of channels SDL_mixer reports bounds how many
    // streams can be open at once.
    m_channels.assign(size_t(Mix_AllocateChannels(voices)), 0);
    m_open = true;
    return true;
  }
  void SetArchive(ARC_HANDLE archive) override { m_archive = archive; }

  void Close() {
    if (!m_open) return;
    // Channels are halted before any chunk is freed, so no channel keeps playing freed memory.
    Mix_HaltChannel(-1);
    for (auto& [handle, stream] : m_streams)
      if (stream.ownsChunk) Mix_FreeChunk(stream.chunk);
    m_streams.clear();
    for (auto& [group, chunks] : m_groups)
      for (auto& [name, chunk] : chunks) Mix_FreeChunk(chunk);
    m_groups.clear();
    m_channels.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
  }

  // --- both players ---
  void Update() override { Step(true); }

  // The ends and fades of the music streams, or of the effect streams.
  void Step(bool music) {
    const uint32_t now = win::timeGetTime();
    std::vector<std::pair<uint32_t, int>> events;
    for (auto& [handle, s] : m_streams) {
      if (s.music != music) continue;
      if (s.fading) {
        // Unsigned subtraction stays correct even when the millisecond clock wraps.
        const uint32_t spent = now - s.fadeStart;
        if (spent >= s.fadeMs) {
          s.fading = false;
          s.volume = s.fadeTo;
          events.push_back({handle, kEventFadeDone});
        } else {
          // Example: fading from 100 to 0 over 1000 ms, after 250 ms the volume is 100 + (-100 *
          // 250 / 1000) = 75.
          s.volume = s.fadeFrom + int((int64_t(s.fadeTo) - s.fadeFrom) * int64_t(spent) / int64_t(s.fadeMs));
        }
        ApplyVolume(s);
      }
      // When the clock says the stream has run its full length, the channel is halted and playedMs
      // is set to the length. A later Play then starts again from the beginning.
      if (s.state == SStream::EState::kPlaying && Position(s, now) >= s.lengthMs) {
        Mix_HaltChannel(s.channel);
        s.state = SStream::EState::kEnded;
        s.playedMs = s.lengthMs;
        events.push_back({handle, kEventEnded});
      }
    }
    // A callback may release or open streams: each is looked up again.
    for (const auto& [handle, event] : events) {
      auto it = m_streams.find(handle);
      if (it == m_streams.end() || !it->second.callback) continue;
      // The callback is copied because it may release its own stream, which would destroy the
      // stored function.
      EventCallback callback = it->second.callback;
      callback(event, handle);
    }
  }

  void Release(uint32_t handle) override {
    auto it = m_streams.find(handle);
    if (it == m_streams.end()) return;
    SStream& s = it->second;
    Mix_HaltChannel(s.channel);
    // Effects such as panning are cleared so the next stream on this channel starts centred.
    Mix_UnregisterAllEffects(s.channel);
    // Marks the slot free so AddStream can reuse it.
    m_channels[size_t(s.channel)] = 0;
    if (s.ownsChunk) Mix_FreeChunk(s.chunk);
    m_streams.erase(it);
  }

  void Play(uint32_t handle) override {
    SStream* s = Find(handle);
    if (!s || s->state == SStream::EState::kPlaying) return;
    const uint32_t now = win::timeGetTime();
    // Only a paused stream resumes. A stream that is open or has ended starts again from zero.
    if (s->state == SStream::EState::kStopped) {
      Mix_Resume(s->channel);
    } else {
      s->playedMs = 0;
      Mix_PlayChannel(s->channel, s->chunk, 0);
    }
    s->runStart = now;
    s->state = SStream::EState::kPlaying;
    ApplyVolume(*s);
  }

  void Stop(uint32_t handle) override {
    SStream* s = Find(handle);
    if (!s || s->state != SStream::EState::kPlaying) return;
    s->playedMs = Position(*s, win::timeGetTime());
    Mix_Pause(s->channel);
    s->state = SStream::EState::kStopped;
  }

  void SetVolume(uint32_t handle, int percent) override {
    if (SStream* s = Find(handle)) {
      // Setting a volume directly cancels any fade in progress.
      s->fading = false;
      s->volume = std::clamp(percent, 0, 100);
      ApplyVolume(*s);
    }
  }

  void SetCallback(uint32_t handle, EventCallback callback) override {
    if (SStream* s = Find(handle)) s->callback = std::move(callback);
  }

  // --- music ---
  void SetMasterVolume(int percent) override { SetMaster(true, percent); }
  int GetMasterVolume() const override { return m_musicMaster; }

  uint32_t Open(const char* file) override {
    Mix_Chunk* chunk = Decode(file);
    if (!chunk) return 0;
    // A music stream owns its chunk, so the chunk is freed here when no channel was free.
    const uint32_t handle = AddStream(chunk, true, file, "");
    if (!handle) Mix_FreeChunk(chunk);
    return handle;
  }

  void FadeTo(uint32_t handle, int percent, float milliseconds) override {
    SStream* s = Find(handle);
    if (!s) return;
    percent = std::clamp(percent, 0, 100);
    // The fade starts from the current volume. Step moves it forward whether or not the stream is
    // playing, but only while that player's Update is being called. Durations over an hour are
    // capped at 3600000 ms.
    s->fading = true;
    s->fadeFrom = s->volume;
    s->fadeTo = percent;
    s->fadeStart = win::timeGetTime();
    // Under a millisecond (or not a number) the fade is done at the next step.
    s->fadeMs = !(milliseconds >= 1.0f) ? 0u : milliseconds > 3.6e6f ? 3600000u : uint32_t(milliseconds);
  }

  float GetLength(uint32_t handle) override {
    const SStream* s = Find(handle);
    return s ? float(s->lengthMs) : 0.0f;
  }
  float GetPosition(uint32_t handle) override {
    const SStream* s = Find(handle);
    return s ? float(Position(*s, win::timeGetTime())) : 0.0f;
  }
  bool IsPlaying(uint32_t handle) override {
    const SStream* s = Find(handle);
    return s && s->state == SStream::EState::kPlaying;
  }
  // An unknown handle counts as halted. A freshly opened stream is neither playing nor halted.
  bool IsHalted(uint32_t handle) override {
    const SStream* s = Find(handle);
    return !s || s->state == SStream::EState::kStopped || s->state == SStream::EState::kEnded;
  }
  bool IsValid(uint32_t handle) override { return Find(handle) != nullptr; }

  // --- effects ---
  uint32_t Open(const char* group, const char* file) {
    if (!group) group = "";
    if (!IsArchiveName(file)) return 0;
    auto& chunks = m_groups[group];
    const std::string key = Lower(file);
    // operator[] inserts an empty entry here. A later Open of the same file in the same group
    // reuses the chunk, and a failed decode erases the entry again.
    Mix_Chunk*& chunk = chunks[key];
    if (!chunk) chunk = Decode(file);
    if (!chunk) {
      chunks.erase(key);
      return 0;
    }
    // Effect streams do not own their chunk; the group keeps it until ReleaseGroup or Close frees
    // it.
    return AddStream(chunk, false, file, group);
  }

  void ReleaseGroup(const char* group) {
    if (!group) return;
    auto g = m_groups.find(group);
    if (g == m_groups.end()) return;
    // Handles are collected first because Release erases entries from m_streams.
    std::vector<uint32_t> streams;
    for (const auto& [handle, s] : m_streams)
      if (!s.music && s.group == group) streams.push_back(handle);
    for (uint32_t handle : streams) Release(handle);
    for (auto& [name, chunk] : g->second) Mix_FreeChunk(chunk);
    m_groups.erase(g);
  }

  void SetPan(uint32_t handle, int pan) {
    SStream* s = Find(handle);
    if (!s) return;
    s->pan = std::clamp(pan, -100, 100);
    // Example: pan 50 gives left 255 * 50 / 100 = 127 and right 255; pan -100 gives left 255 and
    // right 0.
    const int left = s->pan <= 0 ? 255 : 255 * (100 - s->pan) / 100;
    const int right = s->pan >= 0 ? 255 : 255 * (100 + s->pan) / 100;
    Mix_SetPanning(s->channel, Uint8(left), Uint8(right));
  }

  // The effect player's master is the second master volume.
  void SetEffectMaster(int percent) { SetMaster(false, percent); }
  int EffectMaster() const { return m_effectMaster; }

  std::vector<SStreamInfo> Table() const {
    std::vector<SStreamInfo> rows;
    for (const auto& [handle, s] : m_streams) rows.push_back(Info(s));
    return rows;
  }
  SStreamInfo Row(uint32_t handle) const {
    auto it = m_streams.find(handle);
    return it == m_streams.end() ? SStreamInfo{} : Info(it->second);
  }

 private:
  static SStreamInfo Info(const SStream& s) {
    SStreamInfo info;
    info.handle = s.handle;
    info.channel = s.channel;
    info.file = s.file;
    info.group = s.group;
    info.volume = s.volume;
    info.pan = s.pan;
    info.playing = s.state == SStream::EState::kPlaying;
    info.halted = s.state == SStream::EState::kStopped || s.state == SStream::EState::kEnded;
    return info;
  }

  bool TryOpen(const std::string& driver) {
    // The previous hint is saved and restored, so a chosen driver applies only to this attempt.
    const char* before = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const std::string kept = before ? before : "";
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok) {
      Mix_Init(MIX_INIT_OGG);
      // Opens a stereo device with a 1024-sample buffer at the chosen rate and format.
      ok = Mix_OpenAudioDevice(m_rate, m_format, 2, 1024, nullptr, 0) == 0;
      if (!ok) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
    // Passing nullptr restores the state where no hint had been set.
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, before ? kept.c_str() : nullptr, SDL_HINT_OVERRIDE);
    return ok;
  }

  Mix_Chunk* Decode(const char* file) {
    if (!m_open || !m_archive || !IsArchiveName(file)) return nullptr;
    ARC_FILE in = arc_CreateFile(m_archive, file);
    if (!in) return nullptr;
    const int size = arc_FileLength(in);
    std::vector<uint8_t> bytes;
    // An empty file, one larger than kMaxFileBytes, or a short read all leave bytes empty and
    // yield nullptr.
    if (size > 0 && size <= kMaxFileBytes) {
      bytes.resize(size_t(size));
      if (arc_Read(in, bytes.data(), size) != size) bytes.clear();
    }
    arc_ReleaseFile(in);
    if (bytes.empty()) return nullptr;
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
  }

  uint32_t AddStream(Mix_Chunk* chunk, bool music, const char* file, const char* group) {
    // Takes the first free slot. When every voice is in use, the stream is not opened and 0 is
    // returned.
    auto free = std::find(m_channels.begin(), m_channels.end(), 0u);
    if (free == m_channels.end()) return 0;
    // Handle 0 is skipped on wrap-around, because 0 means "no stream" both here and in m_channels.
    if (++m_nextHandle == 0) ++m_nextHandle;
    SStream s;
    s.handle = m_nextHandle;
    s.channel = int(free - m_channels.begin());
    s.chunk = chunk;
    s.ownsChunk = music;
    s.music = music;
    s.file = file;
    s.group = group;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const uint64_t frameBytes = uint64_t(SDL_AUDIO_BITSIZE(format) / 8) * uint64_t(std::max(channels, 1));
    // Example: 16-bit stereo at 22050 Hz has 4-byte frames, so an alen of 88200 is 22050 frames,
    // which is 1000 ms.
    s.lengthMs = freq > 0 && frameBytes > 0 ? uint32_t(uint64_t(chunk->alen) / frameBytes * 1000u / uint64_t(freq)) : 0;
    *free = s.handle;
    // The channel stays silent until ApplyVolume sets its real level.
    Mix_Volume(s.channel, 0);
    m_streams[s.handle] = std::move(s);
    ApplyVolume(m_streams[m_nextHandle]);
    return m_nextHandle;
  }

  SStream* Find(uint32_t handle) {
    auto it = m_streams.find(handle);
    return it == m_streams.end() ? nullptr : &it->second;
  }

  static uint32_t Position(const SStream& s, uint32_t now) {
    if (s.state != SStream::EState::kPlaying) return s.playedMs;
    // Example: with playedMs 500, runStart 1000 and now 1300, the position is 800 ms, never beyond
    // lengthMs.
    return std::min<uint64_t>(uint64_t(s.playedMs) + (now - s.runStart), s.lengthMs);
  }

  void ApplyVolume(const SStream& s) {
    const int master = s.music ? m_musicMaster : m_effectMaster;
    // Example: stream volume 50 with master 80 gives 50 * 80 * 128 / 10000 = 40 on SDL_mixer's 0
    // to 128 scale.
    Mix_Volume(s.channel, s.volume * master * MIX_MAX_VOLUME / 10000);
  }

  void SetMaster(bool music, int percent) {
    (music ? m_musicMaster : m_effectMaster) = std::clamp(percent, 0, 100);
    for (const auto& [handle, s] : m_streams)
      if (s.music == music) ApplyVolume(s);
  }

  bool m_open = false;
  int m_rate = 22050;
  Uint16 m_format = AUDIO_S16SYS;
  ARC_HANDLE m_archive = nullptr;
  std::vector<uint32_t> m_channels;  // the stream on each mixer channel, 0 for none
  std::map<uint32_t, SStream> m_streams;
  // Decoded effect chunks, stored by group and then by the Lower form of the file name.
  std::map<std::string, std::map<std::string, Mix_Chunk*>> m_groups;
  uint32_t m_nextHandle = 0;
  int m_musicMaster = 100, m_effectMaster = 100;
};

// The effect player's face: the mixer's own SetMasterVolume and Open are the music player's.
class CEffectFace final : public IEffectPlayer {
 public:
  // Holds a reference to the mixer, which is why ExitZORPlayer destroys this face before the
  // mixer.
  explicit CEffectFace(CMixer& mixer) : m_mixer(mixer) {}
  // Advances fades and ends only for effect streams; the mixer's own Update handles music.
  void Update() override { m_mixer.Step(false); }
  void SetMasterVolume(int percent) override { m_mixer.SetEffectMaster(percent); }
  int GetMasterVolume() const override { return m_mixer.EffectMaster(); }
  uint32_t Open(const char* group, const char* file) { return m_mixer.Open(group, file); }
  void Release(uint32_t stream) override { m_mixer.Release(stream); }
  void ReleaseGroup(const char* group) { m_mixer.ReleaseGroup(group); }
  void Play(uint32_t stream) override { m_mixer.Play(stream); }
  void Stop(uint32_t stream) override { m_mixer.Stop(stream); }
  void SetVolume(uint32_t stream, int percent) override { m_mixer.SetVolume(stream, percent); }
  void SetPan(uint32_t stream, int pan) override { m_mixer.SetPan(stream, pan); }
  void SetCallback(uint32_t stream, EventCallback callback) override { m_mixer.SetCallback(stream, std::move(callback)); }

 private:
  CMixer& m_mixer;
};

std::unique_ptr<CMixer> g_mixer;
std::unique_ptr<CEffectFace> g_effects;
}  // namespace

bool InitZORPlayer(IMusicPlayer** music, IEffectPlayer** effects, ISoundDevice** device) {
  if (!music || !effects || !device) return false;
  // Created only once; later calls return the same objects.
  if (!g_mixer) {
    g_mixer = std::make_unique<CMixer>();
    g_effects = std::make_unique<CEffectFace>(*g_mixer);
    g_pMixer = g_mixer.get();
  }
  *music = g_mixer.get();
  *effects = g_effects.get();
  *device = g_mixer.get();
  return true;
}

bool ExitZORPlayer(IMusicPlayer** music, IEffectPlayer** effects, ISoundDevice** device) {
  // The face goes first because it refers to the mixer. The mixer's destructor then calls Close.
  g_effects.reset();
  g_mixer.reset();
  g_pMixer = nullptr;
  if (music) *music = nullptr;
  if (effects) *effects = nullptr;
  if (device) *device = nullptr;
  return true;
}

void EnableZOR(int) {}

// Both return empty results when no mixer exists.
std::vector<SStreamInfo> StreamTable() { return g_pMixer ? g_pMixer->Table() : std::vector<SStreamInfo>{}; }
SStreamInfo FindStream(uint32_t handle) { return g_pMixer ? g_pMixer->Row(handle) : SStreamInfo{}; }

// Takes effect at the next device Open. An empty name leaves SDL to pick the driver.
void SetDriverChoice(const std::string& first, const std::string& fallback) {
  g_firstDriver = first;
  g_fallbackDriver = fallback;
}

void PauseOutput(bool pause) {
  // The mixer opens one device; it is whichever is open.
  for (SDL_AudioDeviceID id = 1; id < 32; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) SDL_PauseAudioDevice(id, pause ? 1 : 0);
}

}  // namespace NZor
