// The town view's content in a game played by hand: the start menu's loading stages of a free
// game started from the menu run through the town view's loading, and the game opens on the
// start town's page with every town-object template loaded from the packed archives, the view
// bound to that town, and its ground tiles, ground textures, plot tile and map symbols loaded.

#include <gtest/gtest.h>

#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Simulation/GameInfo.h"
#include "support/PlayedGame.h"

namespace {
class TownSceneProgram : public play::CPlayedGameTest {
 protected:
  TownSceneProgram() : CPlayedGameTest("town_scene_program") {}
};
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
