// The town view's content in a game played by hand: the start menu's loading stages of a free
// game started from the menu run through the town view's loading, and the game opens on the
// start town's page with every town-object template loaded from the packed archives, the view
// bound to that town, and its ground tiles, ground textures, plot tile and map symbols loaded.

#include <gtest/gtest.h>

#include <algorithm>

#include "App/MusicManager.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/TownView/Harbour/HarbourFire.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Welt.h"
#include "support/HouseCells.h"
#include "support/PlayedGame.h"

namespace {
class TownSceneProgram : public play::CPlayedGameTest {
 protected:
  TownSceneProgram() : CPlayedGameTest("town_scene_program") {}

  // The game's boxes answered by their first buttons, ten at most.
  void AnswerBoxes() {
    for (int i = 0; i < 10 && !GameMenu().MessageBoxes().empty(); ++i) {
      ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
      program.Frames(1);
    }
  }
};

bool IsField(int32_t type) { return type >= 90 && type <= 99; }
}  // namespace

TEST_F(TownSceneProgram, ANewGameOpensOnTheStartTownWithItsObjectsAndGroundLoaded) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  EXPECT_EQ(CMainMenu::TownSceneCounter(), CMainMenu::kTownSceneWeight) << "every stage ran";
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsEntered());
  EXPECT_EQ(view->GetTown().GetValue(), uint32_t(GetGameInfo().m_iTown));
  // The six groups, sealed: the 13 tree models among them.
  EXPECT_EQ(view->LoadedCount(), 345u);
  EXPECT_EQ(view->CountOfType(5), 13u);
  int32_t n = 0;
  const CTownObject* church = view->GetObject(view->NthOfType(30, n));
  ASSERT_NE(church, nullptr);
  ASSERT_NE(church->GetGfx(), nullptr);
  EXPECT_NE(church->GetGfx()->mainTexture, 0u);

  CTownViewLoading& loading = GetTownViewLoading();
  EXPECT_EQ(loading.Base().town, GetGameScreen()->GetCurrentTown().Get());
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(loading.GroundTile(i), 0u) << "tile " << i;
    EXPECT_NE(loading.GroundTexture(i), 0u) << "texture " << i;
    EXPECT_NE(loading.MapSymbol(i), 0u) << "symbol " << i;
  }
  EXPECT_NE(loading.PlotTile(), 0u);
}

// The start town drawn: its buildings stand on their cells of the grid, the ground, streets,
// squares, shadows and buildings fill the page (no white page), the label of a building under
// the mouse shows, and the house map places, progresses and removes a house through the view.
TEST_F(TownSceneProgram, TheStartTownIsDrawnWithItsBuildingsOnTheirCells) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  CStadt* town = GetGameScreen()->GetCurrentTown().Get();
  ASSERT_NE(town, nullptr);
  CTownViewGrid& grid = GetTownViewGrid();
  EXPECT_GT(grid.PlacedCount(), 100);

  // Every house of the town stands on its own cell, market stalls among them.
  const play::SHouseCells cells = play::CheckHouseCells(*view, grid, *town);
  for (const std::string& house : cells.misplaced) ADD_FAILURE() << house;
  EXPECT_GT(cells.houses, 5);
  // The town square is in the middle of the page.
  const SPlacedObject* square = nullptr;
  for (const CTownViewGrid::SNode* n = grid.First(); n && !square; n = n->next)
    if (n->type == 62) square = n;
  ASSERT_NE(square, nullptr);
  const NPlexa::CPoint squareAt = CLightningView::CellToMapPos(square->column, square->row);
  EXPECT_NEAR(view->GetCentreX(), float(squareAt.x), 600.0f);

  // The streets are painted into the ground map.
  const NSkarnel::TextureHandle groundMap = GetTownViewLoading().GroundTile(4);
  std::vector<uint32_t> texels(256 * 256);
  ASSERT_TRUE(g_pTextureMgr->ReadPixels(groundMap, texels.data(), 256 * 4));
  EXPECT_GT(std::count_if(texels.begin(), texels.end(), [](uint32_t t) { return (t >> 24) > 100; }), 200);
  // A street with a cell off the grid paints nothing; one on the grid paints its line.
  grid.PaintStreetMap(*view, 20, 30, 40, 226);
  std::vector<uint32_t> after(256 * 256);
  ASSERT_TRUE(g_pTextureMgr->ReadPixels(groundMap, after.data(), 256 * 4));
  EXPECT_EQ(after, texels);
  grid.PaintStreetMap(*view, 20, 30, 40, 100);
  ASSERT_TRUE(g_pTextureMgr->ReadPixels(groundMap, after.data(), 256 * 4));
  EXPECT_NE(after, texels);

  // A building under the mouse: hovered, with its label.
  const SPlacedObject* building = nullptr;
  view->UpdateViewRect();
  const CLightningView::SViewRect& r = view->GetViewRect();
  for (const CTownViewGrid::SNode* n = grid.First(); n && !building; n = n->next) {
    if (n->type < 59 || n->type > 86) continue;
    const NPlexa::CPoint p = CLightningView::CellToMapPos(n->column, n->row);
    if (p.x > r.left + 100 && p.x < r.right - 100 && p.y > r.top + 150 && p.y < r.bottom - 60) building = n;
  }
  program.Screenshot("town-view-unhovered.png");
  ASSERT_NE(building, nullptr);
  const NPlexa::CPoint at = CLightningView::CellToMapPos(building->column, building->row);
  const NPlexa::CPoint mouse{int((float(at.x) - r.left) * view->GetPixelScale()),
                             int((float(at.y) - 25.0f - r.top) * view->GetPixelScale())};
  Player().MoveTo(mouse);
  program.Frames(2);
  ASSERT_NE(view->GetHoveredObject(), nullptr);
  EXPECT_GE(view->GetHoveredObject()->type, 59);

  const play::SPicture picture = program.Grab();
  ASSERT_GT(picture.width, 0);
  const NPlexa::CRect page{100, 0, picture.height - 100, picture.width};
  EXPECT_LT(picture.Matching(page, 0xFFFFFF, 8, 4), picture.Samples(page, 4) / 20) << "not a white page";
  EXPECT_GT(picture.Differing(page, picture.At(picture.width / 2, picture.height / 2), 24, 8),
            picture.Samples(page, 8) / 3) << "buildings, streets and ground";
  program.Screenshot("town-view.png");

  // A house being placed: the free plots and the footprint under the mouse show over the town.
  view->StartPlacement(63, 0, 0);
  ASSERT_TRUE(view->IsPlacing());
  Player().MoveTo(NPlexa::CPoint{mouse.x + 40, mouse.y + 60});
  program.Frames(2);
  EXPECT_TRUE(GetTownViewLoading().IsPlotMapValid(*view));
  const play::SPicture placing = program.Grab();
  int changed = 0;
  for (int y = page.top; y < page.bottom; y += 4)
    for (int x = 0; x < placing.width; x += 4) changed += placing.At(x, y) != picture.At(x, y) ? 1 : 0;
  EXPECT_GT(changed, picture.Samples(page, 4) / 50) << "the plots and the footprint drawn";
  program.Screenshot("town-view-placing.png");
  view->EndPlacement();
  EXPECT_FALSE(view->IsPlacing());
  EXPECT_FALSE(GetTownViewLoading().IsPlotMapValid(*view));
  program.Frames(1);

  // The house map places a house while the town is shown, shows its progress and takes it away.
  int32_t row = -1, column = -1;
  for (int32_t rr = 20; rr < 108 && row < 0; ++rr)
    for (int32_t cc = 20; cc < 200 && row < 0; ++cc)
      if (town->GetHouseMap().GetCodeAt(rr, cc) == 2 && !grid.ObjectAtCell(*view, rr, cc)) row = rr, column = cc;
  ASSERT_GE(row, 0);
  const int before = grid.PlacedCount();
  const CHouseHandle added = town->GetHouseList().Add(CKontorHandle(), 9, uint8_t(row), uint8_t(column), 0,
                                                     town->GetHandle());
  CHouse* house = town->GetHouseList().Get(added);
  ASSERT_NE(house, nullptr);
  const SPlacedObject* placed = grid.ObjectAtCell(*view, row, column);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->type, NBuildings::GetObjectOfType(9));
  EXPECT_GE(grid.PlacedCount(), before - 2);
  GetTownViewGrid().ShowProgress(uint8_t(row), uint8_t(column), 10, 40);
  auto* building2 = dynamic_cast<CAnimatedTownObject*>(view->GetObject(placed->object));
  ASSERT_NE(building2, nullptr);
  EXPECT_TRUE(building2->IsBusy());
  house->LeaveFarm(town->GetHouseList(), town->GetHandle());
  EXPECT_EQ(grid.ObjectAtCell(*view, row, column), nullptr);
}

// Buccaneers of a nation at war with the start town's nation burn its harvest (the deed they
// choose, at a player's rank that allows every deed): when the player comes into the town again
// every second field burns, the first, the third and so on, and no other building.
TEST_F(TownSceneProgram, ABurnedHarvestSetsEverySecondFieldAlight) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CStadt* town = GetGameScreen()->GetCurrentTown().Get();
  ASSERT_NE(town, nullptr);
  const uint8_t hunted = town->GetNation();
  CStadtHandle base;
  uint8_t raiders = 0;
  for (uint8_t n = 0; n < CNation::kCount && !base.Get(); ++n)
    if (const CNation* nation = GetWelt().GetNation(n); n != hunted && nation && nation->GetNumTowns() > 0)
      base = *nation->GetTowns().begin(), raiders = n;
  ASSERT_NE(base.Get(), nullptr);
  GetWelt().SetNationRelation(raiders, hunted, CNation::kWar);
  GetPlayerHandle().Get()->SetRank(9);
  CKonvoi* navy = CConvoyCreate::NewKonvoiMilitaryForTown(base).Get();
  ASSERT_NE(navy, nullptr);
  ASSERT_TRUE(navy->HireAsBuccaneer(hunted, 1));
  navy->EnterTown(town->GetHandle());
  navy->SetTradeDestTown(town->GetHandle());
  for (int i = 0; i < 500 && navy->GetBuccaneerAction() != 11; ++i) navy->ChooseBuccaneerAction();
  ASSERT_EQ(navy->GetBuccaneerAction(), 11) << "the harvest burned";
  navy->ExecuteBuccaneerAction();
  ASSERT_EQ(town->GetLastSabotage(), 11);
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(AnswerBoxes());

  ASSERT_NO_FATAL_FAILURE(LeaveAndEnterTownAgain());
  program.Frames(2);
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  std::vector<std::pair<int, int>> fields, alight, burning;
  for (const CTownViewGrid::SNode* n = GetTownViewGrid().First(); n; n = n->next)
    if (IsField(n->type)) fields.emplace_back(n->column, n->row);
  ASSERT_GE(fields.size(), 4u) << "the start town's farms have their fields";
  for (size_t i = 0; i < fields.size(); i += 2) alight.push_back(fields[i]);
  const SFire* shown = nullptr;
  for (const SFire& fire : NHarbourFire::Fires()) {
    const std::pair<int, int> cell{int(fire.id & 0xFF), int(fire.id >> 8 & 0xFF)};
    const CTownViewGrid::SNode* node = nullptr;
    for (const CTownViewGrid::SNode* n = GetTownViewGrid().First(); n && !node; n = n->next)
      if (n->column == cell.first && n->row == cell.second) node = n;
    // The town's pyres burn whatever befalls it.
    if (node && node->type == 32) continue;
    if (std::find(burning.begin(), burning.end(), cell) == burning.end()) burning.push_back(cell);
    // The lowest on the map is drawn over the others and under their smoke.
    shown = &fire;
  }
  std::sort(alight.begin(), alight.end());
  std::sort(burning.begin(), burning.end());
  EXPECT_EQ(burning, alight);

  // Seen: the flames of the field lowest on the map.
  ASSERT_NE(shown, nullptr);
  view->SetCentre(shown->x, shown->y + 40.0f);
  view->ScrollBy(0.0f, 0.0f);
  program.Frames(6);
  const play::SPicture picture = program.Grab();
  program.Screenshot("town-harvest-burning.png");
  view->UpdateViewRect();
  const CLightningView::SViewRect& r = view->GetViewRect();
  const float s = view->GetPixelScale();
  const NPlexa::CRect flames{int((shown->y - shown->z - 40 - r.top) * s), int((shown->x - 20 - r.left) * s),
                             int((shown->y - shown->z + 30 - r.top) * s), int((shown->x + 20 - r.left) * s)};
  int orange = 0;
  picture.ForSamples(flames, 1, [&](uint32_t c) {
    orange += int(c >> 16 & 0xFF) > 200 && int(c >> 8 & 0xFF) > 80 && int(c & 0xFF) < 120 ? 1 : 0;
  });
  EXPECT_GT(orange, 10) << "the flames";
}

// A storm passes over the start town: its sound rains over the town while the player stays,
// and ends when he leaves for the chart, where the sea's own sound comes back.
TEST_F(TownSceneProgram, AStormsSoundEndsWhenThePlayerLeavesTheTown) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CStadt* town = GetGameScreen()->GetCurrentTown().Get();
  ASSERT_NE(town, nullptr);
  const CMapPos at = town->GetPos();
  ASSERT_NE(CUnwetter::Create(at, CMapPos(int16_t(at.x + 600), at.y)).Get(), nullptr);
  ASSERT_TRUE(program.Until([&] { return town->GetStormDays() != 0; }, 60));
  CMusicManager& music = GetMusicManager();
  ASSERT_TRUE(program.Until([&] { return music.IsPlaying(MUSIC_GROUP_ATMOS, 14); }, 100)) << "the storm's sound";
  ASSERT_NO_FATAL_FAILURE(AnswerBoxes());

  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  // The chart's music follows the storm's ambience: its tune first, then the sea's ambience.
  const auto playing = [&] {
    std::string list;
    for (const MusicEntry& e : music.PlayingList())
      list += " " + std::to_string(e.group) + "/" + std::to_string(e.track->m_iSubId) + (e.active ? "" : "-");
    return list;
  };
  EXPECT_TRUE(program.Until(
      [&] {
        return !music.IsPlaying(MUSIC_GROUP_ATMOS, 14) &&
               (music.IsPlaying(MUSIC_GROUP_ATMOS, 13) || music.IsGroupPlaying(MUSIC_GROUP_BG, false));
      },
      100))
      << "the sea's sound instead of the storm's; playing:" << playing();
}
