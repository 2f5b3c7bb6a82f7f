#pragma once
// What the renderer needs of a drawing device: the OpenGL one that draws, or the null one
// that keeps the books and draws nothing. All rectangles are in back-buffer pixels with the
// origin top left, already clipped by the renderer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skarnel/Letterbox.h"
#include "skarnel/Types.h"

struct SDL_Window;

namespace NSkarnel {

class CDeviceBackend {
 public:
  virtual ~CDeviceBackend() = default;

  // Makes a back buffer of the size; its content starts black. False when it cannot be made.
  virtual bool Resize(int width, int height) = 0;
  // Exclusive full screen at the size, or back to a window. False when the switch failed.
  virtual bool SetFullscreen(bool fullscreen, int width, int height) = 0;
  // What the device draws into from now on: a render target's framebuffer of the size, or the
  // back buffer (framebuffer 0). Viewports and clears then work in the target's pixels.
  virtual void SetTarget(unsigned framebuffer, int width, int height) { (void)framebuffer, (void)width, (void)height; }
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual void SetViewport(const Viewport& viewport) = 0;
  virtual void Clear(uint32_t flags, const std::vector<PixelRect>& areas, uint32_t argb, float depth,
                     uint32_t stencil) = 0;
  // Shows the source part of the back buffer in the target window: in dest (window pixels)
  // when given, else letterboxed over the whole window.
  virtual void Present(const PixelRect& source, const win::RECT* dest, SDL_Window* target) = 0;
  // The back buffer as ARGB pixels, rows top to bottom.
  virtual std::vector<uint32_t> ReadBackBuffer() = 0;
  // Draws part of an ARGB bitmap (rows top to bottom) into dest (window pixels) of the device
  // window, black around it, and presents it.
  virtual void DrawBitmap(const uint32_t* argb, int width, const PixelRect& source, const win::RECT& dest) = 0;
  // Makes the device's context current for drawing into what is bound; false for a device
  // that does not draw.
  virtual bool MakeCurrentForDrawing() { return false; }
  // Drawing that reaches the device writes no pixel while discarding (clears included).
  virtual void DiscardPixels(bool) {}
};

}  // namespace NSkarnel
