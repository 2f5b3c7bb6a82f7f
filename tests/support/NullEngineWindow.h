#pragma once
// A game state's window drawn through the engine's null device (nothing reaches a screen,
// but every drawing call and texture is made), with the 2D library reading content from a
// data folder: for running thousands of screens through the drawing path quickly.

#include <gtest/gtest.h>

#include <string>

#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/EngineLink.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"

class NullEngineWindow {
 public:
  explicit NullEngineWindow(const std::string& dataFolder, int width = 800, int height = 600) {
    NSkarnel::UseNullDevice(true);
    if (NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &m_renderer, &m_renderer2D, nullptr, &m_textures, nullptr, nullptr,
                               1) != 1)
      return;
    NSkarnel::PresentationParameters params;
    params.width = uint32_t(width);
    params.height = uint32_t(height);
    m_ready = m_renderer->CreateDevice(1, nullptr, &params, 0, 0, 0);
    NPlexa::SetEngine(m_renderer2D, m_textures);
    NPlexa::g_pArchiveMgr->SetDiscFolder(dataFolder);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    NPlexa::CContextObject::SetContext(&m_client);
    m_client.OnSizeChange(width, height);
  }
  ~NullEngineWindow() {
    NPlexa::CContextObject::SetContext(nullptr);
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::SetEngine(nullptr, nullptr);
    NSkarnel::ExitSkarnel();
    NSkarnel::UseNullDevice(false);
  }
  NullEngineWindow(const NullEngineWindow&) = delete;
  NullEngineWindow& operator=(const NullEngineWindow&) = delete;

  bool Ready() const { return m_ready; }
  NPlexa::CW32SkarnelClient& Client() { return m_client; }

 private:
  NSkarnel::IRenderer* m_renderer = nullptr;
  NSkarnel::IRenderer2D* m_renderer2D = nullptr;
  NSkarnel::ITextureManager* m_textures = nullptr;
  NPlexa::CW32SkarnelClient m_client;
  bool m_ready = false;
};
