#pragma once
// The engine's renderer: the device on the game window, its back buffer and viewport, the
// window painter for bitmaps and mouse positions, and the picture writer.

#include <memory>
#include <vector>

#include "skarnel/DeviceBackend.h"
#include "skarnel/EngineTextureManager.h"
#include "skarnel/Renderer.h"

namespace NSkarnel {

class CEngineRenderer final : public IRenderer, public IPictureWriter {
 public:
  // Back buffers larger than this on either side are refused.
  static constexpr int kMaxBackBufferSize = 16384;

  explicit CEngineRenderer(bool nullDevice);
  ~CEngineRenderer() override;

  void BeginScene() override;
  void Clear(uint32_t flags, uint32_t count, const void* rects, uint32_t argb, const float* depth,
             uint32_t stencil) override;
  void EndScene() override;
  bool CreateDevice(int adapter, win::HWND window, PresentationParameters* params, uint32_t behaviour, int reserved1,
                    int reserved2) override;
  void Present(const win::RECT* src, const win::RECT* dst, win::HWND window) override;
  bool ResetDevice(PresentationParameters* params) override;
  void SetViewport(const Viewport& viewport) override;
  bool CanRenderToTexture() override { return m_serial != 0 && MakeCurrentForDrawing(); }
  bool SetRenderTarget(TextureHandle target) override;
  TextureHandle GetRenderTarget() override;
  IPictureWriter* GetPictureWriter() override { return this; }
  void GetViewport(Viewport* viewport) override;
  void ReleaseDevice() override;

  bool Save(int format, int quality, const char* path) override;
  IGrabbedPicture* Grab(int kind, const char* folder) override;

  // The device's context current for 3D drawing; false without a device that draws.
  bool MakeCurrentForDrawing();
  // The same with the back buffer bound, for the 2D renderer's pass at the end of a frame.
  bool BeginDrawing();
  // Changes with every device made or released; 0 while none draws.
  uint32_t DeviceSerial() const { return m_serial; }
  // The textures render targets are found among.
  void SetTextures(CEngineTextureManager* textures) { m_textures = textures; }

 private:
  // Size, display mode and viewport from the parameters. False when the back buffer could
  // not be made (the old one stays) or the display mode could not be switched.
  bool Apply(PresentationParameters* params);
  void DrawBitmap(const uint32_t* argb, int width, int height, PixelRect source, const win::RECT& dest);
  PixelRect BackBufferRect() const { return PixelRect{0, 0, m_width, m_height}; }
  // The bound target's texture while it lives on this device, else null.
  CEngineTextureManager::Texture* BoundTarget();
  // Back to the back buffer, its whole as the viewport.
  void BindBackBuffer();

  bool m_nullDevice;
  std::unique_ptr<CDeviceBackend> m_backend;
  win::HWND m_window = nullptr;
  int m_width = 0, m_height = 0;
  Viewport m_viewport;
  uint32_t m_serial = 0;
  CEngineTextureManager* m_textures = nullptr;
  TextureHandle m_target = 0;
  bool m_frameDrawn = true;  // the last scene's pixels were written (SetFramesDrawn)
};

}  // namespace NSkarnel
