/*
 * Runs an OpenGL device on an SDL window. Create makes a 3.3 core context and the names of an
 * offscreen framebuffer, with a colour texture and a depth-stencil renderbuffer, whose storage
 * Resize defines. Scenes draw into that framebuffer, or into a render target chosen by SetTarget.
 * Entry points that issue GL commands first make the context current with the main window, and
 * Present may use it with another window. Present and DrawBitmap blit into a window's default
 * framebuffer, swap, and then rebind the framebuffer being drawn into. Rectangles arrive with a
 * top-left origin and are flipped against the height of the framebuffer they address.
 */
#include "skarnel/GLBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "skarnel/DrawContext.h"
#include "skarnel/Renderer.h"

namespace NSkarnel {
namespace {
// The GL window-system framebuffer has its origin bottom left; ours is top left.
int FlipY(int y, int height, int bufferHeight) { return bufferHeight - y - height; }
}  // namespace

// On failure the reason is written through error, so the caller must pass a valid pointer.
std::unique_ptr<CGLBackend> CGLBackend::Create(SDL_Window* window, std::string* error) {
  if (!window) {
    *error = "no window";
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  // From here the backend owns the context, so the version failure below deletes it through the
  // destructor.
  std::unique_ptr<CGLBackend> backend(new CGLBackend(window, context));
  if (epoxy_gl_version() < 33) {
    *error = "OpenGL 3.3 is not available";
    return nullptr;
  }
  // Wait for the display's refresh where there is one; without, the frame loop's own pacing holds.
  SDL_GL_SetSwapInterval(1);
  // Only names are made here. Storage comes with Resize, which must run before drawing or
  // presenting.
  glGenFramebuffers(1, &backend->m_framebuffer);
  glGenTextures(1, &backend->m_colour);
  glGenRenderbuffers(1, &backend->m_depthStencil);
  return backend;
}

CGLBackend::CGLBackend(SDL_Window* window, void* context) : m_window(window), m_context(context) {}

CGLBackend::~CGLBackend() {
  MakeCurrent(m_window);
  if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
  if (m_colour) glDeleteTextures(1, &m_colour);
  if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
  SDL_GL_MakeCurrent(m_window, nullptr);
  SDL_GL_DeleteContext(m_context);
}

// Switching only when the context or the window differs avoids a make-current call on every entry.
void CGLBackend::MakeCurrent(SDL_Window* window) {
  if (SDL_GL_GetCurrentContext() != m_context || SDL_GL_GetCurrentWindow() != window)
    SDL_GL_MakeCurrent(window, m_context);
}

bool CGLBackend::Resize(int width, int height) {
  MakeCurrent(m_window);
  // The size must fit both the texture and the renderbuffer limits. Example: with 16384 and 8192,
  // a width of 10000 is refused and the old size stays.
  GLint maxTexture = 0, maxRenderbuffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  int limit = std::min(maxTexture, maxRenderbuffer);
  if (width <= 0 || height <= 0 || width > limit || height > limit) return false;

  if (!DefineTargetFramebuffer(m_framebuffer, m_colour, m_depthStencil, width, height)) return false;
  m_width = width;
  m_height = height;
  glViewport(0, 0, width, height);
  return true;
}

bool CGLBackend::SetFullscreen(bool fullscreen, int width, int height) {
  Uint32 flags = SDL_GetWindowFlags(m_window);
  // Leaving fullscreen counts as success without any call when the window is not fullscreen.
  if (!fullscreen) return !(flags & SDL_WINDOW_FULLSCREEN) || SDL_SetWindowFullscreen(m_window, 0) == 0;
  int display = SDL_GetWindowDisplayIndex(m_window);
  SDL_DisplayMode wanted{}, closest{};
  wanted.w = width;
  wanted.h = height;
  // With no display or no close mode, the window goes fullscreen in its current mode.
  if (display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest))
    SDL_SetWindowDisplayMode(m_window, &closest);
  return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0;
}

void CGLBackend::SetTarget(unsigned framebuffer, int width, int height) {
  (void)width;
  m_target = framebuffer;
  m_targetHeight = height;
  MakeCurrent(m_window);
  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
}

void CGLBackend::BeginScene() {
  MakeCurrent(m_window);
  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
}

void CGLBackend::EndScene() { glFlush(); }

void CGLBackend::DiscardPixels(bool discard) {
  MakeCurrent(m_window);
  if (discard)
    glEnable(GL_RASTERIZER_DISCARD);
  else
    glDisable(GL_RASTERIZER_DISCARD);
}

void CGLBackend::SetViewport(const Viewport& viewport) {
  MakeCurrent(m_window);
  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
  int w = static_cast<int>(viewport.width), h = static_cast<int>(viewport.height);
  // Example: a viewport 100 high at y 20 on a framebuffer 600 high starts at GL y 600 - 20 - 100 =
  // 480.
  glViewport(static_cast<int>(viewport.x), FlipY(static_cast<int>(viewport.y), h, BoundHeight()), w, h);
  glDepthRange(viewport.minZ, viewport.maxZ);
}

void CGLBackend::Clear(uint32_t flags, const std::vector<PixelRect>& areas, uint32_t argb, float depth,
                       uint32_t stencil) {
  GLbitfield mask = 0;
  if (flags & kClearTarget) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & kClearZBuffer) mask |= GL_DEPTH_BUFFER_BIT;
  if (flags & kClearStencil) mask |= GL_STENCIL_BUFFER_BIT;
  // A clear does nothing when no known flag is set or no area is given.
  if (!mask || areas.empty()) return;
  MakeCurrent(m_window);
  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
  // A clear writes everything it is asked to, whatever write masks drawing left behind.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // Example: 0xFF102030 clears to red 0x10/255, green 0x20/255, blue 0x30/255 and alpha 1. The
  // stencil keeps only the low eight bits.
  glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
               ((argb >> 24) & 0xFF) / 255.0f);
  glClearDepth(std::clamp(depth, 0.0f, 1.0f));
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  // The scissor limits each glClear to one area, so the areas are cleared one at a time.
  glEnable(GL_SCISSOR_TEST);
  for (const PixelRect& a : areas) {
    glScissor(a.x, FlipY(a.y, a.height, BoundHeight()), a.width, a.height);
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
}

PixelRect CGLBackend::ToDrawable(const win::RECT& dest, SDL_Window* window) const {
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  if (w <= 0 || h <= 0) return PixelRect{dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top};
  // Window coordinates are scaled by the drawable-to-window ratio, with 64-bit products. Example:
  // a window 800 wide with a drawable 1600 wide maps left 100 to 200. A window of zero size
  // returns dest unscaled.
  auto sx = [&](int v) { return static_cast<int>(int64_t{v} * dw / w); };
  auto sy = [&](int v) { return static_cast<int>(int64_t{v} * dh / h); };
  return PixelRect{sx(dest.left), sy(dest.top), sx(dest.right) - sx(dest.left), sy(dest.bottom) - sy(dest.top)};
}

void CGLBackend::Present(const PixelRect& source, const win::RECT* dest, SDL_Window* target) {
  if (!target) target = m_window;
  MakeCurrent(target);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(target, &dw, &dh);
  // Without dest, the source is fitted into the drawable by Letterbox. The whole window is cleared
  // to black first, so any area outside the blit shows black.
  PixelRect to = dest ? ToDrawable(*dest, target) : Letterbox(dw, dh, source.width, source.height);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  // Source and destination are flipped separately, because the back buffer and the window have
  // different heights.
  int sy = FlipY(source.y, source.height, m_height), ty = FlipY(to.y, to.height, dh);
  glBlitFramebuffer(source.x, sy, source.x + source.width, sy + source.height, to.x, ty, to.x + to.width,
                    ty + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  SDL_GL_SwapWindow(target);
  // Rebinding the drawing framebuffer resets both read and draw bindings for the next scene.
  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
  if (target != m_window) MakeCurrent(m_window);
}

std::vector<uint32_t> CGLBackend::ReadBackBuffer() {
  MakeCurrent(m_window);
  std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
  if (pixels.empty()) return pixels;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // BGRA bytes are ARGB words on a little-endian machine.
  glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
  // GL returns rows bottom first, so rows are swapped in pairs from the outside in. With 4 rows
  // that swaps 0 with 3 and 1 with 2; the middle row of an odd height stays put.
  for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(top) * m_width,
                     pixels.begin() + static_cast<ptrdiff_t>(top + 1) * m_width,
                     pixels.begin() + static_cast<ptrdiff_t>(bottom) * m_width);
  return pixels;
}

void CGLBackend::DrawBitmap(const uint32_t* argb, int width, const PixelRect& source, const win::RECT& dest) {
  MakeCurrent(m_window);
  GLuint texture = 0, framebuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Row length, skip pixels and skip rows let glTexImage2D take only the source rectangle out of a
  // bitmap whose rows are width pixels long. They are reset straight after so other uploads read
  // packed data.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, source.x);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, source.y);
  // Row 0 of the texture is the bitmap's top row; the blit below turns it upright.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width, source.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

  int dh = 0, dw = 0;
  SDL_GL_GetDrawableSize(m_window, &dw, &dh);
  PixelRect to = ToDrawable(dest, m_window);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The destination's y edges are given top first (dh - to.y) and bottom second, which mirrors the
  // rows. Texture row 0, the bitmap's top row, ends up at the top of dest.
  glBlitFramebuffer(0, 0, source.width, source.height, to.x, dh - to.y, to.x + to.width, dh - to.y - to.height,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  SDL_GL_SwapWindow(m_window);

  glBindFramebuffer(GL_FRAMEBUFFER, Bound());
  // The texture and framebuffer exist only for this one blit and are deleted once the drawing
  // framebuffer is bound again.
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

}  // namespace NSkarnel
