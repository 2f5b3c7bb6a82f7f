/*
 * Keeps the three players that the linked library hands out in file-static pointers. InitSound
 * fills and opens them, ExitSound gives them back, and the getters return null outside that span.
 */
#include "App/SoundHost.h"

#include "App/Application.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "plexa/ArchiveManager.h"

namespace {
// The library is linked into the program: "loaded" means its players were handed out.
bool g_bLoaded = false;
NZor::IMusicPlayer* g_pMusic = nullptr;
NZor::IEffectPlayer* g_pEffects = nullptr;
NZor::ISoundDevice* g_pDevice = nullptr;
}  // namespace

NZor::IMusicPlayer* GetMusicPlayer() { return g_pMusic; }
NZor::IEffectPlayer* GetEffectPlayer() { return g_pEffects; }
NZor::ISoundDevice* GetSoundDevice() { return g_pDevice; }

bool LoadSoundPlayer(NZor::IMusicPlayer** music, NZor::IEffectPlayer** effects, NZor::ISoundDevice** device) {
  // Set before the library call. On failure the file's own pointers are released, and the flag
  // clears only if that release succeeds, so ExitSound tries the release again otherwise.
  g_bLoaded = true;
  if (NZor::InitZORPlayer(music, effects, device)) return true;
  if (NZor::ExitZORPlayer(&g_pMusic, &g_pEffects, &g_pDevice)) g_bLoaded = false;
  return false;
}

void InitSound() {
  // The result is ignored: a failed load leaves g_pDevice null, which the check below turns into
  // the exception.
  LoadSoundPlayer(&g_pMusic, &g_pEffects, &g_pDevice);
  NZor::EnableZOR(1);
  NZor::SZorSettings settings;
  settings.path[0] = '.';
  settings.sampleRate = 22500;
  settings.bitsPerSample = 16;
  settings.flag = 1;
  settings.voices = 64;
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  if (!g_pDevice || !g_pDevice->Open(app ? app->GetWindow() : nullptr, "ZOR.Miles", settings))
    throw CException(0, "Couldn't initialize Sound!");
  g_pDevice->SetArchive(NPlexa::g_pArchiveMgr ? NPlexa::g_pArchiveMgr->ArchiveHandle() : nullptr);
  if (g_pEffects) g_pEffects->SetMasterVolume(100);
  if (g_pMusic) g_pMusic->SetMasterVolume(100);
}

void ExitSound() {
  // The flag clears only when the release succeeds.
  if (g_bLoaded && NZor::ExitZORPlayer(&g_pMusic, &g_pEffects, &g_pDevice)) g_bLoaded = false;
}
