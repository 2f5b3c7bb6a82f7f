/*
 * Checks the save-game information block and the game switches. For the block it covers Reset, the
 * byte layout and round trip, limits on image lengths, Update reading the world, the view seam and
 * the logo file, and writing the logo file on load. It also checks that the goods vector checks
 * its index. The fixture points the documents and data folders at a temporary tree, so the logo
 * file, 0.bmp in the run folder, is written there. It drops the user files before and after, so
 * one test's folders do not carry into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/UserFiles.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Globals.h"
#include "Simulation/Goods.h"
#include "Synchronisation/Synchronisation.h"
#include "support/TempTree.h"
#include "support/WorldFakes.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A view that reports a shown town only when its town has an index, a fixed sea-chart position of
// 300 by 400, and the convoy set in its field.
class CFakeView : public IGameInfoView {
 public:
  bool GetShownTown(CStadtHandle& shown) override {
    shown = town;
    return town.GetIndex() != NHandle::kNoIndex;
  }
  void GetSeaChartPosition(uint16_t& x, uint16_t& y) override {
    x = 300;
    y = 400;
  }
  CConvoyHandle GetSelectedConvoy() override { return convoy; }
  CStadtHandle town;
  CConvoyHandle convoy;
};

// The user folders in a temporary tree; the game information and the view seam are reset
// afterwards.
class GameInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DOCUMENTS_DIR", (m_Tree / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_Tree / "data").c_str(), 1);
    DestroyUserFiles();
  }
  void TearDown() override {
    CGameInfo::SetView(nullptr);
    GetGameInfo().Reset();
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
  }
  static std::string LogoPath() { return GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp"; }
  static void WriteLogo(const Bytes& bytes) {
    std::ofstream(LogoPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static Bytes ReadLogo() {
    std::ifstream f(LogoPath(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  static Bytes Save(const CGameInfo& info) {
    return MemStream::SaveTwoPass([&](MemStream& s) { info.Save(s); });
  }
  // Loads with version 2000 and expects every byte to be consumed; writeLogo asks Load to write
  // the loaded logo to the logo file.
  static CGameInfo Load(Bytes bytes, bool writeLogo = false) {
    CGameInfo info;
    MemStream in(bytes.data(), bytes.size());
    info.Load(in, 2000, writeLogo);
    EXPECT_EQ(in.GetRemaining(), 0u);
    return info;
  }

  TempTree m_Tree{"gameinfo"};
};

CGameInfo Filled() {
  CGameInfo info;
  info.m_uDay = 17;
  info.m_uMonth = 3;
  info.m_uYear = 1612;
  info.m_sFirstName = u"Jos\u00e9";
  // The surname holds a character outside the basic plane, which takes two UTF-16 units: d'Ar, the
  // pair and ugo make 9 units.
  info.m_sSurname = u"d'Ar\U0001F30Augo";
  info.m_iGold = -12345;
  info.m_uLevel = 2;
  info.m_uRank = 16;
  info.m_uGameKind = 4;
  info.m_uAttribute = 3;
  info.m_uPlayTime = 3600 * 5 + 7;
  info.m_uViewX = 1200;
  info.m_uViewY = 65535;
  info.m_SelectedConvoy = CConvoyHandle::Make(7, 3);
  info.m_iTown = static_cast<int32_t>(CStadtHandle::Make(12, 1).GetValue());
  // False here is saved as a 1, meaning the level was fixed by a scenario.
  info.m_abChoices[CGameInfo::kChoiceLevel] = false;
  info.m_uFencingHelpCount = 2;
  info.m_Logo = {'B', 'M', 1, 2, 3};
  return info;
}
}  // namespace

TEST_F(GameInfoTest, ResetGivesTheDefaultsButKeepsTheDateAndTheSelection) {
  CGameInfo info = Filled();
  info.m_uStartTime = 5;
  info.m_sScriptFolder = "lua/config/scenario/x/";
  info.m_iStartTown = 9;
  info.Reset();
  // Reset restores the start time, script folder, start town, town, names, logo and choices, but
  // leaves the date and the selected convoy as they were.
  EXPECT_EQ(info.m_uStartTime, 149504000u);
  EXPECT_EQ(info.m_sScriptFolder, "lua/config/default/");
  EXPECT_EQ(info.m_iStartTown, -1);
  EXPECT_EQ(info.m_iTown, -1);
  EXPECT_TRUE(info.m_sFirstName.empty());
  EXPECT_TRUE(info.m_Logo.empty());
  EXPECT_TRUE(info.m_abChoices[CGameInfo::kChoiceLevel]);
  EXPECT_EQ(info.m_uYear, 1612);
  EXPECT_EQ(info.m_uDay, 17);
  EXPECT_EQ(info.m_SelectedConvoy, CConvoyHandle::Make(7, 3));
}

TEST_F(GameInfoTest, TheBlockHasItsLayoutAndLoadsBack) {
  const CGameInfo saved = Filled();
  const Bytes block = Save(saved);
  // 12 fixed bytes, names of 4 and 9 units with their zeros, the empty text, then 24 bytes
  // up to the logo, the logo and the second image's length.
  ASSERT_EQ(block.size(), 12 + 10 + 20 + 1 + 24 + (4 + 5) + 4u);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 12), (Bytes{17, 3, 0x4C, 0x06, 0xC7, 0xCF, 0xFF, 0xFF, 2, 16, 4, 3}));
  const size_t afterNames = 12 + 10 + 20 + 1;
  // Play time, block version 2001, view, selection, town, the fixed level, fencing help, 0.
  EXPECT_EQ(Bytes(block.begin() + afterNames + 4, block.begin() + afterNames + 8), (Bytes{0xD1, 0x07, 0, 0}));
  EXPECT_EQ(block[afterNames + 16], 12);  // the town's index
  EXPECT_EQ(block[afterNames + 20], 1);   // the level was fixed by a scenario
  EXPECT_EQ(block[afterNames + 24], 5);   // the logo's length

  const CGameInfo loaded = Load(block);
  EXPECT_EQ(loaded.m_uDay, 17);
  EXPECT_EQ(loaded.m_uMonth, 3);
  EXPECT_EQ(loaded.m_uYear, 1612);
  EXPECT_EQ(loaded.m_sFirstName, saved.m_sFirstName);
  EXPECT_EQ(loaded.m_sSurname, saved.m_sSurname);
  EXPECT_EQ(loaded.m_iGold, -12345);
  EXPECT_EQ(loaded.m_uLevel, 2);
  EXPECT_EQ(loaded.m_uRank, 16);
  EXPECT_EQ(loaded.m_uGameKind, 4);
  EXPECT_EQ(loaded.m_uAttribute, 3);
  EXPECT_EQ(loaded.m_uPlayTime, saved.m_uPlayTime);
  EXPECT_EQ(loaded.m_uViewX, 1200);
  EXPECT_EQ(loaded.m_uViewY, 65535);
  EXPECT_EQ(loaded.m_SelectedConvoy, saved.m_SelectedConvoy);
  EXPECT_EQ(loaded.m_iTown, saved.m_iTown);
  EXPECT_FALSE(loaded.m_abChoices[CGameInfo::kChoiceLevel]);
  EXPECT_EQ(loaded.m_uFencingHelpCount, 2);
  EXPECT_EQ(loaded.m_Logo, saved.m_Logo);
  // Saving what was loaded gives the same bytes.
  EXPECT_EQ(Save(loaded), block);
}

TEST_F(GameInfoTest, ImagesAreBoundedBeforeTheyAreTaken) {
  const Bytes block = Save(CGameInfo());
  // The default block has an empty logo, so its last 8 bytes are the two 4-byte image lengths, and
  // cutting them leaves everything before the logo.
  const size_t logoLength = block.size() - 8;
  struct SCase {
    const char* what;
    uint32_t logo, second, blockVersion;
    int32_t line;  // 0: loads
  };
  const SCase cases[] = {
      {"largest logo", 1048576, 0, 2001, 0},
      {"logo one byte too long", 1048577, 0, 2001, 214},
      {"second image one byte too long", 0, 1048577, 2001, 239},
      {"second image dropped", 0, 3, 2001, 0},
      {"a block of version 0 ends after the logo", 0, 0xFFFFFFFF, 0, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes(block.begin(), block.begin() + static_cast<ptrdiff_t>(logoLength));
    // The version offset is 12 fixed bytes, two empty names at 2 bytes each, 1 byte for the empty
    // text and 4 for play time: 21.
    const size_t versionAt = 12 + 2 + 2 + 1 + 4;
    // The version is written back little-endian.
    for (int i = 0; i < 4; ++i) bytes[versionAt + i] = static_cast<uint8_t>(c.blockVersion >> (8 * i));
    auto putU32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    putU32(c.logo);
    // Image bytes are appended only for cases that should load, so a failing case has to fail on
    // the length alone, before any image bytes are read.
    if (c.line == 0) bytes.resize(bytes.size() + c.logo, 0x42);
    // A version-0 block has no second image, so its length is not appended and the block ends
    // right after the logo.
    if (c.blockVersion != 0) {
      putU32(c.second);
      if (c.line == 0) bytes.resize(bytes.size() + c.second, 0x43);
    }
    try {
      const CGameInfo info = Load(bytes);
      EXPECT_EQ(c.line, 0);
      EXPECT_EQ(info.m_Logo.size(), c.logo);
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(e.GetLine(), c.line);
      EXPECT_STREQ(e.GetFile(), "Simulation/gameinfo");
    }
  }
}

TEST_F(GameInfoTest, UpdateReadsTheWorldTheViewAndTheLogoFile) {
  CFakeWorld fake;
  GetWelt().SetTime(CWelt::DateToTicks(9, 5, 1603) + 100);
  // The player is a fake trader with rank 5 and 777 money, and the date is 9 May 1603 plus 100
  // ticks, so the day still reads 9.
  fake.player = fake.AddTrader();
  fake.ranks[fake.player.GetValue()] = 5;
  fake.money[fake.player.GetValue()] = 777;
  CFakeView view;
  view.convoy = CConvoyHandle::Make(3, 1);
  CGameInfo::SetView(&view);
  WriteLogo({'B', 'M', 9});

  CGameInfo& info = GetGameInfo();
  info.Update();
  EXPECT_EQ(info.m_iGold, 777);
  EXPECT_EQ(info.m_uRank, 5);
  EXPECT_EQ(info.m_uDay, 9);
  EXPECT_EQ(info.m_uMonth, 5);
  EXPECT_EQ(info.m_uYear, 1603);
  // With no town shown, the town is -1 and the sea-chart position and selected convoy are taken
  // from the view.
  EXPECT_EQ(info.m_iTown, -1);
  EXPECT_EQ(info.m_uViewX, 300);
  EXPECT_EQ(info.m_SelectedConvoy, view.convoy);
  EXPECT_EQ(info.m_Logo, (Bytes{'B', 'M', 9}));

  // The town view: its town is kept and the sea chart's position stays as it was.
  view.town = CStadtHandle::Make(4, 2);
  info.m_uViewX = 11;
  info.Update();
  EXPECT_EQ(info.m_iTown, static_cast<int32_t>(view.town.GetValue()));
  EXPECT_EQ(info.m_uViewX, 11);

  // A logo too large to come back from a save is not carried.
  WriteLogo(Bytes(CGameInfo::kMaxLogoSize + 1, 7));
  info.Update();
  EXPECT_TRUE(info.m_Logo.empty());
}

TEST_F(GameInfoTest, LoadingWithTheLogoFlagWritesTheLogoFile) {
  WriteLogo({1});
  Bytes block = Save(Filled());
  Load(block, false);
  EXPECT_EQ(ReadLogo(), Bytes{1});
  Load(block, true);
  EXPECT_EQ(ReadLogo(), (Bytes{'B', 'M', 1, 2, 3}));
}

TEST(GameSwitches, LockingAndSavingTheSwitches) {
  CGlobals switches;
  // All six switches are on by default, which reads as 63.
  EXPECT_EQ(switches.GetSwitches(), 63u);
  switches.Set(CGlobals::kLevelUpMessages | CGlobals::kPlagues, false);
  switches.LockMessageSystem(true);
  // Locking hides kMessages without changing the saved switches, and unlocking brings it back.
  EXPECT_FALSE(switches.IsOn(CGlobals::kMessages));
  switches.LockMessageSystem(false);
  EXPECT_TRUE(switches.IsOn(CGlobals::kMessages | CGlobals::kLevelUpMessages));
  EXPECT_EQ(switches.GetSwitches(), 63u - CGlobals::kPlagues);

  Bytes bytes = MemStream::SaveTwoPass([&](MemStream& s) { switches.Save(s); });
  // The record is 16 bytes, with the switches in the first.
  EXPECT_EQ(bytes, (Bytes{59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A nonzero value at byte 4 must survive loading and saving again unchanged.
  bytes[4] = 9;
  CGlobals loaded;
  // Turning kPirates off first shows that the load overwrites every switch.
  loaded.Set(CGlobals::kPirates, false);
  MemStream in(bytes.data(), bytes.size());
  loaded.Load(in);
  EXPECT_EQ(loaded.GetSwitches(), 59u);
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { loaded.Save(s); }), bytes);
  // A short record fails before anything is taken.
  MemStream shortIn(bytes.data(), 15);
  // A 15-byte record is one byte short, so Load throws; afterwards the switches read 63.
  EXPECT_THROW(loaded.Load(shortIn), CLoadExeption);
  EXPECT_EQ(loaded.GetSwitches(), 63u);
}

TEST(GoodsVector, IndexIsChecked) {
  CGoods goods;
  // Ids 0 to 19 are valid, and a slot not yet set reads 0.
  goods[19] = 5;
  EXPECT_EQ(goods[19], 5);
  EXPECT_EQ(goods[0], 0);
  try {
    // Id 20 is out of range and throws a CException carrying the message below.
    goods[20];
    FAIL();
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CGoods::operator[] - invalid goods id");
  }
}
