#pragma once
// The short sound effects of the whole game, by effect type (97 of them, each a section of
// "sfx/sound.ini"): a sample is drawn by weight, a channel among 16 found by the type's mask
// and priority, and per-type limits and cooldowns are kept. In the town view the manager also
// plays the nearby buildings by distance and direction, and on the sea chart it keeps one
// looping storm sound. It plays through the media player's effect player and does nothing
// while that is absent.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plexa/SigC.h"
#include "win/Rand.h"

namespace NPlexa {
class CIniFile;
}

constexpr int SFX_TYPE_COUNT = 97;
constexpr int SFX_CHANNEL_COUNT = 16;
constexpr int SFX_MAX_SAMPLES = 100;
constexpr int SFX_MAX_REQUESTS = 99;
constexpr int SFX_TYP_STADT_GEBAEUDE_BAU = 20;
constexpr int SFX_SCENE_TOWN = 0;
constexpr const char* SFX_GROUP = "CV2_SoundEffekte";
constexpr const char* SFX_STORM_FILE = "Sfx/Seekarte/Sturm.wav";

struct SfxTypeInfo {
  int32_t mask;
  int32_t priority;
  int32_t limit;
  int32_t cooldown;
  const char* name;
};
// The fixed table of the 97 effect types.
const SfxTypeInfo& GetSfxTypeInfo(int type);
// The effect type of a town building kind (0..99), -1 for a kind without a sound.
int SfxTypeOfBuildingKind(int kind);

struct SfxSample {
  std::string file;
  uint8_t volume = 100;
  uint16_t weight = 100;
};

struct SfxChannel {
  uint32_t handle = 0;
  int32_t type = -1;
  intptr_t owner = -1;  // the building the sound belongs to; 0 for plain effects
  uint8_t volume = 0;
};

// A building sound source of the town view, offset from the view centre in pixels.
struct SfxSourceRequest {
  int16_t kind = 0;
  int16_t x = 0, y = 0;
  intptr_t owner = 0;
  int32_t distance2 = 0;
  uint32_t flags = 0;  // bit 0 under construction; bit 31 served
};
constexpr uint32_t SFX_REQUEST_BUILDING = 1u;
constexpr uint32_t SFX_REQUEST_SERVED = 1u << 31;

class CSfxManager : public virtual SigC::Object {
 public:
  // The town view's building sources within 800 pixels of the view centre, at most
  // SFX_MAX_REQUESTS.
  using SourceCollector = std::function<void(std::vector<SfxSourceRequest>& requests)>;

  CSfxManager();
  ~CSfxManager();
  CSfxManager(const CSfxManager&) = delete;
  CSfxManager& operator=(const CSfxManager&) = delete;

  void LoadIni();
  void Play(int type);
  void PlayAt(int type, int x, int y);
  void SetVolume(int percent);
  int GetVolume() const { return m_iVolume; }
  // Off: nothing plays and the volume no longer reaches the player.
  void SetOn(bool on) { m_bOn = on; }
  bool IsOn() const { return m_bOn; }
  void SetScene(int scene);
  int GetScene() const { return m_iScene; }
  void StopAll();
  void StartStorm(int x, int y);
  void SetStormPosition(int x, int y);
  void StopStorm();
  void Update(uint32_t elapsedMs);
  void Unload();
  void SetSourceCollector(SourceCollector collector) { m_Collector = std::move(collector); }

  const std::vector<SfxSample>& Samples(int type) const { return m_Samples[size_t(type)]; }
  const SfxChannel& Channel(int channel) const { return m_Channels[size_t(channel)]; }
  int32_t Cooldown(int type) const { return m_Cooldowns[size_t(type)]; }
  int32_t Instances(int type) const { return m_Instances[size_t(type)]; }
  uint32_t StormStream() const { return m_uStorm; }

 private:
  void LoadSection(const NPlexa::CIniFile& ini, int type);
  int PickSample(int type);
  int FindChannel(int type);
  void StartSample(int channel, int sample, int type, intptr_t owner, int volume, int pan);
  void ResetChannel(SfxChannel& channel);
  void OnSampleEnd(int event, uint32_t handle);
  void OnStormEnd(int event, uint32_t handle);
  void ServeTownSounds(int channel);

  std::vector<SfxSourceRequest> m_Requests;
  bool m_bRequests = false;
  std::array<SfxChannel, SFX_CHANNEL_COUNT> m_Channels;
  std::array<std::vector<SfxSample>, SFX_TYPE_COUNT> m_Samples;
  std::array<int32_t, SFX_TYPE_COUNT> m_Cooldowns{};
  std::array<int32_t, SFX_TYPE_COUNT> m_Instances{};
  int m_iScene = 5;
  int32_t m_iTotal = 0;
  int m_iVolume = 100;
  bool m_bOn = true;
  uint32_t m_uStorm = 0;
  int m_iStormX = 0, m_iStormY = 0;
  SourceCollector m_Collector;
  win::CRand m_Rand;
};

// The one sound-effect manager of the program.
CSfxManager& GetSfxManager();
