// The town view's 3D harbour in a game played from the start menu: the start town opens with its
// trees, quay and ships in the harbour scene; a new convoy of the player's arriving in the shown
// town takes a berth, lies there, and sails out to sea when it leaves; each ship shows its own
// type; the in-game menu leaves the harbour as it was; and the harbour with cannon towers placed
// on their cells, three ships of their own types at their berths and a burning house whose
// flames show (docs/screens/town-harbour.png); the player's convoys lying there carry their name
// panels, a stranger's none (docs/screens/harbour-ship-panels.png). A right click on one of his
// convoys opens the two convoys' ship transfer, where the merchant scenario's chest goes with the
// last ship of its convoy into the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Screens/Buildings/BauMenu.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/SeaBattle/HarbourSea.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/Harbour/HarbourFire.h"
#include "Frontend2D/TownView/Harbour/HarbourScene.h"
#include "Frontend2D/TownView/Harbour/SceneShip.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownObjectDraw.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/WorldTexts.h"
#include "SeaBattle/ShipGeometry.h"
#include "skarnel/Node.h"
#include "skarnel/Scene.h"
#include "plexa/TextBoxEx.h"
#include "src/program/ShippedGame/MissionFields.h"
#include "support/PlayedGame.h"
#include "support/PlayerOrders.h"

namespace {
using missionfields::Evaluate;

class HarbourProgram : public play::CPlayedGameTest {
 protected:
  HarbourProgram() : CPlayedGameTest("harbour_program") {}

  // A new convoy of the player's, of one ship of a type no ship of the harbour shows yet (so
  // that it takes a berth of its own; the first from `from` on), arriving in the town: it stays
  // until it is sent away.
  CConvoyHandle ArrivingConvoy(CStadt& town, uint8_t from = 0) {
    uint8_t type = from % 17;
    for (int k = 0; k < 17 && GetHarbourScene().Ships().GetGroupCount(type) != 0; ++k) type = uint8_t((type + 1) % 17);
    const CConvoyHandle convoy =
        CConvoyCreate::NewKonvoiFromShip(CreateSchiff(town.GetHandle(), GetPlayerHandle(), type), CCaptainHandle());
    if (CKonvoi* c = convoy.Get()) c->EnterTown(town.GetHandle());
    return convoy;
  }
  // A free game in its start town, with the town view; with a scenario's place in the menu's
  // list, that scenario, the boxes of its first seconds answered.
  void StartInTown(CLightningView*& view, CStadt*& town, int scenario = -1) {
    if (scenario < 0) {
      ASSERT_NO_FATAL_FAILURE(StartFreeGame());
    } else {
      ASSERT_NO_FATAL_FAILURE(StartScenario(scenario));
      const play::CUndrawnFrames undrawn;
      for (int i = 0; i < 10; ++i) {
        program.Frames(1);
        if (!GameMenu().MessageBoxes().empty()) {
          ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
        }
      }
    }
    view = GetLightningView();
    ASSERT_NE(view, nullptr);
    town = GetGameScreen()->GetCurrentTown().Get();
    ASSERT_NE(town, nullptr);
  }
  // A free game (or the scenario) in its start town, and a new convoy of the player's lying at
  // its berth there with the view centred over it: its world point in `at`.
  void StartWithABerthedConvoy(CLightningView*& view, CStadt*& town, CConvoyHandle& own, float (&at)[4],
                               int scenario = -1) {
    ASSERT_NO_FATAL_FAILURE(StartInTown(view, town, scenario));
    CSceneShipManager& ships = GetHarbourScene().Ships();
    own = ArrivingConvoy(*town);
    ASSERT_NE(own.Get(), nullptr);
    const uint32_t id = own.GetValue();
    program.Frames(2);
    ASSERT_TRUE(program.Until([&] { return ships.FindShip(id) && ships.FindShip(id)->GetDistanceFactor() == 0.0f; }, 30, 1000));
    ships.FindShip(id)->GetPosition(at);
    view->CenterOn(at[0], at[2]);
    program.Frames(2);
  }
  // The screen point of a world point of the harbour.
  NPlexa::CPoint Screen(CLightningView& view, float worldX, float worldZ) {
    view.UpdateViewRect();
    const CLightningView::SViewRect& r = view.GetViewRect();
    const float mapY = GetViewCamera().WorldToMapY(worldZ);
    return NPlexa::CPoint{int((worldX - r.left) * view.GetPixelScale()), int((mapY - r.top) * view.GetPixelScale())};
  }
  // A pixel of the hull or the sails (not the blue of the sea) next to the middle of the ship
  // at the world point, where a click reaches the view.
  std::optional<NPlexa::CPoint> PointOnShip(CLightningView& view, const float (&at)[4]) {
    const play::SPicture shot = program.Grab();
    const NPlexa::CPoint hull = Screen(view, at[0], at[2]);
    for (int d = 0; d <= 12; ++d)
      for (const NPlexa::CPoint p : {NPlexa::CPoint{hull.x, hull.y - d}, NPlexa::CPoint{hull.x - d, hull.y},
                                     NPlexa::CPoint{hull.x + d, hull.y}, NPlexa::CPoint{hull.x, hull.y + d}}) {
        const uint32_t c = shot.At(p.x, p.y);
        if (int(c & 0xFF) < int(c >> 16 & 0xFF) + 10 && Player().Reaches(p) == &view) return p;
      }
    ADD_FAILURE() << "no pixel of the ship at " << hull.x << "," << hull.y;
    return std::nullopt;
  }
};

TEST_F(HarbourProgram, AConvoyArrivingInTheShownTownTakesABerthAndSailsOutWhenItLeaves) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  CStadt* town = GetGameScreen()->GetCurrentTown().Get();
  ASSERT_NE(town, nullptr);
  CHarbourScene& harbour = GetHarbourScene();
  CSceneShipManager& ships = harbour.Ships();
  // The town's harbour scene stands, with its trees and its berths from the house map.
  EXPECT_TRUE(harbour.IsBuilt());
  EXPECT_EQ(ships.Berths().GetCount(), int32_t(town->GetHouseMap().GetBerthCount()));
  ASSERT_GT(ships.Berths().GetCount(), 2);
  g_pScene->SelectScene(CHarbourScene::kScene);
  NSkarnel::INode* trees = g_pScene->FindNode(CHarbourScene::kVisible, nullptr, NSkarnel::IScene::kFindInScene);
  ASSERT_NE(trees, nullptr);
  EXPECT_GT(trees->GetChildCount(), 10) << "the quay, the light and the town's trees";

  const CConvoyHandle arriving = ArrivingConvoy(*town);
  CKonvoi* convoy = arriving.Get();
  ASSERT_NE(convoy, nullptr);
  program.Frames(2);
  ASSERT_NE(GetHarbourSea().GetShipScene(), nullptr) << "the ships are drawn by the extension's ship scene";
  CSceneShip* ship = ships.FindShip(arriving.GetValue());
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->GetState(), CSceneShip::kShown);
  ASSERT_GE(ship->GetBerth(), 0);
  EXPECT_EQ(ships.Berths().Find(int32_t(arriving.GetValue())), ship->GetBerth());
  // It comes in (from 2,000 units out when it was seen sailing in) and lies at its berth.
  const uint32_t id = arriving.GetValue();
  ASSERT_TRUE(program.Until([&] { return ships.FindShip(id) && ships.FindShip(id)->GetDistanceFactor() == 0.0f; }, 30, 1000));
  ship = ships.FindShip(id);
  float berth[4];
  ship->GetPosition(berth);

  // It leaves for the sea: it sails out along its heading and is gone from view after 20 s.
  convoy->SetAtSea();
  program.Frames(1);
  ASSERT_EQ(ships.FindShip(arriving.GetValue()), ship);
  EXPECT_EQ(ship->GetState(), CSceneShip::kShown);
  ASSERT_TRUE(program.Until([&] { return ships.FindShip(id) && ships.FindShip(id)->IsSailingOut(); }, 30, 1000));
  program.Frames(10, 1000);
  ship = ships.FindShip(id);
  ASSERT_NE(ship, nullptr);
  float out[4];
  ship->GetPosition(out);
  EXPECT_GT(std::hypot(out[0] - berth[0], out[2] - berth[2]), 100.0f);
  // Out of sight a convoy's ship (added with priority) goes from the harbour at the next look.
  EXPECT_TRUE(program.Until([&] { return ships.FindShip(id) == nullptr; }, 15, 1000));
  EXPECT_EQ(ships.Berths().Find(int32_t(id)), -1);
}

TEST_F(HarbourProgram, ShipsSailingIntoTheShownTownKeepToTheWater) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartInTown(view, town));
  CSceneShipManager& ships = GetHarbourScene().Ships();
  const CHouseMap& plot = town->GetHouseMap();
  // Convoys of the town's nation, each of a ship type of its own, one for each free berth but
  // one (a convoy of the world's may come in meanwhile and take a berth), sail for the town from
  // the sea beside it while the player watches its harbour.
  size_t free = 0;
  for (int32_t b = 0; b < ships.Berths().GetCount(); ++b) free += ships.Berths().GetKey(b) == CBerthTable::kFree ? 1 : 0;
  std::vector<uint32_t> arriving;
  for (uint8_t type = TYP_PINASSE; arriving.size() + 1 < free && type < TYP_BONUSSCHIFF; ++type) {
    if (ships.GetGroupCount(type) != 0) continue;
    const CConvoyHandle convoy = CConvoyCreate::NewKonvoiAtSea(
        RandomFreeSeaPosNear(town->GetPos()), CreateSchiff(CStadtHandle(), CHaendlerHandle(), type), CONVOY_AI_TRADER,
        town->GetNation());
    ASSERT_NE(convoy.Get(), nullptr);
    ASSERT_TRUE(convoy.Get()->SailTo(town->GetPos()));
    arriving.push_back(convoy.GetValue());
  }
  ASSERT_GE(arriving.size(), 6u);
  // Each comes in from 2,000 units out and lies at its berth 20 s later: every place it passes
  // on its way lies on the plot's water (or off the plot, at sea).
  int samples = 0;
  std::vector<std::string> onLand;
  std::vector<uint32_t> berthed;
  const play::CUndrawnFrames undrawn;
  for (int step = 0; step < 400 && berthed.size() < arriving.size(); ++step) {
    program.Frames(1, 500);
    for (uint32_t id : arriving) {
      CSceneShip* ship = ships.FindShip(id);
      if (!ship || ship->GetState() != CSceneShip::kShown) continue;
      if (ship->GetDistanceFactor() == 0.0f) {
        if (std::find(berthed.begin(), berthed.end(), id) == berthed.end()) berthed.push_back(id);
        continue;
      }
      float at[4];
      ship->GetPosition(at);
      int32_t column = 0, row = 0;
      CLightningView::MapPosToCell(int32_t(GetViewCamera().WorldToMapX(at[0])), int32_t(GetViewCamera().WorldToMapY(at[2])),
                                   column, row);
      // The house map's (row, column) is the view's (column, row).
      const uint8_t ground = plot.GetCodeAt(column, row);
      ++samples;
      if (ground != CHouseMap::kWater && ground != CHouseMap::kOutside)
        onLand.push_back(std::to_string(column) + "," + std::to_string(row));
    }
  }
  EXPECT_EQ(berthed.size(), arriving.size()) << "every convoy came in and lies at its berth";
  EXPECT_GT(samples, int(arriving.size()) * 30) << "the ships were seen on their way in";
  EXPECT_TRUE(onLand.empty()) << onLand.size() << " places of " << samples << " on land, the first at cell "
                              << (onLand.empty() ? std::string() : onLand.front());
}

TEST_F(HarbourProgram, ThePlayersConvoysInTheShownHarbourCarryTheirNamePanels) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartInTown(view, town));
  CSceneShipManager& ships = GetHarbourScene().Ships();
  const CConvoyHandle own = ArrivingConvoy(*town);
  ASSERT_NE(own.Get(), nullptr);
  // A stranger's convoy beside it: the town's soldiers.
  const CConvoyHandle stranger = CConvoyCreate::NewKonvoiMilitaryForTown(town->GetHandle());
  ASSERT_NE(stranger.Get(), nullptr);
  if (stranger.Get()->GetTown() != town) stranger.Get()->EnterTown(town->GetHandle());
  const uint32_t id = own.GetValue();
  // Both come in and lie at their berths.
  program.Frames(2);
  ASSERT_NE(ships.FindShip(stranger.GetValue()), nullptr);
  ASSERT_TRUE(program.Until([&] { return ships.FindShip(id) && ships.FindShip(id)->GetDistanceFactor() == 0.0f; }, 30, 1000));
  // The view over the convoy's berth.
  float at[4];
  ships.FindShip(id)->GetPosition(at);
  view->CenterOn(at[0], at[2]);
  program.Frames(2);

  CShipInfoManager* panels = GameMenu().GetShipInfoManager();
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(panels->Mode(), CShipInfoManager::kTown);
  EXPECT_EQ(panels->PanelOfId(stranger.GetValue()), nullptr) << "a stranger's convoy has no panel";
  const CShipInfoPanel* panel = panels->PanelOfId(id);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->screen && panel->name);
  // Shown (the option is on in a new game), with the convoy's name, centred over the hull.
  EXPECT_TRUE(panel->screen->IsVisible());
  EXPECT_EQ(panel->name->Text(), ConvoyName(own));
  const play::SPicture shot = program.Grab();
  const NPlexa::CPoint hull = Screen(*view, at[0], at[2]);
  const NPlexa::CRect r = panel->screen->AbsRect();
  EXPECT_NEAR((r.left + r.right) / 2, hull.x, 4);
  EXPECT_LT(r.bottom, hull.y);
  EXPECT_GT(r.bottom, hull.y - 250);
  // Its letters stand out of its veiled background.
  EXPECT_GT(shot.Differing(r, shot.At(r.left + 2, r.top + 2), 60), 30);
  program.Screenshot("harbour-ship-panels.png");
}

TEST_F(HarbourProgram, AClickOnAShipInTheHarbourReachesItsConvoy) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  CConvoyHandle own;
  float at[4];
  ASSERT_NO_FATAL_FAILURE(StartWithABerthedConvoy(view, town, own, at));
  // The start convoy, selected, lies in the town beside it.
  CSelectionManager& selection = *GetGameScreen()->GetSelectionManager();
  const CKonvoi* start = selection.GetFirstConvoy().Get();
  ASSERT_NE(start, nullptr);
  ASSERT_NE(start->GetHandle(), own);
  ASSERT_EQ(start->GetTownHandle(), town->GetHandle());
  ASSERT_EQ(start->GetState(), SHIPSTATE_TOWN);
  const std::optional<NPlexa::CPoint> onShip = PointOnShip(*view, at);
  ASSERT_TRUE(onShip.has_value());

  // A right click on it: the two convoys' transfer, the clicked one first.
  Player().ClickAt(*onShip, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER));
  const auto& pages = GameMenu().Slot(MENU_WND_TRANSFER).pages;
  ASSERT_EQ(pages.size(), 2u);
  const auto* ships = dynamic_cast<const CSchiffsTransfer*>(pages[1].get());
  ASSERT_NE(ships, nullptr);
  EXPECT_EQ(ships->GetMode(), CSchiffsTransfer::kConvoysMode);
  EXPECT_EQ(ships->GetPartnerHandle(0), own.GetValue());
  EXPECT_EQ(ships->GetPartnerHandle(1), start->GetHandle().GetValue());
  Player().Press(win::VK_ESCAPE);
  program.Frames(2);
  ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_TRANSFER));

  // A left click on it selects its convoy.
  Player().ClickAt(*onShip);
  program.Frames(2);
  EXPECT_EQ(selection.GetFirstConvoy(), own);
  const CBarControlInterface* bar = GameMenu().GetInterfaceBar()->GetControlInterface();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetConvoy(), own) << "the bar shows the clicked convoy";
  EXPECT_EQ(GameMenu().Slot(MENU_WND_TRANSFER).window, nullptr) << "a left click opens no transfer";
}

// "A Merchant of Curacao" begun from the menu: the company's sealed chest rides in the start
// convoy. A second convoy of the player's lies beside it; with the start convoy selected the
// player right-clicks it, drags the start convoy's only ship onto its side of the two convoys'
// ship transfer and answers the question to dissolve the start convoy. The start convoy joins
// the other, which is no loss: the chest goes over with the ship, the consignment carries on with
// the convoy that took it, and that convoy brings it into its port and finishes the scenario.
TEST_F(HarbourProgram, TheCompanysChestGoesWithTheLastShipIntoTheConvoyThatTakesIt) {
  constexpr int kMerchant = 1;
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  CConvoyHandle own;
  float at[4];
  ASSERT_NO_FATAL_FAILURE(StartWithABerthedConvoy(view, town, own, at, kMerchant));
  ASSERT_FALSE(CScenarioChoice::IsDone(kMerchant));
  const std::string chest = Evaluate(
      "(function() for h, m in pairs(MISSION_TABLE) do if m.SCRIPT == 'Consignment' then return h end end end)()");
  ASSERT_FALSE(chest.empty());
  // A field of the consignment; nil once it has ended.
  const auto field = [&](const std::string& name) { return Evaluate("(MISSION_TABLE[" + chest + "] or {})." + name); };
  const CConvoyHandle start = GetGameScreen()->GetSelectionManager()->GetFirstConvoy();
  ASSERT_EQ(CConvoyHandle(uint32_t(std::stoll(field("CONVOY")))), start) << "the chest rides in the start convoy";
  ASSERT_EQ(start->GetShipCount(), 1);
  ASSERT_EQ(start->GetTownHandle(), town->GetHandle());
  const uint32_t mission = uint32_t(std::stoll(chest));
  const uint8_t seal = uint8_t(std::stoi(field("SEAL")));
  ASSERT_TRUE(start->HasPacket(mission, seal, PACKET_CHEST));
  CStadtHandle port;
  port.Assign(uint32_t(std::stoll(field("TARGET"))));
  ASSERT_NE(port.Get(), nullptr);
  CLetterHandle log;
  log.Assign(uint32_t(std::stoll(field("LOG"))));

  // The other convoy right-clicked: the two convoys' transfer, the clicked one first. The start
  // convoy's ship dragged onto its side asks whether to dissolve the start convoy: yes.
  const std::optional<NPlexa::CPoint> onShip = PointOnShip(*view, at);
  ASSERT_TRUE(onShip.has_value());
  Player().ClickAt(*onShip, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER));
  const auto* ships = dynamic_cast<const CSchiffsTransfer*>(GameMenu().Slot(MENU_WND_TRANSFER).pages[1].get());
  ASSERT_NE(ships, nullptr);
  ASSERT_EQ(ships->GetPartnerHandle(1), start.GetValue());
  ASSERT_EQ(ships->Cards(1).size(), 1u);
  const auto middle = [](const NPlexa::CRect& r) { return NPlexa::CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  Player().Drag(middle(ships->Cards(1).front()->drawable->AbsRect()), middle(ships->DropArea(0)->AbsRect()),
                play::CPlayHarness::LEFT);
  program.Frames(1);
  ASSERT_EQ(GameMenu().MessageBoxes().size(), 1u) << "the question whether to dissolve the start convoy";
  ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRANSFER));
  ASSERT_EQ(start.Get(), nullptr) << "dissolved into the other";
  ASSERT_EQ(own->GetShipCount(), 2);

  // No loss: the consignment carries on, the chest aboard the convoy that took the ship.
  ASSERT_EQ(field("STATE"), "2") << missionfields::LetterText(log);
  EXPECT_EQ(CConvoyHandle(uint32_t(std::stoll(field("CONVOY")))), own);
  EXPECT_TRUE(own->HasPacket(mission, seal, PACKET_CHEST));

  // That convoy, manned in the town, sails by the chart's order into the chest's port.
  own->HireSailors(own->GetMaxCrew());
  PlayerOrder(CAction::kMoveTo, own.GetValue(), port.GetValue()).Submit();
  ASSERT_TRUE(program.UntilUndrawn([&] { return field("STATE") != "2"; }, 3000, 6400)) << "never brought in";
  const std::string text = missionfields::LetterText(log);
  EXPECT_NE(text.find("its seal unbroken"), std::string::npos) << text;
  EXPECT_NE(text.find("The task is done."), std::string::npos) << text;
  EXPECT_TRUE(CScenarioChoice::IsDone(kMerchant)) << "the scenario's goal reached";
  EXPECT_FALSE(own->HasPacket(mission, seal, PACKET_CHEST));
}

TEST_F(HarbourProgram, TheNamePanelsGiveWayWhileTheBuildMenuPlacesABuilding) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  CConvoyHandle own;
  float at[4];
  ASSERT_NO_FATAL_FAILURE(StartWithABerthedConvoy(view, town, own, at));
  const CShipInfoPanel* panel = GameMenu().GetShipInfoManager()->PanelOfId(own.GetValue());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->screen->IsVisible()) << "shown: the option is on in a new game";
  town->AlterGoods(NGoods::HOLZ, 100);
  town->AlterGoods(NGoods::LEHMZIEGEL, 100);

  // The construction key, and the warehouse's button: the town view places it.
  Player().Press(g_DefaultHotkeys[11]);
  program.Frames(2);
  const auto& pages = GameMenu().Slot(MENU_WND_CONSTRUCTION).pages;
  ASSERT_FALSE(pages.empty());
  auto* menu = dynamic_cast<CBauMenu*>(pages.front().get());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Player().Click(*menu->Button(0)));
  program.Frames(2);
  ASSERT_TRUE(menu->IsPlacing());
  EXPECT_TRUE(program.Until([&] { return !panel->screen->IsVisible(); }, 20)) << "the panel fades out while placing";
  program.Frames(5);
  EXPECT_FALSE(panel->screen->IsVisible());

  // A right click in the town beside the window ends the placement: the panel comes back.
  std::optional<NPlexa::CPoint> beside;
  for (const NPlexa::CPoint p : {NPlexa::CPoint{800, 300}, NPlexa::CPoint{850, 450}, NPlexa::CPoint{700, 150}})
    if (!beside && Player().Reaches(p) == view) beside = p;
  ASSERT_TRUE(beside.has_value());
  Player().ClickAt(*beside, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_FALSE(menu->IsPlacing());
  EXPECT_TRUE(program.Until([&] { return panel->screen->IsVisible(); }, 20));
}

// Each ship lying at a berth shows its own type: the start convoy's, of the harbour the town
// built when it was shown; a convoy of a large ship arriving; and a small ship left lying in the
// harbour on its own. A left click on the water beside the large one's middle, within half its
// hull's length (beyond half the smallest's), reaches it and selects its convoy.
TEST_F(HarbourProgram, EachBerthedShipShowsItsOwnTypeAndIsReachedAlongItsHull) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartInTown(view, town));
  CSceneShipManager& ships = GetHarbourScene().Ships();
  CSelectionManager& selection = *GetGameScreen()->GetSelectionManager();
  const CKonvoi* start = selection.GetFirstConvoy().Get();
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->GetTownHandle(), town->GetHandle());
  const CSceneShip* built = ships.FindShip(start->GetHandle().GetValue());
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetModel(), start->GetLargestType());

  // The longest and the shortest hull of the types no ship of the harbour shows yet (each then
  // takes a berth of its own), beyond the first type, whose model every entry starts with.
  uint8_t large = 255, small = 255;
  for (uint8_t type = 1; type < TYP_BONUSSCHIFF; ++type) {
    if (ships.GetGroupCount(type) != 0) continue;
    const float length = NShipGeometry::Of(type).length;
    if (large == 255 || length > NShipGeometry::Of(large).length) large = type;
    if (small == 255 || length < NShipGeometry::Of(small).length) small = type;
  }
  ASSERT_TRUE(large != 255 && small != 255 && large != small);
  const CConvoyHandle big =
      CConvoyCreate::NewKonvoiFromShip(CreateSchiff(town->GetHandle(), GetPlayerHandle(), large), CCaptainHandle());
  ASSERT_NE(big.Get(), nullptr);
  big.Get()->EnterTown(town->GetHandle());
  const CSchiffHandle alone = CreateSchiff(town->GetHandle(), GetPlayerHandle(), small);
  const CConvoyHandle carrier = CConvoyCreate::NewKonvoiFromShip(alone, CCaptainHandle());
  ASSERT_NE(carrier.Get(), nullptr);
  carrier.Get()->EnterTown(town->GetHandle());
  carrier.Get()->LeaveShipInTown(alone);
  ASSERT_TRUE(town->GetShips().Contains(alone));
  const uint32_t id = big.GetValue();
  program.Frames(2);
  ASSERT_TRUE(program.Until([&] { return ships.FindShip(id) && ships.FindShip(id)->GetDistanceFactor() == 0.0f; }, 30, 1000));
  EXPECT_EQ(ships.FindShip(id)->GetModel(), large);
  const CSceneShip* lying = ships.FindShip(alone.GetValue());
  ASSERT_NE(lying, nullptr);
  EXPECT_EQ(lying->GetModel(), small);

  // The view over the large ship; the water 100 units to one side of its middle, where no
  // other ship lies within reach.
  float at[4];
  ships.FindShip(id)->GetPosition(at);
  view->CenterOn(at[0], at[2]);
  program.Frames(2);
  const float reach = 100.0f;
  ASSERT_LT(NShipGeometry::Of(0).length / 2.0f, reach);
  ASSERT_GT(NShipGeometry::Of(large).length / 2.0f, reach);
  std::optional<NPlexa::CPoint> beside;
  for (const float side : {reach, -reach}) {
    bool clear = true;
    ships.ForEach([&](CSceneShip& other) {
      float p[4];
      other.GetPosition(p);
      if (other.GetId() != id && other.GetState() == CSceneShip::kShown &&
          std::hypot(p[0] - at[0] - side, p[2] - at[2]) < 140.0f)
        clear = false;
    });
    const NPlexa::CPoint p = Screen(*view, at[0] + side, at[2]);
    if (clear && !beside && Player().Reaches(p) == view) beside = p;
  }
  ASSERT_TRUE(beside.has_value()) << "other ships lie beside it on both sides";
  ASSERT_NE(selection.GetFirstConvoy(), big);
  Player().ClickAt(*beside);
  program.Frames(2);
  EXPECT_EQ(selection.GetFirstConvoy(), big);
}

// The in-game menu over the town, opened by Escape and left by its "back" plank, then again
// for a quick save: the town shows what it showed before, its harbour with its trees, its
// water and the ships at their berths, and a convoy arriving afterwards takes its berth.
TEST_F(HarbourProgram, TheInGameMenuLeavesTheTownItsHarbour) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartInTown(view, town));
  CHarbourScene& harbour = GetHarbourScene();
  CSceneShipManager& ships = harbour.Ships();
  const CConvoyHandle own = ArrivingConvoy(*town);
  ASSERT_NE(own.Get(), nullptr);
  const CConvoyHandle start = GetGameScreen()->GetSelectionManager()->GetFirstConvoy();
  program.Frames(2);
  const auto trees = [&] {
    if (!harbour.IsBuilt()) return size_t(0);
    g_pScene->SelectScene(CHarbourScene::kScene);
    const NSkarnel::INode* node = g_pScene->FindNode(CHarbourScene::kVisible, nullptr, NSkarnel::IScene::kFindInScene);
    return node ? size_t(node->GetChildCount()) : size_t(0);
  };
  const auto expectHarbour = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(harbour.IsBuilt());
    EXPECT_TRUE(town->HasView());
    EXPECT_NE(GetHarbourSea().GetShipScene(), nullptr) << "the water and its ships";
    EXPECT_EQ(view->GetTown(), town->GetHandle());
    EXPECT_NE(ships.FindShip(start.GetValue()), nullptr);
    EXPECT_NE(ships.FindShip(own.GetValue()), nullptr);
  };
  expectHarbour("before the menu");
  const size_t treesBefore = trees();
  ASSERT_GT(treesBefore, 10u);

  Player().Press(win::VK_ESCAPE);
  program.Frames(1);
  ASSERT_TRUE(GameMenu().IsLocked());
  ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_BACK));
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }));
  program.Frames(2);
  expectHarbour("back from the menu");
  EXPECT_EQ(trees(), treesBefore);

  Player().Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }));
  program.Frames(2);
  expectHarbour("after a quick save");
  EXPECT_EQ(trees(), treesBefore);

  const CConvoyHandle later = ArrivingConvoy(*town);
  ASSERT_NE(later.Get(), nullptr);
  program.Frames(2);
  const CSceneShip* ship = ships.FindShip(later.GetValue());
  ASSERT_NE(ship, nullptr) << "a convoy arriving after the menu";
  EXPECT_EQ(ship->GetState(), CSceneShip::kShown);
  EXPECT_GE(ship->GetBerth(), 0);
  program.Screenshot("town-after-menu.png");
}

TEST_F(HarbourProgram, TheHarbourHoldsTowersOnTheirCellsAndThreeShipsAndABurningHouseShowsItsFlames) {
  CLightningView* view = nullptr;
  CStadt* town = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartInTown(view, town));
  CSceneShipManager& ships = GetHarbourScene().Ships();
  // Ships at five berths at least, of types from small to large, three of them (below) lying
  // side by side.
  const uint8_t types[] = {11, 0, 6, 15, 3, 9, 1, 13, 4, 7};
  for (int i = 0; ships.Count() < 5 && i < 10; ++i) ASSERT_NE(ArrivingConvoy(*town, types[i]).Get(), nullptr);
  int shown = 0;
  ships.ForEach([&](CSceneShip& s) { shown += s.GetState() == CSceneShip::kShown ? 1 : 0; });
  ASSERT_GE(shown, 3);
  // Those seen sailing in reach their berths.
  program.Frames(22, 1000);

  // The berths lie further apart than a screen: the player zooms out with the wheel and drags
  // the middle of the berthed ships to the middle of the view with the right button.
  const NPlexa::CPoint middle{512, 330};
  Player().Wheel(middle, -120);
  program.Frames(30);
  ASSERT_EQ(view->GetZoomLevel(), 2);
  // The ships lying at their berths (another may be sailing in meanwhile), the three lying
  // closest together (the berths run along the whole shore): the middle of their extent goes to
  // the middle of the view between the bars.
  std::vector<uint32_t> lying;
  ships.ForEach([&](CSceneShip& s) {
    if (s.GetState() == CSceneShip::kShown && s.GetDistanceFactor() == 0.0f) lying.push_back(s.GetId());
  });
  ASSERT_GE(lying.size(), 3u);
  const auto mapPoint = [&](uint32_t id) {
    float at[4];
    ships.FindShip(id)->GetPosition(at);
    return std::pair{at[0], GetViewCamera().WorldToMapY(at[2])};
  };
  std::vector<uint32_t> berthed;
  float narrowest = 1e9f;
  for (size_t a = 0; a < lying.size(); ++a)
    for (size_t b = a + 1; b < lying.size(); ++b)
      for (size_t c = b + 1; c < lying.size(); ++c) {
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (uint32_t id : {lying[a], lying[b], lying[c]}) {
          const auto [x, y] = mapPoint(id);
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (const float extent = std::max(right - left, 2.0f * (bottom - top)); extent < narrowest)
          narrowest = extent, berthed = {lying[a], lying[b], lying[c]};
      }
  const auto shipsMiddle = [&] {
    NPlexa::CPoint low{1 << 30, 1 << 30}, high{-(1 << 30), -(1 << 30)};
    for (uint32_t id : berthed) {
      float at[4];
      ships.FindShip(id)->GetPosition(at);
      const NPlexa::CPoint p = Screen(*view, at[0], at[2]);
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return NPlexa::CPoint{(low.x + high.x) / 2, (low.y + high.y) / 2};
  };
  DragTownView(middle, shipsMiddle, middle);
  const float scale = view->GetPixelScale();
  ASSERT_NEAR(scale, 0.5f, 0.01f);

  // A house with fire anchors nearest the middle of the view burns, two towers on free land
  // beside it.
  view->UpdateViewRect();
  const CLightningView::SViewRect& r = view->GetViewRect();
  const float midX = (r.left + r.right) / 2.0f, midY = (r.top + r.bottom) / 2.0f;
  CTownViewGrid& grid = GetTownViewGrid();
  const CTownViewGrid::SNode* burning = nullptr;
  float nearest = 1e9f;
  for (const CTownViewGrid::SNode* n = grid.First(); n; n = n->next) {
    const CTownObject* object = view->GetObject(n->object);
    if (n->type < 59 || !object || !object->GetGfx() || object->GetGfx()->fireAnchors.empty()) continue;
    const NPlexa::CPoint p = CLightningView::CellToMapPos(n->column, n->row);
    // Its flames in the picture, below the top bar, before any other.
    const NPlexa::CPoint on = Screen(*view, float(p.x), GetViewCamera().MapToWorldY(float(p.y)));
    const bool shown = on.y >= 120 && on.y <= 580 && on.x >= 60 && on.x <= 960;
    const float d = std::hypot(float(p.x) - midX, float(p.y) - midY) + (shown ? 0.0f : 1e6f);
    if (d < nearest) nearest = d, burning = n;
  }
  ASSERT_NE(burning, nullptr);
  int32_t towers[2][2] = {{-1, -1}, {-1, -1}};
  for (int t = 0, k = 0; t < 2 && k < 1600; ++k) {
    const int c = int(burning->column) + (k % 20) - 10, r = int(burning->row) - 8 + (k / 20) * 2;
    if (c < 0 || c >= CLightningView::kGridColumns || r < 0 || r >= CLightningView::kGridRows) continue;
    // Where the whole tower shows, below the top bar.
    const NPlexa::CPoint at = CLightningView::CellToMapPos(c, r);
    const NPlexa::CPoint foot = Screen(*view, float(at.x), GetViewCamera().MapToWorldY(float(at.y) - 24.0f));
    if (foot.y < 120 || foot.y > 580 || foot.x < 40 || foot.x > 980) continue;
    if (grid.ObjectAtCell(*view, c, r) || grid.ObjectAtCell(*view, c, r - 1) || grid.ObjectAtCell(*view, c + 1, r))
      continue;
    if (t == 1 && std::abs(c - towers[0][0]) < 4) continue;
    if (grid.AddTownObject(*view, c, r, 39, 0, 0)) towers[t][0] = c, towers[t][1] = r, ++t;
  }
  ASSERT_GE(towers[1][0], 0);
  AddFireSpots(burning->column, burning->row, *view->GetObject(burning->object)->GetGfx());
  ASSERT_FALSE(NHarbourFire::Fires().empty());
  program.Frames(6);

  const play::SPicture picture = program.Grab();
  ASSERT_GT(picture.width, 0);
  program.Screenshot("town-harbour.png");
  // Each tower stands in the harbour scene on its cell, built (its body shown, its scaffolds not).
  g_pScene->SelectScene(CHarbourScene::kScene);
  for (const auto& t : towers) {
    char name[48];
    std::snprintf(name, sizeof name, "Kanonenturm_%d_%d", t[0], t[1]);
    NSkarnel::INode* tower = g_pScene->FindNode(name, nullptr, NSkarnel::IScene::kFindInScene);
    ASSERT_NE(tower, nullptr) << name;
    const NPlexa::CPoint p = CLightningView::CellToMapPos(t[0], t[1]);
    EXPECT_NEAR(tower->GetWorldTransform()[3][0], float(p.x), 0.01f) << name;
    EXPECT_NEAR(tower->GetWorldTransform()[3][2], GetViewCamera().MapToWorldY(float(p.y) - 24.0f), 0.1f) << name;
    EXPECT_TRUE(g_pScene->FindNode("polySurfaceShape3", tower, NSkarnel::IScene::kFindBelow)->IsVisible());
    EXPECT_FALSE(g_pScene->FindNode("polySurfaceShape1", tower, NSkarnel::IScene::kFindBelow)->IsVisible());
  }
  // The towers' bodies stand in the pixels over their cells: hiding them changes the picture
  // there.
  const auto showTowers = [&](bool shown) {
    g_pScene->SelectScene(CHarbourScene::kScene);
    for (const auto& t : towers) {
      char name[48];
      std::snprintf(name, sizeof name, "Kanonenturm_%d_%d", t[0], t[1]);
      g_pScene->FindNode(name, nullptr, NSkarnel::IScene::kFindInScene)->SetVisible(shown);
    }
  };
  showTowers(false);
  program.Frames(1);
  const play::SPicture bare = program.Grab();
  showTowers(true);
  for (const auto& t : towers) {
    const NPlexa::CPoint p = CLightningView::CellToMapPos(t[0], t[1]);
    const NPlexa::CPoint foot = Screen(*view, float(p.x), GetViewCamera().MapToWorldY(float(p.y) - 24.0f));
    int changed = 0;
    for (int y = foot.y - int(60 * scale); y < foot.y; ++y)
      for (int x = foot.x - int(15 * scale); x <= foot.x + int(15 * scale); ++x)
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) {
          const size_t i = size_t(y) * size_t(picture.width) + size_t(x);
          changed += picture.pixels[i] != bare.pixels[i] ? 1 : 0;
        }
    EXPECT_GT(changed, int(600 * scale * scale)) << "the tower on cell " << t[0] << "," << t[1] << " at " << foot.x << "," << foot.y;
  }
  // The berthed ships show in the picture over the water: hull and sails where the sea would be
  // blue.
  int inView = 0;
  for (uint32_t id : berthed) {
    CSceneShip* s = ships.FindShip(id);
    ASSERT_NE(s, nullptr);
    float at[4];
    s->GetPosition(at);
    const NPlexa::CPoint p = Screen(*view, at[0], at[2]);
    EXPECT_TRUE(p.x >= 0 && p.y >= 40 && p.x < picture.width && p.y < 600) << "the ship at " << p.x << "," << p.y;
    int solid = 0;
    picture.ForSamples(NPlexa::CRect{p.y - int(50 * scale), p.x - int(25 * scale), p.y + int(10 * scale),
                                     p.x + int(25 * scale)},
                       1, [&](uint32_t c) { solid += int(c & 0xFF) < int(c >> 16 & 0xFF) + 10 ? 1 : 0; });
    EXPECT_GT(solid, int(300 * scale * scale)) << "the ship at " << p.x << "," << p.y;
    inView += solid > int(300 * scale * scale) ? 1 : 0;
  }
  EXPECT_GE(inView, 3) << "the berthed ships in the picture";
  // The flames show at the burning house: bright orange over it.
  const SFire& fire = NHarbourFire::Fires().front();
  const NPlexa::CRect flames{int((fire.y - fire.z - 40 - r.top) * view->GetPixelScale()),
                             int((fire.x - 20 - r.left) * view->GetPixelScale()),
                             int((fire.y - fire.z + 30 - r.top) * view->GetPixelScale()),
                             int((fire.x + 20 - r.left) * view->GetPixelScale())};
  int orange = 0;
  picture.ForSamples(flames, 1, [&](uint32_t c) {
    orange += int(c >> 16 & 0xFF) > 200 && int(c >> 8 & 0xFF) > 80 && int(c & 0xFF) < 120 ? 1 : 0;
  });
  EXPECT_GT(orange, 10) << "the flames";
}
}  // namespace
