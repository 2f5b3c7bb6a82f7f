// Saving and loading the current world: 60 towns in the world's town table, every other part
// as it stands (the empty forms of the parts whose subsystems are not there yet), the game's
// data files read from the source tree. The save folder is a temporary one. Then the world
// section of a world with traders, offices and 500 five-ship convoys on the real chart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/UserFiles.h"
#include "BenchTownWorld.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/ArchiveManager.h"
#include "support/BuildTree.h"
#include "support/ConvoyWorld.h"
#include "support/GameDataFiles.h"
#include "support/MailImage.h"

namespace {
using Bytes = std::vector<uint8_t>;

class CSaveWorld {
 public:
  CSaveWorld() : m_Folder(std::filesystem::temp_directory_path() / ("savebench_" + std::to_string(::getpid()))) {
    ::setenv("XDG_DOCUMENTS_DIR", (m_Folder / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    DestroyUserFiles();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    GetSynchronisation().ResetGame();
    m_pTowns = std::make_unique<benchtowns::CBenchWorld>(&GetWelt().Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>());
    GetWelt().SetTime(CSynchronisation::kDefaultStartTime + 90 * 256);
    GetMapListAnchor().Place();
    GetGameInfo().m_sFirstName = u"Ana";
    GetGameInfo().m_sSurname = u"Rocha";
  }
  ~CSaveWorld() {
    GetSynchronisation().ResetGame();
    m_pTowns.reset();
    GetWelt().Towns().Uninstall();
    DestroyUserFiles();
    std::filesystem::remove_all(m_Folder);
  }
  static Bytes Image() {
    GetGameInfo().Update();
    return MemStream::SaveTwoPass([](MemStream& s) { GetSynchronisation().SaveToStream(s); });
  }

 private:
  std::filesystem::path m_Folder;
  std::unique_ptr<benchtowns::CBenchWorld> m_pTowns;
};

// The raw image in its two passes.
void BM_SaveImage60Towns(benchmark::State& state) {
  CSaveWorld world;
  const size_t size = CSaveWorld::Image().size();
  for (auto _ : state)
    benchmark::DoNotOptimize(MemStream::SaveTwoPass([](MemStream& s) { GetSynchronisation().SaveToStream(s); }));
  state.counters["bytes"] = double(size);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_SaveImage60Towns)->Unit(benchmark::kMicrosecond);

// A whole save: the game information, the image, the packer and the file.
void BM_SaveGame60Towns(benchmark::State& state) {
  CSaveWorld world;
  for (auto _ : state)
    if (!GetSynchronisation().SaveGame("bench")) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveGame60Towns)->Unit(benchmark::kMicrosecond);

// The raw image read back: the game's reset, the data files a save does not hold (the
// navigation data among them), every section.
void BM_LoadImage60Towns(benchmark::State& state) {
  CSaveWorld world;
  Bytes image = CSaveWorld::Image();
  for (auto _ : state) {
    MemStream in(image.data(), image.size());
    GetSynchronisation().LoadFromStream(in, false);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_LoadImage60Towns)->Unit(benchmark::kMillisecond);

// The world section alone (the towns with it): the save's own part of a load.
void BM_LoadWorldSection60Towns(benchmark::State& state) {
  CSaveWorld world;
  Bytes section = MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Save(s); });
  for (auto _ : state) {
    MemStream in(section.data(), section.size());
    GetWelt().Load(in, CSynchronisation::kSaveVersion);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(section.size()));
}
BENCHMARK(BM_LoadWorldSection60Towns)->Unit(benchmark::kMicrosecond);

// The navigation data, which every load reads again from the data files and compares with
// the files it was checked and computed from.
void BM_NavDataLoad(benchmark::State& state) {
  CSaveWorld world;
  for (auto _ : state)
    if (!NavData_Load()) state.SkipWithError("no navigation data");
}
BENCHMARK(BM_NavDataLoad)->Unit(benchmark::kMillisecond);

// The navigation data read, checked and computed by a new object, as the first load of a run
// does it.
void BM_NavDataFirstLoad(benchmark::State& state) {
  CSaveWorld world;
  for (auto _ : state) {
    CNavData fresh;
    if (!fresh.Load()) state.SkipWithError("no navigation data");
  }
}
BENCHMARK(BM_NavDataFirstLoad)->Unit(benchmark::kMillisecond);

// A whole load from the file.
void BM_LoadGame60Towns(benchmark::State& state) {
  CSaveWorld world;
  if (!GetSynchronisation().SaveGame("bench")) state.SkipWithError("the save failed");
  for (auto _ : state)
    if (!GetSynchronisation().LoadGame("bench")) state.SkipWithError("the load failed");
}
BENCHMARK(BM_LoadGame60Towns)->Unit(benchmark::kMillisecond);
// The economy of the trader world (60 towns at their harbours, 61 traders, 140 offices) with
// 500 convoys of five ships: each trader's (and the player's) in their towns, at sea on the
// shared routes between towns, and at sea on courses of their own, with cargo and arms.
class CConvoySaveWorld {
 public:
  CConvoySaveWorld() {
    const CTraderWorld::SEconomy economy = m_World.AddEconomy();
    for (size_t i = 0; i < economy.towns.size(); ++i) {
      CStadt& town = *economy.towns[i].Get();
      town.SetPosition(m_Chart.positions[i].x, m_Chart.positions[i].y);
      town.InsertIntoList(&GetMapListAnchor());
    }
    NavData().ResizeTownRouteCache(59);
    for (int i = 0; i < 500; ++i) {
      const size_t t = static_cast<size_t>(i) % economy.towns.size();
      const CHaendlerHandle owner = i % 10 == 0 ? economy.player : economy.traders[t];
      CKonvoi& convoy = m_World.AddTraderConvoy(owner, economy.towns[t], {TYP_BRIGG, TYP_FLEUTE, TYP_KORVETTE,
                                                                         TYP_PINASSE, TYP_HANDELSFLEUTE});
      convoy.HireSailors(200);
      convoy.AddArms(NGoods::KANONEN, 30);
      convoy.AddGoods(static_cast<uint8_t>(i % 19), 100);
      if (i % 3 == 1) convoy.SailTo(m_Chart.positions[(t + 7) % economy.towns.size()]);
      if (i % 3 == 2) convoy.SailTo(CMapPos(static_cast<int16_t>(1900 + i), 1400));
    }
  }
  static Bytes Section() { return MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Save(s); }); }

 private:
  SGameDataFiles m_Data;
  CRealChart m_Chart;
  CConvoyWorld m_World;
};

void BM_SaveWorldSection500Convoys(benchmark::State& state) {
  CConvoySaveWorld world;
  const size_t size = CConvoySaveWorld::Section().size();
  for (auto _ : state) benchmark::DoNotOptimize(CConvoySaveWorld::Section());
  state.counters["bytes"] = double(size);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_SaveWorldSection500Convoys)->Unit(benchmark::kMicrosecond);

void BM_LoadWorldSection500Convoys(benchmark::State& state) {
  CConvoySaveWorld world;
  Bytes section = CConvoySaveWorld::Section();
  for (auto _ : state) {
    MemStream in(section.data(), section.size());
    GetWelt().Load(in, CSynchronisation::kSaveVersion);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(section.size()));
}
BENCHMARK(BM_LoadWorldSection500Convoys)->Unit(benchmark::kMicrosecond);


// A year of news: a player with 60 towns and, for each of 365 days, three chronicle entries
// and five letters in his mailbox (rats, a full town, a treasure map and two script letters
// with a paragraph each), about 2,900 elements as a year of play leaves them.
class CLetterYearWorld {
 public:
  CLetterYearWorld() {
    GetLetterHandler().Reset();
    CHaendler& player = m_World.AddPlayer();
    std::vector<CStadtHandle> towns;
    for (int i = 0; i < 60; ++i) towns.push_back(m_World.AddTown(static_cast<uint8_t>(i % 4)).GetHandle());
    const std::u16string paragraph(240, u'a');
    LetterHandler& letters = GetLetterHandler();
    for (uint32_t day = 0; day < 365; ++day) {
      GetWelt().SetTime(GetWelt().GetGameTime() + CWelt::kTicksPerDay);
      const CStadtHandle town = towns[day % towns.size()];
      letters.CreateAndGet(STownLetterRecord{{NLetterType::kChronicleEpidemic}, town});
      letters.CreateAndGet(SIndiansAttackRecord{{NLetterType::kChronicleIndiansAttackTown}, town, day});
      letters.CreateAndGet(SStormRecord{{NLetterType::kChronicleStorm}, day & 1});
      letters.CreateAndGet(SRatsRecord{{NLetterType::kRats}, town, {1, 2, 3, 4}});
      letters.CreateAndGet(STownLetterRecord{{NLetterType::kTownFull}, town});
      letters.CreateAndGet(SMapLetterRecord{{NLetterType::kTreasureMap}, 300, 300, {}});
      for (int32_t category : {1, 3})
        letters.CreateAndGet(SMissionLetterRecord{{NLetterType::kMission}, paragraph, u"A mission", day % 4, category});
    }
    m_uElements = letters.GetCount();
    (void)player;
  }
  ~CLetterYearWorld() { GetLetterHandler().Reset(); }
  static Bytes Block() { return mailimage::Save(); }
  uint32_t m_uElements = 0;

 private:
  CTraderWorld m_World;
};

void BM_SaveLettersYear(benchmark::State& state) {
  CLetterYearWorld world;
  const size_t size = CLetterYearWorld::Block().size();
  for (auto _ : state) benchmark::DoNotOptimize(CLetterYearWorld::Block());
  state.counters["bytes"] = double(size);
  state.counters["elements"] = double(world.m_uElements);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_SaveLettersYear)->Unit(benchmark::kMicrosecond);

void BM_LoadLettersYear(benchmark::State& state) {
  CLetterYearWorld world;
  Bytes block = CLetterYearWorld::Block();
  for (auto _ : state) mailimage::Load(block);
  state.counters["elements"] = double(world.m_uElements);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(BM_LoadLettersYear)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
