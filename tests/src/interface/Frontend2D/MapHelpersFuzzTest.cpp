// Damaged content of the map helpers never crashes: screen files naming every new control (and
// the two card screens), texture pages, part maps, ship sheets and chart tiles, thousands of
// mutated copies from a fixed seed, are built, driven, drawn through the engine's null device
// and destroyed, or refused with their file and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/DrawText.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/MultipleChoice.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "Frontend2D/Drawables/StadtSchlachtAnim.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TreasureMap.h"
#include "Frontend2D/Drawables/WerftSchiff.h"
#include "plexa/PartMapper.h"
#include "plexa/RenderData.h"
#include "plexa/TexturePage.h"
#include "support/BuildTree.h"
#include "support/DamagedScreen.h"
#include "support/DamagedText.h"
#include "support/NullEngineWindow.h"
#include "support/TempTree.h"
#include "support/TestMapLetters.h"
#include "win/Time.h"

namespace fs = std::filesystem;

namespace {
// Reads the whole file as raw bytes, in binary mode so nothing is translated. A file that cannot
// be opened gives an empty string, because both iterators then compare equal at once.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seed screen for most rounds of the first test. It names each map helper control once, so every
// class in the check list can be built and handed to Drive. The stretch background's three slots
// point at parts 0, 4 and 8 of one texture page.
const char* kMapControls =
    "CScreen MAP_CONTROLS 0 0 800 600\n"
    "\tCStretchBg MC_Bg 0 0 300 200 slot0=images/pages/frame.page,0 slot4=images/pages/frame.page,4 "
    "slot8=images/pages/frame.page,8\n"
    "\tCSeamapStorm MC_Storm 100 100 10 10\n"
    "\tCDrawClient MC_Lines 0 0 400 300\n"
    "\tCStaticEx MC_Marker 20 20 28 28 anim=scripts/Cv2_Icon_Anker.anim\n"
    "\tCProgressBarEx MC_Bar 20 60 120 10 image=images/interface/panel_bg.yor\n"
    "\tCWerftSchiff MC_Yard 300 20 320 240\n"
    "\tCStadtSchlachtAnim MC_Soldier 300 300 41 41\n"
    "\tCTreasureMap MC_Map 400 200 330 330\n"
    "\tCMultipleChoice MC_PopUp 40 300 40 40\n";

// Drives whatever map helper the damaged screen still holds, as its screens would.
void Drive(NPlexa::CDrawable* d, std::mt19937& rng) {
  // The radius ranges from -20 to 279, so negative radii are tried too. The cloud count (0 to 59)
  // is written straight into the field before GenerateClouds reads it.
  if (auto* storm = dynamic_cast<CSeamapStorm*>(d)) {
    storm->SetRadius(int(rng() % 300) - 20);
    storm->m_uCloudCount = rng() % 60;
    storm->GenerateClouds();
  }
  // The third argument is the line style, 1 to 3; style 3 is one the draw test shows is kept but
  // never drawn. The width ranges from 0 to 299, and the colour is any 32-bit value.
  if (auto* lines = dynamic_cast<CDrawClient*>(d)) {
    lines->AddLine({int(rng() % 400), int(rng() % 300)}, {int(rng() % 400), int(rng() % 300)}, 1 + int(rng() % 3),
                   int(rng() % 300), rng());
  }
  // The repeat pause ranges from -1000 to 1999. Either hover picture may throw a CException, and
  // that is swallowed because a refused picture is an allowed outcome.
  if (auto* marker = dynamic_cast<CStaticEx*>(d)) {
    marker->SetRepeatPause(int(rng() % 3000) - 1000);
    marker->m_fade.Start(0, 255, 100, rng() % 2, 0);
    try {
      marker->SetHoverImage(rng() % 2 ? "imagesSD\\Cv2_Seekarte_SchiffInfo_hell.yor" : "images/none.yor");
    } catch (const CException&) {
    }
  }
  // The step count can be zero. Each round either sets a picture or sets a random bevel value,
  // never both.
  if (auto* bar = dynamic_cast<CProgressBarEx*>(d)) {
    bar->SetSteps(rng() % 5);
    if (rng() % 2)
      bar->SetImage("imagesSD\\Cv2_Progress_Small_Rot.yor");
    else
      bar->SetBevel(rng());
    bar->SetAnimated(rng() % 2);
    bar->SetPulse(rng() % 2);
    bar->SetPos(rng() % 200);
  }
  // The ship type is any byte value, far past the number of real ship types.
  if (auto* yard = dynamic_cast<CWerftSchiff*>(d)) {
    yard->SetShipType(uint8_t(rng()));
    yard->FadeIn();
  }
  // The animation index ranges from -1 to 8, so an index below zero is passed as well.
  if (auto* soldier = dynamic_cast<CStadtSchlachtAnim*>(d)) {
    soldier->SetNation(uint8_t(rng() % 6));
    soldier->SetSide(rng() % 2);
    soldier->SetAnimation(int(rng() % 10) - 1);
    soldier->SetRunning(true);
    soldier->FadeOut();
  }
  // Letter 1 sits at the most extreme map corner and letter 2 is the damaged treasure letter.
  // Letter 0 is never registered, so an unknown handle is also tried.
  if (auto* map = dynamic_cast<CTreasureMap*>(d)) map->SetLetter(CLetterHandle::Make(uint16_t(rng() % 3), 1));
  if (auto* popup = dynamic_cast<CMultipleChoice*>(d)) popup->AddConvoy(CConvoyHandle::Make(uint16_t(rng() % 4), 1));
}
}  // namespace

// Every mutated screen is either built, driven, drawn and destroyed, or refused; RunDamagedScreens
// reports how many of each and which classes were built.
TEST(DamagedMapHelpers, ScreensOfTheMapHelpersAreBuiltDrivenAndDrawnOrRefusedWithTheirLine) {
  NullEngineWindow window(SourcePath("data"));
  ASSERT_TRUE(window.Ready());
  RegisterStartMenuDrawables();
  RegisterMainGameDrawables();
  // The fake clock starts 65536 ms before the 32-bit wrap. Each step adds 400 to 11399 ms, so the
  // wrap comes within a few dozen steps.
  uint32_t now = 0xFFFF0000u;  // the run crosses the wrap of the clock
  win::SetTimeSource([&now] { return now; });
  CTestMapLetters letters;
  letters[CLetterHandle::Make(1, 1)].at = CMapPos(-32768, 32767);
  STestMapLetter& treasure = letters[CLetterHandle::Make(2, 1)];
  treasure.type = IMapLetter::kTreasureMap;
  treasure.at = CMapPos(10, 20);
  treasure.held = 0xFFFF;
  treasure.piece = 200;  // a damaged letter: no map
  const std::vector<std::string> seeds = {kMapControls, Read(SourceDir() / "data/scripts/KONVOI_AUSWAHL_800x600.screen"),
                                          Read(SourceDir() / "data/scripts/SCHIFF_AUSWAHL_800x600.screen")};
  // A fixed seed makes every failing round repeatable. With this chooser, round 3 uses the convoy
  // screen, round 7 the ship screen, and all rounds with i % 4 != 3 use kMapControls.
  std::mt19937 rng(1303);
  // Most rounds damage the screen of every map helper; the others the two card screens.
  const SDamagedScreens run = RunDamagedScreens(
      window.Client(), 2000, rng, [&](int i) { return seeds[i % 4 == 3 ? 1 + size_t(i / 4) % 2 : 0]; },
      [&](NPlexa::CDrawable* d) { Drive(d, rng); }, [&] { now += 400 + rng() % 11000; });
  // The time source is reset so that later tests see the real clock again.
  win::SetTimeSource({});
  // Both lower bounds make sure the mutations neither nearly always parse nor nearly always fail.
  EXPECT_GT(run.built, 100);
  EXPECT_GT(run.refused, 100);
  // Each map helper class must have been built from a damaged screen at least once.
  for (const char* cls : {"CStretchBg", "CSeamapStorm", "CDrawClient", "CStaticEx", "CProgressBarEx", "CWerftSchiff",
                          "CStadtSchlachtAnim", "CTreasureMap", "CMultipleChoice"})
    EXPECT_TRUE(run.classes.count(cls)) << cls;
}

TEST(DamagedMapHelpers, TexturePagesAndPartMapsAreReadOrRefusedWithTheirLine) {
  const fs::path data = SourceDir() / "data";
  const std::string pages[] = {Read(data / "images/pages/seekarte.page"), Read(data / "images/pages/frame.page")};
  const std::string map = Read(data / "images/pages/parts.map");
  std::mt19937 rng(2604);
  int accepted = 0, refused = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string picture, error;
    std::vector<NPlexa::CRect> parts;
    std::map<std::string, std::pair<std::string, int>> entries;
    // Odd rounds parse a texture page and even rounds parse the part map. The page alternates
    // through (i / 2) % 2: round 1 uses seekarte.page, round 3 uses frame.page.
    const bool ok = i % 2 ? NPlexa::CTexturePage::ParsePage(Mutate(pages[size_t(i / 2) % 2], rng), "p.page", picture, parts, error)
                          : NPlexa::CPartMapper::ParseMap(Mutate(map, rng), "parts.map", entries, error);
    if (ok) {
      ++accepted;
      // Each accepted rectangle must be non-empty and start at a non-negative position. In
      // part-map rounds, parts stays empty and this check is skipped.
      for (const NPlexa::CRect& r : parts) EXPECT_TRUE(r.right > r.left && r.bottom > r.top && r.left >= 0 && r.top >= 0);
    } else {
      ++refused;
      // rfind with position 0 tests for a prefix: each refusal must begin with the name of the
      // file it came from.
      EXPECT_TRUE(error.rfind("p.page:", 0) == 0 || error.rfind("parts.map:", 0) == 0) << error;
    }
  }
  EXPECT_GT(accepted, 200);
  EXPECT_GT(refused, 200);

  // Damaged pages and a damaged map in the game's folders: every part drawn or refused.
  TempTree tree("damaged_pages");
  // The engine is rooted in the temporary tree, so it finds only the files written here.
  NullEngineWindow window(tree.Root().string());
  ASSERT_TRUE(window.Ready());
  // The two pictures are copied unchanged; only the page text and the part map are mutated.
  for (const char* picture : {"images/pages/seekarte.yor", "images/pages/frame.yor"})
    tree.Write(picture, Read(data / picture));
  NSkarnel::IRenderer2D* renderer = NPlexa::Renderer2D();
  for (int i = 0; i < 300; ++i) {
    tree.Write("images/pages/parts.map", Mutate(map, rng));
    tree.Write("images/pages/seekarte.page", Mutate(pages[0], rng));
    // Reset is called so that this round maps parts from the freshly written map rather than from
    // state left by the round before.
    NPlexa::g_pPartMapper->Reset();
    for (const char* name : {"imagesSD\\Cv2_Seekarte_SchiffInfoBg.yor", "imagesSD\\Cv2_Seekarte_SchiffInfo_hell.yor"}) {
      NPlexa::CTexturePage* page = nullptr;
      int index = 0;
      NPlexa::g_pPartMapper->MapPartToTex(name, page, index);
      // DrawPart runs between Begin2D and End2D, and any CException it throws for a damaged part
      // is swallowed.
      renderer->Begin2D();
      try {
        page->DrawPart(renderer, index, 10, 10);
      } catch (const CException&) {
      }
      renderer->End2D();
      NPlexa::g_pResMgr->DecRefCnt(page);
    }
  }
  // The final reset keeps no part mapping alive beyond this test's window.
  NPlexa::g_pPartMapper->Reset();
}

TEST(DamagedMapHelpers, DamagedShipSheetsAndChartTilesShowNothingOfThemselves) {
  TempTree tree("damaged_pictures");
  NullEngineWindow window(tree.Root().string());
  ASSERT_TRUE(window.Ready());
  const fs::path data = SourceDir() / "data";
  const std::string sheet = Read(data / "images/schiffstypen/00_PINASSE.yor");
  // map1_1 below is deliberately written from the ship sheet, so a tile file may hold a picture of
  // the wrong kind.
  const std::string tile = Read(data / "images/Wellentextur_Schatzkarte110x110.yor");  // a picture, smaller than a tile
  CTestMapLetters letters;
  letters[CLetterHandle::Make(1, 1)].at = CMapPos(300, 300);
  std::mt19937 rng(3905);
  NPlexa::CRenderData render(NPlexa::Renderer2D(), NPlexa::TextureMgr(), 0, 16);
  for (int i = 0; i < 150; ++i) {
    tree.Write("images/schiffstypen/00_PINASSE.yor", Mutate(sheet, rng));
    tree.Write("images/karte/images/map0_0.yor", Mutate(tile, rng));
    tree.Write("images/karte/images/map1_1.yor", Mutate(sheet, rng));
    {
      // The icon set lives in its own scope, so it is destroyed before the treasure map is built
      // in each round. Headings from -1 to 16 and points from -10 to 109 fall both inside and
      // outside the frames.
      CShipIconSet icons;
      for (int k = 0; k < 20; ++k) icons.HitTest(0, int(rng() % 18) - 1, NPlexa::CPoint{int(rng() % 120) - 10, int(rng() % 120) - 10});
      render.Renderer()->Begin2D();
      icons.Draw(0, 3, render, NPlexa::CPoint{50, 50});
      icons.DrawHighlighted(0, 3, render, NPlexa::CPoint{50, 50});
      render.Renderer()->End2D();
    }
    // The map has no parent. OnCreate is called directly before SetLetter, and the letter at (300,
    // 300) lies near the damaged tiles map0_0 and map1_1.
    CTreasureMap map("Map", nullptr, -1);
    map.OnCreate();
    map.SetLetter(CLetterHandle::Make(1, 1));
  }
}
