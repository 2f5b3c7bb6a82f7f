// The sea battle's files are outside input: thousands of damaged copies of the shipped water
// settings, particle definitions, coast files, ship scenes and seas are read or refused with
// their file and line (or offset), and what is refused leaves its feature out. None crashes.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "ExtensionFixture.h"
#include "skarnel/Files.h"
#include "support/BuildTree.h"
#include "support/DamagedText.h"
#include "vlkext/Coast.h"
#include "vlkext/Features.h"
#include "vlkext/ParticleDefinition.h"
#include "vlkext/WaterSettings.h"

using namespace NVlkExt;

namespace {
// Reads the committed data folder of the source tree.
std::string Shipped(const std::string& name) { return ReadWholeFile(SourcePath("data/") + name); }

// A coast of the shape the harbours have: a strip of surf quads.
std::string SampleCoast() {
  // 20 groups of 6 vertices of five floats each; for group 1, vertex 3, x = 200 + 200 = 400 and
  // the third value is 40.
  SCoastFile coast;
  for (int g = 0; g < 20; ++g)
    for (int v = 0; v < 6; ++v)
      for (float f : {static_cast<float>(g * 200 + (v & 1) * 200), 0.0f, v >= 3 ? 40.0f : 0.0f, 0.0f, 1.0f}) coast.vertices.push_back(f);
  return coast.Write();
}

TEST(DamagedSeaFiles, SettingsAndCoastsAreReadOrRefusedWithWhereTheFaultIs) {
  // A fixed seed makes the same damaged copies on every run.
  std::mt19937 rng(71);
  const std::string water = Shipped("CV2Water/SeaBattleView.dat"), smoke = Shipped("CV2Particle/Fire.txt");
  const std::string coast = SampleCoast();
  ASSERT_FALSE(water.empty());
  ASSERT_FALSE(smoke.empty());
  // Refusals per kind: water, particles, coast.
  int refused[3] = {};
  for (int i = 0; i < 3000; ++i) {
    std::string error;
    SWaterSettings w;
    if (!w.Parse("w.dat", Mutate(water, rng), &error)) {
      ++refused[0];
      // rfind at position 0 is a prefix test: the message must begin with the given name.
      EXPECT_EQ(error.rfind("w.dat:", 0), 0u) << error;
    }
    CParticleDefinition p;
    if (!p.Parse("p.txt", Mutate(smoke, rng), &error)) {
      ++refused[1];
      EXPECT_EQ(error.rfind("p.txt:", 0), 0u) << error;
    }
    SCoastFile c;
    if (!c.Parse("c.coa", Mutate(coast, rng), &error)) {
      ++refused[2];
      // Coast faults are placed by byte offset rather than by line.
      EXPECT_EQ(error.rfind("c.coa: offset ", 0), 0u) << error;
    } else {
      // A coast that is accepted holds whole groups of six vertices.
      EXPECT_EQ(c.vertices.size() % (6 * SCoastFile::kStride), 0u);
    }
  }
  // Each kind must be refused in more than 300 of the 3000 rounds, so the mutations really reach
  // the parsers.
  for (int r : refused) EXPECT_GT(r, 300);
}

// Through the features on a device: a damaged file of each kind, the rest as shipped.
class DamagedSeaFeatures : public CExtensionFixture {
 protected:
  void SetUp() override {
    NSkarnel::SetFileReader([this](const char* name, std::string& data) {
      const auto damaged = m_damaged.find(name);
      // A damaged copy wins, then "c.coa" from m_coast, then the shipped file; empty data counts
      // as a failed read.
      data = damaged != m_damaged.end() ? damaged->second : name == std::string("c.coa") ? m_coast : Shipped(name);
      return !data.empty();
    });
    // The reader is set before the engine is entered, so it is in place for the device and the
    // extension.
    Enter(64, 64);
    ASSERT_TRUE(renderer->CreateDevice(0, window, &params, 0, 0, 0));
    ASSERT_NE(Start(), nullptr);
  }
  void TearDown() override {
    CExtensionFixture::TearDown();
    // Cleared only after the fixture has released the extension, the device and the engine.
    NSkarnel::SetFileReader({});
  }
  std::map<std::string, std::string> m_damaged;
  // The round's clear does not reset it, so after a default round later rounds keep the last
  // damaged coast.
  std::string m_coast = SampleCoast();
};

TEST_F(DamagedSeaFeatures, ADamagedFileLeavesItsFeatureOutAndNothingCrashes) {
  auto* ships = static_cast<IShipScene*>(extension->GetFeature(kFeatureShipScene));
  auto* seas = static_cast<ISeaEnvironment*>(extension->GetFeature(kFeatureSeaEnvironment));
  auto* coast = static_cast<ICoast*>(extension->GetFeature(kFeatureCoast));
  auto* water = static_cast<IWaterSurface*>(extension->GetFeature(kFeatureWater));
  auto* particles = static_cast<IParticleRenderer*>(extension->GetFeature(kFeatureParticles));
  auto* loader = static_cast<IParticleLoader*>(extension->GetFeature(kFeatureParticleLoader));
  particles->Init();
  struct CShips : IShipList {
    void ForEachShip(void (*visit)(const SShipPose&, void*), void* context) override {
      SShipPose pose;
      pose.type = 5;
      // The diagonal of 1 gives an identity transform.
      pose.transform[0] = pose.transform[5] = pose.transform[10] = pose.transform[15] = 1;
      pose.marker = 2;
      visit(pose, context);
    }
  } list;
  std::mt19937 rng(4711);
  const std::string shipScene = Shipped("seabattle/Schiff05.xml"), sea = Shipped("seabattle/Meer03.xml");
  const std::string hull = Shipped("seabattle/schiff05_rumpf0.mesh");
  int refused = 0;
  for (int i = 0; i < 150; ++i) {
    m_damaged.clear();
    // Thirty rounds for each kind of file.
    switch (i % 5) {
      case 0: m_damaged["scenes/seabattle/Schiff05.xml"] = Mutate(shipScene, rng); break;
      case 1: m_damaged["scenes/seabattle/schiff05_rumpf0.mesh"] = Mutate(hull, rng); break;
      case 2: m_damaged["scenes/seabattle/Meer03.xml"] = Mutate(sea, rng); break;
      case 3: m_damaged["CV2Water/SeaBattleView.dat"] = Mutate(Shipped("CV2Water/SeaBattleView.dat"), rng); break;
      default: m_coast = Mutate(SampleCoast(), rng); break;
    }
    // Each round starts afresh: the features read their files again.
    ships->ReleaseScene();
    ships->SetShips(&list);
    ships->RenderPass(IShipScene::kPassShips, 0);
    ships->RenderPass(IShipScene::kPassMarkers, 0);
    if (!seas->Init(3, -1, 0, 0, 0, 0)) ++refused;
    seas->Render();
    if (!coast->Load("c.coa", "CV2Particle/Fire.txt")) ++refused;
    coast->Step();
    coast->Render();
    if (!water->Setup(8192, 8, 8, "CV2Water/SeaBattleView.dat", 0)) ++refused;
    // The first argument runs from -5 to 24, including negatives.
    water->SetRipple(i % 30 - 5, 1, 0, 1, 0.5f);
    water->Render();
    // A definition is released only when one was made.
    if (IParticleDefinition* d = loader->Load("CV2Particle/Smoke.txt")) loader->Release(d);
  }
  ships->ReleaseScene();
  water->Release();
  coast->Release();
  seas->Release();
  // Refusals come from seas, coast and water together, out of 150 rounds.
  EXPECT_GT(refused, 15);
  // None of the features leaves another scene current.
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");
}

}  // namespace
