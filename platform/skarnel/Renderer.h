#pragma once
// The renderer: the 3D device on the game window, its back buffer, and the picture writer that
// saves the back buffer.

#include <cstdint>

#include "skarnel/TextureManager.h"
#include "skarnel/Types.h"

namespace NSkarnel {

// Clear flags.
constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;
// Picture formats of IPictureWriter::Save: JPEG (the game's screenshots) and lossless PNG.
constexpr int kPictureJpeg = 0, kPicturePng = 1;

// A picture taken of the back buffer: 32-bit ARGB pixels (opaque), top row first.
class IGrabbedPicture {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Copies the pixels into a buffer whose rows lie pitch bytes apart; false for a pitch below
  // 4 x width.
  virtual bool CopyPixels(uint32_t* buffer, int pitch) const = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IGrabbedPicture() = default;
};

class IPictureWriter {
 public:
  // Takes a picture of the back buffer (the last finished frame); kind 0 is the only kind,
  // and the folder is where the engine may keep what it needs for it (nothing here). Null
  // without a device or for another kind; the caller releases the picture.
  virtual IGrabbedPicture* Grab(int kind, const char* folder) = 0;
  // Saves the back buffer (the last finished frame) as a picture of the format with the
  // quality 0-100. False when there is no device, the format is unknown or writing fails.
  virtual bool Save(int format, int quality, const char* path) = 0;

 protected:
  virtual ~IPictureWriter() = default;
};

class IRenderer {
 public:
  virtual void BeginScene() = 0;
  // Clears the viewport, or its intersection with each of count rectangles (win::RECT records
  // in back-buffer pixels) when rects is given. flags: kClearTarget, kClearZBuffer,
  // kClearStencil; argb the colour; depth points to the depth value (1.0 when null).
  virtual void Clear(uint32_t flags, uint32_t count, const void* rects, uint32_t argb, const float* depth,
                     uint32_t stencil) = 0;
  virtual void EndScene() = 0;
  // Creates the device on params->window (or on window when that is null) with a back buffer
  // of params->width x params->height; a size of 0 takes the window's client size and is
  // written back. A second call replaces the first device.
  virtual bool CreateDevice(int adapter, win::HWND window, PresentationParameters* params, uint32_t behaviour,
                            int reserved1, int reserved2) = 0;
  // Shows the back buffer (src, whole when null) in the window (the device's when null),
  // letterboxed over the client area, or stretched into dst when given.
  virtual void Present(const win::RECT* src, const win::RECT* dst, win::HWND window) = 0;
  // Applies a new size and display mode; windowed 0 is exclusive full screen. The viewport
  // becomes the whole back buffer. False when there is no device or the back buffer cannot be
  // made; false also when the display mode could not be switched (the new size holds).
  virtual bool ResetDevice(PresentationParameters* params) = 0;
  virtual void SetViewport(const Viewport& viewport) = 0;
  // Whether the device can draw into a texture (kind 17 of the texture manager): false without
  // a device that draws.
  virtual bool CanRenderToTexture() = 0;
  // What the device draws into: a render target texture, or the back buffer (0). The viewport
  // becomes the whole of it. False, with nothing changed, for a texture that is no render
  // target or a device that cannot draw into one; a target released while bound gives way to
  // the back buffer.
  virtual bool SetRenderTarget(TextureHandle target) = 0;
  virtual TextureHandle GetRenderTarget() = 0;
  virtual IPictureWriter* GetPictureWriter() = 0;
  virtual void GetViewport(Viewport* viewport) = 0;
  // Frees the device and lets go of its window. The host calls it before ExitSkarnel.
  virtual void ReleaseDevice() = 0;

 protected:
  virtual ~IRenderer() = default;
};

}  // namespace NSkarnel
