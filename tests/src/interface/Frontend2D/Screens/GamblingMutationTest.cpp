// Damaged screen files of the tavern's gambling tab never crash: mutated copies of the page,
// the card table, the outbid and stake panels and the rules window from a fixed seed are loaded
// by the page over a town with a tavern, played a few steps (the stake, the bid, a card, the
// rules opened and closed), drawn through the engine's null device and closed; a file that
// does not load or lacks a control throws the page's CException, nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Screens/Tavern/KartenTisch.h"
#include "Frontend2D/Screens/Tavern/KneipeGluecksspiel.h"
#include "plexa/PlexaFile.h"
#include "support/BuildTree.h"
#include "support/BuildingWorld.h"
#include "support/DamagedScreen.h"
#include "support/DamagedText.h"
#include "support/NullEngineWindow.h"
#include "support/TempTree.h"
#include "win/Time.h"

namespace fs = std::filesystem;

TEST(DamagedGamblingPage, ThePageLoadsItsDamagedScreensOrThrowsItsException) {
  CBuildingWorld world;  // reads the game's data files before the window takes the folder
  const CStadtHandle town = world.AddPlotTown(25).GetHandle();
  world.AddPlayer(500000);
  CGluecksspiel::SetCalendarClock([] { return 77u; });

  TempTree tree("damaged_gambling_page");
  const fs::path data = SourceDir() / "data";
  CopyInterfacePictures(tree.Root());
  NullEngineWindow window(tree.Root().string());
  ASSERT_TRUE(window.Ready());
  RegisterStartMenuDrawables();
  RegisterMainGameDrawables();
  uint32_t now = 0xFFFF0000u;
  win::SetTimeSource([&now] { return now; });

  const char* files[] = {CKneipeGluecksspiel::kScreenFile, CKartenTisch::kScreenFile, CKneipeGluecksspiel::kOutbidFile,
                         CKneipeGluecksspiel::kStakeFile, CKneipeGluecksspiel::kRulesFile};
  std::vector<std::string> intact;
  for (const char* file : files) {
    std::ifstream in(data / "scripts" / file, std::ios::binary);
    intact.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::mt19937 rng(7919);
  int loaded = 0, thrown = 0;
  for (int round = 0; round < 400; ++round) {
    const size_t k = size_t(round) % std::size(files);
    for (size_t i = 0; i < std::size(files); ++i)
      tree.Write(std::string("scripts/") + files[i], i == k ? Mutate(intact[i], rng) : intact[i]);
    NPlexa::CPlexaFile::ClearCache();
    auto* page = new CKneipeGluecksspiel;
    page->SetTown(town);
    try {
      page->Setup(nullptr);
      page->Continue();  // the stake
      page->Continue();  // the bid
      if (const CGluecksspielSpieler* player = page->Game().Player())
        for (const SKarte* card : player->hand) page->OnCardChosen(card);
      page->Continue();
      page->OpenRules();
      page->CloseRules();
      ++loaded;
    } catch (const CException&) {
      ++thrown;
    }
    for (int frame = 0; frame < 3; ++frame) {
      now += 700;
      window.Client().Render();
    }
    window.Client().GetWindowManager().MouseMove(NPlexa::CPoint{int(rng() % 800), int(rng() % 600)}, 0, 0);
    page->Close();
    delete page;
  }
  win::SetTimeSource({});
  CGluecksspiel::SetCalendarClock({});
  NPlexa::CPlexaFile::ClearCache();
  EXPECT_GT(loaded, 40);
  EXPECT_GT(thrown, 150);
}
