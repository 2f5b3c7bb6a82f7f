/*
 * Plays short effects of a fixed list of types through the effect player, each type drawing on
 * samples listed in its own section of "sfx/sound.ini". A type may only use the channels set in
 * its bit mask, and a busy channel is taken over only from a type of lower or -1 priority.
 * Per-type instance limits and cooldowns keep repeats down. In the town scene, Update asks a
 * collector for sources each step and fills free channels 0 to 4 with the nearest audible one. The
 * storm runs outside the channels on its own stream, which restarts whenever it ends.
 */
#include "App/SfxManager.h"

#include <algorithm>
#include <cmath>

#include "App/SoundHost.h"
#include "plexa/IniFile.h"

namespace {
// Indexed by type number and read for the channel mask (bit c allows channel c), the priority
// FindChannel compares, the instance limit, the cooldown in milliseconds started when a sample
// ends, and the ini section name.
const SfxTypeInfo kTypes[SFX_TYPE_COUNT] = {
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_HAFENDOCK"},
    {0x001F, 0, 2, 0, "SFX_TYP_STADT_GEBAEUDE_LAGERHAUS"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_WERFT"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_GOUVERNEUR"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_BAUMEISTER"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_KNEIPE"},
    {0x001F, 0, 3, 0, "SFX_TYP_STADT_GEBAEUDE_MARKTPLATZ"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_SPIELERPALAST"},
    {0x001F, 0, 1, 30000, "SFX_TYP_STADT_GEBAEUDE_KIRCHE"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_SPITAL"},
    {0x001F, 0, 1, 10000, "SFX_TYP_STADT_GEBAEUDE_SCHULE"},
    {0x001F, 0, 3, 0, "SFX_TYP_STADT_GEBAEUDE_HAFENKANONE"},
    {0x001F, 0, 1, 0, "SFX_TYP_STADT_GEBAEUDE_WOHNGEBIET"},
    {0x001F, 0, 2, 0, "SFX_TYP_STADT_GEBAEUDE_ANBAUBETRIEB"},
    {0x001F, 0, 1, 1000, "SFX_TYP_STADT_GEBAEUDE_HOLZ"},
    {0x001F, 0, 1, 1000, "SFX_TYP_STADT_GEBAEUDE_LEHMZIEGEL"},
    {0x001F, 0, 1, 1000, "SFX_TYP_STADT_GEBAEUDE_FLEISCH"},
    {0x001F, 0, 1, 1000, "SFX_TYP_STADT_GEBAEUDE_KLEIDUNG"},
    {0x001F, 0, 1, 1000, "SFX_TYP_STADT_GEBAEUDE_SEILE"},
    {0x001F, 0, 1, 1000, "SFX_TYP_STADT_GEBAEUDE_RUM"},
    {0x001F, 0, 2, 0, "SFX_TYP_STADT_GEBAEUDE_BAU"},
    {0x001F, 0, 2, 0, "SFX_TYP_STADT_GEBAEUDE_BRENNEN"},
    {0x001F, 0, 1, 10000, "SFX_TYP_STADT_VOEGEL"},
    {0x0080, 0, 1, 0, "SFX_TYP_STADT_MORGEN"},
    {0x0040, 0, 1, 0, "SFX_TYP_STADT_SCHIFF_ANLEGEN"},
    {0x0040, 0, 1, 0, "SFX_TYP_STADT_SCHIFF_ABLEGEN"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X1"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X3"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X6"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X10"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X15"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X20"},
    {0x3E00, -1, 2, 0, "SFX_TYP_SEESCHLACHT_SCHUSS_X25"},
    {0x001F, -1, 4, 0, "SFX_TYP_SEESCHLACHT_TREFFER_MASSIVKUGEL"},
    {0x001F, -1, 4, 0, "SFX_TYP_SEESCHLACHT_TREFFER_KETTENKUGEL"},
    {0x001F, -1, 4, 0, "SFX_TYP_SEESCHLACHT_TREFFER_STREUKUGEL"},
    {0x001F, -1, 4, 0, "SFX_TYP_SEESCHLACHT_WASSERPLATSCHER"},
    {0x001F, 0, 1, 0, "SFX_TYP_SEESCHLACHT_SANDBANK"},
    {0x001F, 0, 1, 0, "SFX_TYP_SEESCHLACHT_RAMMEN"},
    {0x0020, 0, 1, 0, "SFX_TYP_SEESCHLACHT_MASTBRUCH"},
    {0x0020, 0, 1, 0, "SFX_TYP_SEESCHLACHT_SINKEN"},
    {0x0020, 0, 1, 0, "SFX_TYP_SEESCHLACHT_ENTERN"},
    {0x0040, 0, 1, 0, "SFX_TYP_SEESCHLACHT_GEWONNEN"},
    {0x0040, 0, 1, 0, "SFX_TYP_SEESCHLACHT_VERLOREN"},
    {0x3E00, -1, 2, 0, "SFX_TYP_HAFENKANONE_SCHUSS"},
    {0x3E00, -1, 2, 0, "SFX_TYP_HAFENKANONE_TREFFER"},
    {0x001F, -1, 2, 0, "SFX_TYP_LANDSCHLACHT_SCHWERTKAMPF"},
    {0x001F, -1, 2, 0, "SFX_TYP_LANDSCHLACHT_MUSKETENFEUER"},
    {0x001F, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_STERBEN"},
    {0x001F, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_STURMANGRIFF"},
    {0x001F, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_TOR_ANGRIFF"},
    {0x0020, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_TOR_KAPUTT"},
    {0x0040, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_GEWONNEN"},
    {0x0040, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_VERLOREN"},
    {0x0040, 0, 1, 0, "SFX_TYP_LANDSCHLACHT_NEUES_ZIEL"},
    {0x001F, -1, 2, 0, "SFX_TYP_FECHTKAMPF_ANGRIFF"},
    {0x001F, -1, 2, 0, "SFX_TYP_FECHTKAMPF_KOMBO_ANGRIFF"},
    {0x001F, -1, 2, 0, "SFX_TYP_FECHTKAMPF_TREFFER"},
    {0x001F, -1, 2, 0, "SFX_TYP_FECHTKAMPF_PARRIEREN"},
    {0x001F, -1, 2, 0, "SFX_TYP_FECHTKAMPF_NO_ACTION"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_SCHIFF_GEENTERT"},
    {0x0080, 0, 1, 60000, "SFX_TYP_SPRACHAUSGABE_TREFFER_SPIELER"},
    {0x0080, 0, 1, 120000, "SFX_TYP_SPRACHAUSGABE_TREFFER_GEGNER"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_MASTBRUCH_SPIELER"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_MASTBRUCH_GEGNER"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_SINKEN_SPIELER"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_SINKEN_GEGNER"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_MASSIVKUGELN"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_KETTENKUGELN"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_STREUKUGELN"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_ENTERBEFEHL"},
    {0x0080, 0, 1, 60000, "SFX_TYP_SPRACHAUSGABE_FEUERBEREIT"},
    {0x0080, 0, 1, 60000, "SFX_TYP_SPRACHAUSGABE_FEUERBEREIT_LINKS"},
    {0x0080, 0, 1, 60000, "SFX_TYP_SPRACHAUSGABE_FEUERBEREIT_RECHTS"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_ENTERBEREIT"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_MUNITIONALLE"},
    {0x0080, 0, 1, 0, "SFX_TYP_SPRACHAUSGABE_ENTERSTART"},
    {0x0200, 0, 1, 0, "SFX_TYP_INTERFACE_BUTTON"},
    {0x0400, 0, 1, 0, "SFX_TYP_INTERFACE_LOGBUCH"},
    {0x0400, 0, 1, 0, "SFX_TYP_INTERFACE_NEGATIV"},
    {0x0400, 0, 2, 0, "SFX_TYP_INTERFACE_FEDERKRITZEL"},
    {0x0100, 0, 1, 0, "SFX_TYP_INTERFACE_BALKEN_HOCH"},
    {0x0100, 0, 1, 0, "SFX_TYP_INTERFACE_BALKEN_RUNTER_S"},
    {0x0100, 0, 1, 0, "SFX_TYP_INTERFACE_BALKEN_RUNTER_L"},
    {0x0100, 0, 1, 0, "SFX_TYP_EREIGNIS_KONVOI_ANLEGEN"},
    {0x0100, 0, 1, 0, "SFX_TYP_EREIGNIS_NACHRICHT"},
    {0x0100, 0, 1, 0, "SFX_TYP_EREIGNIS_GEBAEUDEABRISS"},
    {0x0100, 0, 1, 0, "SFX_TYP_EREIGNIS_BETEN"},
    {0x0001, 0, 1, 0, "SFX_TYP_SEEKARTE_STURM"},
    {0x0003, 0, 5, 0, "SFX_TYP_SEEKARTE_DONNER"},
    {0x0400, 0, 1, 0, "SFX_TYP_MENUCLICK_SOUND"},
    {0x0400, 0, 1, 0, "SFX_TYP_MENUCLICK_HOLZ"},
    {0x4000, 0, 1, 0, "SFX_TYP_CREATURECLICK_MANN"},
    {0x4000, 0, 1, 0, "SFX_TYP_CREATURECLICK_FRAU"},
    {0x4000, 0, 1, 0, "SFX_TYP_CREATURECLICK_KIND"},
    {0x4000, 0, 1, 0, "SFX_TYP_CREATURECLICK_HUND"},
    {0x4000, 0, 1, 0, "SFX_TYP_CREATURECLICK_ZIEGE"},
};

// Building kind to effect type, for the town's building sounds.
int BuildingKindType(int kind) {
  // Maps a building kind to an index into kTypes, or to -1 when the kind has no sound; for example
  // kind 65 lies in 63 to 68 and gives 12, while kind 62 matches nothing and gives -1.
  switch (kind) {
    case 30: return 8;
    case 31: return 3;
    case 32: return 21;
    case 33: return 5;
    case 34: return 2;
    case 36: return 0;
    case 39: return 11;
    case 41: return 6;
    case 46: return 7;
    case 47: return 4;
    case 59: return 10;
    case 60: return 1;
    case 61: return 9;
    case 73: return 14;
    case 74: return 15;
    case 79: return 16;
    case 80: return 17;
    case 81: return 18;
    case 82: return 19;
    default: break;
  }
  if (kind >= 63 && kind <= 68) return 12;
  if ((kind >= 71 && kind <= 72) || (kind >= 75 && kind <= 78) || (kind >= 83 && kind <= 86)) return 13;
  return -1;
}

constexpr int64_t kHearing2 = 640000;  // 800 pixels, squared
// Town sources are audible only while their squared distance is below this; the bound is checked
// in ServeTownSounds.
constexpr int32_t kTownHearing2 = 641601;

bool ValidType(int type) { return type >= 0 && type < SFX_TYPE_COUNT; }

// Volume and pan of a sound at an offset from the view centre.
int DistanceVolume(int64_t d2) { return int((kHearing2 - d2) * 100 / kHearing2); }
// Volume falls linearly from 100 at the centre to 0 at the hearing edge, e.g. d2 160000 gives
// (640000 - 160000) * 100 / 640000 = 75; pan is x / 8, so x 400 gives 50.
int DistancePan(int x) { return x / 8; }
}  // namespace

// An out-of-range type falls back to the first entry instead of indexing past the table.
const SfxTypeInfo& GetSfxTypeInfo(int type) { return kTypes[ValidType(type) ? type : 0]; }
int SfxTypeOfBuildingKind(int kind) { return BuildingKindType(kind); }

// Function-local static: built on first call and destroyed at exit, when the destructor releases
// effects only if the effect player still exists.
CSfxManager& GetSfxManager() {
  static CSfxManager manager;
  return manager;
}

CSfxManager::CSfxManager() {
  for (SfxChannel& channel : m_Channels) ResetChannel(channel);
}

CSfxManager::~CSfxManager() {
  // After ExitSound the player is gone and so are its streams.
  if (GetEffectPlayer()) Unload();
}

// A handle of 0 marks the channel free; type -1 fails ValidType, so eviction and instance counting
// skip the channel.
void CSfxManager::ResetChannel(SfxChannel& channel) {
  channel.handle = 0;
  channel.type = -1;
  channel.owner = -1;
  channel.volume = 0;
}

// Clears channel bookkeeping, cooldowns and instance counts, then rebuilds every type's sample
// list from scratch, so a reload replaces rather than appends.
void CSfxManager::LoadIni() {
  for (SfxChannel& channel : m_Channels) ResetChannel(channel);
  m_Cooldowns.fill(0);
  m_Instances.fill(0);
  NPlexa::CIniFile ini;
  ini.Load("sfx/sound.ini");
  for (int type = 0; type < SFX_TYPE_COUNT; ++type) LoadSection(ini, type);
}

void CSfxManager::LoadSection(const NPlexa::CIniFile& ini, int type) {
  const char* section = kTypes[type].name;
  std::vector<SfxSample>& samples = m_Samples[size_t(type)];
  samples.clear();
  const int count = ini.GetPrivateProfileIntA(section, "Count", 0);
  // A count beyond the limit is a broken file: the type stays silent.
  if (count <= 0 || count > SFX_MAX_SAMPLES) return;
  const std::string folder = ini.GetString(section, "Directory");
  for (int n = 0; n < count; ++n) {
    const std::string number = std::to_string(n);
    const std::string file = ini.GetString(section, ("Sound" + number).c_str());
    SfxSample sample;
    // The folder gets a backslash unless it is empty or already ends in a separator, e.g.
    // Directory "a" and Sound0 "b.wav" give "a\b.wav".
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
      sample.file = folder + file;
    else
      sample.file = folder + "\\" + file;
    // Missing keys default to 100; volume is clamped to 0-100, and the Priority key becomes the
    // pick weight, clamped to 16 bits.
    sample.volume = uint8_t(std::clamp(ini.GetPrivateProfileIntA(section, ("Volume" + number).c_str(), 100), 0, 100));
    sample.weight =
        uint16_t(std::clamp(ini.GetPrivateProfileIntA(section, ("Priority" + number).c_str(), 100), 0, 0xFFFF));
    samples.push_back(std::move(sample));
  }
}

// Weighted random pick: with weights 100 and 300 the sum is 400, so r from 0 to 99 picks sample 0
// and r from 100 to 399 picks sample 1. With one sample or all weights zero the result is 0, and a
// zero-weight sample has an empty range and is passed over.
int CSfxManager::PickSample(int type) {
  const std::vector<SfxSample>& samples = m_Samples[size_t(type)];
  if (samples.size() < 2) return 0;
  int64_t sum = 0;
  for (const SfxSample& s : samples) sum += s.weight;
  if (sum == 0) return 0;
  const int64_t r = m_Rand.Next() % sum;
  int64_t total = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (r >= total && r < total + samples[i].weight) return int(i);
    total += samples[i].weight;
  }
  return 0;
}

// The first pass takes the lowest free channel the mask allows.
int CSfxManager::FindChannel(int type) {
  const SfxTypeInfo& info = kTypes[type];
  for (int c = 0; c < SFX_CHANNEL_COUNT; ++c)
    if ((info.mask & (1 << c)) && m_Channels[size_t(c)].handle == 0) return c;
  // Otherwise the lowest allowed channel whose current type has priority below the new type's, or
  // -1, is stopped and taken over; its instance count drops, but unlike a natural end no cooldown
  // starts. The result is -1 when nothing can be freed.
  NZor::IEffectPlayer* player = GetEffectPlayer();
  for (int c = 0; c < SFX_CHANNEL_COUNT; ++c) {
    SfxChannel& channel = m_Channels[size_t(c)];
    if (!(info.mask & (1 << c)) || !ValidType(channel.type)) continue;
    const int32_t priority = kTypes[channel.type].priority;
    if (priority < info.priority || priority == -1) {
      if (player) {
        player->Stop(channel.handle);
        player->Release(channel.handle);
      }
      m_Instances[size_t(channel.type)] = std::max(0, m_Instances[size_t(channel.type)] - 1);
      ResetChannel(channel);
      return c;
    }
  }
  return -1;
}

// Opens the sample in SFX_GROUP; if the player is missing or Open fails, the channel stays as it
// was and nothing is counted. The caller's percent scales the sample's own volume, e.g. 80 * 75 /
// 100 = 60.
void CSfxManager::StartSample(int c, int sample, int type, intptr_t owner, int volume, int pan) {
  NZor::IEffectPlayer* player = GetEffectPlayer();
  if (!player) return;
  const SfxSample& s = m_Samples[size_t(type)][size_t(sample)];
  const uint32_t handle = player->Open(SFX_GROUP, s.file.c_str());
  if (!handle) return;
  player->SetVolume(handle, s.volume * volume / 100);
  player->SetPan(handle, pan);
  player->SetCallback(handle, [this](int event, uint32_t h) { OnSampleEnd(event, h); });
  player->Play(handle);
  // The channel is recorded only after Play; the owner lets ServeTownSounds keep to one sound per
  // source.
  SfxChannel& channel = m_Channels[size_t(c)];
  channel.handle = handle;
  channel.type = type;
  channel.owner = owner;
  channel.volume = s.volume;
  ++m_Instances[size_t(type)];
}

// Plays an effect with no position, at full volume and centred, after checking in order: effects
// on, valid type, no cooldown, below the instance limit, has samples, and a channel free or
// freeable.
void CSfxManager::Play(int type) {
  if (!m_bOn || !ValidType(type)) return;
  if (m_Cooldowns[size_t(type)] > 0) return;
  if (m_Instances[size_t(type)] >= kTypes[type].limit) return;
  if (m_Samples[size_t(type)].empty()) return;
  const int sample = PickSample(type);
  const int channel = FindChannel(type);
  if (channel < 0) return;
  StartSample(channel, sample, type, 0, 100, 0);
}

// x and y are the offset from the view centre; a sound at or beyond the hearing range is dropped
// before a channel is sought. Unlike Play, this path checks no cooldown or instance limit.
void CSfxManager::PlayAt(int type, int x, int y) {
  if (!m_bOn || !ValidType(type) || m_Samples[size_t(type)].empty()) return;
  const int sample = PickSample(type);
  const int64_t d2 = int64_t(x) * x + int64_t(y) * y;
  if (d2 >= kHearing2) return;
  const int channel = FindChannel(type);
  if (channel < 0) return;
  StartSample(channel, sample, type, 0, DistanceVolume(d2), DistancePan(x));
}

// Only the ended and fade-done events free anything. The stream is released, the matching channel
// is marked free, and its type's instance count drops (not below 0) while the type's cooldown
// restarts from the table, to be counted down in Update.
void CSfxManager::OnSampleEnd(int event, uint32_t handle) {
  if (event != NZor::kEventEnded && event != NZor::kEventFadeDone) return;
  if (NZor::IEffectPlayer* player = GetEffectPlayer()) {
    player->Stop(handle);
    player->Release(handle);
  }
  for (SfxChannel& channel : m_Channels) {
    if (channel.handle != handle) continue;
    const int type = channel.type;
    channel.handle = 0;
    channel.type = -1;
    if (ValidType(type)) {
      m_Instances[size_t(type)] = std::max(0, m_Instances[size_t(type)] - 1);
      m_Cooldowns[size_t(type)] = kTypes[type].cooldown;
    }
    break;
  }
}

// The level is stored even while effects are off and reaches the player only when they are on.
void CSfxManager::SetVolume(int percent) {
  m_iVolume = std::clamp(percent, 0, 100);
  if (m_bOn)
    if (NZor::IEffectPlayer* player = GetEffectPlayer()) player->SetMasterVolume(m_iVolume);
}

// Changing scene cuts every channel effect; the storm stream and the cooldowns are left as they
// are.
void CSfxManager::SetScene(int scene) {
  if (scene == m_iScene) return;
  StopAll();
  m_iScene = scene;
}

// Instance counts are zeroed at once, since no channel stays busy.
void CSfxManager::StopAll() {
  NZor::IEffectPlayer* player = GetEffectPlayer();
  for (SfxChannel& channel : m_Channels) {
    if (!channel.handle) continue;
    if (player) {
      player->Stop(channel.handle);
      player->Release(channel.handle);
    }
    ResetChannel(channel);
  }
  m_Instances.fill(0);
}

// Only one storm runs at a time, so a call while it plays does nothing. Position, volume and pan
// are set before Play so the storm starts at the right level.
void CSfxManager::StartStorm(int x, int y) {
  NZor::IEffectPlayer* player = GetEffectPlayer();
  if (m_uStorm || !player) return;
  const uint32_t handle = player->Open(SFX_GROUP, SFX_STORM_FILE);
  if (!handle) return;
  m_uStorm = handle;
  SetStormPosition(x, y);
  player->SetCallback(handle, [this](int event, uint32_t h) { OnStormEnd(event, h); });
  player->Play(handle);
}

// Stores the position for restarts. Volume falls linearly to 0 at distance 1000, and pan saturates
// at |x| 512; e.g. (300, 400) is 500 away, giving volume 50 and pan 300 * 100 / 512 = 58.
void CSfxManager::SetStormPosition(int x, int y) {
  NZor::IEffectPlayer* player = GetEffectPlayer();
  if (!m_uStorm || !player) return;
  m_iStormX = x;
  m_iStormY = y;
  const int64_t d2 = int64_t(x) * x + int64_t(y) * y;
  const int64_t distance = int64_t(std::sqrt(double(d2)));
  player->SetVolume(m_uStorm, int(std::clamp<int64_t>(100 - distance * 100 / 1000, 0, 100)));
  player->SetPan(m_uStorm, int(std::clamp<int64_t>(int64_t(x) * 100 / 512, -100, 100)));
}

// Keeps the storm looping: when its own stream ends, the stream is released and reopened at the
// last stored position. Events for other handles are ignored.
void CSfxManager::OnStormEnd(int event, uint32_t handle) {
  if ((event != NZor::kEventEnded && event != NZor::kEventFadeDone) || handle != m_uStorm) return;
  if (NZor::IEffectPlayer* player = GetEffectPlayer()) {
    player->Stop(handle);
    player->Release(handle);
  }
  m_uStorm = 0;
  StartStorm(m_iStormX, m_iStormY);
}

void CSfxManager::StopStorm() {
  if (!m_uStorm) return;
  if (NZor::IEffectPlayer* player = GetEffectPlayer()) {
    player->Stop(m_uStorm);
    player->Release(m_uStorm);
  }
  m_uStorm = 0;
}

// The player is ticked and cooldowns count down, clamped at 0, even while effects are off or
// outside the town; e.g. a cooldown of 1000 after a 1500 ms step becomes 0.
void CSfxManager::Update(uint32_t elapsedMs) {
  NZor::IEffectPlayer* player = GetEffectPlayer();
  if (!player) return;
  m_iTotal += int32_t(elapsedMs);
  for (int32_t& cooldown : m_Cooldowns) cooldown = int32_t(std::max<int64_t>(0, int64_t(cooldown) - elapsedMs));
  player->Update();
  if (!m_bOn || m_iScene != SFX_SCENE_TOWN) return;
  // Capacity for SFX_MAX_REQUESTS is reserved once, until Unload frees it and clears the flag.
  if (!m_bRequests) {
    m_Requests.reserve(SFX_MAX_REQUESTS);
    m_bRequests = true;
  }
  m_Requests.clear();
  // The collector refills the list from scratch each step, and anything past the limit is cut off.
  if (m_Collector) m_Collector(m_Requests);
  if (m_Requests.size() > size_t(SFX_MAX_REQUESTS)) m_Requests.resize(SFX_MAX_REQUESTS);
  // Free channels 0 to 4 are served in order, each taking the nearest eligible request not yet
  // served this step.
  for (int c = 0; c < 5; ++c)
    if (m_Channels[size_t(c)].handle == 0) ServeTownSounds(c);
}

// A request flagged SFX_REQUEST_BUILDING uses SFX_TYP_STADT_GEBAEUDE_BAU; the others map their
// kind. A request is skipped if it is unmapped, already served, outside the type's mask for this
// channel, at the type's limit or cooling down, owned by a source already sounding on channels 0
// to 4, or at a negative or out-of-range distance. The nearest wins, and ties keep the earlier
// request.
void CSfxManager::ServeTownSounds(int c) {
  int best = -1;
  int bestType = -1;
  for (size_t i = 0; i < m_Requests.size(); ++i) {
    const SfxSourceRequest& r = m_Requests[i];
    const int type = (r.flags & SFX_REQUEST_BUILDING) ? SFX_TYP_STADT_GEBAEUDE_BAU : BuildingKindType(r.kind);
    if (type < 0 || (r.flags & SFX_REQUEST_SERVED) || !(kTypes[type].mask & (1 << c))) continue;
    if (m_Instances[size_t(type)] >= kTypes[type].limit || m_Cooldowns[size_t(type)] > 0) continue;
    bool sounding = false;
    for (int k = 0; k < 5; ++k)
      if (m_Channels[size_t(k)].handle && m_Channels[size_t(k)].owner == r.owner) sounding = true;
    if (sounding || r.distance2 < 0 || r.distance2 >= kTownHearing2) continue;
    if (best < 0 || r.distance2 < m_Requests[size_t(best)].distance2) {
      best = int(i);
      bestType = type;
    }
  }
  if (best < 0 || m_Samples[size_t(bestType)].empty()) return;
  SfxSourceRequest& r = m_Requests[size_t(best)];
  const int sample = PickSample(bestType);
  StartSample(c, sample, bestType, r.owner, DistanceVolume(r.distance2), DistancePan(r.x));
  // Marking the request served stops a later channel in the same step from taking it again.
  r.flags |= SFX_REQUEST_SERVED;
}

// Releasing the group frees every effect stream, the storm included, so handles are only zeroed
// here. Assigning an empty vector also frees the request capacity, which is why the reserve flag
// resets.
void CSfxManager::Unload() {
  if (NZor::IEffectPlayer* player = GetEffectPlayer()) player->ReleaseGroup(SFX_GROUP);
  // The group's streams went with it.
  for (SfxChannel& channel : m_Channels) ResetChannel(channel);
  m_Instances.fill(0);
  m_uStorm = 0;
  for (auto& samples : m_Samples) samples.clear();
  m_Requests = {};
  m_bRequests = false;
}
