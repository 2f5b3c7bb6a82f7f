#pragma once
// The media player library: a music player (whole tracks, faded in and out), an effect player
// (short samples kept in named groups, panned) and the output device they both play through,
// over SDL2_mixer. Every file is decoded into memory when it is opened, on its own mixer
// channel, so tracks can overlap and cross-fade. Lengths and positions are milliseconds.
//
// Nothing runs on the audio thread: ends and fades are worked out from the win layer's clock
// in each player's per-frame step, which calls the registered event callbacks there (event 0:
// the stream ended; event 3: its fade reached the target volume).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "win/Types.h"

namespace NZor {

constexpr int kEventEnded = 0;
constexpr int kEventFadeDone = 3;

using EventCallback = std::function<void(int event, uint32_t handle)>;

// The device's set-up, as the game passes it.
struct SZorSettings {
  char path[512] = {};
  int32_t sampleRate = 22050;
  int32_t bitsPerSample = 16;
  uint8_t flag = 0;
  int32_t voices = 32;
};

class IMusicPlayer {
 public:
  virtual ~IMusicPlayer() = default;
  // Ends and fades due by now, with their callbacks.
  virtual void Update() = 0;
  virtual void SetMasterVolume(int percent) = 0;
  virtual int GetMasterVolume() const = 0;
  // A stream for an archive file, 0 when it cannot be read, decoded or given a channel.
  virtual uint32_t Open(const char* file) = 0;
  virtual void Release(uint32_t stream) = 0;
  // Starts the stream, or continues it where Stop left it.
  virtual void Play(uint32_t stream) = 0;
  virtual void Stop(uint32_t stream) = 0;
  virtual void SetVolume(uint32_t stream, int percent) = 0;
  virtual void FadeTo(uint32_t stream, int percent, float milliseconds) = 0;
  virtual float GetLength(uint32_t stream) = 0;
  virtual float GetPosition(uint32_t stream) = 0;
  virtual bool IsPlaying(uint32_t stream) = 0;
  // Stopped, or ended.
  virtual bool IsHalted(uint32_t stream) = 0;
  virtual bool IsValid(uint32_t stream) = 0;
  virtual void SetCallback(uint32_t stream, EventCallback callback) = 0;
};

class IEffectPlayer {
 public:
  virtual ~IEffectPlayer() = default;
  virtual void Update() = 0;
  virtual void SetMasterVolume(int percent) = 0;
  virtual int GetMasterVolume() const = 0;
  // A stream for a sample of a group; the group keeps the decoded sample until it is
  // released, so the next stream of the same file starts at once.
  virtual uint32_t Open(const char* group, const char* file) = 0;
  virtual void Release(uint32_t stream) = 0;
  virtual void ReleaseGroup(const char* group) = 0;
  virtual void Play(uint32_t stream) = 0;
  virtual void Stop(uint32_t stream) = 0;
  virtual void SetVolume(uint32_t stream, int percent) = 0;
  // -100 left to 100 right.
  virtual void SetPan(uint32_t stream, int pan) = 0;
  virtual void SetCallback(uint32_t stream, EventCallback callback) = 0;
};

class ISoundDevice {
 public:
  virtual ~ISoundDevice() = default;
  // Opens the output; a device that cannot open falls back to SDL's silent dummy driver (with
  // a log line); false only when that fails too.
  virtual bool Open(win::HWND window, const char* name, const SZorSettings& settings) = 0;
  // Where every file name given to the players is read from.
  virtual void SetArchive(ARC_HANDLE archive) = 0;
};

// The library's three entry points. Init fills the three pointers (one player set for the
// process); Exit closes the device, releases every stream and clears them, true when the
// library may go.
bool InitZORPlayer(IMusicPlayer** music, IEffectPlayer** effects, ISoundDevice** device);
bool ExitZORPlayer(IMusicPlayer** music, IEffectPlayer** effects, ISoundDevice** device);
void EnableZOR(int enable);

// What plays, for tests and diagnostics: one row per open stream.
struct SStreamInfo {
  uint32_t handle = 0;
  int channel = -1;  // the mixer channel
  std::string file;
  std::string group;  // the effect group, empty for music
  int volume = 100;   // percent, before the master volume
  int pan = 0;
  bool playing = false;
  bool halted = false;
};
std::vector<SStreamInfo> StreamTable();
// The row of one stream; handle 0 when there is none.
SStreamInfo FindStream(uint32_t handle);

// For tests: the driver tried first (empty: SDL's choice) and the fallback ("dummy").
void SetDriverChoice(const std::string& first, const std::string& fallback);
// For tests: holds the output device still, so nothing drains the mixer's channels.
void PauseOutput(bool pause);

// Archive names only (arc_IsArchiveName): no "..", no absolute path or drive, no control
// characters, at most kMaxNameLength bytes.
constexpr size_t kMaxNameLength = ARC_MAX_NAME_LENGTH;
inline bool IsArchiveName(const char* name) { return arc_IsArchiveName(name); }
// Files larger than this are not decoded.
constexpr int kMaxFileBytes = 24 * 1024 * 1024;

}  // namespace NZor
