#pragma once
// The display the drawing benchmarks draw on: the engine's OpenGL device on a hidden 1024 x 768
// window under the offscreen driver (Mesa's software renderer), the 2D library reading the
// source tree's data folder, the game's drawables registered and a game state's window to put
// screens in. A frame is drawn and waited for (glFinish), so its time is the whole frame's.

#include <sys/resource.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <optional>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/EngineLink.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "support/BuildTree.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"

namespace benchdisplay {

class CDisplay {
 public:
  static constexpr int kWidth = 1024, kHeight = 768;
  static constexpr uint32_t kBackground = 0xFF1B2A36u;

  // Skips the benchmark (and Ready() answers false) when there is no video or no device. On
  // the engine's null device every drawing call is made and every vertex collected, and the
  // pass is dropped: the game's side of a frame without the renderer's.
  explicit CDisplay(benchmark::State& state, bool nullDevice = false) : m_null(nullDevice) {
    if (m_null) {
      NSkarnel::UseNullDevice(true);
    } else if (!support::StartVideo()) {
      state.SkipWithError("no video");
      return;
    }
    NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &m_renderer, &m_renderer2D, nullptr, &m_textures, nullptr, nullptr, 1);
    if (!m_null) m_window = support::CreateHiddenWindow(kWidth, kHeight);
    NSkarnel::PresentationParameters params;
    params.width = uint32_t(kWidth);
    params.height = uint32_t(kHeight);
    const bool device = m_null ? m_renderer && m_renderer->CreateDevice(1, nullptr, &params, 0, 0, 0)
                               : support::CreateDeviceOn(m_renderer, m_window, kWidth, kHeight);
    if (!device) {
      state.SkipWithError("no device");
      return;
    }
    NPlexa::SetEngine(m_renderer2D, m_textures);
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    RegisterStartMenuDrawables();
    RegisterMainGameDrawables();
    // The window comes after the engine and goes before it.
    m_client.emplace();
    m_client->OnSizeChange(kWidth, kHeight);
    NPlexa::CContextObject::SetContext(&*m_client);
    m_ready = true;
  }
  ~CDisplay() {
    if (m_ready) {
      NPlexa::CContextObject::SetContext(nullptr);
      m_client.reset();
      NPlexa::SetEngine(nullptr, nullptr);
      NPlexa::g_pArchiveMgr->Reset();
    }
    NSkarnel::ExitSkarnel();
    if (m_null) NSkarnel::UseNullDevice(false);
    if (m_window) win::DestroyWindow(m_window);
  }
  bool Ready() const { return m_ready; }
  NPlexa::CW32SkarnelClient& Client() { return *m_client; }
  NSkarnel::IRenderer2D* Renderer2D() const { return m_renderer2D; }
  NSkarnel::IRenderer* Renderer() const { return m_renderer; }
  NSkarnel::ITextureManager* Textures() const { return m_textures; }

  // One frame: cleared, the window drawn (unless only the device's own cost is wanted),
  // presented unless only the 2D pass is wanted, and waited for.
  void Frame(bool window = true, bool present = true) {
    const float depth = 1.0f;
    m_renderer->BeginScene();
    m_renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, kBackground, &depth, 0);
    if (window) m_client->Render();
    m_renderer->EndScene();
    if (present) m_renderer->Present(nullptr, nullptr, nullptr);
    if (!m_null) glFinish();
  }

  // The processor time of every thread of the process (the renderer's own threads included),
  // in milliseconds: the work a frame is, whatever else the machine is doing.
  static double ProcessTimeMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }

  // The counters every drawing benchmark reports: processor time per frame and what the last
  // 2D pass was made of.
  void Report(benchmark::State& state, double startTimeMs) const {
    state.counters["all_threads_ms"] = (ProcessTimeMs() - startTimeMs) / double(state.iterations());
    const NSkarnel::Render2DStats stats = m_renderer2D->GetFrameStats();
    state.counters["batches"] = stats.batches;
    state.counters["rectangles"] = stats.quads;
    state.counters["runs"] = stats.runs;
  }

 private:
  NSkarnel::IRenderer* m_renderer = nullptr;
  NSkarnel::IRenderer2D* m_renderer2D = nullptr;
  NSkarnel::ITextureManager* m_textures = nullptr;
  win::HWND m_window = nullptr;
  std::optional<NPlexa::CW32SkarnelClient> m_client;
  bool m_null;
  bool m_ready = false;
};

}  // namespace benchdisplay
