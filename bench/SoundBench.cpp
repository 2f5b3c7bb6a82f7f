// The sound's hot paths on SDL's dummy driver, held still: the effect manager's step serving
// the town's 99 building sources, the music manager's step with a full playing list, and
// opening (decoding) a 30-second track of the game's own music.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/SoundHost.h"
#include "plexa/ArchiveManager.h"
#include "win/Time.h"

#include "support/BuildTree.h"

namespace {
uint32_t g_now = 1000;

struct SSound {
  SSound() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    win::SetTimeSource([] { return g_now; });
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    InitSound();
    NZor::PauseOutput(true);
  }
  ~SSound() {
    GetMusicManager().Reset();
    GetSfxManager().Unload();
    ExitSound();
    NPlexa::g_pArchiveMgr->Reset();
    win::SetTimeSource(nullptr);
  }
};

void BM_SfxUpdateTownSources(benchmark::State& state) {
  SSound sound;
  CSfxManager& sfx = GetSfxManager();
  sfx.LoadIni();
  sfx.SetScene(SFX_SCENE_TOWN);
  sfx.SetSourceCollector([](std::vector<SfxSourceRequest>& requests) {
    for (int i = 0; i < SFX_MAX_REQUESTS; ++i) {
      SfxSourceRequest r;
      r.kind = int16_t(30 + i % 57);
      r.x = int16_t((i * 37) % 800 - 400);
      r.y = int16_t((i * 91) % 600 - 300);
      r.owner = intptr_t(i + 1);
      r.distance2 = int32_t(r.x) * r.x + int32_t(r.y) * r.y;
      requests.push_back(r);
    }
  });
  for (auto _ : state) {
    // Each step the channels are free again: every step serves five requests.
    sfx.StopAll();
    sfx.Update(16);
  }
  sfx.SetSourceCollector(nullptr);
  sfx.SetScene(5);
}
BENCHMARK(BM_SfxUpdateTownSources);

void BM_MusicUpdateFullList(benchmark::State& state) {
  SSound sound;
  CMusicManager& music = GetMusicManager();
  music.LoadIni();
  music.SetMode(MUSIC_MODE_CHART);
  music.Start();
  // Ambience, a video over it, a voice and a popup: four tracks play.
  music.PlayFile(MUSIC_GROUP_VOICE, "music/voice/Willkommen_En_00.mp3", -1, true, 0);
  music.Play(MUSIC_GROUP_VIDEOS, 2, -1, true);
  music.Play(MUSIC_GROUP_JINGLES, -1, -1, true);
  for (auto _ : state) {
    ++g_now;
    music.Update();
  }
  state.counters["tracks"] = double(music.PlayingList().size());
}
BENCHMARK(BM_MusicUpdateFullList);

void BM_OpenThirtySecondTrack(benchmark::State& state) {
  SSound sound;
  NZor::IMusicPlayer* player = GetMusicPlayer();
  for (auto _ : state) {
    const uint32_t stream = player->Open("music/bg/Tune_00.ogg");
    benchmark::DoNotOptimize(stream);
    state.PauseTiming();
    state.counters["ms"] = player->GetLength(stream);
    player->Release(stream);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenThirtySecondTrack)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
