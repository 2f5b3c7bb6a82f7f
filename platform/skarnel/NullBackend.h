#pragma once
// The device that draws nothing: it keeps the back-buffer size so that every renderer
// operation works, and its back buffer reads as black.

#include "skarnel/DeviceBackend.h"

namespace NSkarnel {

class CNullBackend final : public CDeviceBackend {
 public:
  bool Resize(int width, int height) override;
  bool SetFullscreen(bool, int, int) override { return true; }
  void BeginScene() override {}
  void EndScene() override {}
  void SetViewport(const Viewport&) override {}
  void Clear(uint32_t, const std::vector<PixelRect>&, uint32_t, float, uint32_t) override {}
  void Present(const PixelRect&, const win::RECT*, SDL_Window*) override {}
  std::vector<uint32_t> ReadBackBuffer() override;
  void DrawBitmap(const uint32_t*, int, const PixelRect&, const win::RECT&) override {}

 private:
  int m_width = 0, m_height = 0;
};

}  // namespace NSkarnel
