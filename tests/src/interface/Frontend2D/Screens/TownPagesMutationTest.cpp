// Damaged screen files of the town pages, the message book and the loans list never crash:
// thousands of mutated copies from a fixed seed are loaded by their own pages over a world of
// real buildings, driven and drawn through the engine's null device, and closed; a file that
// does not load or lacks a control throws the pages' CException, nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Screens/Buildings/BetriebInfo.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Frontend2D/Screens/Buildings/WohngebietDialog.h"
#include "Frontend2D/Screens/Convoys/BilanzKredite.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/PlexaFile.h"
#include "support/BuildTree.h"
#include "support/BuildingWorld.h"
#include "support/DamagedScreen.h"
#include "support/DamagedText.h"
#include "support/NullEngineWindow.h"
#include "support/TempTree.h"
#include "win/Time.h"

namespace fs = std::filesystem;

namespace {
// Reads the whole file in binary. A file that cannot be opened yields an empty string, because the
// stream iterator starts at its end.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page of one of the screen files, driven as its window drives it.
struct SSubject {
  // Path under scripts/: each round writes this file and the intact copy is read from the same
  // name.
  const char* file;
  // Each page is stored into the pointer before its Setup, so a throw during Setup still leaves it
  // for the loop to close and delete.
  std::function<void(CBaseControl*&)> open;  // makes the page and sets it up
  // Runs only when open returned without throwing.
  std::function<void(CBaseControl&)> drive;
};
}  // namespace

TEST(DamagedTownPages, EveryPageLoadsItsDamagedScreenOrThrowsItsException) {
  CBuildingWorld world;  // reads the game's data files before the window takes the folder
  CStadt& town = world.AddPlotTown(25);
  town.SetStateBits(NTownState::kFounded);
  town.InitRegion(0, 0, (1u << NGoods::RUM) | (1u << NGoods::ZUCKER));
  world.AddPlayer(500000);
  const CHaendlerHandle player = GetPlayerHandle();
  CreateKontor(player, town.GetHandle());
  town.GrantLicence(0);
  town.CreateBuilding(player, NGoods::RUM, false);
  town.CreateBuilding(player, NBuildings::kFirstResidential, false);
  town.CompleteAllHouses();
  const CHouseHandle rum = town.GetHouseList().FindFirst(NGoods::RUM);
  const CHouseHandle dwelling = town.GetHouseList().FindFirst(NBuildings::kFirstResidential);
  LoanOffer loan;
  loan.town = town.GetHandle();
  loan.creditor = player;
  loan.amount = 1000;
  // Schedules a loan from the player in this town 2560 units past the current game time, before
  // the pages are opened.
  CEventLoan::Schedule(loan, GetWelt().GetGameTime() + 2560);

  // The game's pictures and animation scripts beside the damaged screens.
  TempTree tree("damaged_town_pages");
  const fs::path data = SourceDir() / "data";
  CopyInterfacePictures(tree.Root());
  // The window's folder is the temporary tree that holds the pictures and receives the screen
  // files each round.
  NullEngineWindow window(tree.Root().string());
  ASSERT_TRUE(window.Ready());
  RegisterStartMenuDrawables();
  RegisterMainGameDrawables();
  // The clock wraps after 65536 ms. Each round adds 3 * 700 = 2100 ms, so the wrap falls in round
  // 31.
  uint32_t now = 0xFFFF0000u;  // the run crosses the wrap of the clock
  // The lambda reads now by reference, so every later change to now moves the engine's time.
  win::SetTimeSource([&now] { return now; });
  const CStadtHandle townHandle = town.GetHandle();
  // The inner lambda copies mode, house, type, the town handle and the player, so the returned
  // opener does not depend on this factory call.
  auto building = [&](int32_t mode, CHouseHandle house, uint8_t type) {
    return [=](CBaseControl*& page) {
      auto* p = new CBetriebInfo;
      page = p;
      p->SetBuilding(mode, townHandle, player, house, type);
      p->Setup(nullptr);
    };
  };
  // Every residential page shows the same dwelling with type 0; only the mode differs.
  auto residential = [&](int32_t mode) {
    return [=](CBaseControl*& page) {
      auto* p = new CWohngebietDialog;
      page = p;
      p->SetBuilding(mode, townHandle, player, dwelling, 0);
      p->Setup(nullptr);
    };
  };
  auto update = [](CBaseControl& page) { page.Update(); };
  // Shared by both palace files, so a damaged line file is reached through the same page as the
  // screen file. The town is set after Setup here, while building pages get their building before
  // it.
  auto palace = [&](CBaseControl*& page) {
    auto* p = new CSpielerPalast;
    page = p;
    p->Setup(nullptr);
    p->SetTown(townHandle);
  };
  auto loans = [](CBaseControl*& page) {
    page = new CBilanzKredite;
    page->Setup(nullptr);
  };
  // 13 subjects; round % 13 picks one, so 650 rounds give each subject 50 damaged copies.
  const std::vector<SSubject> subjects = {
      {"MessageBox_800x600.screen",
       [](CBaseControl*& page) {
         page = new CMessageBox;
         page->Setup(nullptr);
       },
       [](CBaseControl& page) {
         auto& book = static_cast<CMessageBox&>(page);
         book.SetDefaultText(u"No current mission.");
         book.AddMessage(1, u"War! <col:FF000078>England<col> and France are at war.", 0x10001, 0, 1);
         book.AddMessage(-1, u"The game has been saved.", 0, 1, 1);
         book.SetMode(CMessageBox::MODE_FAINT_ROSE);
         book.ShowBigNumber(true, u"7", 600);
       }},
      {CBetriebInfo::kOwnFile, building(0, rum, NGoods::RUM),
       [](CBaseControl& page) {
         auto& info = static_cast<CBetriebInfo&>(page);
         info.Update();
         info.OnWorkforceDown();
         info.OnWorkforceUp();
       }},
      {CBetriebInfo::kRivalFile, building(1, rum, NGoods::RUM), update},
      {CBetriebInfo::kTradeFile, building(3, rum, NGoods::RUM), update},
      {CBetriebInfo::kDemolishFile, building(4, rum, NGoods::RUM), update},
      {CWohngebietDialog::kOwnFile, residential(0), update},
      {CWohngebietDialog::kRivalFile, residential(1), update},
      {CWohngebietDialog::kTradeFile, residential(2), update},
      {CWohngebietDialog::kDemolishFile, residential(4), update},
      {CSpielerPalast::kScreenFile, palace, update},
      {CSpielerPalast::kLineFile, palace, update},
      {CBilanzKredite::kScreenFile, loans, update},
      {CBilanzKredite::kLineFile, loans, update},
  };
  const fs::path scripts = data / "scripts";
  std::vector<std::string> intact;
  // The intact texts are read once from the source data, so each round damages a fresh copy
  // instead of an earlier round's result.
  for (const SSubject& s : subjects) intact.push_back(Read(scripts / s.file));
  std::mt19937 rng(5612);
  int loaded = 0, thrown = 0;
  for (int round = 0; round < 650; ++round) {
    const size_t k = size_t(round) % subjects.size();
    for (size_t i = 0; i < subjects.size(); ++i)
      tree.Write(std::string("scripts/") + subjects[i].file, i == k ? Mutate(intact[i], rng) : intact[i]);
    // Cleared so the page parses the file just written instead of a copy cached in an earlier
    // round.
    NPlexa::CPlexaFile::ClearCache();
    CBaseControl* page = nullptr;
    try {
      subjects[k].open(page);
      subjects[k].drive(*page);
      ++loaded;
    } catch (const CException&) {
      ++thrown;
    }
    // Three 700 ms frames draw whatever is on screen, including a page left half built by a throw.
    for (int frame = 0; frame < 3; ++frame) {
      now += 700;
      window.Client().Render();
    }
    // rng() % 800 and rng() % 600 give points from 0..799 and 0..599. The fixed seed repeats them
    // from run to run, together with the mutations.
    window.Client().GetWindowManager().MouseMove(NPlexa::CPoint{int(rng() % 800), int(rng() % 600)}, 0, 0);
    // Deleting a null pointer does nothing.
    if (page) page->Close();
    delete page;
  }
  // Restores the real clock and clears the cache and names, so later tests see neither the fake
  // clock nor this run's files.
  win::SetTimeSource({});
  NPlexa::CPlexaFile::ClearCache();
  GetNames().Reset();
  // Both paths must actually be exercised: more than 80 of the 650 rounds loaded a page, and more
  // than 300 threw.
  EXPECT_GT(loaded, 80);
  EXPECT_GT(thrown, 300);
}
