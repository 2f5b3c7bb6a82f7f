// Damaged copies of the harbour's scene file, a mesh and the water and fire settings (a fixed
// seed, thousands of them): each is read or refused, never a crash under the sanitizers, and
// the harbour goes on without its scene when its file is refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Base/ExtLoader.h"
#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "plexa/ArchiveManager.h"
#include "skarnel/Mesh.h"
#include "support/BuildTree.h"
#include "support/DamagedImages.h"
#include "vlkext/ParticleDefinition.h"
#include "vlkext/WaterSettings.h"

namespace {
std::string GameFile(const char* name) {
  std::string data;
  EXPECT_TRUE(NPlexa::ReadArchiveFile(name, data)) << name;
  return data;
}

// Runs every damaged copy through read; both outcomes must occur.
void ExpectReadOrRefused(const std::string& valid, int rounds, uint32_t seed, const std::function<bool(const std::string&)>& read) {
  CRandom random;
  random.Seed(seed);
  int loaded = 0, refused = 0;
  testing::internal::CaptureStderr();  // every refusal is logged
  for (int round = 0; round < rounds; ++round) (read(DamagedCopy(valid, random)) ? loaded : refused)++;
  testing::internal::GetCapturedStderr();
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

class DamagedHarbourFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    NSkarnel::UseNullDevice(true);
    ASSERT_EQ(StartEngine(), 1);
    NSkarnel::SetFileReader([this](const char* name, std::string& data) {
      if (name == std::string("scenes/Hauptmenu.xml") && !scene.empty()) {
        data = scene;
        return true;
      }
      return NPlexa::ReadArchiveFile(name, data);
    });
  }
  void TearDown() override {
    DestroyExtLoader();
    StopEngine();
    NSkarnel::UseNullDevice(false);
    NPlexa::g_pArchiveMgr->Reset();
  }
  std::string scene;
};
}  // namespace

TEST_F(DamagedHarbourFiles, SceneFilesAreReadOrRefusedAndTheHarbourCopes) {
  const std::string valid = GameFile("scenes/Hauptmenu.xml");
  ExpectReadOrRefused(valid, 3000, 11, [&](const std::string& text) {
    scene = text.empty() ? std::string(" ") : text;
    g_pScene->CreateScene("Damaged");
    g_pScene->SelectScene("Damaged");
    const bool read = g_pScene->LoadSceneFile("Hauptmenu.xml", g_pScene->GetRootNode());
    g_pScene->SelectScene("Default");
    g_pScene->DeleteScene("Damaged");
    return read;
  });
  // The control itself, on some of them: with or without its scene, it draws and goes.
  CRandom random;
  random.Seed(12);
  testing::internal::CaptureStderr();
  for (int round = 0; round < 200; ++round) {
    scene = DamagedCopy(valid, random);
    if (scene.empty()) scene = " ";
    C3DHarbourScene harbour("STM_Harbour");
    harbour.SetSize(64, 48);
    harbour.OnCreate();
    harbour.OnDraw();
    harbour.OnDestroy();
    EXPECT_STREQ(g_pScene->GetCurrentSceneName(), "Default");
  }
  testing::internal::GetCapturedStderr();
}

TEST_F(DamagedHarbourFiles, MeshesAreReadOrRefused) {
  ExpectReadOrRefused(GameFile("scenes/harbour/leuchtturm.mesh"), 3000, 21, [](const std::string& bytes) {
    NSkarnel::CMesh mesh;
    std::string error;
    return mesh.Read(bytes, &error);
  });
}

TEST_F(DamagedHarbourFiles, WaterAndFireSettingsAreReadOrRefused) {
  ExpectReadOrRefused(GameFile("CV2Water/MainMenue.dat"), 3000, 31, [](const std::string& text) {
    NVlkExt::SWaterSettings settings;
    std::string error;
    return settings.Parse("CV2Water/MainMenue.dat", text, &error);
  });
  ExpectReadOrRefused(GameFile("CV2Particle/MainMenueFire.txt"), 3000, 41, [](const std::string& text) {
    NVlkExt::CParticleDefinition fire;
    std::string error;
    if (!fire.Parse("CV2Particle/MainMenueFire.txt", text, &error)) return false;
    // What is read must also run.
    fire.CreateEmitter(0.0f, 0.0f, 0.0f, 1.0f);
    for (int step = 0; step < 50; ++step) fire.Step(0.04f);
    return true;
  });
}
