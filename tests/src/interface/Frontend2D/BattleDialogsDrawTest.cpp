// The battle dialogs and the ship panels drawn under the offscreen driver, their pixels checked:
// the encounter at sea with the question store's two buttons, the attack on a town and on a
// hideout, the hideout's window, and the panels over a battle in the town scene (each ship's,
// the boarding pair's) and over the harbour's ships. With CORVALA_SCREENSHOT_DIR set, the
// pictures are written there as encounter.png, hideout-window.png and ship-panels.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/PirateHideoutInfo.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "InterfaceFixture.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipLocal.h"
#include "SeaBattle/FakeExtension.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"
#include "support/IslandsScope.h"
#include "support/SceneShipList.h"
#include "support/SeaBattleWorld.h"

namespace {

// The fixture builds a game menu world after the text formats are set up. It tears the world down
// before the base tear-down.
class BattleDialogsDrawTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    w.Build();
  }
  void TearDown() override {
    w.Tear();
    InterfaceDrawTest::TearDown();
  }
  // Returns an empty path when CORVALA_SCREENSHOT_DIR is unset or empty.
  static std::string SavePath(const char* name) {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/" + name : "";
  }
  static NPlexa::CRect RectOf(const char* control) { return CBaseControl::FindDrawable(control)->AbsRect(); }
  // Own adds the player's trader convoy of a frigate and two fluyts, fully equips it and marks its
  // first ship as a battle ship.
  CKonvoi& Own() {
    CKonvoi& own = w.world->AddTraderConvoy(w.player, w.town, {TYP_FREGATTE, TYP_FLEUTE, TYP_FLEUTE});
    own.FullyEquip();
    own.GetShip(0)->SetBattleShip(true);
    return own;
  }

  gamemenu::SGameMenuWorld w;
};

}  // namespace

TEST_F(BattleDialogsDrawTest, TheEncounterAtSeaShowsBothSidesUnderTheirFlagsWithTheStoresButtons) {
  CKonvoi& own = Own();
  // The opponent is a military convoy of two equipped frigates at 420,400, and both of them are
  // marked as battle ships.
  CKonvoi& navy = w.world->AddSeaConvoy(CONVOY_MILITARY, 3, CMapPos(420, 400), {TYP_FREGATTE, TYP_FREGATTE});
  navy.FullyEquip();
  for (uint32_t i = 0; i < 2; ++i) navy.GetShip(i)->SetBattleShip(true);
  CBattleEncounterDialog* dialog = w.menu->OpenEncounterSea(navy.GetHandle(), own.GetHandle(), false);
  ASSERT_NE(dialog, nullptr);
  dialog->AddButton(2, NPlexa::g_pStringMgr->GetText("IDCV_SBD_AUSWEICHEN"), true, [] {});
  dialog->AddButton(2, NPlexa::g_pStringMgr->GetText("IDCV_SBD_KAEMPFEN"), true, [] {});
  // Three frames are drawn, and the last frame is checked and saved as encounter.png when a folder
  // is set.
  const auto shot = DrawFrames([] {}, 3, SavePath("encounter.png"));
  ASSERT_NE(shot, nullptr);
  const NPlexa::CRect box = dialog->GetScreen()->AbsRect();
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.right, kWidth);
  // More than 3,000 varied pixels inside the dialog's box show that the dialog was drawn over the
  // screen.
  EXPECT_GT(VariedPixels(*shot, box), 3000);
  // Spain's flag on the left: the nation's picture; the player's own flag is a file of his run
  // folder, which this test has not.
  EXPECT_TRUE(static_cast<CFlag*>(CBaseControl::FindDrawable("SBD_NationsFlagge_05_l"))->IsLoaded());
  EXPECT_GT(VariedPixels(*shot, RectOf("SBD_NationsFlagge_05_l")), 40);
  for (const char* text : {"SBD_LeftSideCap", "SBD_SubCaption", "SBD_RelationTxt", "SBD_InfoTxt_00_l",
                           "SBD_InfoTxt_03_l", "SBD_InfoTxt_00_r", "SBD_InfoTxt_03_r"})
    EXPECT_GT(VariedPixels(*shot, RectOf(text)), 5) << text;
  for (int i = 0; i < 2; ++i) {
    // Each of the two added buttons lies vertically within the dialog's box and shows drawn
    // pixels.
    const NPlexa::CRect r = dialog->GetButton(i)->AbsRect();
    EXPECT_GE(r.top, box.top);
    EXPECT_LE(r.bottom, box.bottom);
    EXPECT_GT(VariedPixels(*shot, r), 40) << i;
  }
}

TEST_F(BattleDialogsDrawTest, TheAttacksOnATownAndOnAHideoutAndTheHideoutsWindowAreDrawn) {
  // islands lives for the whole test, through the hideout steps below.
  CIslandsScope islands;
  CKonvoi& own = Own();
  w.menu->OpenEncounterTown(w.town, own.GetHandle());
  auto shot = DrawFrames([] {}, 2, "");
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(VariedPixels(*shot, w.menu->GetEncounterDialog()->GetScreen()->AbsRect()), 3000);
  for (const char* part : {"SAD_SubCaption", "SAD_InfoTxt_02_r", "SAD_Symbol_01_l_stadt", "SAD_Symbol_00_l"})
    EXPECT_GT(VariedPixels(*shot, RectOf(part)), 5) << part;
  w.menu->CloseBattleEncounter();

  // A pirate island is inserted with name index 12, active since tick 256 * 400, and six corvettes
  // that belong to no town and no trader.
  const CIslandHandle handle = CIslandHandle::GetTable()->Insert();
  CPiratesIsland& island = *handle.Get();
  island.SetNameIndex(12);
  island.SetActiveSince(256 * 400);
  for (int i = 0; i < 6; ++i) island.GetShips().Append(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_KORVETTE));
  w.menu->OpenEncounterTownAlt(handle, own.GetHandle());
  shot = DrawFrames([] {}, 2, "");
  ASSERT_NE(shot, nullptr);
  for (const char* part : {"SAD_Frage", "SAD_Symbol_01_l_schiffe", "SAD_NationsFlagge_05_l"})
    EXPECT_GT(VariedPixels(*shot, RectOf(part)), 5) << part;
  w.menu->CloseBattleEncounter();

  CBaseControl* window = w.menu->OpenPirateHideoutInfo(handle);
  ASSERT_NE(window, nullptr);
  shot = DrawFrames([] {}, 3, SavePath("hideout-window.png"));
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(VariedPixels(*shot, window->GetScreen()->AbsRect()), 3000);
  // The clan's flag in both corners.
  for (const char* flag : {"PVI_NationsFlagge_l", "PVI_NationsFlagge_r"}) {
    // Both corner flags load the picture numbered like the island's name index, 12.
    EXPECT_EQ(static_cast<CFlag*>(CBaseControl::FindDrawable(flag))->FlagName(), "images\\interface\\piraten\\pirat12.yor");
    EXPECT_GT(VariedPixels(*shot, RectOf(flag)), 40) << flag;
  }
  for (const char* text : {"PIV_sippe", "PIV_aktiv_seit", "PIV_KonvoiCnt_gesamt", "PIV_ShipCnt_gesamt", "PIV_KonvoiCnt_hafen",
                           "PIV_ShipCnt_hafen", "PVI_TowerCnt", "PVI_CloseBtn"})
    EXPECT_GT(VariedPixels(*shot, RectOf(text)), 5) << text;
}

TEST_F(BattleDialogsDrawTest, ShipPanelsBoardingPanelsAndHarbourNamePanelsAreDrawnOverTheirView) {
  // A fake extension loader is swapped in and the ship information option is set to 1. Both are
  // restored at the end of the test.
  seatest::CFakeExtension ext;
  CCV2ExtLoader loader(&ext);
  CCV2ExtLoader* saved = GetExtLoader();
  GetExtLoader() = &loader;
  const uint8_t option = GetOptions().Settings().shipInformation;
  GetOptions().Settings().shipInformation = 1;
  // The view the panels lie over: a plain sea.
  NPlexa::CDrawable* sea = Load("CScreen SCENE 0 0 1024 768\n\tCDrawable SCENE_Sea 0 0 1024 768 color=0xFF2A5C7A\n");
  ASSERT_NE(sea, nullptr);
  // The camera shows the arena around (4000, 4000) in pixels one to one.
  CViewCamera& camera = GetViewCamera();
  camera.SetViewport(kWidth, kHeight);
  camera.SetWorldSize(8000, 8000);
  camera.SetTilt(34, 21);
  camera.SetZoom(1);
  // The camera's y position goes through WorldToMapY, so 4000 is given in world units.
  camera.SetPosition(4000, camera.WorldToMapY(4000));
  camera.UpdateView();
  camera.UpdateProjection();

  CKonvoi& mine = BattleFleet(*w.world, w.player, w.town, 2);
  CKonvoi& pirates = BattleFleet(*w.world, CHaendlerHandle(), CStadtHandle(), 3);
  CTestSeaBattle& element = NewSeaBattle(pirates, mine, 10);
  AddConvoyShips(element.battle, mine);
  AddConvoyShips(element.battle, pirates);
  // The player's two ships take slots 0 and 1 and the three pirates take slots 2 to 4, in the
  // order they were added.
  const float places[5][2] = {{3700, 4000}, {4000, 3900}, {4300, 4100}, {3800, 4250}, {4250, 3750}};
  for (uint8_t slot = 0; slot < 5; ++slot) PlaceAt(*element.battle.GetShip(slot), places[slot][0], places[slot][1], 0);
  // The player's second ship and the third pirate are locked in boarding.
  element.battle.GetShip(1)->SetState(SEASHIP_BOARDING);
  element.battle.GetShip(1)->Order().targetSlot = 4;
  element.battle.GetShip(4)->SetState(SEASHIP_BOARDING);
  element.battle.GetShip(4)->Order().targetSlot = 1;

  CShipInfoManager seaPanels;
  seaPanels.SetupForSceneBattle(element.GetHandle(), sea);
  // Each of the 14 frames refreshes the panels before drawing, and the last frame is checked.
  auto shot = DrawFrames([&] { seaPanels.Refresh(); }, 14, SavePath("ship-panels.png"));
  ASSERT_NE(shot, nullptr);
  // The two ships locked in boarding share a single boarding panel.
  ASSERT_EQ(seaPanels.BoardingPanels(), 1u);
  // Only the ships that are not boarding are checked for a panel of their own.
  for (uint8_t slot : {0, 2, 3}) {
    const CShipInfoPanel* panel = seaPanels.PanelOf(element.battle.GetShip(slot)->GetShipHandle());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->screen->IsVisible()) << int(slot);
    const NPlexa::CRect r = panel->screen->AbsRect();
    // Over its ship: centred on the ship's point and above it.
    const NPlexa::CPoint ship = ProjectToScreen(camera, places[slot][0], 0, places[slot][1], kWidth, kHeight);
    ASSERT_TRUE(ship.x > 0 && ship.x < kWidth && ship.y > 0 && ship.y < kHeight) << ship.x << "," << ship.y;
    // The panel's centre lies within 2 pixels of the ship's projected x, and its bottom edge lies
    // above the ship.
    EXPECT_NEAR((r.left + r.right) / 2, ship.x, 2) << int(slot);
    EXPECT_LT(r.bottom, ship.y) << int(slot);
    EXPECT_GT(VariedPixels(*shot, r), 150) << int(slot);
    EXPECT_GT(VariedPixels(*shot, panel->health->AbsRect()), 5) << int(slot);
  }
  const CShipInfoPanel* boarding = seaPanels.PanelOf(element.battle.GetShip(1)->GetShipHandle());
  ASSERT_NE(boarding->boarding, nullptr);
  // The boarding ship's own panel is hidden, and the pair's boarding panel is drawn in its place.
  EXPECT_FALSE(boarding->screen->IsVisible());
  EXPECT_GT(VariedPixels(*shot, boarding->boarding->screen->AbsRect()), 40);
  EXPECT_GT(VariedPixels(*shot, boarding->boarding->valueLeft->AbsRect()), 5);
  seaPanels.Clear();

  // The harbour: the player's two fluyts and his convoy under repair.
  CSceneShipList scene;
  CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, {TYP_FREGATTE});
  // The convoy is set to SHIPSTATE_TOWNREP.
  convoy.SetState(SHIPSTATE_TOWNREP);
  // The ids are two new ship handles and the convoy's handle, placed 300 apart along y = 4000.
  const uint32_t ids[3] = {CreateSchiff(w.town, w.player, TYP_FLEUTE).GetValue(), CreateSchiff(w.town, w.player, TYP_FLEUTE).GetValue(),
                           convoy.GetHandle().GetValue()};
  for (int i = 0; i < 3; ++i) scene.Place(ids[i], 3700.0f + 300.0f * float(i), 4000.0f);
  CShipInfoManager harbour;
  harbour.SetupForTown(w.town, sea);
  harbour.SetHarbourShips(&scene);
  shot = DrawFrames([&] { harbour.Refresh(); }, 14, SavePath("harbour-panels.png"));
  ASSERT_NE(shot, nullptr);
  for (uint32_t id : ids) {
    const CShipInfoPanel* panel = harbour.PanelOfId(id);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->screen->IsVisible());
    // Each harbour panel is found by its id and shows its name.
    EXPECT_GT(VariedPixels(*shot, panel->name->AbsRect()), 20) << id;
  }
  harbour.Clear();
  // The sea screen, the option and the extension loader are put back as they were before the test.
  sea->Destroy();
  GetOptions().Settings().shipInformation = option;
  GetExtLoader() = saved;
}
