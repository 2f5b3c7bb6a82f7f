#pragma once
// The OpenGL 3.3 core device: a context on the window's SDL window and a framebuffer object
// of the presentation size as the back buffer, blitted to the window on present.

#include <memory>
#include <string>

#include "skarnel/DeviceBackend.h"

namespace NSkarnel {

class CGLBackend final : public CDeviceBackend {
 public:
  // A device on the window, or nullptr with the reason in error.
  static std::unique_ptr<CGLBackend> Create(SDL_Window* window, std::string* error);
  ~CGLBackend() override;

  bool Resize(int width, int height) override;
  bool SetFullscreen(bool fullscreen, int width, int height) override;
  void SetTarget(unsigned framebuffer, int width, int height) override;
  void BeginScene() override;
  void EndScene() override;
  void SetViewport(const Viewport& viewport) override;
  void Clear(uint32_t flags, const std::vector<PixelRect>& areas, uint32_t argb, float depth,
             uint32_t stencil) override;
  void Present(const PixelRect& source, const win::RECT* dest, SDL_Window* target) override;
  std::vector<uint32_t> ReadBackBuffer() override;
  void DrawBitmap(const uint32_t* argb, int width, const PixelRect& source, const win::RECT& dest) override;
  void DiscardPixels(bool discard) override;
  bool MakeCurrentForDrawing() override {
    MakeCurrent(m_window);
    return true;
  }

 private:
  CGLBackend(SDL_Window* window, void* context);
  void MakeCurrent(SDL_Window* window);
  // dest in window pixels to drawable pixels, top-left origin.
  PixelRect ToDrawable(const win::RECT& dest, SDL_Window* window) const;

  // The framebuffer drawn into: the back buffer's, or a render target's of its own height.
  unsigned Bound() const { return m_target ? m_target : m_framebuffer; }
  int BoundHeight() const { return m_target ? m_targetHeight : m_height; }

  SDL_Window* m_window;
  void* m_context;  // SDL_GLContext
  unsigned m_framebuffer = 0, m_colour = 0, m_depthStencil = 0;
  int m_width = 0, m_height = 0;
  unsigned m_target = 0;
  int m_targetHeight = 0;
};

}  // namespace NSkarnel
