#pragma once
// The engine on a hidden window under SDL's offscreen driver, with the 2D library drawing
// through it: tests draw a game state's window for real and read the pixels back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "plexa/ContextObject.h"
#include "plexa/EngineLink.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"
#include "yor/Yor.h"

class OffscreenEngine {
 public:
  OffscreenEngine(int width, int height) : m_width(width), m_height(height) {
    support::StartVideo();
    NSkarnel::UseNullDevice(false);
    if (NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &m_renderer, &m_renderer2D, nullptr, &m_textures, nullptr,
                               nullptr, 1) != 1)
      return;
    m_window = support::CreateHiddenWindow(width, height);
    m_ready = support::CreateDeviceOn(m_renderer, m_window, width, height);
    NPlexa::SetEngine(m_renderer2D, m_textures);
  }
  ~OffscreenEngine() {
    NPlexa::SetEngine(nullptr, nullptr);
    NSkarnel::ExitSkarnel();
    if (m_window) win::DestroyWindow(m_window);
  }
  bool Ready() const { return m_ready; }
  NSkarnel::IRenderer2D* Renderer2D() const { return m_renderer2D; }
  NSkarnel::ITextureManager* Textures() const { return m_textures; }

  // One frame of the state's window on a cleared back buffer.
  void Frame(NPlexa::CSkarnelClient& client, uint32_t clearColour = 0xFF000000u) {
    const float depth = 1.0f;
    m_renderer->BeginScene();
    m_renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, clearColour, &depth, 0);
    client.Render();
    m_renderer->EndScene();
    m_renderer->Present(nullptr, nullptr, nullptr);
  }
  // One frame of whatever `draw` puts in a 2D pass on a cleared back buffer.
  template <class F>
  void Frame2D(F&& draw, uint32_t clearColour = 0xFF000000u) {
    const float depth = 1.0f;
    m_renderer->BeginScene();
    m_renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, clearColour, &depth, 0);
    m_renderer2D->Begin2D();
    draw(*m_renderer2D);
    m_renderer2D->End2D();
    m_renderer->EndScene();
    m_renderer->Present(nullptr, nullptr, nullptr);
  }
  // The last frame, losslessly.
  std::unique_ptr<NYor::CImage> Snapshot(const std::string& savePng = "") {
    const std::string path = savePng.empty() ? (std::filesystem::path(::testing::TempDir()) /
                                                ("frame_" + std::to_string(::getpid()) + ".png"))
                                                   .string()
                                             : savePng;
    // A picture kept for looking at goes to a folder that a fresh build tree does not have yet.
    if (const auto folder = std::filesystem::path(savePng).parent_path(); !folder.empty())
      std::filesystem::create_directories(folder);
    if (!m_renderer->GetPictureWriter()->Save(NSkarnel::kPicturePng, 100, path.c_str())) return nullptr;
    auto image = NYor::LoadImageFile(path);
    if (savePng.empty()) std::filesystem::remove(path);
    return image;
  }

 private:
  int m_width, m_height;
  NSkarnel::IRenderer* m_renderer = nullptr;
  NSkarnel::IRenderer2D* m_renderer2D = nullptr;
  NSkarnel::ITextureManager* m_textures = nullptr;
  win::HWND m_window = nullptr;
  bool m_ready = false;
};

// A game state for tests: its window drawn at the display size, made the current context.
class TestClient : public NPlexa::CW32SkarnelClient {
 public:
  TestClient(int width, int height) {
    OnSizeChange(width, height);
    NPlexa::CContextObject::SetContext(this);
  }
};

// Colour channels within a tolerance (filtering and blending round).
inline ::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 6) {
  for (int shift : {16, 8, 0}) {
    const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << (actual & 0xFFFFFF) << " is not near 0x"
                                           << (expected & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

// Pixels of the rectangle (every second one each way) that are not the colour at its top left
// corner: how much is drawn there.
template <class TImage, class TRect>
int VariedPixels(const TImage& shot, const TRect& r) {
  const uint32_t corner = shot.At(r.left, r.top);
  int n = 0;
  for (int y = r.top; y < r.bottom; y += 2)
    for (int x = r.left; x < r.right; x += 2) n += !ColourNear(shot.At(x, y), corner, 12);
  return n;
}
