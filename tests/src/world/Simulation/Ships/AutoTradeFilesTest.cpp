// Route files and the route's block in the save game.

#include <filesystem>
#include <fstream>

#include "AutoTradeFixture.h"
#include "Base/UserFiles.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Random.h"

namespace {
// Adds to the route fixture some file helpers and a check of whether a route keeps its rules.
class AutoTradeFiles : public AutoTradeFixture {
 protected:
  void TearDown() override {
    // Removes this test's route file, so later runs do not start with it.
    std::filesystem::remove(Path());
    AutoTradeFixture::TearDown();
  }
  // One file per test: ctest runs the tests of this suite side by side in one user folder.
  static std::string Path() {
    // The file name comes from the running test's name.
    return GetUserFiles().FilePath(USERFILE_AUTOROUTE) + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           ".ahr";
  }
  static Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  static void WriteFile(const Bytes& bytes) {
    std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The serialised route, used to compare two routes byte by byte.
  Bytes RouteBytesOf(const CAutoTradeLogic& route) {
    return MemStream::SaveTwoPass([&route](MemStream& s) { route.SerializeRoute(s); });
  }
  // Whether the route keeps the model's rules.
  static bool Sound(const CAutoTradeLogic& route) {
    // A route is sound when the station count is within capacity and each station has a live town.
    // Each station's 20 slots must be a permutation of goods 0..19, every good state must be at
    // most 2, and the ordered goods must fill exactly the first CountOrdered slots. No current
    // station may be set.
    if (route.GetStationCount() > route.GetCapacity()) return false;
    for (uint8_t i = 0; i < route.GetStationCount(); ++i) {
      const CAutoTradeStation* s = route.GetStation(i);
      if (!s || !s->GetTown().Get()) return false;
      // Marks every good already seen, so a repeated good fails the check.
      bool seen[20] = {};
      for (uint8_t p = 0; p < 20; ++p) {
        const uint8_t g = s->GetGoodAt(p);
        if (g >= 20 || seen[g]) return false;
        seen[g] = true;
        if (s->GetGoodState(g) > 2) return false;
        if ((s->GetGoodState(g) == AUTOTRADE_GOOD_ORDERED) != (p < s->CountOrdered())) return false;
      }
    }
    return route.GetCurrentStation() == CAutoTradeLogic::kNone;
  }
};

TEST_F(AutoTradeFiles, ThreeStationsWriteTheDocumentedSizes) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  route.GetStation(1)->SetLoadOrder(3, -1, 45);
  route.GetStation(2)->SetRepair(true);
  // The file is four bytes longer than the route block and begins with 2000 as a little-endian
  // 16-bit value.
  EXPECT_EQ(RouteBytesOf(route).size(), 1285u);
  ASSERT_TRUE(route.WriteRouteFile(Path()));
  const Bytes file = ReadFile(Path());
  ASSERT_EQ(file.size(), 1289u);
  EXPECT_EQ(file[0] | file[1] << 8, 2000);
  // Writing leaves no ".tmp" file behind.
  EXPECT_FALSE(std::filesystem::exists(Path() + ".tmp"));

  // Read back: the same route, no current station, the running state untouched.
  CKonvoi& other = world->AddTraderConvoy(player, towns[3], {TYP_BRIGG});
  CAutoTradeLogic& copy = *other.GetAutoTradeRoute();
  EXPECT_EQ(copy.ReadRouteFile(Path()), CAutoTradeLogic::kReadUnchanged);
  Bytes expected = RouteBytesOf(route);
  // Byte 6 holds the current station, which a read route never has.
  expected[6] = CAutoTradeLogic::kNone;
  EXPECT_EQ(RouteBytesOf(copy), expected);
  // A load amount of -1 survives the round trip.
  EXPECT_EQ(copy.GetStation(1)->GetOrderValues(3).loadAmount, -1);
}

TEST_F(AutoTradeFiles, AFileThatCannotBeWrittenReportsFalse) {
  const CAutoTradeLogic& route = MakeRoute({0, 1});
  EXPECT_FALSE(route.WriteRouteFile(GetUserFiles().FilePath(USERFILE_AUTOROUTE) + "missing/folder/x.ahr"));
}

TEST_F(AutoTradeFiles, UnknownTownsAndOfficeOrdersWithoutAnOfficeAreDropped) {
  CAutoTradeLogic& route = MakeRoute({1, 2, 3});
  CAutoTradeStation& third = *route.GetStation(2);
  third.SetLoadFromOffice(4, 20);
  third.SetUnloadToOffice(7, 20);
  third.SetLoadOrder(9, 20, 50);
  route.SetGoodEnabled(7, false);
  ASSERT_TRUE(route.WriteRouteFile(Path()));
  // Town 1 becomes unknown, so its station is dropped and three stations become two.
  towns[1].Get()->ClearStateBits(NTownState::kKnown);
  CAutoTradeLogic& target = Route();
  SetRunning(0, AUTOTRADE_STATE_SAILING, CAutoTradeLogic::kNone, true);
  // Loading into a running route reports a change, clears the current station and leaves the route
  // inactive.
  EXPECT_EQ(target.LoadRouteFile(Path()), CAutoTradeLogic::kReadChanged);
  ASSERT_EQ(target.GetStationCount(), 2);
  EXPECT_EQ(target.GetStation(0)->GetTown(), towns[2]);
  EXPECT_EQ(target.GetCurrentStation(), CAutoTradeLogic::kNone);
  EXPECT_FALSE(target.IsActive());
  const CAutoTradeStation& kept = *target.GetStation(1);
  // Without an office in towns[3], the office orders for goods 4 and 7 fall back. Good 4 becomes
  // automatic, and good 7, which was disabled, becomes excluded. The ordered good 9 stays first.
  EXPECT_EQ(kept.GetGoodState(4), AUTOTRADE_GOOD_AUTOMATIC);
  EXPECT_EQ(kept.GetGoodState(7), AUTOTRADE_GOOD_EXCLUDED);
  EXPECT_EQ(kept.GetGoodState(9), AUTOTRADE_GOOD_ORDERED);
  EXPECT_EQ(kept.GetGoodAt(0), 9);

  // With the player's office in that town the orders stay.
  towns[1].Get()->SetStateBits(NTownState::kKnown);
  // With town 1 known again the station stays at index 2, and the new office keeps its office
  // order.
  ASSERT_NE(CreateKontor(player, towns[3]), nullptr);
  EXPECT_EQ(target.ReadRouteFile(Path()), CAutoTradeLogic::kReadUnchanged);
  EXPECT_EQ(target.GetStation(2)->GetGoodState(4), AUTOTRADE_GOOD_ORDERED);
}

TEST_F(AutoTradeFiles, DamagedFilesLeaveTheRouteUntouched) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  route.GetStation(0)->SetUnloadOrder(2, 5, 5);
  route.GetStation(1)->SetLoadFromOffice(11, 5);
  ASSERT_TRUE(route.WriteRouteFile(Path()));
  const Bytes good = ReadFile(Path());
  // Without an office in its town, station 1's office order is dropped on every reading.
  EXPECT_EQ(route.ReadRouteFile(Path()), CAutoTradeLogic::kReadChanged);
  EXPECT_EQ(route.GetStation(1)->GetGoodState(11), AUTOTRADE_GOOD_AUTOMATIC);
  // The baseline, taken after the office order has been dropped.
  const Bytes before = RouteBytesOf(route);

  // A failed read must leave the route's bytes unchanged. An accepted read must leave a sound
  // route. Reading the good file again then restores the baseline, and it reports a change because
  // the office order is dropped once more.
  const auto check = [&](const Bytes& file, const char* what) {
    WriteFile(file);
    const int32_t result = route.ReadRouteFile(Path());
    if (result == CAutoTradeLogic::kReadFailed) {
      EXPECT_EQ(RouteBytesOf(route), before) << what;
    } else {
      EXPECT_TRUE(Sound(route)) << what;
      // Back to the original for the next case.
      WriteFile(good);
      EXPECT_EQ(route.ReadRouteFile(Path()), CAutoTradeLogic::kReadChanged);
      EXPECT_EQ(RouteBytesOf(route), before);
    }
  };
  // The documented refusals, each alone.
  struct SDamage {
    size_t at;
    uint8_t value;
    const char* what;
  };
  // Each of these single-byte changes must be refused and must leave the route untouched.
  for (const SDamage d : {SDamage{0, 0xD1, "version"}, SDamage{4, 5, "count above capacity"},
                          SDamage{11, 3, "no permutation"}, SDamage{11 + 20, 3, "state above 2"},
                          SDamage{11 + 20 + 4, 2, "ordered goods not first"}}) {
    Bytes file = good;
    file[d.at] = d.value;
    WriteFile(file);
    EXPECT_EQ(route.ReadRouteFile(Path()), CAutoTradeLogic::kReadFailed) << d.what;
    EXPECT_EQ(RouteBytesOf(route), before) << d.what;
  }
  // Every cut file is refused, from the empty one to the one missing its last byte.
  for (size_t n : {size_t{0}, size_t{3}, size_t{4}, size_t{100}, good.size() - 1}) {
    WriteFile(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(route.ReadRouteFile(Path()), CAutoTradeLogic::kReadFailed) << n;
  }
  std::filesystem::remove(Path());
  // A missing file is refused as well.
  EXPECT_EQ(route.ReadRouteFile(Path()), CAutoTradeLogic::kReadFailed);

  // Mutations at random places.
  CRandom random;
  random.Seed(34);
  for (int i = 0; i < 2000; ++i) {
    Bytes file = good;
    // One to four random bytes are replaced. One time in eight the file is also cut to a random
    // shorter length, possibly zero.
    for (uint32_t k = random.Next() % 4 + 1; k > 0; --k) file[random.Next() % file.size()] = static_cast<uint8_t>(random.Next());
    if (random.Next() % 8 == 0) file.resize(random.Next() % file.size());
    check(file, "mutation");
  }
}

TEST_F(AutoTradeFiles, TheSaveBlockRoundTripsAndRefusesDamage) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  route.GetStation(2)->SetRepair(true);
  route.GetStation(1)->SetUnloadOrder(6, -1, 12);
  route.SetReequip(true);
  route.SetActive(true, 0);
  ASSERT_TRUE(route.IsActive());
  // The trip figure must survive the save block.
  SetTripFigure(CAutoTradeLogic::kSales, 4321);
  const Bytes saved = SaveBlock();
  LoadBlock(saved);
  // Saving the loaded block gives the same bytes, so nothing is lost or reordered.
  EXPECT_EQ(SaveBlock(), saved);
  EXPECT_TRUE(route.IsActive());
  EXPECT_EQ(route.GetFigure(CAutoTradeLogic::kSales, CAutoTradeLogic::kCurrent), 4321);

  // Through the convoy's goods record, which ends with the route.
  CConvoyGoods& goods = Convoy();
  const Bytes record = MemStream::SaveTwoPass([&goods](MemStream& s) { goods.Save(s); });
  Bytes copy = record;
  {
    MemStream in(copy.data(), copy.size());
    // The record is read back as version 2000.
    goods.Load(in, 2000);
  }
  EXPECT_EQ(MemStream::SaveTwoPass([&goods](MemStream& s) { goods.Save(s); }), record);

  const auto refused = [&](Bytes block, const char* what) {
    try {
      LoadBlock(block);
    } catch (const CLoadExeption&) {
      return;
    }
    ADD_FAILURE() << what;
  };
  const size_t r = RouteBytes();
  Bytes b = saved;
  // Three stations make 3 an invalid current index.
  b[6] = 3;
  refused(b, "current not below the count");
  b = saved;
  // Writes another convoy's handle at offset r, which must be refused.
  PutU32(b, r, CConvoyHandle::Make(31, 1).GetValue());
  refused(b, "another convoy");
  b = saved;
  b[1] = 2;
  refused(b, "count above capacity");
  b = saved;
  b[r + 5] = 7;
  refused(b, "state");
  // Cuts the block to every 13th length, starting at empty, and each cut must be refused.
  for (size_t n = 0; n < saved.size(); n += 13) refused(Bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(n)), "short");
  // A route on a convoy that is not the player's.
  CConvoyGoods& trader = world->AddTraderConvoy(world->AddTrader(0).GetHandle(), towns[1], {TYP_FLEUTE});
  Bytes other = MemStream::SaveTwoPass([&trader](MemStream& s) { trader.Save(s); });
  // The trader's record with its last byte set to 1 and the player's route block appended must be
  // refused, because the route would sit on a convoy that is not the player's.
  other.back() = 1;
  other.insert(other.end(), saved.begin(), saved.end());
  MemStream in(other.data(), other.size());
  EXPECT_THROW(trader.Load(in, 2000), CLoadExeption);
}
}  // namespace
