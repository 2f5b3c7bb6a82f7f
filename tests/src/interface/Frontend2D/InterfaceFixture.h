#pragma once
// The interface on the game's own content: the built archives, a game state as the current
// context with its window at 1024 x 768, the game's drawable classes registered, and the
// multimedia clock under the test's control. The drawing variant adds the engine under the
// offscreen driver.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "plexa/AnimFile.h"
#include "plexa/ArchiveManager.h"
#include "plexa/DrawableFactory.h"
#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/StringManager.h"
#include "support/BuildTree.h"
#include "support/OffscreenEngine.h"
#include "win/Time.h"

class InterfaceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1024, kHeight = 768;

  void SetUp() override {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetBaseFolder(BinaryPath("bin"));
    for (const char* archive : {"cv2_arcd.quz", "cv2_arct.quz", "cv2_loca.quz"})
      ASSERT_TRUE(NPlexa::g_pArchiveMgr->AddArchive(archive)) << archive;
    NPlexa::CPlexaFile::ClearCache();
    NPlexa::CAnimFile::ClearCache();
    NPlexa::g_pFontMgr->Reset();
    RegisterStartMenuDrawables();
    RegisterMainGameDrawables();
    win::SetTimeSource([this] { return now; });
    client = std::make_unique<TestClient>(kWidth, kHeight);
  }
  void TearDown() override {
    client.reset();
    win::SetTimeSource({});
    NPlexa::g_pFontMgr->Reset();
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pStringMgr->Clear();
  }

  // A screen from text, created in the window.
  NPlexa::CDrawable* Load(const std::string& text, NPlexa::CObject* parent = nullptr) {
    NPlexa::CPlexaFile file;
    EXPECT_TRUE(file.Parse(text, "test.screen")) << file.LastError();
    NPlexa::CDrawable* d = NPlexa::g_pDrawableFab->CreateFromFile(parent, file);
    if (d) d->Create();
    return d;
  }
  NPlexa::CWindowManager& Window() { return client->GetWindowManager(); }
  // One frame of a drawable's logic at the test's time, without an engine to draw with.
  void Frame(NPlexa::CDrawable* d) {
    NPlexa::CRenderData render(nullptr, nullptr, now, 0);
    d->Draw(render);
  }
  void Click(int x, int y) {
    client->MsgMouseMove(x, y, 0);
    client->MsgLButtonDown(x, y, win::MK_LBUTTON);
    client->MsgLButtonUp(x, y, 0);
  }

  uint32_t now = 100000;
  std::unique_ptr<TestClient> client;
};

class InterfaceDrawTest : public InterfaceTest {
 protected:
  void SetUp() override {
    engine.emplace(kWidth, kHeight);
    ASSERT_TRUE(engine->Ready());
    InterfaceTest::SetUp();
  }
  void TearDown() override {
    InterfaceTest::TearDown();
    engine.reset();
  }
  std::unique_ptr<NYor::CImage> Draw(const std::string& savePng = "") {
    engine->Frame(*client, 0xFF1B2A36);
    return engine->Snapshot(savePng);
  }
  // Frames 40 ms apart, each after the step (a screen's logic), then the picture.
  std::unique_ptr<NYor::CImage> DrawFrames(const std::function<void()>& step, int frames, const std::string& save) {
    for (int i = 0; i < frames; ++i) {
      now += 40;
      step();
      engine->Frame(*client);
    }
    return engine->Snapshot(save);
  }
  std::optional<OffscreenEngine> engine;
};
