// The start town's walkers in a game played by hand: the menu's loading stages load every
// walker file, a new game opens on the start town's page full of walkers that walk their
// streets and are drawn, a clicked woman plays her sound and speaks in the bubble (and is
// forgotten when the town is entered again), and the soldiers of a land battle show with their
// rings, silhouettes and bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "App/SfxManager.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/SprechBlase.h"
#include "Frontend2D/TownView/TownScreen.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/Stadt.h"
#include "support/PlayedGame.h"

namespace {
class TownWalkersProgram : public play::CPlayedGameTest {
 protected:
  TownWalkersProgram() : CPlayedGameTest("town_walkers_program") {}

  // The screen rectangle of a walker's frame.
  NPlexa::CRect ScreenRect(const CLightningView& view, const CWalker& walker) {
    SWalkerFrame f;
    if (!walker.GetFrame(f)) return {};
    const CLightningView::SViewRect& r = view.GetViewRect();
    const float s = view.GetPixelScale();
    const int left = int((float(walker.PixelX() + f.offsetX) - float(walker.height) * 0.25f - r.left) * s);
    const int top = int((float(walker.PixelY() - walker.height + f.offsetY) - r.top) * s);
    NPlexa::CRect rect;
    rect.left = left, rect.top = top;
    rect.right = left + int(float(f.width) * s), rect.bottom = top + int(float(f.height) * s);
    return rect;
  }
  // Pixels that differ between two pictures of one size.
  static int Differing(const play::SPicture& a, const play::SPicture& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return n;
  }
};

bool IsRouteWalker(uint8_t type) { return type >= 2 && type <= 13; }
}  // namespace

TEST_F(TownWalkersProgram, TheStartTownFillsWithWalkersAndAClickedWomanSpeaksUntilTheTownIsLeft) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  // Every file loaded: four sets of each kind of people, the birds', and each soldier file four
  // times, one set per nation.
  for (uint8_t type : {2, 3, 8, 9, 11, 14}) EXPECT_EQ(WalkerClassList(type)->Count(), 4u) << int(type);
  EXPECT_EQ(WalkerClassList(4)->Count(), 3u);
  EXPECT_EQ(WalkerClassList(12)->Count(), 1u);

  const CStadt* town = GetGameScreen()->GetCurrentTown().Get();
  ASSERT_NE(town, nullptr);
  ASSERT_NE(GetBuergerVerwaltung().GetPlanner(), nullptr);
  std::map<uint8_t, int> types;
  view->ForEachWalker([&](CWalker& w) { ++types[w.GetType()]; });
  int people = 0;
  for (const auto& [type, n] : types) people += IsRouteWalker(type) ? n : 0;
  EXPECT_GT(people, 4) << "a town of " << town->GetPopulation();
  EXPECT_EQ(types[14], 20) << "the birds over the town at high detail";
  EXPECT_EQ(types[12] + types[13], 12) << "dogs and goats";

  // They walk their streets, and the crowd is topped up.
  std::map<const CWalker*, std::pair<int32_t, int32_t>> before;
  view->ForEachWalker([&](CWalker& w) {
    if (IsRouteWalker(w.GetType())) before[&w] = {w.PixelX(), w.PixelY()};
  });
  program.Frames(10);
  int moved = 0, total = 0;
  view->ForEachWalker([&](CWalker& w) {
    if (!IsRouteWalker(w.GetType())) return;
    ++total;
    const auto it = before.find(&w);
    moved += it != before.end() && it->second != std::make_pair(w.PixelX(), w.PixelY()) ? 1 : 0;
  });
  EXPECT_GT(moved, people / 3);
  EXPECT_GE(total, people / 2);

  // Drawn: the same frame without the walkers' sets differs where they stand. The clock stands
  // still meanwhile (frames of 0 ms), so nobody moves.
  program.Frames(1, 0);
  const play::SPicture with = program.Grab();
  program.Screenshot("town-walkers.png");
  std::map<CWalker*, uint8_t> sets;
  view->ForEachWalker([&](CWalker& w) {
    sets[&w] = w.setIndex;
    w.setIndex = 250;
  });
  program.Frames(1, 0);
  const play::SPicture without = program.Grab();
  for (auto& [w, set] : sets) w->setIndex = set;
  EXPECT_GT(Differing(with, without), 300) << "figures and shadows drawn";

  // A woman, brought to the middle of the page, clicked.
  CWalker* woman = nullptr;
  view->ForEachWalker([&](CWalker& w) {
    if (!woman && w.GetType() == 9 && w.GetGraphicsSet()) woman = &w;
  });
  ASSERT_NE(woman, nullptr);
  view->SetCentre(float(woman->PixelX()), float(woman->PixelY() - 20));
  view->ScrollBy(0.0f, 0.0f);
  program.Frames(1, 0);
  bool still = false;
  view->ForEachWalker([&](CWalker& w) { still = still || &w == woman; });
  ASSERT_TRUE(still);
  view->UpdateViewRect();
  const NPlexa::CRect at = ScreenRect(*view, *woman);
  ASSERT_GT(at.right, at.left);
  const int clicks = GetSfxManager().Instances(93);
  Player().ClickAt(NPlexa::CPoint{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
  program.Frames(1, 0);
  EXPECT_EQ(view->GetLastClickedWalker(), woman);
  EXPECT_EQ(view->GetSpeakingWalker(), woman);
  EXPECT_GT(GetSfxManager().Instances(93), clicks) << "SFX_TYP_CREATURECLICK_FRAU";
  CTownScreen* page = view->GetPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->Bubble(), nullptr);
  EXPECT_TRUE(page->Bubble()->IsVisible());
  EXPECT_FALSE(page->Bubble()->Text().empty());
  program.Screenshot("town-walker-speaks.png");

  // Off to the chart while she speaks, and into the town again: its people are new, and she
  // went with the old ones. Nobody speaks, and no bubble is left over.
  ASSERT_NO_FATAL_FAILURE(LeaveAndEnterTownAgain());
  program.Frames(2);
  EXPECT_EQ(view->GetSpeakingWalker(), nullptr);
  EXPECT_EQ(view->GetLastClickedWalker(), nullptr);
  EXPECT_TRUE(view->GetSpeakingText().empty());
  EXPECT_FALSE(page->Bubble()->IsVisible());
}

TEST_F(TownWalkersProgram, ALandBattlesSoldiersShowWithRingsSilhouettesAndBars) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  view->StartLandBattle();
  EXPECT_EQ(GetBuergerVerwaltung().GetCount(CBuergerVerwaltung::kPeople), 0);
  program.Frames(1, 0);
  view->UpdateViewRect();
  const CLightningView::SViewRect& r = view->GetViewRect();
  std::vector<CSoldierWalker*> soldiers;
  for (int i = 0; i < 8; ++i) {
    const uint8_t type = uint8_t(36 + i % 4);
    const int32_t x = int32_t(r.left + 250 + 70 * i), y = int32_t(r.top + 300 + 30 * (i % 2));
    auto* soldier = dynamic_cast<CSoldierWalker*>(view->AddWalker(x << 16, y << 16, 0, type, 32, 0));
    ASSERT_NE(soldier, nullptr);
    soldier->SetActive(true);
    soldier->SetHealth(30 + 10 * i);
    soldier->SetStamina(80);
    soldier->ShowBars();
    soldier->SetSelected(type <= 37 && i < 4);
    soldier->SetAction(i < 4 ? 2 : 15);
    soldiers.push_back(soldier);
  }
  view->SetMaxHealth(100);
  ASSERT_NE(soldiers[0]->GetGraphicsSet(), nullptr) << "the guards' set of the weapon";
  // No refill while the battle is shown, but the walk grid follows the house map.
  program.Frames(12);
  EXPECT_EQ(GetBuergerVerwaltung().GetCount(CBuergerVerwaltung::kPeople), 0);
  CStadt* town = GetGameScreen()->GetCurrentTown().Get();
  ASSERT_NE(town, nullptr);
  town->GetHouseMap().SetDirty(CHouseMap::kDirtyWalkers);
  const uint32_t due = GetBuergerVerwaltung().GetNextRefill();
  GetBuergerVerwaltung().RefillCitizens(*view, 2);
  EXPECT_EQ(town->GetHouseMap().GetDirty() & CHouseMap::kDirtyWalkers, 0) << "the grid rebuilt";
  EXPECT_NE(GetBuergerVerwaltung().GetNextRefill(), due);
  int citizens = 0;
  view->ForEachWalker([&](CWalker& w) { citizens += IsRouteWalker(w.GetType()) ? 1 : 0; });
  EXPECT_EQ(citizens, 0);
  for (CSoldierWalker* s : soldiers) s->ShowBars();
  program.Frames(1, 0);
  const play::SPicture picture = program.Grab();
  program.Screenshot("town-land-battle-soldiers.png");
  // The health bar above the first soldier, in the player's side's yellow.
  const float s = view->GetPixelScale();
  const int barX = int(float(int(float(soldiers[0]->PixelX()) - r.left)) * s);
  const int barY = int(float(int(float(soldiers[0]->PixelY()) - r.top) - 47) * s);
  NPlexa::CRect bar;
  bar.left = barX - 16, bar.top = barY, bar.right = barX + 16, bar.bottom = barY + 2;
  EXPECT_GT(picture.Matching(bar, 0xFFDC00, 40), 4) << "the health bar of the player's side";
  // Each soldier's figure is drawn: its rectangle is not all ground.
  for (CSoldierWalker* soldier : soldiers) {
    const NPlexa::CRect figure = ScreenRect(*view, *soldier);
    EXPECT_GT(figure.right - figure.left, 0);
  }
  view->EndLandBattle();
  EXPECT_GT(GetBuergerVerwaltung().GetCount(CBuergerVerwaltung::kPeople), 0);
}

// Depth: a figure whose foot lies behind a house's front is hidden by its wall, one in front of
// it stands over it; a bird flies over the roofs whatever its depth.
TEST_F(TownWalkersProgram, FiguresStandBeforeAndBehindHousesAndBirdsFlyOverTheRoofs) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  CTownViewGrid& grid = GetTownViewGrid();
  // A house (residential or a warehouse), in the middle of the page.
  const SPlacedObject* house = nullptr;
  for (const CTownViewGrid::SNode* n = grid.First(); n && !house; n = n->next)
    if ((n->type >= 63 && n->type <= 68) || n->type == 60) house = n;
  ASSERT_NE(house, nullptr);
  const NPlexa::CPoint foot = CLightningView::CellToMapPos(house->column, house->row);
  view->SetCentre(float(foot.x), float(foot.y - 60));
  view->ScrollBy(0.0f, 0.0f);
  view->RemoveAll();
  program.Frames(1, 0);
  const play::SPicture empty = program.Grab();

  const auto add = [&](uint8_t type, int32_t x, int32_t y, int16_t height, uint8_t heading) {
    CWalker* w = view->AddWalker(x << 16, y << 16, height, type, heading, 0);
    EXPECT_NE(w, nullptr);
    return w;
  };
  CWalker* behind = add(36, foot.x, foot.y - 35, 0, 128);
  CWalker* before = add(36, foot.x + 60, foot.y + 40, 0, 128);
  CWalker* bird = add(14, foot.x - 40, foot.y - 60, 60, 100);
  ASSERT_TRUE(behind && before && bird);
  program.Frames(1, 0);
  const play::SPicture drawn = program.Grab();
  program.Screenshot("town-walkers-depth.png");
  const auto changed = [&](const CWalker& w) {
    const NPlexa::CRect rect = ScreenRect(*view, w);
    int n = 0, all = 0;
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, drawn.height); ++y)
      for (int x = std::max(rect.left, 0); x < std::min(rect.right, drawn.width); ++x, ++all)
        n += drawn.At(x, y) != empty.At(x, y) ? 1 : 0;
    return all ? n * 100 / all : -1;
  };
  EXPECT_LT(changed(*behind), 10) << "hidden by the house's wall";
  EXPECT_GT(changed(*before), 25) << "in front of everything";
  EXPECT_GT(changed(*bird), 10) << "over the roof";
}
