// A whole game as a player plays it, by the mouse and the keys through the game window's
// messages, in the program as the entry point brings it up with "/novideo" on the offscreen
// driver: the start menu, the new-game set-up (a town chosen with the chooser's arrow), "Set
// sail", the hourglass to 56, the main game in the player's town; the welcome box closed by a
// click on its OK and the mission's popup after it; Backspace to the chart at the town with its
// markers and the interface bar; the convoy picked by a click on its town's anchor, sent by a
// right click to another town and followed with time running fast until it lies there;
// questions of the world answered with Return and Escape; Escape opening the menu over the
// paused game and "back to the game" letting time run again; a town entered by a click (its
// page in place of the chart) and left with Backspace; a quick save from that menu and its
// load over the running game; leaving to the start menu (the game's questions with it), loading
// that save from the menu (40), and "Quit" over the loaded game ending with 0. Pixels are
// checked at each step. With CORVALA_SCREENSHOT_DIR set, the pictures are written there:
// new-game.png, sea-chart.png, welcome.png, mission-popup.png, voyage.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "App/MainGame.h"
#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/StartMenu.h"
#include "Base/SfxPlayer.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/LobbyRegistration.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/MissionHandler.h"
#include "plexa/Button.h"
#include "skarnel/TextureManager.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/LogCapture.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"
#include "support/QuitMessage.h"
#include "win/Registry.h"

namespace {

// Wood of a plank: warm brown, red above green above blue.
bool IsWood(uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return r > g && g > b && r - b > 40 && r < 230;
}

class NewGameProgram : public play::CPlayedGameTest {
 protected:
  NewGameProgram() : CPlayedGameTest("new_game_program") {}

  // Frames until the state is current; the progress the hourglass reached meanwhile.
  int32_t RunUntil(CGameState* state, int maxFrames) {
    int32_t done = 0;
    for (int i = 0; i < maxFrames && program.server->CurrentClient() != state; ++i) {
      if (CMainMenu* m = Menu(); m && m->Progress()) done = std::max(done, m->Progress()->Done());
      quietestMenuMusic = std::min(quietestMenuMusic, GetMusicManager().GetGroupVolume(MUSIC_GROUP_MAINMENU));
      program.Frames(1);
    }
    return done;
  }
  // The menu's question answered with its first button, "yes".
  void ClickYes() {
    ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
    ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));
  }
  // The game menu's one message box, once the store shows it.
  CGenericDialog* AwaitBox(int frames = 100) {
    program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, frames);
    return GameMenu().MessageBoxes().size() == 1 ? GameMenu().MessageBoxes().front().box : nullptr;
  }
  // A question box as the player sees it: the whole text above the buttons, each button
  // within the display and reachable by a click.
  void ExpectReadable(CGenericDialog* box) {
    ASSERT_NE(box, nullptr);
    const NPlexa::CRect text = box->TextBox()->AbsRect(), buttons = box->ButtonBar()->AbsRect();
    EXPECT_LE(text.bottom, buttons.top);
    EXPECT_FALSE(box->IsTextScrolling());
    for (int i = 0; i < box->ButtonCount(); ++i) EXPECT_TRUE(Player().ClickPoint(*box->GetButton(i))) << i;
  }
  // Ink in the rectangle: pixels unlike the parchment colour at its corner.
  static int Ink(const play::SPicture& shot, const NPlexa::CRect& r) {
    return shot.Differing(r, shot.At(r.left + 1, r.top + 1), 60);
  }
  static NPlexa::CPoint AnchorPoint(const CSeekarteStadt& marker) { return play::AnchorPoint(marker); }
  static NPlexa::CPoint PicturePoint(const CSeekarteStadt& marker) { return play::PicturePoint(marker); }

  // The point of the marker's town picture nearest its middle that a click reaches the marker
  // at (ships' markers may cover part of it).
  std::optional<NPlexa::CPoint> PicturePointReaching(const CSeekarteStadt& marker) {
    const NPlexa::CPoint middle = PicturePoint(marker);
    const CMappedPart& picture = GetTownMarkerImages()->towns[size_t(marker.GetKind())][1];
    for (int ring = 0; ring <= std::max(picture.Width(), picture.Height()) / 2; ring += 2)
      for (int dy = -ring; dy <= ring; dy += 2)
        for (int dx = -ring; dx <= ring; dx += 2) {
          if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
          const NPlexa::CPoint p{middle.x + dx, middle.y + dy};
          if (Player().Reaches(p) == &marker) return p;
        }
    return std::nullopt;
  }
  uint8_t quietestMenuMusic = 255;  // the main menu's music volume while loading
};
}  // namespace

TEST_F(NewGameProgram, ANewGameIsPlayedByHandSavedLeftLoadedAndQuit) {
  ASSERT_TRUE(program.Start());
  play::CPlayHarness& player = Player();
  program.Frames(3);
  ASSERT_EQ(program.server->CurrentClient(), GetStartMenu());
  EXPECT_TRUE(GetMusicManager().IsPlaying(MUSIC_GROUP_MAINMENU, -1));

  // The set-up: the chooser's arrows clicked to the third home port listed, on the map of the
  // Caribbean. The chooser starts at the last one (no home port remembered), where its right
  // arrow is off.
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME);
  ASSERT_TRUE(program.Until([&] { return Menu()->NewGameSetup() && !Menu()->Board()->IsBusy(); }));
  CNewGameSetup* setup = Menu()->NewGameSetup();
  ASSERT_GT(setup->Towns().size(), 4u);
  EXPECT_EQ(setup->TownChooser().GetIndex(), int32_t(setup->Towns().size()) - 1);
  EXPECT_FALSE(player.Click("SE_BtnInc_Stadt"));
  ASSERT_TRUE(player.Click("SE_BtnDec_Stadt"));
  EXPECT_EQ(GetSfxManager().Instances(SFX_TYP_MENUCLICK_SOUND), 1);
  for (int i = 0; i < int(setup->Towns().size()) && setup->TownChooser().GetIndex() > 2; ++i)
    ASSERT_TRUE(player.Click("SE_BtnDec_Stadt"));
  ASSERT_EQ(setup->TownChooser().GetIndex(), 2);
  const uint8_t chosen = setup->Towns()[2].town;
  program.Frames(3);
  program.Screenshot("new-game.png");
  EXPECT_GT(program.Grab().Varied(), 100);

  // Set sail: the hourglass runs to 56 and the main game takes over.
  ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START);
  program.Frames(2);
  EXPECT_GT(program.Grab().Varied(), 100);  // the hourglass over the frozen harbour
  EXPECT_EQ(RunUntil(GetMainGame(), 20000), 56);
  ASSERT_EQ(program.server->CurrentClient(), GetMainGame());
  // The menu's music faded while the world was made, and its volume setting is as it was.
  EXPECT_LT(quietestMenuMusic, 50);
  EXPECT_EQ(GetMusicManager().GetGroupVolume(MUSIC_GROUP_MAINMENU), 100);
  EXPECT_FALSE(GetMusicManager().IsPlaying(MUSIC_GROUP_MAINMENU, -1));
  const CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  EXPECT_EQ(home, GetTownHandleByNumber(chosen));
  EXPECT_EQ(GetGameInfo().m_iTown, static_cast<int32_t>(home.GetValue()));
  EXPECT_EQ(GetWelt().GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);
  EXPECT_EQ(GetSynchronisation().GetAutoSaveInterval(), 600000u);
  std::stringstream registry;
  registry << std::ifstream(win::RegistryFile()).rdbuf();
  EXPECT_NE(registry.str().find(LOBBY_APPLICATION_KEY), std::string::npos);

  // A free game greets the player with a box a tick after play starts; the game waits for its
  // OK. The box is as high as its text: the whole text above its button.
  CGameMenu* gameMenu = &GameMenu();
  ASSERT_NE(gameMenu, nullptr);
  CGenericDialog* welcome = AwaitBox();
  ASSERT_NE(welcome, nullptr);
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  ASSERT_EQ(welcome->ButtonCount(), 1);
  ExpectReadable(welcome);
  program.Frames(1);
  program.Screenshot("welcome.png");
  const play::SPicture greeted = program.Grab();
  EXPECT_GT(Ink(greeted, welcome->TextBox()->AbsRect()), 200);
  EXPECT_GT(Ink(greeted, welcome->GetButton(0)->AbsRect()), 20);  // the button's caption
  const NPlexa::CRect welcomeRect = welcome->GetScreen()->AbsRect();
  // A right click does not drop a question; its OK answers it.
  player.ClickAt({(welcomeRect.left + welcomeRect.right) / 2, welcomeRect.top + 40}, play::CPlayHarness::RIGHT);
  ASSERT_EQ(AwaitBox(1), welcome);
  ASSERT_TRUE(player.Click(*welcome->GetButton(0)));
  EXPECT_TRUE(gameMenu->MessageBoxes().empty());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  program.Frames(5);  // a tick is 800 ms at the first speed
  EXPECT_GT(GetWelt().GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);
  // The game starts in the player's town: its page shows the town view, with the town's music.
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
  ASSERT_NE(GetLightningView(), nullptr);
  EXPECT_TRUE(GetLightningView()->IsVisible());
  EXPECT_EQ(GetLightningView()->GetTown(), home);
  EXPECT_EQ(GetMusicManager().GetMode(), MUSIC_MODE_TOWN);
  EXPECT_TRUE(GetMusicManager().IsPlaying(MUSIC_GROUP_ATMOS, 15));

  // A few seconds of play later the prologue's mission asks its popup: the store shows the
  // mission's texts, and the button clicked reaches the script, which sets out the next
  // mission.
  const size_t missions = GetMissionHandler()->GetCount();
  CGenericDialog* popup = AwaitBox();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->Caption(), nullptr);
  ExpectReadable(popup);
  program.Frames(1);
  program.Screenshot("mission-popup.png");
  EXPECT_GT(Ink(program.Grab(), popup->TextBox()->AbsRect()), 100);
  EXPECT_EQ(popup->Caption()->Text(), NPlexa::g_pStringMgr->GetText("ID_MISSION_PROLOGUE_TITLE"));
  ASSERT_TRUE(player.Click(*popup->GetButton(0)));
  EXPECT_TRUE(gameMenu->MessageBoxes().empty());
  EXPECT_EQ(GetMissionHandler()->GetCount(), missions + 1);

  // The town's camera goes where the player moves it: an arrow held scrolls, the mouse resting
  // at the screen's edge scrolls, the wheel pulled toward the player zooms out one level in half
  // a second.
  CLightningView* town = GetLightningView();
  const NPlexa::CRect display = player.Display();
  const NPlexa::CPoint centre{(display.left + display.right) / 2, (display.top + display.bottom) / 2};
  player.MoveTo(centre);
  program.Frames(1);
  float x = town->GetCentreX(), y = town->GetCentreY();
  player.KeyDown(win::VK_RIGHT);
  program.Frames(4);
  player.KeyUp(win::VK_RIGHT);
  EXPECT_GT(town->GetCentreX(), x + 100.0f);
  EXPECT_EQ(town->GetCentreY(), y);
  x = town->GetCentreX();
  player.KeyDown(win::VK_DOWN);
  program.Frames(3);
  player.KeyUp(win::VK_DOWN);
  EXPECT_GT(town->GetCentreY(), y + 50.0f);
  y = town->GetCentreY();
  program.Frames(2);  // let go, it stays
  EXPECT_EQ(town->GetCentreX(), x);
  EXPECT_EQ(town->GetCentreY(), y);
  player.MoveTo({display.left, centre.y});
  program.Frames(4);
  EXPECT_LT(town->GetCentreX(), x - 50.0f);
  EXPECT_EQ(town->GetCentreY(), y);
  player.MoveTo(centre);
  x = town->GetCentreX();
  program.Frames(2);
  EXPECT_EQ(town->GetCentreX(), x);
  EXPECT_EQ(town->GetZoomLevel(), 1);
  player.Wheel(centre, -120);
  EXPECT_EQ(town->GetTargetZoomLevel(), 2);
  EXPECT_TRUE(program.Until([&] { return town->GetZoomLevel() == 2; }, 6));
  EXPECT_EQ(town->GetZoom(), 2.0f);
  EXPECT_EQ(GetViewCamera().Zoom(), 2.0f);
  EXPECT_EQ(GetViewCamera().PositionX(), town->GetCentreX());
  player.Wheel(centre, 120);
  EXPECT_TRUE(program.Until([&] { return town->GetZoomLevel() == 1; }, 6));

  // Backspace leaves the town for the chart at the town; the town's ambience fades away.
  player.Press(win::VK_BACK);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_FALSE(GetLightningView()->IsVisible());
  EXPECT_EQ(GetMusicManager().GetMode(), MUSIC_MODE_CHART);
  EXPECT_TRUE(program.Until([] { return !GetMusicManager().IsPlaying(MUSIC_GROUP_ATMOS, 15); }, 20));

  // The chart has a marker for every town; the towns the player knows show, and the start town
  // shows the player's convoy lying there by its anchor, where the player can click it.
  program.Frames(2);
  const std::string chartShot = program.Screenshot("sea-chart.png");
  const play::SPicture chartPicture = program.Grab();
  EXPECT_GT(chartPicture.Varied(), 100);
  // Where the welcome box stood, the chart shows again: little of its parchment is left.
  const uint32_t parchment = greeted.At(welcomeRect.left + 24, (welcomeRect.top + welcomeRect.bottom) / 2);
  EXPECT_GT(greeted.Matching(welcomeRect, parchment, 8, 4), greeted.Samples(welcomeRect, 4) / 2);
  EXPECT_LT(chartPicture.Matching(welcomeRect, parchment, 8, 4), greeted.Samples(welcomeRect, 4) / 10);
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
  CSeekarteStadt* homeMarker = chart->FindTownMarker(home);
  ASSERT_NE(homeMarker, nullptr);
  EXPECT_TRUE(homeMarker->IsVisible());
  EXPECT_EQ(homeMarker->GetAnchorCount(), 1);
  // The interface bar stands along the bottom: its planks beside the tab buttons' column.
  ASSERT_TRUE(gameMenu->GetInterfaceBar());
  EXPECT_TRUE(gameMenu->GetInterfaceBar()->IsShown());
  const uint32_t plank = chartPicture.At(53, chartPicture.height - 68);
  EXPECT_TRUE(((plank >> 16) & 0xFF) > ((plank >> 8) & 0xFF) && ((plank >> 8) & 0xFF) > (plank & 0xFF))
      << std::hex << plank;

  // The convoy picked by a click on the anchor of its town.
  CSelectionManager* selection = GetGameScreen()->GetSelectionManager();
  const CConvoyHandle convoy = *trader->GetConvoys().begin();
  ASSERT_EQ(player.Reaches(AnchorPoint(*homeMarker)), homeMarker);
  player.ClickAt(AnchorPoint(*homeMarker));
  EXPECT_EQ(selection->GetFirstConvoy(), convoy);

  // The chart dragged with the right button until the nearest other town the player knows is
  // in view; a right click on it sends the convoy there; time runs fast while Space is held,
  // until the convoy lies there and its anchor count has risen.
  CSeekarteStadt* target = nullptr;
  int nearest = 1 << 30;
  const CMapPos from = home.Get()->GetPos();
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    CSeekarteStadt* marker = chart->FindTownMarker(town);
    if (town == home || !marker || marker->GetKind() == CSeekarteStadt::kHidden) return;
    const CMapPos at = town.Get()->GetPos();
    const int distance = std::abs(at.x - from.x) + std::abs(at.y - from.y);
    if (distance < nearest) nearest = distance, target = marker;
  });
  ASSERT_NE(target, nullptr);
  const NPlexa::CPoint middle{512, (26 + 608) / 2};
  const auto inView = [&] {
    const NPlexa::CPoint p = PicturePoint(*target);
    return target->IsVisible() && p.x > 40 && p.x < 984 && p.y > 60 && p.y < 580;
  };
  for (int stroke = 0; stroke < 12 && !inView(); ++stroke) {
    // A stroke moves the view three times as far as the mouse. It starts on land where it can:
    // a right press on the sea sends the selected convoy there (the order to the town below
    // replaces it).
    const CMapPos at = target->m_town.Get()->GetPos();
    const NPlexa::CPoint origin = chart->GetViewOrigin();
    const NPlexa::CPoint away{at.x - origin.x - middle.x, at.y - origin.y + 26 - middle.y};
    const NPlexa::CPoint move{std::clamp(-away.x / 3, -300, 300), std::clamp(-away.y / 3, -200, 200)};
    const auto onChart = [&](NPlexa::CPoint p) { return player.Reaches(p) == chart->GetChart(); };
    std::optional<NPlexa::CPoint> start;
    for (int y = 240; y < 560 && !start; y += 8)
      for (int x = 340; x < 700 && !start; x += 8)
        if (onChart({x, y}) && !GetNavData()->IsSea(CMapPos(int16_t(origin.x + x), int16_t(origin.y + y - 26))))
          start = NPlexa::CPoint{x, y};
    for (int y = 240; y < 560 && !start; y += 8)
      if (onChart({512, y})) start = NPlexa::CPoint{512, y};
    ASSERT_TRUE(start);
    player.Drag(*start, *start + move);
    program.Frames(1);
  }
  ASSERT_TRUE(inView()) << "the chart at " << chart->GetViewOrigin().x << "," << chart->GetViewOrigin().y;
  ASSERT_EQ(player.Reaches(PicturePoint(*target)), target);
  EXPECT_EQ(selection->GetFirstConvoy(), convoy) << "the drags kept the selection";
  const int32_t anchorsBefore = target->GetAnchorCount();
  player.ClickAt(PicturePoint(*target), play::CPlayHarness::RIGHT);
  program.Frames(3);
  ASSERT_NE(convoy.Get(), nullptr);
  EXPECT_NE(convoy.Get()->GetState(), SHIPSTATE_TOWN) << "the convoy sails";
  player.KeyDown(win::VK_SPACE);
  EXPECT_TRUE(GetSynchronisation().IsFastForward());
  program.Frames(4);
  program.Screenshot("voyage.png");
  EXPECT_TRUE(program.Until([&] { return target->GetAnchorCount() > anchorsBefore; }, 2000));
  player.KeyUp(win::VK_SPACE);
  EXPECT_FALSE(GetSynchronisation().IsFastForward());
  EXPECT_EQ(convoy.Get()->GetTownHandle(), target->m_town);
  EXPECT_EQ(homeMarker->GetAnchorCount(), 0);

  // A click on a town where the player's convoy lies enters it: the town page shows it in
  // place of the chart; Backspace leaves it for the chart.
  // A ship's marker may lie over the town's picture: the click goes where the town is reached.
  const std::optional<NPlexa::CPoint> onTown = PicturePointReaching(*target);
  ASSERT_TRUE(onTown);
  player.ClickAt(*onTown);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), target->m_town);
  program.Frames(1);
  EXPECT_TRUE(GetLightningView()->IsVisible());
  EXPECT_EQ(GetLightningView()->GetTown(), target->m_town);
  EXPECT_FALSE(chart->GetChart()->IsVisible());
  player.Press(win::VK_BACK);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  program.Frames(1);
  EXPECT_GT(program.Grab().Varied(), 100);
  EXPECT_TRUE(chart->GetChart()->IsVisible());

  // A question the world asks shows as one of the game menu's boxes; the game waits for the
  // answer and runs on after it. Return answers it with its first button.
  IWorldQuestions* questions = GetWorldServices().questions;
  ASSERT_TRUE(questions && questions == GetQuestionStore());
  questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  CGenericDialog* asked = AwaitBox(30);
  ASSERT_NE(asked, nullptr);
  ExpectReadable(asked);
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  const uint32_t askedAt = GetWelt().GetGameTime();
  program.Frames(5);
  EXPECT_EQ(GetWelt().GetGameTime(), askedAt);
  player.Press(win::VK_RETURN);
  EXPECT_TRUE(gameMenu->MessageBoxes().empty());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  program.Frames(5);
  EXPECT_GT(GetWelt().GetGameTime(), askedAt);
  // A yes or no question: Escape says no (the convoy keeps repairing), and the game goes on.
  questions->AddQuestion(35, convoy.GetValue(), 0, 0);
  CGenericDialog* repair = AwaitBox(30);
  ASSERT_NE(repair, nullptr);
  ASSERT_EQ(repair->ButtonCount(), 2);
  ExpectReadable(repair);
  player.Press(win::VK_ESCAPE);
  EXPECT_TRUE(gameMenu->MessageBoxes().empty());
  EXPECT_FALSE(gameMenu->IsLocked()) << "Escape answered the question, not opened the menu";
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  EXPECT_EQ(convoy.Get()->GetTownHandle(), target->m_town);

  // Escape opens the menu over the game, which stands still under it; "back to the game" rolls
  // the menu away, the game menu closes it and time runs again.
  player.Press(win::VK_ESCAPE);
  program.Frames(1);
  ASSERT_TRUE(gameMenu->IsLocked());
  ASSERT_TRUE(Menu()->IsOpen() && Menu()->IsInGame());
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  EXPECT_TRUE(GetGameScreen()->IsInputLocked());
  EXPECT_FALSE(gameMenu->GetInterfaceBar()->IsShown());
  const uint32_t stopped = GetWelt().GetGameTime();
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_BACK);
  EXPECT_TRUE(IsWood(program.Grab().At(90, 48)));  // the planks over the game
  EXPECT_EQ(GetWelt().GetGameTime(), stopped);
  ASSERT_TRUE(program.Until([&] { return !gameMenu->IsLocked(); }));
  EXPECT_FALSE(Menu()->IsOpen());
  EXPECT_FALSE(GetGameScreen()->IsInputLocked());
  EXPECT_TRUE(gameMenu->GetInterfaceBar()->IsShown());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  program.Frames(5);
  EXPECT_GT(GetWelt().GetGameTime(), stopped);
  EXPECT_FALSE(IsWood(program.Grab().At(90, 48)));

  // A quick save from that menu: the game stands still while it is saved, and the game menu
  // closes the menu once it has rolled away.
  const std::string saves = GetUserFiles().FilePath(USERFILE_SAVE);
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE);
  ASSERT_TRUE(program.Until([&] { return std::filesystem::exists(saves + "Quick save.cv2"); }, 10));
  const uint32_t savedTime = GetWelt().GetGameTime();
  ASSERT_TRUE(program.Until([&] { return !gameMenu->IsLocked(); }));
  EXPECT_FALSE(Menu()->IsOpen());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  ASSERT_TRUE(program.Until([&] { return GetWelt().GetGameTime() > savedTime; }, 20));

  // That save loaded over the running game from the same menu: the game's screens are taken
  // down and put up again on the chart, the bars wait until the menu has gone, and the game
  // runs on from the saved time. Each load writes its line to the game's log.
  const CLogCapture log;
  player.Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  ClickYes();  // the running game will be lost
  // While the menu is over the loaded game, the bars wait for it to go. (The game time has
  // moved on since the save, so the wait below ends with the load itself.)
  bool barUnderMenu = false;
  ASSERT_TRUE(program.Until(
      [&] {
        barUnderMenu = barUnderMenu || (gameMenu->IsLocked() && gameMenu->GetInterfaceBar() &&
                                        gameMenu->GetInterfaceBar()->IsShown());
        return GetWelt().GetGameTime() == savedTime;
      },
      600));
  ASSERT_TRUE(gameMenu->GetInterfaceBar());
  EXPECT_FALSE(barUnderMenu || (gameMenu->IsLocked() && gameMenu->GetInterfaceBar()->IsShown()));
  ASSERT_TRUE(program.Until([&] { return !gameMenu->IsLocked(); }));
  EXPECT_FALSE(Menu()->IsOpen());
  ASSERT_NE(GetGameScreen(), nullptr);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  ASSERT_NE(GetGameScreen()->GetSeaChartPage(), nullptr);
  EXPECT_NE(GetGameScreen()->GetSeaChartPage()->FindTownMarker(GetPlayerHandle().Get()->GetHomeTown()), nullptr);
  EXPECT_TRUE(gameMenu->GetInterfaceBar()->IsShown());
  program.Frames(5);
  EXPECT_GT(GetWelt().GetGameTime(), savedTime);
  EXPECT_GT(program.Grab().Varied(), 100);
  EXPECT_EQ(log.Count("Loading \"Quick save\" in the game: menu sequence"), 1u) << log.Text();

  // Leaving: the question saves, "yes" returns to the start menu and the game is gone, with a
  // question of the game still waiting.
  GetWorldServices().questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_LEAVE);
  ClickYes();
  RunUntil(GetStartMenu(), 100);
  ASSERT_EQ(program.server->CurrentClient(), GetStartMenu());
  EXPECT_EQ(GetWelt().GetGameTime(), 0u);
  EXPECT_TRUE(GetQuestionStore()->Questions().empty());
  EXPECT_EQ(GetWorldServices().questions, nullptr);
  EXPECT_FALSE(Menu()->IsInGame());

  // The quick save loaded from the start menu: 40 on the hourglass, and the game runs on.
  LoadQuickSave(CMainMenu::PAGE_MAIN);
  EXPECT_EQ(RunUntil(GetMainGame(), 5000), 40);
  ASSERT_EQ(program.server->CurrentClient(), GetMainGame());
  EXPECT_EQ(GetWelt().GetGameTime(), savedTime);
  EXPECT_EQ(GetPlayerHandle().Get()->GetHomeTown(), GetTownHandleByNumber(chosen));
  program.Frames(5);  // a tick is 800 ms at the first speed
  EXPECT_GT(GetWelt().GetGameTime(), savedTime);
  EXPECT_EQ(log.Count("Loading \"Quick save\": menu sequence"), 1u) << log.Text();

  // "Quit" over the game: the program ends with 0.
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_EXIT);
  ClickYes();
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
}

// The home ports' map on the set-up page: the picture of the Caribbean covers the whole map in
// its frame, pixel for pixel at the scale the towns' markers are placed in (the map's size over
// 4,864 x 3,840 map units), so that each marker stands where its town lies on the picture.
TEST_F(NewGameProgram, TheHomePortMapFillsItsFrameAtTheScaleOfItsMarkers) {
  ASSERT_TRUE(program.Start());
  program.Frames(3);
  ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME);
  ASSERT_TRUE(program.Until([&] { return Menu()->NewGameSetup() && !Menu()->Board()->IsBusy(); }));
  program.Frames(2);
  const CNewGameSetup* setup = Menu()->NewGameSetup();
  const NPlexa::CDrawable* map = Player().Find("SE_Map");
  ASSERT_NE(map, nullptr);
  const NPlexa::CRect r = map->AbsRect();
  // The picture as the data holds it.
  const NSkarnel::TextureHandle texture = g_pTextureMgr->LoadTexture("images/Minimap_BG.yor");
  ASSERT_NE(texture, 0u);
  const int w = int(g_pTextureMgr->GetWidth(texture)), h = int(g_pTextureMgr->GetHeight(texture));
  std::vector<uint32_t> picture(size_t(w) * size_t(h));
  ASSERT_TRUE(g_pTextureMgr->ReadPixels(texture, picture.data(), uint32_t(4 * w)));
  g_pTextureMgr->ReleaseTexture(texture);
  const auto pictureAt = [&](int x, int y) {
    return picture[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))] & 0xFFFFFF;
  };
  // The markers in the map's pixels, as the set-up places the towns (4,864 x 3,840 map units).
  std::vector<NPlexa::CPoint> markers;
  for (const StartTownEntry& town : setup->Towns())
    markers.push_back({r.left + town.position.x * r.AbsWidth() / 4864, r.top + town.position.y * r.AbsHeight() / 3840});
  const play::SPicture shot = program.Grab();
  int samples = 0, alike = 0;
  for (int y = r.top + 1; y < r.bottom - 1; y += 3)
    for (int x = r.left + 1; x < r.right - 1; x += 3) {
      if (std::any_of(markers.begin(), markers.end(),
                      [&](NPlexa::CPoint m) { return std::abs(m.x - x) <= 7 && std::abs(m.y - y) <= 7; }))
        continue;
      const uint32_t drawn = shot.At(x, y), source = pictureAt((x - r.left) * w / r.AbsWidth(), (y - r.top) * h / r.AbsHeight());
      bool near = true;
      for (int shift : {0, 8, 16}) near = near && std::abs(int(drawn >> shift & 0xFF) - int(source >> shift & 0xFF)) <= 40;
      ++samples;
      alike += near ? 1 : 0;
    }
  ASSERT_GT(samples, 1000);
  EXPECT_GT(alike, samples * 9 / 10) << "of " << samples << " places of the map, " << alike << " show the picture";
}
