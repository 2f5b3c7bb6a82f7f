/*
 * Implements the engine's renderer on top of a drawing backend. CreateDevice picks the OpenGL or
 * null backend, sizes the back buffer through Apply and installs a window painter, and ResetDevice
 * applies new sizes later. Render targets are textures of the texture manager, counted as bound
 * only while their device serial matches this renderer's. Every call checks and clips against
 * m_target, m_viewport and m_serial. A frame is drawn between BeginScene and EndScene, and
 * Present, Save and Grab use what the backend drew.
 */
#include "skarnel/EngineRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>

#include "kestrand/Logging.h"
#include "skarnel/FrameDrawing.h"
#include "skarnel/GLBackend.h"
#include "skarnel/NullBackend.h"
#include "skarnel/RenderTarget.h"
#include "win/Window.h"

namespace NSkarnel {
namespace {
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not overlap give the empty default; for example, {0,0,10,10} and
  // {5,5,10,10} give {5,5,5,5}.
  if (right <= left || bottom <= top) return PixelRect{};
  return PixelRect{left, top, right - left, bottom - top};
}

PixelRect FromRect(const win::RECT& r) { return PixelRect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

bool Empty(const PixelRect& r) { return r.width <= 0 || r.height <= 0; }
}  // namespace

CEngineRenderer::CEngineRenderer(bool nullDevice) : m_nullDevice(nullDevice) {}

CEngineRenderer::~CEngineRenderer() { ReleaseDevice(); }

void CEngineRenderer::BeginScene() {
  if (!m_backend) return;
  // A target whose texture has gone or belongs to an earlier device is swapped for the back buffer
  // before the scene starts.
  if (m_target && !BoundTarget()) BindBackBuffer();
  m_backend->BeginScene();
  // Everything of a frame is drawn between its BeginScene and EndScene.
  m_frameDrawn = FramesDrawn();
  // In a frame that is not drawn, the backend writes no pixel, and m_frameDrawn also stops Present
  // from showing it.
  m_backend->DiscardPixels(!m_frameDrawn);
}

CEngineTextureManager::Texture* CEngineRenderer::BoundTarget() {
  CEngineTextureManager::Texture* t = m_target && m_textures ? m_textures->Find(m_target) : nullptr;
  // A target counts only while its texture exists, is a render target with a framebuffer, and was
  // prepared under the current device serial.
  return t && t->target && t->framebuffer && t->deviceSerial == m_serial ? t : nullptr;
}

void CEngineRenderer::BindBackBuffer() {
  m_target = 0;
  if (!m_backend) return;
  m_backend->SetTarget(0, m_width, m_height);
  // The viewport is reset to the whole back buffer with a depth range of 0 to 1.
  m_viewport = Viewport{0, 0, static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height), 0.0f, 1.0f};
  m_backend->SetViewport(m_viewport);
}

bool CEngineRenderer::SetRenderTarget(TextureHandle target) {
  if (!m_backend) return false;
  if (target == 0) {
    BindBackBuffer();
    return true;
  }
  CEngineTextureManager::Texture* t = m_textures ? m_textures->Find(target) : nullptr;
  // The null device (serial 0) and a context that cannot be made current refuse every target;
  // PrepareRenderTarget is given the serial of the device the target is prepared for.
  if (!t || !t->target || m_serial == 0 || !MakeCurrentForDrawing() || !PrepareRenderTarget(*t, m_serial)) return false;
  m_target = target;
  m_backend->SetTarget(t->framebuffer, static_cast<int>(t->width), static_cast<int>(t->height));
  m_viewport = Viewport{0, 0, t->width, t->height, 0.0f, 1.0f};
  m_backend->SetViewport(m_viewport);
  return true;
}

// Once the bound target has gone stale this gives 0, even though m_target still holds it.
TextureHandle CEngineRenderer::GetRenderTarget() { return BoundTarget() ? m_target : 0; }

void CEngineRenderer::EndScene() {
  if (!m_backend) return;
  m_backend->EndScene();
  // Discarding ends with the scene, whatever BeginScene chose.
  m_backend->DiscardPixels(false);
}

void CEngineRenderer::Clear(uint32_t flags, uint32_t count, const void* rects, uint32_t argb, const float* depth,
                            uint32_t stencil) {
  if (!m_backend) return;
  PixelRect viewport{static_cast<int>(m_viewport.x), static_cast<int>(m_viewport.y), static_cast<int>(m_viewport.width),
                     static_cast<int>(m_viewport.height)};
  std::vector<PixelRect> areas;
  // Each rectangle is clipped to the viewport and empty results are dropped; without rectangles
  // the whole viewport is cleared. For example, with a 640 x 480 viewport, the rectangle
  // (600,400)-(700,500) clears {600,400,40,80}.
  if (count > 0 && rects) {
    const auto* r = static_cast<const win::RECT*>(rects);
    for (uint32_t i = 0; i < count; ++i) {
      PixelRect a = Intersect(viewport, FromRect(r[i]));
      if (!Empty(a)) areas.push_back(a);
    }
  } else if (!Empty(viewport)) {
    areas.push_back(viewport);
  }
  // Without a depth value, the depth buffer is cleared to 1, the farthest.
  m_backend->Clear(flags, areas, argb, depth ? *depth : 1.0f, stencil);
}

bool CEngineRenderer::CreateDevice(int, win::HWND window, PresentationParameters* params, uint32_t, int, int) {
  ReleaseDevice();
  if (!params) return false;
  // The window in the parameters takes precedence over the argument.
  win::HWND target = params->window ? params->window : window;
  if (m_nullDevice) {
    m_backend = std::make_unique<CNullBackend>();
  } else {
    std::string error;
    m_backend = CGLBackend::Create(win::GetSDLWindow(target), &error);
    if (!m_backend) {
      NKestrand::Log().Printf(0, "Skarnel: cannot create the device: %s\n", error.c_str());
      return false;
    }
  }
  m_window = win::IsWindow(target) ? target : nullptr;
  bool applied = Apply(params);
  // If Apply fails before any back buffer exists (m_width is still 0), the backend is dropped; if
  // only the display mode failed, the device is kept.
  if (!applied && m_width == 0) {
    m_backend.reset();
    m_window = nullptr;
    return false;
  }
  static uint32_t s_devices = 0;
  // The counter is static, so each device made gets a serial different from the one before it,
  // while the null device gets 0 and so has no objects made for it.
  m_serial = m_nullDevice ? 0 : ++s_devices;
  if (m_window) {
    win::WindowPainter painter;
    // The painter lets the window draw bitmaps through the device and convert window points into
    // back-buffer pixels using its client size.
    painter.drawBitmap = [this](const uint32_t* argb, int w, int h, int sx, int sy, int sw, int sh, win::RECT dest) {
      DrawBitmap(argb, w, h, PixelRect{sx, sy, sw, sh}, dest);
    };
    painter.toBackBuffer = [this](win::POINT p) {
      win::RECT client;
      if (!win::GetClientRect(m_window, &client)) return p;
      return WindowToBackBuffer(p, client.right, client.bottom, m_width, m_height);
    };
    win::SetWindowPainter(m_window, std::move(painter));
  }
  // A display mode that could not be switched leaves a working device but is still reported.
  return applied;
}

bool CEngineRenderer::ResetDevice(PresentationParameters* params) {
  if (!m_backend || !params) return false;
  return Apply(params);
}

bool CEngineRenderer::Apply(PresentationParameters* params) {
  // Capping at kMaxBackBufferSize + 1 keeps the cast to int in range, while an oversized request
  // still fails the check below.
  int width = static_cast<int>(std::min<uint32_t>(params->width, kMaxBackBufferSize + 1));
  int height = static_cast<int>(std::min<uint32_t>(params->height, kMaxBackBufferSize + 1));
  win::RECT client;
  bool hasClient = m_window && win::GetClientRect(m_window, &client);
  // A new back buffer is drawn into again.
  if (m_target) {
    m_target = 0;
    m_backend->SetTarget(0, m_width, m_height);
  }
  // A size of zero means the client area's size, at least 1, or 1 when there is no client area;
  // for example, a client area of 800 x 0 gives 800 x 1.
  if (width == 0) width = hasClient ? std::max<int>(client.right, 1) : 1;
  if (height == 0) height = hasClient ? std::max<int>(client.bottom, 1) : 1;
  if (width > kMaxBackBufferSize || height > kMaxBackBufferSize || !m_backend->Resize(width, height)) {
    NKestrand::Log().Printf(0, "Skarnel: cannot make a back buffer of %d x %d\n", width, height);
    // The previous back buffer, if there was one, is made again so that the device keeps working.
    if (m_width > 0) m_backend->Resize(m_width, m_height);
    return false;
  }
  // The size actually made is written back to the caller.
  params->width = static_cast<uint32_t>(width);
  params->height = static_cast<uint32_t>(height);
  m_width = width;
  m_height = height;
  m_viewport = Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
  m_backend->SetViewport(m_viewport);
  if (!m_backend->SetFullscreen(params->windowed == 0, width, height)) {
    NKestrand::Log().Printf(0, "Skarnel: cannot switch to %s: %s\n", params->windowed ? "a window" : "full screen",
                            SDL_GetError());
    return false;
  }
  return true;
}

void CEngineRenderer::Present(const win::RECT* src, const win::RECT* dst, win::HWND window) {
  // A frame that was not drawn is not shown.
  if (!m_backend || !m_frameDrawn) return;
  PixelRect source = src ? Intersect(BackBufferRect(), FromRect(*src)) : BackBufferRect();
  if (Empty(source) || (dst && Empty(FromRect(*dst)))) return;
  SDL_Window* target = nullptr;
  // A window other than the device's own is looked up as an SDL window, and nothing is shown if
  // none is found; a null target means the device's own window.
  if (window && window != m_window) {
    target = win::GetSDLWindow(window);
    if (!target) return;
  }
  m_backend->Present(source, dst, target);
}

void CEngineRenderer::SetViewport(const Viewport& viewport) {
  if (!m_backend) return;
  Viewport v = viewport;
  // Within what is drawn into: the bound target, or the back buffer.
  const CEngineTextureManager::Texture* target = BoundTarget();
  const uint32_t width = target ? target->width : static_cast<uint32_t>(m_width);
  const uint32_t height = target ? target->height : static_cast<uint32_t>(m_height);
  // Clamping x and y first keeps width - v.x from underflowing: on a 640-wide buffer, x 600 with
  // width 700 becomes width 40, and x 900 becomes x 640 with width 0.
  v.x = std::min<uint32_t>(v.x, width);
  v.y = std::min<uint32_t>(v.y, height);
  v.width = std::min<uint32_t>(v.width, width - v.x);
  v.height = std::min<uint32_t>(v.height, height - v.y);
  v.minZ = std::clamp(v.minZ, 0.0f, 1.0f);
  v.maxZ = std::clamp(v.maxZ, 0.0f, 1.0f);
  m_viewport = v;
  m_backend->SetViewport(m_viewport);
}

void CEngineRenderer::GetViewport(Viewport* viewport) {
  if (viewport) *viewport = m_viewport;
}

void CEngineRenderer::ReleaseDevice() {
  if (!m_backend) return;
  // Full screen is left before the backend is released.
  m_backend->SetFullscreen(false, m_width, m_height);
  // The context goes before the painter: the window keeps its SDL window only while painted.
  m_backend.reset();
  if (m_window) win::SetWindowPainter(m_window, win::WindowPainter{});
  m_window = nullptr;
  m_width = m_height = 0;
  m_serial = 0;
  m_target = 0;
  m_viewport = Viewport{};
}

void CEngineRenderer::DrawBitmap(const uint32_t* argb, int width, int height, PixelRect source, const win::RECT& dest) {
  if (!m_backend || !argb || width <= 0 || height <= 0) return;
  // The source is clipped to the bitmap's own bounds before it is drawn.
  source = Intersect(source, PixelRect{0, 0, width, height});
  if (Empty(source) || Empty(FromRect(dest))) return;
  m_backend->DrawBitmap(argb, width, source, dest);
}

bool CEngineRenderer::MakeCurrentForDrawing() { return m_backend && m_backend->MakeCurrentForDrawing(); }

bool CEngineRenderer::BeginDrawing() {
  if (!MakeCurrentForDrawing()) return false;
  BeginScene();
  return true;
}

bool CEngineRenderer::Save(int format, int quality, const char* path) {
  if (!m_backend || (format != kPictureJpeg && format != kPicturePng) || !path || !*path) return false;
  std::vector<uint32_t> pixels = m_backend->ReadBackBuffer();
  // The surface borrows the pixels, so it is freed before the vector goes out of scope.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), m_width, m_height, 32, m_width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  bool ok = format == kPicturePng ? IMG_SavePNG(surface, path) == 0
                                   : IMG_SaveJPG(surface, path, std::clamp(quality, 0, 100)) == 0;
  SDL_FreeSurface(surface);
  if (!ok) NKestrand::Log().Printf(0, "Skarnel: cannot save the picture %s: %s\n", path, SDL_GetError());
  return ok;
}

namespace {
class CGrabbedPicture final : public IGrabbedPicture {
 public:
  CGrabbedPicture(int width, int height, std::vector<uint32_t> pixels)
      : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  bool CopyPixels(uint32_t* buffer, int pitch) const override {
    // The pitch is in bytes and must hold a row of 4-byte pixels.
    if (!buffer || pitch < 4 * m_width) return false;
    for (int y = 0; y < m_height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(buffer) + size_t(y) * size_t(pitch));
      // Each copied pixel is made fully opaque.
      for (int x = 0; x < m_width; ++x) row[x] = m_pixels[size_t(y) * size_t(m_width) + size_t(x)] | 0xFF000000u;
    }
    return true;
  }
  // Whoever receives the picture frees it through Release.
  void Release() override { delete this; }

 private:
  int m_width, m_height;
  std::vector<uint32_t> m_pixels;
};
}  // namespace

IGrabbedPicture* CEngineRenderer::Grab(int kind, const char*) {
  // Only kind 0 can be grabbed, and only while a back buffer exists.
  if (!m_backend || kind != 0 || m_width <= 0 || m_height <= 0) return nullptr;
  std::vector<uint32_t> pixels = m_backend->ReadBackBuffer();
  // If the read-back's pixel count differs from the back buffer's width times height, no picture
  // is returned.
  if (pixels.size() != size_t(m_width) * size_t(m_height)) return nullptr;
  return new CGrabbedPicture(m_width, m_height, std::move(pixels));
}

}  // namespace NSkarnel
