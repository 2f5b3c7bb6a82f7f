// The harbour's sea set-up over a recording engine extension and a town view that the test
// stands in for: what each water detail builds, the coast's placement, and a harbour battle's
// coast line and obstacles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "FakeExtension.h"
#include "Frontend2D/SeaBattle/HarbourSea.h"
#include "Frontend2D/SeaBattle/ParticleSet.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "SeaBattle/SeaBattle.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"
#include "vlkext/Coast.h"
#include "Simulation/Options.h"
#include "Simulation/Towns/TownNames.h"

namespace {
using seatest::Log;

class CTestTown : public IHarbourSeaTown {
 public:
  std::string GetTownStem() override { return "Havanna"; }
  int GetMapNumber() override { return 12; }
  uint8_t GetHarbourDirection() override { return 3; }
  void GetHarbourOrigin(int32_t& x, int32_t& y) override { x = originX, y = originY; }
  bool IsHarbourBattle() override { return harbourBattle; }
  CSeaBattle* GetSeaBattle() override { return battle; }
  uint32_t GetTownSeed() override { return 0x00C0FFEE; }
  void OnSeaReady() override { ++ready; }
  int32_t originX = 1000, originY = -2000;
  bool harbourBattle = false;
  CSeaBattle* battle = nullptr;
  int ready = 0;
};

class HarbourSea : public seatest::CFakeExtensionTest {
 protected:
  HarbourSea() : m_saved(GetOptions().Settings()) {}
  ~HarbourSea() override {
    m_sea.ReleaseCoast();
    GetOptions().Settings() = m_saved;
  }
  void Setup(int waterDetail) {
    GetOptions().Settings().waterDetail = static_cast<uint8_t>(waterDetail);
    GetOptions().Settings().shipDetail = 1;
    ext.log.clear();
    m_sea.SetupCoast(town, &ships);
  }
  bool Logged(const std::string& line) const { return std::find(ext.log.begin(), ext.log.end(), line) != ext.log.end(); }
  bool LoggedPrefix(const std::string& prefix) const {
    return std::any_of(ext.log.begin(), ext.log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  CTestTown town;
  CShipContainer ships;
  CHarbourSea m_sea;

 private:
  SOptionsBlock m_saved;
};

TEST_F(HarbourSea, ATownWithoutABattlePlacesItsCoastAtTheOriginAndHandsNoObstacles) {
  Setup(2);
  EXPECT_TRUE(Logged("coast.Load towns/Kuesten/Havanna_Coast.coa towns/Kuesten/surf.yor"));
  EXPECT_TRUE(Logged("water.Setup 8192 128 128 CV2Water/TownView.dat 0"));
  EXPECT_TRUE(Logged("water.SetDetail 0")) << "no sea battle: the detail switch stays off";
  EXPECT_TRUE(Logged("ships.SetShips list"));
  EXPECT_TRUE(Logged("ships.SetDetail 1"));
  EXPECT_TRUE(Logged("coast.Place 0 0"));
  EXPECT_FALSE(LoggedPrefix("ships.SetItem"));
  EXPECT_TRUE(m_sea.IsReady());
  EXPECT_FALSE(m_sea.AreBattleItemsShown());
  EXPECT_EQ(town.ready, 1);
  // The particles load without balls.
  EXPECT_TRUE(Logged("particles.Init"));
  EXPECT_FALSE(LoggedPrefix("balls.Init"));
}

TEST_F(HarbourSea, WaterDetailDecidesTheEnvironmentAndTheReflection) {
  struct Case {
    int detail;
    bool environment, reflection;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
    m_sea.ReleaseCoast();
    Setup(c.detail);
    EXPECT_EQ(LoggedPrefix("environment.Init"), c.environment) << c.detail;
    EXPECT_EQ(Logged("reflection.Setup 512 256"), c.reflection) << c.detail;
    EXPECT_EQ(m_sea.GetReflection() != nullptr, c.reflection) << c.detail;
    EXPECT_TRUE(Logged(c.detail > 1 ? "water.Setup 8192 128 128 CV2Water/TownView.dat 0"
                                     : "water.Setup 8192 8 8 CV2Water/TownView.dat 0"));
  }
  // The harbour variant, the town's map number, the tiles and the origin in tiles of 160
  // (chart y stretched by 34 / 21), truncated towards zero.
  EXPECT_TRUE(Logged("environment.Init 16 12 27 24 -6 -20"));

  m_sea.ReleaseCoast();
  ext.reflectionOption = false;
  Setup(2);
  EXPECT_FALSE(LoggedPrefix("reflection.Setup"));
  m_sea.ReleaseCoast();
  ext.reflectionOption = true;
  ext.reflection.setupResult = false;
  Setup(2);
  EXPECT_EQ(m_sea.GetReflection(), nullptr);
}

TEST_F(HarbourSea, MissingFeaturesAndADamagedCoastOnlyLeaveTheirPartsOut) {
  ext.coast.loadResult = false;
  ext.absent[NVlkExt::kFeatureShipScene] = true;
  Setup(2);
  EXPECT_EQ(m_sea.GetCoast(), nullptr);
  EXPECT_EQ(m_sea.GetShipScene(), nullptr);
  EXPECT_FALSE(LoggedPrefix("coast.Place"));
  EXPECT_TRUE(m_sea.IsReady());
  ext.log.clear();
  m_sea.Step();
  m_sea.Draw();
  EXPECT_TRUE(ext.log.empty());
}

TEST_F(HarbourSea, ASecondSetUpReleasesTheFirstAndReleaseHidesTheItems) {
  Setup(2);
  Setup(1);
  const Log first(ext.log.begin(), ext.log.begin() + 7);
  EXPECT_EQ(first, (Log{"water.SetDetail 0", "water.Release", "loader.Release Explosion1", "loader.Release Explosion2",
                        "loader.Release Explosion3", "loader.Release Explosion4", "loader.Release Explosion5"}));
  EXPECT_TRUE(Logged("reflection.Release"));
  EXPECT_TRUE(Logged("environment.Release"));
  EXPECT_TRUE(Logged("ships.SetItem 7 0 0 0 0"));
  EXPECT_TRUE(Logged("ships.ReleaseScene"));
  EXPECT_TRUE(Logged("coast.Release"));
  ext.log.clear();
  m_sea.ReleaseCoast();
  EXPECT_EQ(GetWaterSurface(), nullptr);
  EXPECT_EQ(GetParticleSet(), nullptr);
  m_sea.ReleaseCoast();  // a second release finds nothing to do
}

TEST_F(HarbourSea, AHarbourBattleBuildsItsCoastLineAndHandsItsObstaclesToTheShipScene) {
  CSeaBattle battle;
  battle.SetupArena(true, 3, 0);
  // A straight coast along the top of the harbour: surf quads of six vertices.
  for (int g = 0; g < 12; ++g)
    for (int v = 0; v < 6; ++v) {
      ext.coast.vertices.push_back(static_cast<float>(g * 300 + (v & 1) * 300));
      ext.coast.vertices.push_back(0.0f);
      ext.coast.vertices.push_back(3600.0f + static_cast<float>(v >= 3 ? 40 : 0));
    }
  town.harbourBattle = true;
  town.battle = &battle;
  town.originX = 0;
  town.originY = 0;
  Setup(2);
  EXPECT_TRUE(battle.GetCoast().HasCoast());
  const uint8_t count = battle.GetShoals().GetCount();
  EXPECT_GE(count, 1);
  EXPECT_TRUE(m_sea.AreBattleItemsShown());
  EXPECT_TRUE(Logged("balls.Init CV2Particle/CannonBall.txt"));
  EXPECT_TRUE(Logged("water.SetDetail 1")) << "a sea battle switches the water's detail on";
  // From the last obstacle to the first, then the coast at the harbour origin.
  const Log items = Since("ships.SetItem");
  ASSERT_GE(items.size(), count + 1u);
  EXPECT_EQ(items[0], seatest::Format("ships.SetItem %g 1 %g 0 %g", count - 1, battle.GetShoals().GetX(count - 1),
                                      battle.GetShoals().GetY(count - 1)));
  EXPECT_EQ(items[count], "coast.Place 0 -0");

  // The placement at an origin: (x, -y / (21 / 34)).
  CSeaBattle second;
  second.SetupArena(true, 3, 0);
  town.battle = &second;
  town.originX = 210;
  town.originY = 420;
  Setup(2);
  EXPECT_TRUE(Logged(seatest::Format("coast.Place 210 %g", -420.0f / (21.0f / 34.0f))));
}

TEST_F(HarbourSea, AHarbourBattleBuildsItsCoastLineFromAShippedCoast) {
  // The coasts are drawn from the town plots by the build (tools/townart).
  NVlkExt::SCoastFile shipped;
  std::string error;
  ASSERT_TRUE(shipped.Parse("Havana_Coast.coa", ReadWholeFile(BinaryPath("data/townart/towns/Kuesten/Havana_Coast.coa")), &error))
      << error;
  ext.coast.vertices = shipped.vertices;
  ext.coast.stride = NVlkExt::SCoastFile::kStride;
  CSeaBattle battle;
  battle.SetupArena(true, 0, 0);
  town.harbourBattle = true;
  town.battle = &battle;
  town.originX = town.originY = 0;
  Setup(1);
  ASSERT_TRUE(battle.GetCoast().HasCoast());
  EXPECT_GT(battle.GetCoast().GetLine()->GetSegmentCount(), 40u);
  // Every obstacle lies off the land the coast encloses.
  const CArenaShoals& shoals = battle.GetShoals();
  ASSERT_GE(shoals.GetCount(), 1);
  for (uint8_t i = 0; i < shoals.GetCount(); ++i) EXPECT_FALSE(battle.GetCoast().IsOnLand(shoals.GetX(i), shoals.GetY(i)));
}

TEST(ShippedCoasts, EveryTownAndHideoutOfTheNameTableHasACoastThatParses) {
  // The harbour's set-up reads the coast of whatever place the view shows, a founded town or a
  // pirates' hideout included: a missing one would leave its harbour and its battle coastless.
  std::set<std::string> read;
  for (uint32_t n = 0; n < NTownNames::kPlotCount; ++n) {
    const char* name = NTownNames::GetName(n);
    ASSERT_NE(name, nullptr) << n;
    char file[128];
    std::snprintf(file, sizeof file, CHarbourSea::kCoastFormat, name);
    if (!read.insert(file).second) continue;
    NVlkExt::SCoastFile coast;
    std::string error;
    EXPECT_TRUE(coast.Parse(file, ReadWholeFile(BinaryPath(std::string("data/townart/") + file)), &error))
        << file << ": " << error;
    EXPECT_GT(coast.vertices.size(), 0u) << file;
  }
  EXPECT_EQ(read.size(), size_t{NTownNames::kTownCount} + NTownNames::kHideoutKinds);
}

}  // namespace
