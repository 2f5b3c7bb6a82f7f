#pragma once
// The engine on a hidden window for the extension's tests: entered with the window's size, the
// extension started on its interfaces when a test asks, and all of it released again.

#include <gtest/gtest.h>

#include "skarnel/Skarnel.h"
#include "support/DeviceWindow.h"
#include "support/EngineSettings.h"
#include "vlkext/Extension.h"
#include "win/Window.h"

class CExtensionFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { support::StartVideo(); }
  // The engine with a window of the size; the device is the test's to make.
  void Enter(int width, int height) {
    NSkarnel::UseNullDevice(false);
    ASSERT_EQ(NSkarnel::EnterSkarnel(1, 2, 1, 0, &factory, &renderer, &renderer2D, &renderer3D, &textures, &scene,
                                     nullptr, 1), 1);
    window = support::CreateHiddenWindow(width, height);
    params.width = width;
    params.height = height;
    params.window = window;
  }
  void TearDown() override {
    if (extension) NVlkExt::ReleaseExtension(extension);
    renderer->ReleaseDevice();
    NSkarnel::ExitSkarnel();
    win::DestroyWindow(window);
  }
  NVlkExt::IExtension* Start() {
    extension = NVlkExt::CV2Extension(factory, renderer, renderer2D, renderer3D, textures, scene);
    return extension;
  }

  CEngineSettings settings;
  NSkarnel::IExceptionFactory* factory = nullptr;
  NSkarnel::IRenderer* renderer = nullptr;
  NSkarnel::IRenderer2D* renderer2D = nullptr;
  NSkarnel::IRenderer3D* renderer3D = nullptr;
  NSkarnel::ITextureManager* textures = nullptr;
  NSkarnel::IScene* scene = nullptr;
  win::HWND window = nullptr;
  NSkarnel::PresentationParameters params;
  NVlkExt::IExtension* extension = nullptr;
};
