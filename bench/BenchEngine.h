#pragma once
// The whole engine (plug-ins and extension) on a hidden 1024 x 768 device under the offscreen
// driver, the game's data read from the source tree and every clock on the benchmark's own; and
// the process's processor time, which a busy machine does not inflate as it does the wall time.

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "Base/EngineHost.h"
#include "plexa/ArchiveManager.h"
#include "skarnel/DrawContext.h"
#include "support/BuildTree.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"

namespace benchengine {

constexpr int kWidth = 1024, kHeight = 768;

struct SEngine {
  // `configHome` names a folder that does not exist, so the options keep their defaults whatever
  // the machine's own settings say (null: the machine's); `setViewClock` gives the measured view
  // the benchmark's clock.
  SEngine(const char* configHome, const std::function<void(std::function<uint32_t()>)>& setViewClock) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (configHome) setenv("XDG_CONFIG_HOME", configHome, 1);
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    if (StartEngine() != 1) std::abort();
    window = support::CreateHiddenWindow(kWidth, kHeight);
    if (!support::CreateDeviceOn(g_pRenderer, window, kWidth, kHeight)) std::abort();
    setViewClock([this] { return now; });
    NSkarnel::SetClockSource([this] { return now; });
  }
  uint32_t now = 1000;
  win::HWND window = nullptr;
};

// Processor time of the whole process, the renderer's threads included, in milliseconds.
inline double ProcessMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

}  // namespace benchengine
