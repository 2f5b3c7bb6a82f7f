#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base/UserFiles.h"
#include "Map/NavTestData.h"
#include "Simulation/Events/EventPlayerPirates.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Globals.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Random.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Packer.h"
#include "Synchronisation/Synchronisation.h"
#include "Towns/TownFixture.h"
#include "support/DamagedImages.h"
#include "support/FakeMissions.h"
#include "support/TempTree.h"

namespace {
using Bytes = std::vector<uint8_t>;
using namespace std::string_view_literals;

// A damaged place of an image and the load error it must give.
struct SFault {
  size_t offset;
  std::string source;
  int32_t line;
};

// Builds the expected image of a game and notes where its separators and stand-ins lie.
struct SImage {
  Bytes bytes;
  std::vector<SFault> faults;

  void U8(uint8_t v) { bytes.push_back(v); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Add(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  void Add(std::string_view b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  void Separator(const char* source, int32_t line) {
    faults.push_back({bytes.size(), source, line});
    U8('{');
  }
  // A stand-in's form; its first byte changed is refused with (source, line).
  void StandIn(std::string_view form, const char* source, int32_t line) {
    faults.push_back({bytes.size(), source, line});
    Add(form);
  }
  void EmptyTable() { Add("\0\0\0\0\xFF\xFF\x20\0\x65"sv); }
};
constexpr std::string_view kEmptyHandler = "\0\0\0\0\xFF\xFF\0\0\0\0"sv;

// A game of three towns (one slot freed again) in the world's own town table, saved in the
// save folder of a temporary tree.
class SaveGameTest : public townfake::CTownFixture {
 protected:
  void SetUp() override {
    CTownFixture::SetUp();
    ::setenv("XDG_DOCUMENTS_DIR", (m_Tree / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_Tree / "data").c_str(), 1);
    DestroyUserFiles();
    m_pTowns = &world.Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>();
    sync.SetClockSource([this] { return now; });
    sync.SetFastForward(false);
    sync.SetSpeed(0);
    sync.ResetGame();
    GetGameInfo().Reset();
  }
  void TearDown() override {
    sync.ResetGame();
    sync.SetSpeed(0);
    sync.SetClockSource(nullptr);
    GetGameInfo().Reset();
    world.Towns().Uninstall();
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
    CTownFixture::TearDown();
    GetEventSystem().SetWorldClock([] { return GetWelt().GetGameTime(); });
  }

  void MakeGame() {
    sync.SetSpeed(2);
    sync.Resume();
    now += 1234;
    sync.Step();
    sync.Pause();
    world.SetTime(CWelt::DateToTicks(3, 4, 1601) + 77);
    world.SetReservedByte(9);
    for (int i = 0; i < 3; ++i) {
      CStadt& town = *m_pTowns->Insert().Get();
      // What every loaded town of the first 60 is given.
      town.SetStateBits(NTownState::kStandardBuildings);
      town.SetOwner(CHaendlerHandle::Make(static_cast<uint16_t>(i), 1));
      town.GetNpcs().Append(CNPCHandle::Make(static_cast<uint16_t>(10 + i), 2));
      town.AlterGoods(static_cast<uint8_t>(i), 5 + i);
      town.AlterSailors(40 * (i + 1));
      world.SetTownByNumber(town.GetHandle(), static_cast<uint8_t>(7 * i));
    }
    m_pTowns->Remove(world.GetTownByNumber(7));
    world.GetEventSource().InstallEventFilter(0x2004, m_Missions.Add("voyage"));
    CEventPlayerPirates* event = new CEventPlayerPirates;
    event->Schedule(time + 500);
    CGameInfo& info = GetGameInfo();
    info.m_sFirstName = u"Ana";
    info.m_sSurname = u"Rocha";
    info.m_uLevel = 2;
    GetGlobals().Set(CGlobals::kPlagues, false);
    // Fast-forward does not go into the save; the speed it interrupted does.
    sync.SetFastForward(true);
  }
  Bytes RawImage() {
    GetGameInfo().Update();
    return MemStream::SaveTwoPass([this](MemStream& s) { sync.SaveToStream(s); });
  }
  // Loads an image; a load error comes out as (source, line), success as ("", 0).
  std::pair<std::string, int32_t> LoadImage(Bytes image) {
    try {
      MemStream in(image.data(), image.size());
      sync.LoadFromStream(in, false);
    } catch (const CLoadExeption& e) {
      return {e.GetFile(), e.GetLine()};
    }
    return {"", 0};
  }
  static std::string SavePath(const std::string& name) { return GetUserFiles().FilePath(USERFILE_SAVE) + name + ".cv2"; }
  static std::string RunPath(const std::string& name) { return GetUserFiles().FilePath(USERFILE_RUN) + name; }
  static Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  static void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static void WriteSave(const std::string& name, const Bytes& raw) { WriteFile(SavePath(name), PackBuffer(raw)); }
  static std::vector<Bytes> TownRecords() {
    std::vector<Bytes> records;
    GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle town) {
      records.push_back(MemStream::SaveTwoPass([&](MemStream& s) { town->Save(s); }));
    });
    return records;
  }
  static int CountEvents() {
    int count = 0;
    for (CEventIterator events; events.Next();) ++count;
    return count;
  }
  void ExpectClearedGame() const {
    EXPECT_EQ(world.GetGameTime(), 0u);
    EXPECT_EQ(world.GetEventSource().GetCount(), 0);
    EXPECT_TRUE(world.Towns().IsEmpty());
    EXPECT_EQ(CountEvents(), 0);
    EXPECT_TRUE(GetGameInfo().m_sFirstName.empty());
    EXPECT_FALSE(sync.IsRunning());
  }

  CFakeMissions m_Missions;
  TempTree m_Tree{"savegame"};
  CWelt& world = GetWelt();
  CSynchronisation& sync = GetSynchronisation();
  SimuArrayFixed<CStadt, CStadtHandle>* m_pTowns = nullptr;
  uint32_t now = 90000;
};

TEST_F(SaveGameTest, AnEmptyGameIsEverySectionsEmptyFormInOrder) {
  world.SetTime(149504000 + 300);
  GetMapListAnchor().Place();
  const Bytes image = RawImage();

  SImage e;
  e.U32(2000);
  e.Add(MemStream::SaveTwoPass([](MemStream& s) { GetGameInfo().Save(s); }));
  e.U32(800);
  e.U32(sync.GetBattleTickLength());
  e.U32(0);
  e.U32(0);
  e.U32(0);
  e.Add(MemStream::SaveTwoPass([](MemStream& s) { GetMapListAnchor().Save(s); }));
  e.Separator("Synchronisation/synchronsub", 269);
  // The world: no event filters, the time, the reserved byte, 60 unset towns, no nations.
  e.Add("\0\0"sv);
  e.U32(149504000 + 300);
  e.U8(0);
  for (int i = 0; i < 60; ++i) e.U32(0x1FFFF);
  e.Separator("Simulation/welt", 206);
  for (int table = 0; table < 7; ++table) e.EmptyTable();
  e.StandIn(kEmptyHandler, "Simulation/SaveParts", 103);
  e.Separator("Simulation/welt", 242);
  e.faults.push_back({e.bytes.size(), "Simulation/WorldTable", 61});  // sea markers
  e.EmptyTable();
  e.StandIn("\0\0\0\0\0\0"sv, "Simulation/SaveParts", 104);
  e.Add("\0{"sv);  // the distance table of size 0
  e.Separator("Simulation/welt", 269);
  e.Separator("Synchronisation/synchronsub", 275);
  e.Add(MemStream::SaveTwoPass([](MemStream& s) { GetEventSystem().Save(s); }));
  e.Separator("Synchronisation/synchronsub", 281);
  e.EmptyTable();  // islands
  e.StandIn("\0\0\0\0"sv, "Simulation/SaveParts", 105);
  e.faults.push_back({e.bytes.size(), "Simulation/WorldTable", 61});  // storms
  e.EmptyTable();
  e.Add(kEmptyHandler);  // no letters
  e.U32(0);              // an empty chronicle
  e.Separator("Synchronisation/synchronsub", 303);
  e.StandIn("\0\0#\0\0#"sv, "Simulation/SaveParts", 107);
  e.Separator("Synchronisation/synchronsub", 310);
  e.StandIn("\0GLOBALS = {\n\n}\0"sv, "Simulation/SaveParts", 108);
  e.Add(kEmptyHandler);
  e.Separator("Synchronisation/synchronsub", 316);
  // The name tables: no names; a damaged person-name count is refused.
  e.StandIn("\0\0\0\0\0\0\0\0\0\0\xFF"sv, "Simulation/names", 167);
  e.Separator("Synchronisation/synchronsub", 322);
  e.StandIn("\0\0\0\0\0\0\0\0"sv, "Simulation/SaveParts", 110);
  e.Add("\x3F\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv);
  ASSERT_EQ(image, e.bytes);

  // Each separator or stand-in damaged fails with its own place.
  for (const SFault& fault : e.faults) {
    SCOPED_TRACE(fault.offset);
    Bytes damaged = image;
    damaged[fault.offset] ^= 0x40;
    EXPECT_EQ(LoadImage(damaged), std::make_pair(fault.source, fault.line));
  }
  EXPECT_EQ(LoadImage(image), std::make_pair(std::string(), 0));
}

TEST_F(SaveGameTest, SaveLoadSaveGivesTheSameFile) {
  MakeGame();
  const std::vector<Bytes> towns = TownRecords();
  ASSERT_EQ(towns.size(), 2u);
  ASSERT_TRUE(sync.SaveGame("voyage"));
  const Bytes first = ReadFile(SavePath("voyage"));

  sync.SetFastForward(false);
  ASSERT_TRUE(sync.LoadGame("voyage"));
  EXPECT_EQ(world.GetGameTime(), CWelt::DateToTicks(3, 4, 1601) + 77);
  EXPECT_EQ(world.GetDate(), (SDate{1601, 3, 4}));
  EXPECT_EQ(world.GetReservedByte(), 9);
  EXPECT_EQ(world.GetEventSource().GetMask(m_Missions.handles[0]), 0x2004u);
  EXPECT_EQ(TownRecords(), towns);
  EXPECT_TRUE(world.Towns().IsLive(world.GetTownByNumber(14)));
  EXPECT_EQ(world.GetTownByNumber(7).GetIndex(), 1);  // numbers keep their handles, even stale ones
  EXPECT_FALSE(world.Towns().IsLive(world.GetTownByNumber(7)));
  EXPECT_EQ(CountEvents(), 1);
  EXPECT_EQ(GetGameInfo().m_sSurname, u"Rocha");
  EXPECT_EQ(GetGameInfo().m_uLevel, 2);
  EXPECT_EQ(GetGlobals().GetSwitches(), 63u - CGlobals::kPlagues);
  EXPECT_EQ(sync.GetTickLength(), 80u);
  EXPECT_EQ(sync.GetPlayTime(), 1234u);
  EXPECT_FALSE(sync.IsRunning());

  ASSERT_TRUE(sync.SaveGame("voyage again"));
  EXPECT_EQ(ReadFile(SavePath("voyage again")), first);
}

TEST_F(SaveGameTest, VersionsAndTickLengthsAreChecked) {
  MakeGame();
  const Bytes image = RawImage();
  auto with = [&](size_t offset, uint32_t value) {
    Bytes b = image;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  const size_t infoSize = MemStream::SaveTwoPass([](MemStream& s) { GetGameInfo().Save(s); }).size();
  EXPECT_EQ(LoadImage(with(0, 1999)), std::make_pair(std::string("Synchronisation/synchronsub"), 231));
  EXPECT_EQ(LoadImage(with(4 + infoSize, 0)), std::make_pair(std::string("Synchronisation/synchronsub"), 236));
  EXPECT_EQ(LoadImage(with(8 + infoSize, 0)), std::make_pair(std::string("Synchronisation/synchronsub"), 236));

  // A later version loads, but the load screen's summary takes only its own.
  WriteSave("later", with(0, 2001));
  EXPECT_TRUE(sync.LoadGame("later"));
  CGameInfo summary;
  EXPECT_FALSE(sync.ReadSaveSummary("later", summary, false));
  WriteSave("current", image);
  EXPECT_TRUE(sync.ReadSaveSummary("current", summary, false));
  EXPECT_EQ(summary.m_sFirstName, u"Ana");
  EXPECT_EQ(summary.m_uYear, 1601);
  WriteSave("short", {0xD0, 0x07, 0});
  EXPECT_FALSE(sync.ReadSaveSummary("short", summary, false));
  EXPECT_FALSE(sync.ReadSaveSummary("missing", summary, false));
}

TEST_F(SaveGameTest, FailedLoadsLeaveAClearedGame) {
  MakeGame();
  Bytes image = RawImage();
  image.resize(image.size() - 3);
  WriteSave("cut", image);

  EXPECT_FALSE(sync.LoadGame("cut"));
  ExpectClearedGame();

  MakeGame();
  EXPECT_EQ(sync.LoadStep("cut"), 10);
  EXPECT_EQ(sync.LoadStep("cut"), 20);
  EXPECT_EQ(sync.LoadStep("cut"), -1);
  ExpectClearedGame();
  // The next load starts from its first step.
  WriteSave("whole", RawImage());
  for (int32_t progress : {10, 20, 30, 40}) EXPECT_EQ(sync.LoadStep("whole"), progress);
  EXPECT_EQ(world.GetGameTime(), 0u);  // the image was taken from a cleared game

  // A file that is no save, or whose packed data is damaged.
  WriteFile(SavePath("junk"), {1, 2, 3});
  EXPECT_FALSE(sync.LoadGame("junk"));
  EXPECT_EQ(sync.LoadStep("junk"), -1);
  EXPECT_FALSE(sync.LoadGame("nowhere"));

  // A table whose subsystem is missing cannot hold the towns of a save.
  MakeGame();
  ASSERT_TRUE(sync.SaveGame("towns"));
  world.Towns().Uninstall();
  EXPECT_FALSE(sync.LoadGame("towns"));
  EXPECT_EQ(LoadImage(RawImage()).second, 0);
  ASSERT_TRUE(sync.SaveGame("no towns"));
  m_pTowns = &world.Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>();
  EXPECT_TRUE(sync.LoadGame("no towns"));
}

TEST_F(SaveGameTest, TheLogoTravelsWithTheSave) {
  MakeGame();
  WriteFile(RunPath("0.bmp"), {'A'});
  ASSERT_TRUE(sync.SaveGame("logo"));
  WriteFile(RunPath("0.bmp"), {'C'});
  ASSERT_TRUE(sync.LoadGame("logo"));
  EXPECT_EQ(ReadFile(RunPath("0.bmp")), Bytes{'A'});
  // A logo chosen meanwhile ("1.bmp") takes its place after a load.
  WriteFile(RunPath("1.bmp"), {'B'});
  ASSERT_TRUE(sync.LoadGame("logo"));
  EXPECT_EQ(ReadFile(RunPath("0.bmp")), Bytes{'B'});
  EXPECT_FALSE(std::filesystem::exists(RunPath("1.bmp")));
}

TEST_F(SaveGameTest, NamesThatAreNoPlainFileNamesAreRefused) {
  MakeGame();
  for (const char* name : {"", "../escape", "sub/dir", ".hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(sync.SaveGame(name));
    EXPECT_FALSE(sync.LoadGame(name));
    EXPECT_EQ(sync.LoadStep(name), -1);
  }
  EXPECT_FALSE(std::filesystem::exists(m_Tree / "docs/Kestrand Entertainment/Corvala 2 Sarn/escape.cv2"));
  EXPECT_TRUE(sync.SaveGame("_crash_"));
}

// Damaged images (fixed seed): each either loads, and then saves again, or is refused with
// a load error; nothing crashes, leaks or reads out of bounds. The second run damages only the
// town records, with navigation data loaded, so that loaded towns take their slots on the chart.
TEST_F(SaveGameTest, DamagedImagesLoadCleanlyOrAreRefused) {
  const navtest::CInstalledChart chart(navtest::WallChart());
  MakeGame();
  const Bytes valid = RawImage();
  const Bytes towns = MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Towns().Save(s); });
  const auto load = [this](std::vector<uint8_t> image) {
    MemStream in(image.data(), image.size());
    sync.LoadFromStream(in, false);
    RawImage();
  };
  CRandom random;
  random.Seed(20240917);
  ExpectDamagedImagesLoadOrAreRefused(valid, 3000, random, load);

  const auto at = std::search(valid.begin(), valid.end(), towns.begin(), towns.end());
  ASSERT_NE(at, valid.end());
  const size_t begin = size_t(at - valid.begin());
  ExpectDamagedImagesLoadOrAreRefused(valid, 5000, random, load, begin, begin + towns.size());
}

// A town beyond the sea chart's slots (a table index above 254), or a town whose harbour and
// buildings have no reader in this program, makes the save one this program cannot keep: the
// load is refused and the game cleared.
TEST_F(SaveGameTest, TownsThisProgramCannotKeepAreRefused) {
  const navtest::CInstalledChart chart(navtest::WallChart());
  const auto townAt = [&](uint16_t index) {
    MakeGame();
    std::vector<CStadtHandle> made;
    while (made.empty() || made.back().GetIndex() < index) made.push_back(m_pTowns->Insert());
    for (CStadtHandle town : made)
      if (town.GetIndex() != index) m_pTowns->Remove(town);
    ASSERT_TRUE(world.Towns().IsLive(made.back()));
    ASSERT_TRUE(sync.SaveGame("far"));
  };
  townAt(254);
  ASSERT_TRUE(sync.LoadGame("far"));
  EXPECT_EQ(NavData().GetTownRouteCacheDimension(), 255);
  townAt(255);
  EXPECT_EQ(LoadImage(RawImage()), std::make_pair(std::string(CStadt::kSource), int32_t{CStadt::kLineNoTownSlot}));
  EXPECT_FALSE(sync.LoadGame("far"));
  ExpectClearedGame();

  MakeGame();
  ASSERT_TRUE(sync.SaveGame("towns"));
  const Bytes image = RawImage();
  SetTownSeams({});
  EXPECT_EQ(LoadImage(image), std::make_pair(std::string(CStadt::kSource), int32_t{CStadt::kLineNoPartReader}));
  EXPECT_FALSE(sync.LoadGame("towns"));
  ExpectClearedGame();
  // A game without towns needs no town readers.
  ASSERT_TRUE(sync.SaveGame("no towns"));
  EXPECT_TRUE(sync.LoadGame("no towns"));
  SetTownSeams({this, this, this, this, this, this, this});
}
}  // namespace
