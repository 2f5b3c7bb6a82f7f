// The ship panels over a played sea battle and over the player's harbour: a panel per ship
// named by its simulation ship, fading in under the mouse (the extension's pick) and out half a
// second after it left, the hull's percent, the position over the ship and under the display's
// top, the boarding pair's one panel, the faded backgrounds, and the harbour's name panels with
// their grouped counts, repair hammer and ships that sail out. The clock is the test's.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../SeaBattle/FakeExtension.h"
#include "../SeaBattle/SeaBattleViewFixture.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/SceneShipManager.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Text.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/SceneShipList.h"

namespace {

class ShipInfoManagerTest : public SeaBattleViewFixture {
 protected:
  void SetUp() override {
    SeaBattleViewFixture::SetUp();
    InitTextFormats();
    saved = GetExtLoader();
    GetExtLoader() = &loader;
    option = GetOptions().Settings().shipInformation;
    GetOptions().Settings().shipInformation = 0;
  }
  void TearDown() override {
    manager.Clear();
    GetOptions().Settings().shipInformation = option;
    GetExtLoader() = saved;
    SeaBattleViewFixture::TearDown();
  }
  CShipInfoPanel& PanelOfSlot(uint8_t slot) {
    CShipInfoPanel* panel = manager.PanelOf(Battle().GetShip(slot)->GetShipHandle());
    EXPECT_NE(panel, nullptr) << int(slot);
    return *panel;
  }
  // A frame after ms: the manager's step with the mouse over the slot's ship, or over none.
  void Frame(uint32_t ms, std::optional<uint32_t> hovered) {
    now += ms;
    ext.ships.picked = hovered;
    manager.Refresh();
  }
  // Long enough for a fade-in (its first step only takes the time).
  void Settle(std::optional<uint32_t> hovered) {
    Frame(10, hovered);
    Frame(10, hovered);
    Frame(300, hovered);
  }
  static uint32_t Alpha(uint32_t argb) { return argb >> 24; }

  seatest::CFakeExtension ext;
  CCV2ExtLoader loader{&ext};
  CCV2ExtLoader* saved = nullptr;
  uint8_t option = 0;
  CShipInfoManager manager;
};

}  // namespace

TEST_F(ShipInfoManagerTest, TheHullNeverShowsNoughtWhileAPointIsLeftAndPanelsStandOverTheirShips) {
  struct SHull {
    int32_t hull, maximum, percent;
  };
  for (const SHull c : {SHull{1, 500, 1}, SHull{0, 500, 0}, SHull{250, 500, 50}, SHull{500, 500, 100}, SHull{499, 500, 99},
                        SHull{7, 0, 0}})
    EXPECT_EQ(CShipInfoManager::HullPercent(c.hull, c.maximum), c.percent) << c.hull << "/" << c.maximum;
  // Centred over the point and lifted by the type's height, less when zoomed out.
  EXPECT_EQ(CShipInfoManager::LiftedPosition({500, 400}, 132, 44, 0, 1.0f).x, 434);
  EXPECT_EQ(CShipInfoManager::LiftedPosition({500, 400}, 132, 44, 0, 1.0f).y, 400 - 22 - 150);
  EXPECT_EQ(CShipInfoManager::LiftedPosition({500, 400}, 132, 44, 1, 2.0f).y, 400 - 22 - 80);
  struct STop {
    int32_t y, top, pulled;
  };
  // Up to 100 above the top it comes down below it; further up it stays.
  for (const STop c : {STop{-50, 0, 2}, STop{-100, 0, 2}, STop{-101, 0, -101}, STop{10, 0, 10}, STop{30, 40, 42}})
    EXPECT_EQ(CShipInfoManager::PulledToTop({7, c.y}, c.top).y, c.pulled) << c.y << " " << c.top;
}

TEST_F(ShipInfoManagerTest, APanelFadesInUnderTheMouseAndStaysWhenTheMouseComesBackWithinHalfASecond) {
  Command();
  manager.SetupForSeaBattle(element->GetHandle(), &View());
  ASSERT_EQ(manager.Panels().size(), 5u);
  EXPECT_TRUE(manager.IsActive());
  EXPECT_EQ(manager.FadeOutDelay(), CShipInfoManager::kFadeOutDelay);
  for (uint8_t slot = 0; slot < 5; ++slot) {
    const CShipInfoPanel& panel = PanelOfSlot(slot);
    EXPECT_EQ(panel.screen->Name(), FormatText("SIO_0x%08x__", Battle().GetShip(slot)->GetShipHandle().GetValue()));
    EXPECT_FALSE(panel.screen->IsVisible());
  }
  CShipInfoPanel& panel = PanelOfSlot(2);
  Settle(2);
  ASSERT_TRUE(panel.screen->IsVisible());
  EXPECT_FALSE(PanelOfSlot(1).screen->IsVisible());
  EXPECT_EQ(Alpha(panel.health->GetTextColor()), 255u);
  const CSchiff& record = *Battle().GetShip(2)->GetShipHandle().Get();
  EXPECT_EQ(panel.health->Text(), FormatPercent(CShipInfoManager::HullPercent(record.GetHull(), record.GetMaxHull())));
  EXPECT_EQ(panel.crew->Text(), FormatNumber(record.GetSailors(), true));
  EXPECT_EQ(panel.cannons->Text(), FormatNumber(record.GetCannons(), true));

  // Off the ship and back within half a second: the fade-out never starts.
  Frame(10, std::nullopt);
  Frame(300, std::nullopt);
  Frame(10, 2);
  for (int i = 0; i < 8; ++i) Frame(100, i < 4 ? std::optional<uint32_t>(2) : std::nullopt);
  EXPECT_TRUE(panel.screen->IsVisible());
  EXPECT_EQ(Alpha(panel.health->GetTextColor()), 255u);
  // Left for good: after the delay it fades out over 750 ms and is hidden.
  for (int i = 0; i < 10; ++i) Frame(100, std::nullopt);
  EXPECT_FALSE(panel.screen->IsVisible());

  // All panels on (the option), and off again with the manager.
  GetOptions().Settings().shipInformation = 1;
  Settle(std::nullopt);
  for (uint8_t slot = 0; slot < 5; ++slot) EXPECT_TRUE(PanelOfSlot(slot).screen->IsVisible()) << int(slot);
  manager.SetActive(false);
  for (int i = 0; i < 14; ++i) Frame(100, std::nullopt);
  for (uint8_t slot = 0; slot < 5; ++slot) EXPECT_FALSE(PanelOfSlot(slot).screen->IsVisible()) << int(slot);
}

TEST_F(ShipInfoManagerTest, TheCameraFlyAndTheSteeringRightButtonHidePanelsAndThePickerIsAskedAtTheMouse) {
  Command();
  GetOptions().Settings().shipInformation = 1;
  manager.SetupForSeaBattle(element->GetHandle(), &View());
  Settle(std::nullopt);
  ASSERT_TRUE(PanelOfSlot(0).screen->IsVisible());
  client->MsgMouseMove(321, 234, 0);
  Frame(10, std::nullopt);
  EXPECT_EQ(ext.ships.pickedAt, std::make_pair(321, 234));
  View().OnMouseInput({321, 234}, 2);
  ASSERT_TRUE(View().IsRightButtonHeld());
  Frame(10, std::nullopt);
  for (const auto& p : manager.Panels()) EXPECT_FALSE(p->screen->IsVisible());
  View().OnMouseInput({321, 234}, 3);
  Settle(std::nullopt);
  EXPECT_TRUE(PanelOfSlot(0).screen->IsVisible());
  // Without the extension's ship scene nothing is asked and nothing changes.
  ext.absent[NVlkExt::kFeatureShipScene] = true;
  ext.ships.pickedAt = {-1, -1};
  Frame(10, std::nullopt);
  EXPECT_EQ(ext.ships.pickedAt, std::make_pair(-1, -1));
}

TEST_F(ShipInfoManagerTest, TwoShipsInBoardingShareOnePanelUntilTheBoardingEnds) {
  Command();
  GetOptions().Settings().shipInformation = 1;
  manager.SetupForSeaBattle(element->GetHandle(), &View());
  Settle(std::nullopt);
  CShipLocal& own = *Battle().GetShip(0);
  CShipLocal& pirate = *Battle().GetShip(3);
  const int32_t ownState = own.GetState(), pirateState = pirate.GetState();
  own.SetState(SEASHIP_BOARDING);
  own.Order().targetSlot = 3;
  pirate.SetState(SEASHIP_BOARDING);
  pirate.Order().targetSlot = 0;
  Frame(10, std::nullopt);
  ASSERT_EQ(manager.BoardingPanels(), 1u);
  CShipInfoPanel& ownPanel = PanelOfSlot(0);
  CShipInfoPanel& piratePanel = PanelOfSlot(3);
  ASSERT_NE(ownPanel.boarding, nullptr);
  EXPECT_EQ(ownPanel.boarding, piratePanel.boarding);
  // The enemy goes first (left), the player's ship second (right).
  EXPECT_EQ(ownPanel.boarding->first, &piratePanel);
  EXPECT_EQ(ownPanel.boarding->second, &ownPanel);
  EXPECT_FALSE(ownPanel.screen->IsVisible());
  EXPECT_FALSE(piratePanel.screen->IsVisible());
  ASSERT_TRUE(ownPanel.boarding->screen->IsVisible());
  EXPECT_EQ(ownPanel.boarding->screen->Name(), "SIO_Enter_1__");
  EXPECT_EQ(ownPanel.boarding->valueLeft->Text(), FormatNumber(pirate.GetShipHandle().Get()->GetSailors(), true));
  EXPECT_EQ(ownPanel.boarding->valueRight->Text(), FormatNumber(own.GetShipHandle().Get()->GetSailors(), true));
  // A boarding ship may not be shown on its own.
  manager.FadePanel(&ownPanel, true, false);
  EXPECT_FALSE(ownPanel.screen->IsVisible());

  // The boarding ends: the pair's panel goes and both ships' panels come back.
  own.SetState(ownState);
  pirate.SetState(pirateState);
  Settle(std::nullopt);
  EXPECT_EQ(manager.BoardingPanels(), 0u);
  EXPECT_EQ(ownPanel.boarding, nullptr);
  EXPECT_EQ(piratePanel.boarding, nullptr);
  EXPECT_TRUE(ownPanel.screen->IsVisible());
  EXPECT_TRUE(piratePanel.screen->IsVisible());

  // A partner in a slot without a panel (10 to 14) forms no pair.
  own.SetState(SEASHIP_BOARDING);
  own.Order().targetSlot = 12;
  Frame(10, std::nullopt);
  EXPECT_EQ(manager.BoardingPanels(), 0u);
  EXPECT_EQ(ownPanel.boarding, nullptr);
  own.SetState(ownState);
}

TEST_F(ShipInfoManagerTest, AFadeTakesTheTextsAllTheWayAndTheBackgroundsToAtMostForHundredthsOfIt) {
  Command();
  manager.SetupForSeaBattle(element->GetHandle(), &View());
  CShipInfoPanel& panel = PanelOfSlot(1);
  auto* bg = dynamic_cast<NPlexa::CTextBox*>(panel.screen->FindChild(panel.screen->Name() + "SIO_bg"));
  ASSERT_NE(bg, nullptr);
  const uint32_t fill = bg->FillColor();
  for (int32_t v : {255, 128, 0}) {
    CShipInfoManager::ApplyTransparency(*panel.screen, v);
    EXPECT_EQ(Alpha(bg->FillColor()), uint32_t(v * 100 / 255)) << v;
    EXPECT_EQ(bg->FillColor() & 0xFFFFFFu, fill & 0xFFFFFFu) << v;
    for (NPlexa::CTextBox* text : {panel.health, panel.cannons, panel.crew, panel.speed}) EXPECT_EQ(Alpha(text->GetTextColor()), uint32_t(v));
  }
}

TEST_F(ShipInfoManagerTest, ThePlayersHarbourShipsGetNamePanelsGroupedByTypeWithTheRepairHammer) {
  GetOptions().Settings().shipInformation = 1;
  CKonvoi& fleet = w.world->AddTraderConvoy(w.player, w.town, {TYP_FLEUTE});
  // Single ships lying in the harbour: two of one type, one of another, one of a rival.
  const CSchiffHandle a = CreateSchiff(w.town, w.player, TYP_FLEUTE), b = CreateSchiff(w.town, w.player, TYP_FLEUTE),
                      c = CreateSchiff(w.town, w.player, TYP_KORVETTE), rival = CreateSchiff(w.town, CHaendlerHandle(), TYP_FLEUTE);
  CSceneShipList scene;
  float x = 3600;
  for (uint32_t id : {a.GetValue(), b.GetValue(), c.GetValue(), rival.GetValue(), fleet.GetHandle().GetValue()})
    scene.Place(id, x += 100, 4000);
  fleet.SetState(SHIPSTATE_TOWNREP);
  auto* view = Load("CScreen TOWN_VIEW 0 0 1024 768\n");
  manager.SetupForTown(w.town, view);
  manager.SetHarbourShips(&scene);
  Settle(std::nullopt);
  ASSERT_EQ(manager.Panels().size(), 4u) << "none for the rival's ship";
  EXPECT_EQ(manager.PanelOfId(rival.GetValue()), nullptr);
  const std::u16string fluyt = ShipTypeName(TYP_FLEUTE);
  EXPECT_EQ(manager.PanelOfId(a.GetValue())->name->Text(), KeyText("IDCV_SCHIFFSINFO_STADT", {fluyt, FormatNumber(2, true)}));
  EXPECT_EQ(manager.PanelOfId(c.GetValue())->name->Text(), ShipTypeName(TYP_KORVETTE));
  CShipInfoPanel& convoy = *manager.PanelOfId(fleet.GetHandle().GetValue());
  EXPECT_EQ(convoy.name->Text(), NPlexa::Widen(CShipInfoManager::kHammer) + ConvoyName(fleet.GetHandle()));
  EXPECT_EQ(manager.TypeCounts()[TYP_FLEUTE], 2);
  // The panel is as wide as its text and stands over the ship's point.
  EXPECT_EQ(convoy.screen->Width(), convoy.name->GetWidth() + 10);
  EXPECT_TRUE(convoy.screen->IsVisible());
  // A convoy waiting outside the town sneaks; the text is measured again only when it changes.
  fleet.SetState(SHIPSTATE_LANDUNG);
  Frame(10, std::nullopt);
  EXPECT_EQ(convoy.name->Text(), NPlexa::Widen(CShipInfoManager::kSneaking) + ConvoyName(fleet.GetHandle()));

  // A ship that sails out loses its panel; the others keep their order.
  scene.ships[b.GetValue()].state = 1;
  Frame(10, std::nullopt);
  ASSERT_EQ(manager.Panels().size(), 3u);
  EXPECT_EQ(manager.Panels()[0]->sceneId, a.GetValue());
  EXPECT_EQ(manager.Panels()[1]->sceneId, c.GetValue());
  EXPECT_EQ(manager.Panels()[2]->sceneId, fleet.GetHandle().GetValue());
  EXPECT_EQ(manager.PanelOfId(a.GetValue())->name->Text(), fluyt) << "one of its type left in the harbour";
  // Without the option only the panel under the mouse shows.
  GetOptions().Settings().shipInformation = 0;
  for (int i = 0; i < 14; ++i) Frame(100, c.GetValue());
  EXPECT_TRUE(manager.PanelOfId(c.GetValue())->screen->IsVisible());
  EXPECT_FALSE(manager.PanelOfId(a.GetValue())->screen->IsVisible());
}
