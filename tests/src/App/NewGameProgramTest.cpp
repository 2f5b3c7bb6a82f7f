// The program as the entry point brings it up, on the offscreen driver: the start menu runs the
// loading sequence of a new game and hands over to the main game, which opens the game screen
// on the player's start with the interface bar, whose game menu shows the world's questions.
// With CORVALA_SCREENSHOT_DIR set the first frame is written there as sea-chart.png
// (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "App/Application.h"
#include "App/EngineHost.h"
#include "App/MainGame.h"
#include "App/SkarnelManager.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/FrontEnd/LoadingSequence.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/Button.h"
#include "plexa/WindowManager.h"
#include "skarnel/Skarnel.h"
#include "support/TempTree.h"
#include "yor/Yor.h"

namespace {

TEST(NewGameProgram, TheStartMenuBuildsANewGameAndTheMainGameOpensOnIt) {
  uint32_t now = 1000;
  NSkarnel::SetClockSource([&] { return now; }, [&](uint32_t ms) { now += ms; });
  CSynchronisation& sync = GetSynchronisation();
  sync.SetClockSource([&] { return now; });
  ASSERT_TRUE(StartEngine());
  std::ostringstream progress;
  NKestrand::ExecuteInitialization(progress);
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  ASSERT_TRUE(app && server);
  ASSERT_TRUE(app->Create(nullptr));
  StopEngine();
  app->Show();

  CGameInfo& info = GetGameInfo();
  info.Reset();
  info.m_sFirstName = u"Mary";
  info.m_sSurname = u"Reade";
  CLoadingSequence& loading = GetLoadingSequence();
  loading.StartNewGame(2024);
  server->SelectClient("StartMenu");
  int32_t lastProgress = -1;
  bool rising = true;
  for (int frame = 0; frame < 2000 && server->CurrentClient() != GetMainGame(); ++frame) {
    server->Update();
    rising &= loading.GetProgress() >= lastProgress;
    lastProgress = loading.GetProgress();
  }
  ASSERT_EQ(server->CurrentClient(), GetMainGame());
  EXPECT_TRUE(rising);
  EXPECT_TRUE(loading.Succeeded());
  EXPECT_EQ(loading.GetProgress(), CLoadingSequence::kProgressMax);
  // The world the player starts in: its towns, the pre-run behind it, the player, running.
  const CHaendler* player = GetPlayerHandle().Get();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(GetWelt().GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);
  EXPECT_EQ(info.m_iTown, static_cast<int32_t>(player->GetHomeTown().GetValue()));
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  for (int frame = 0; frame < 60; ++frame) server->Update();
  EXPECT_GT(GetWelt().GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);

  // The chart has a marker for every town; the towns the player knows show.
  CSeaChartScreen* chart = GetGameScreen() ? GetGameScreen()->GetSeaChartPage() : nullptr;
  ASSERT_NE(chart, nullptr);
  size_t towns = 0, known = 0, shown = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    ++towns;
    const CSeekarteStadt* marker = chart->FindTownMarker(town);
    ASSERT_NE(marker, nullptr);
    known += marker->GetKind() != CSeekarteStadt::kHidden ? 1 : 0;
    shown += marker->IsVisible() && marker->GetKind() != CSeekarteStadt::kHidden ? 1 : 0;
  });
  EXPECT_EQ(chart->TownLayer.Count(), towns);
  EXPECT_GT(known, 1u);
  EXPECT_GT(shown, 0u);
  // The start town shows the player's convoy lying there by its anchor.
  const CSeekarteStadt* home = chart->FindTownMarker(player->GetHomeTown());
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->IsVisible());
  EXPECT_EQ(home->GetAnchorCount(), 1);

  // The first screen is drawn: not one colour.
  TempTree tree("newgame");
  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  const std::string path = dir && *dir ? std::string(dir) + "/sea-chart.png" : (tree / "sea-chart.png").string();
  ASSERT_TRUE(g_pRenderer->GetPictureWriter()->Save(NSkarnel::kPicturePng, 100, path.c_str()));
  const std::unique_ptr<NYor::CImage> image = NYor::LoadImageFile(path);
  ASSERT_NE(image, nullptr);
  const uint32_t first = image->At(0, image->Height() / 2);
  int differing = 0;
  for (int x = 0; x < image->Width(); x += 16)
    for (int y = 0; y < image->Height(); y += 16) differing += image->At(x, y) != first ? 1 : 0;
  EXPECT_GT(differing, 100);
  // The interface bar stands along the bottom: its planks beside the tab buttons' column.
  const CGameMenu* menu = GetInGameInterface().Menu();
  ASSERT_TRUE(menu && menu->GetInterfaceBar());
  EXPECT_TRUE(menu->GetInterfaceBar()->IsShown());
  const uint32_t plank = image->At(53, image->Height() - 68);
  EXPECT_TRUE(((plank >> 16) & 0xFF) > ((plank >> 8) & 0xFF) && ((plank >> 8) & 0xFF) > (plank & 0xFF)) << std::hex << plank;

  // A question the world asks shows as one of the game menu's boxes; the game waits for the
  // answer and runs on after it.
  IWorldQuestions* questions = GetWorldServices().questions;
  ASSERT_TRUE(questions && questions == GetQuestionStore());
  EXPECT_EQ(questions->AddQuestion(39, 0, 0, 0xFFFFFFFF), 0);
  auto frames = [&](int count) {
    for (int frame = 0; frame < count; ++frame) {
      now += 600;
      server->Update();
    }
  };
  frames(3);
  ASSERT_EQ(menu->MessageBoxes().size(), 1u);
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  const uint32_t waiting = GetWelt().GetGameTime();
  frames(3);
  EXPECT_EQ(GetWelt().GetGameTime(), waiting);
  {
    NPlexa::CWindowManager::CBusy busy;
    menu->MessageBoxes().front().box->GetButton(0)->SignalClicked().emit();
  }
  EXPECT_TRUE(menu->MessageBoxes().empty());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  frames(3);
  EXPECT_GT(GetWelt().GetGameTime(), waiting);
  // One left waiting goes with the game.
  questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);

  server->SelectClient("StartMenu");
  server->Update();
  EXPECT_EQ(GetWelt().GetGameTime(), 0u);  // leaving discards the game
  EXPECT_TRUE(GetQuestionStore()->Questions().empty());
  EXPECT_EQ(GetWorldServices().questions, nullptr);
  app->Shutdown();
  NKestrand::ExecuteFinalization(progress);
  sync.SetClockSource(nullptr);
  NSkarnel::SetClockSource({});
  info.Reset();
}

}  // namespace
