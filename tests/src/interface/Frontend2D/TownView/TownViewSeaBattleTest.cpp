// The harbour battle's towers in the town view: a hit cannon tower of the played sea battle
// tells its condition through the battle's own call, and the town page's host puts it on the
// tower object that stands on the tower's cell of the town view.

#include <gtest/gtest.h>

#include "../../../world/SeaBattle/SeaBattleFixture.h"
#include "Base/EngineHost.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/TownPageHost.h"
#include "TownViewFixture.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"

namespace {
// A tower without a picture: the harbour battle's bar is all the test looks at.
class CTestTower : public CCannonTowerObject {
 public:
  const CTownObjectGfx* GetGfx() const override { return nullptr; }
};

class TownViewTowers : public SeaBattleFixture {
 protected:
  void SetUp() override {
    SeaBattleFixture::SetUp();
    NSkarnel::UseNullDevice(true);
    ASSERT_EQ(StartEngine(), 1);
    NPlexa::CContextObject::SetContext(&client);
    client.OnSizeChange(1024, 768);
    GetTownViewSeams().grid = &grid;
    CreateTownView();
    host.Connect();
  }
  void TearDown() override {
    host.Disconnect();
    DestroyTownView();
    GetTownViewSeams() = STownViewSeams{};
    NPlexa::CContextObject::SetContext(nullptr);
    StopEngine();
    NSkarnel::UseNullDevice(false);
    SeaBattleFixture::TearDown();
  }

  NPlexa::CW32SkarnelClient client;
  townview::SLog log;
  townview::CRecordingGrid grid{log};
  CTownPageHost host;
};
}  // namespace

TEST_F(TownViewTowers, AHitTowersConditionShowsOnTheHarboursTowerOnItsCell) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  SCannonTower site{3, 4};
  battle.AddTower(site);
  const CShipLocal& tower = *battle.GetShip(site.slot);
  ASSERT_EQ(GetSeaBattleSeams().townView, &host);

  // The town view's tower on that cell, another one beside it.
  CLightningView& view = *GetLightningView();
  auto object = std::make_unique<CTestTower>();
  CCannonTowerObject& hit = *object;
  ASSERT_TRUE(view.PutAt(std::move(object), 7));
  grid.Place(3, 4, 7, CCannonTowerObject::kType);
  auto other = std::make_unique<CTestTower>();
  CCannonTowerObject& beside = *other;
  ASSERT_TRUE(view.PutAt(std::move(other), 8));
  grid.Place(3, 5, 8, CCannonTowerObject::kType);

  tower.ShowTowerCondition(500, 1000);
  EXPECT_EQ(hit.damage, 50.0f);
  tower.ShowTowerCondition(1, 1000);
  EXPECT_EQ(hit.damage, 1.1f);  // a tower with anything left shows it
  tower.ShowTowerCondition(0, 1000);
  EXPECT_EQ(hit.damage, 0.0f);
  EXPECT_EQ(beside.damage, 100.0f);

  // Without the view the battle's call reaches nothing and nothing breaks.
  DestroyTownView();
  tower.ShowTowerCondition(500, 1000);
}
