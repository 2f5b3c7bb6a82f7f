/*
 * Implements the sound seams as one function-local object, which a delayed initialization connects
 * at the start and disconnects at the end. Connect points the front-end, main-game and game-screen
 * tables at it, and installs the effect and storm players, the town view's building collector, the
 * options hooks and the question store's hooks. Disconnect clears each of them again, but leaves a
 * table entry alone if something else has replaced it. Most methods forward directly to the music
 * or sound-effect manager. A separate script-music object is linked to the script seams for the
 * whole run.
 */
#include "App/SoundServices.h"

#include <algorithm>
#include <climits>
#include <ostream>

#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/SoundHost.h"
#include "Base/SeamLink.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Simulation/Options.h"
#include "kestrand/Core.h"
#include "missions/ScriptSeams.h"

namespace {
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetSoundServices().Connect(); }, [] { GetSoundServices().Disconnect(); },
    "Sound: QuestionStore");

// The scripts' samples and voices (missions/ScriptSeams.h) stand whenever the music manager is
// part of the program, from its start to its end.
class CScriptMusic : public IScriptMusic {
 public:
  // Script samples are always played without looping.
  void Play(int32_t group, int32_t subId) override { GetMusicManager().Play(group, subId, -1, false); }
  void Stop(int32_t group, int32_t subId) override { GetMusicManager().Stop(group, subId, false); }
  void PlayFile(int32_t group, const std::string& file, int32_t subId, int32_t delayMs) override {
    GetMusicManager().PlayFile(group, file, subId, false, delayMs);
  }
};

CScriptMusic g_ScriptMusic;
const TSeamLink<IScriptMusic> g_ScriptLink(GetScriptSeams().music, &g_ScriptMusic);
}  // namespace

CSoundServices& GetSoundServices() {
  // Built on first call, so the delayed initialization and every hook reach the same object.
  static CSoundServices services;
  return services;
}

void CSoundServices::Connect() {
  GetFrontEndServices().sound = this;
  GetMainGameServices().sound = this;
  GetGameScreenPeers().sound = this;
  // The lambdas look up the manager on every call rather than capturing it.
  SetSfxPlayer([](int type) { GetSfxManager().Play(type); });
  SetSfxPositionalPlayer([](int type, int dx, int dy) { GetSfxManager().PlayAt(type, dx, dy); });
  SetStormSound(this);
  // The town's buildings sound from the shown town view, within 800 pixels of its centre.
  GetSfxManager().SetSourceCollector([](std::vector<SfxSourceRequest>& requests) {
    CLightningView* view = GetLightningView();
    // Adds nothing when no town view is shown or the list is already full. The grid is asked only
    // for the remaining room: with 90 requests present, at most 9 more are added.
    if (!view || !view->IsVisible() || requests.size() >= size_t(SFX_MAX_REQUESTS)) return;
    std::vector<CTownViewGrid::SSoundSource> sources;
    GetTownViewGrid().CollectSoundSources(*view, 800, sources, size_t(SFX_MAX_REQUESTS) - requests.size());
    for (const CTownViewGrid::SSoundSource& source : sources) {
      SfxSourceRequest request;
      request.kind = int16_t(source.type);
      // Offsets are clamped to the int16 range, so an offset of 40000 is stored as 32767.
      request.x = int16_t(std::clamp(source.dx, -32768, 32767));
      request.y = int16_t(std::clamp(source.dy, -32768, 32767));
      // The grid node's address serves as the owner, which tells buildings apart across channels.
      request.owner = reinterpret_cast<intptr_t>(source.node);
      // Saturates at INT32_MAX instead of wrapping when narrowed.
      request.distance2 = int32_t(std::min<int64_t>(source.distance, INT32_MAX));
      // busy sets bit 0 (SFX_REQUEST_BUILDING). The served bit is left clear for the manager to
      // set.
      request.flags = source.busy ? 1u : 0u;
      requests.push_back(request);
    }
  });

  SOptionsHooks& options = COptions::Hooks();
  // Reads the music manager's five settings afresh on each call.
  options.getMusic = [] {
    const CMusicManager& music = GetMusicManager();
    return SMusicSettings{music.GetMusicVolume(), music.GetVideoVolume(), music.GetAtmoVolume(),
                          music.GetVoiceVolume(), music.IsMuted()};
  };
  options.setMusic = [](const SMusicSettings& settings) {
    CMusicManager& music = GetMusicManager();
    music.SetMusicVolume(settings.music);
    music.SetVideoVolume(settings.video);
    music.SetAtmoVolume(settings.ambience);
    music.SetVoiceVolume(settings.voice);
    music.SetMute(settings.muted);
  };
  options.getEffectVolume = [] { return uint8_t(GetSfxManager().GetVolume()); };
  options.setEffectVolume = [](uint8_t volume) { GetSfxManager().SetVolume(volume); };
  options.isEffectPlayerOn = [] { return GetSfxManager().IsOn(); };
  // Goes straight to the effect player, leaving the manager's stored volume unchanged. Does
  // nothing while there is no player.
  options.setEffectPlayerVolume = [](uint8_t volume) {
    if (NZor::IEffectPlayer* player = GetEffectPlayer()) player->SetMasterVolume(volume);
  };
  options.setEffectPlayerOn = [](bool on) { GetSfxManager().SetOn(on); };

  // Hooked only if the store exists at Connect time; a store created later gets no hooks.
  if (CQuestionStore* store = GetQuestionStore()) {
    SQuestionHooks& hooks = store->Hooks();
    hooks.playSound = [](int32_t group, int32_t category) { GetMusicManager().Play(group, category, -1, false); };
    hooks.stopGroup = [](int32_t group) { GetMusicManager().Stop(group, -1, false); };
    hooks.playFile = [](int32_t group, const std::string& file, uint32_t delayMs) {
      // Capped at 0x7FFFFFFF so the conversion to int32 stays non-negative: 0xFFFFFFFF becomes
      // 2147483647.
      GetMusicManager().PlayFile(group, file, -1, false, int32_t(std::min<uint32_t>(delayMs, 0x7FFFFFFF)));
    };
  }
}

void CSoundServices::Disconnect() {
  // Each table entry is cleared only while it still points here.
  if (GetFrontEndServices().sound == this) GetFrontEndServices().sound = nullptr;
  if (GetMainGameServices().sound == this) GetMainGameServices().sound = nullptr;
  if (GetGameScreenPeers().sound == this) GetGameScreenPeers().sound = nullptr;
  SetSfxPlayer(nullptr);
  SetSfxPositionalPlayer(nullptr);
  SetStormSound(nullptr);
  GetSfxManager().SetSourceCollector(nullptr);
  SOptionsHooks& options = COptions::Hooks();
  options.getMusic = nullptr;
  options.setMusic = nullptr;
  options.getEffectVolume = nullptr;
  options.setEffectVolume = nullptr;
  options.isEffectPlayerOn = nullptr;
  options.setEffectPlayerVolume = nullptr;
  options.setEffectPlayerOn = nullptr;
  if (CQuestionStore* store = GetQuestionStore()) {
    SQuestionHooks& hooks = store->Hooks();
    hooks.playSound = nullptr;
    hooks.stopGroup = nullptr;
    hooks.playFile = nullptr;
  }
}

void CSoundServices::LoadSetups(int32_t defaultEffectVolume) {
  // The music set-up, then the effect set-up, then the effect volume from the music ini.
  GetMusicManager().LoadIni();
  GetSfxManager().LoadIni();
  GetSfxManager().SetVolume(defaultEffectVolume);
}

void CSoundServices::ReleaseSetups() {
  GetMusicManager().Reset();
  GetSfxManager().Unload();
}

void CSoundServices::PlayFile(int group, const std::string& file, int subCategory, uint32_t delayMs) {
  GetMusicManager().PlayFile(group, file, subCategory, false, int32_t(std::min<uint32_t>(delayMs, 0x7FFFFFFF)));
}

void CSoundServices::UpdateMusic() { GetMusicManager().Update(); }
void CSoundServices::UpdateEffects(uint32_t elapsedMs) { GetSfxManager().Update(elapsedMs); }
uint8_t CSoundServices::GetVolume(int32_t group) { return GetMusicManager().GetGroupVolume(group); }
void CSoundServices::SetVolume(int32_t group, uint8_t volume) { GetMusicManager().SetGroupVolume(group, volume); }
// Only the music stops, without fading; effects keep playing.
void CSoundServices::StopAll() { GetMusicManager().StopAll(false); }
void CSoundServices::StopAllMusic() { GetMusicManager().StopAll(false); }

void CSoundServices::StartMenuMusic() {
  GetMusicManager().SetMode(MUSIC_MODE_MENU);
  GetMusicManager().Start();
}

uint8_t CSoundServices::GetCategoryVolume(int32_t category) {
  const CMusicManager& music = GetMusicManager();
  switch (category) {
    // Clamped before narrowing to a byte: a stored 150 reports 100 and -5 reports 0. Unknown
    // categories report 0.
    case VOLUME_EFFECTS: return uint8_t(std::clamp(GetSfxManager().GetVolume(), 0, 100));
    case VOLUME_MUSIC: return music.GetMusicVolume();
    case VOLUME_AMBIENCE: return music.GetAtmoVolume();
    case VOLUME_VIDEO: return music.GetVideoVolume();
    case VOLUME_VOICE: return music.GetVoiceVolume();
    default: return 0;
  }
}

void CSoundServices::SetCategoryVolume(int32_t category, uint8_t volume) {
  CMusicManager& music = GetMusicManager();
  switch (category) {
    case VOLUME_EFFECTS: GetSfxManager().SetVolume(volume); break;
    case VOLUME_MUSIC: music.SetMusicVolume(volume); break;
    case VOLUME_AMBIENCE: music.SetAtmoVolume(volume); break;
    case VOLUME_VIDEO: music.SetVideoVolume(volume); break;
    case VOLUME_VOICE: music.SetVoiceVolume(volume); break;
    // Unknown categories are ignored.
    default: break;
  }
}

bool CSoundServices::IsMuted() { return GetMusicManager().IsMuted(); }

void CSoundServices::SetMute(bool muted) {
  GetMusicManager().SetMute(muted);
  CSfxManager& effects = GetSfxManager();
  // Switched on before the volume goes back to the player, which it reaches only while on.
  if (!muted) effects.SetOn(true);
  // Muting sends 0 to the player but keeps the manager's volume. A volume of 70 goes to 0 while
  // muted and back to 70 on unmute.
  if (NZor::IEffectPlayer* player = GetEffectPlayer()) player->SetMasterVolume(muted ? 0 : effects.GetVolume());
  // Switched off after the zero is sent, so volume changes made while muted stay in the manager
  // only.
  if (muted) effects.SetOn(false);
}

void CSoundServices::StopMusic(int group, int subCategory, bool fade) { GetMusicManager().Stop(group, subCategory, fade); }
void CSoundServices::StopAllMusic(bool fade) { GetMusicManager().StopAll(fade); }
int CSoundServices::GetMusicMode() { return GetMusicManager().GetMode(); }

void CSoundServices::StartMusicMode(int mode) {
  GetMusicManager().SetMode(mode);
  GetMusicManager().Start();
}

bool CSoundServices::IsMusicPlaying(int group, int subCategory) { return GetMusicManager().IsPlaying(group, subCategory); }
void CSoundServices::PlayMusic(int group, int subCategory) { GetMusicManager().Play(group, subCategory, -1, false); }
void CSoundServices::PlayLoopingMusic(int group, int subCategory) {
  // Differs from PlayMusic only in asking for a loop.
  GetMusicManager().Play(group, subCategory, -1, true);
}
void CSoundServices::ResumeMusic() { GetMusicManager().Resume(); }
void CSoundServices::SetEffectScene(int scene) { GetSfxManager().SetScene(scene); }
// The offsets are passed through unchanged.
void CSoundServices::StartStorm(int dx, int dy) { GetSfxManager().StartStorm(dx, dy); }
void CSoundServices::SetStormPosition(int dx, int dy) { GetSfxManager().SetStormPosition(dx, dy); }
void CSoundServices::StopStorm() { GetSfxManager().StopStorm(); }
