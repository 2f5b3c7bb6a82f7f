#pragma once
// The running engine on a real OpenGL device (Mesa's software renderer under SDL's offscreen
// driver), with a clock the test moves by hand and the game's data read from the source tree's
// data folder. The back buffer can be painted with a picture and read back.

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "plexa/ArchiveManager.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Skarnel.h"
#include "support/BuildTree.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"

class CEngineDevice {
 public:
  CEngineDevice(int width, int height) : m_width(width), m_height(height) {
    EXPECT_TRUE(support::StartVideo());
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    NSkarnel::UseNullDevice(false);
    NSkarnel::SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
    EXPECT_EQ(StartEngine(), 1);
    window = support::CreateHiddenWindow(width, height);
    ready = support::CreateDeviceOn(g_pRenderer, window, width, height);
    EXPECT_TRUE(ready);
  }
  ~CEngineDevice() {
    DestroyExtLoader();
    if (g_pRenderer) g_pRenderer->ReleaseDevice();
    StopEngine();
    NSkarnel::SetClockSource({});
    if (window) win::DestroyWindow(window);
    NPlexa::g_pArchiveMgr->Reset();
  }
  CEngineDevice(const CEngineDevice&) = delete;
  CEngineDevice& operator=(const CEngineDevice&) = delete;

  // Paints the whole back buffer with an ARGB picture (rows top to bottom), as the 2D library
  // paints the screen behind a control; the painting is the test's own, through a blit.
  void Paint(const std::vector<uint32_t>& argb) {
    g_pRenderer->BeginScene();
    ASSERT_TRUE(NSkarnel::MakeDeviceCurrent());
    GLint backBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &backBuffer);
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glDisable(GL_SCISSOR_TEST);
    // Row 0 of the texture is the top row: flip while copying.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, m_height, m_width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(backBuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
  }

  // The back buffer as 0xRRGGBB, rows top to bottom.
  std::vector<uint32_t> Read() {
    NSkarnel::FinishDrawing();
    std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
    GLint backBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &backBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(backBuffer));
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint32_t> upright(pixels.size());
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        upright[static_cast<size_t>(y) * m_width + x] = pixels[static_cast<size_t>(m_height - 1 - y) * m_width + x] & 0xFFFFFF;
    return upright;
  }

  // Saves pixels of Read as a PNG, making its folder.
  bool SavePng(const std::vector<uint32_t>& rgb, const std::string& path) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint32_t> opaque(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) opaque[i] = rgb[i] | 0xFF000000u;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(opaque.data(), m_width, m_height, 32, m_width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
  }

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  uint32_t now = 100000;
  win::HWND window = nullptr;
  bool ready = false;

 private:
  int m_width, m_height;
};
