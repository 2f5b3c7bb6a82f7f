/*
 * Exercises the goods store through its public calls: barrel and weapon changes that are clamped
 * to what fits, rejection of invalid ids, moving goods between stores, clearing, and loading
 * records of several layouts. The fixture pins the barrel size to 1000 internal units before each
 * test and restores the initial size afterwards, so every number below assumes that size.
 * ExpectedLoad recomputes the load apart from the store's running total, and several checks
 * compare the two after a change.
 */
#include <gtest/gtest.h>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/WarenLager.h"
#include "TownFixture.h"

namespace {
using NGoods::kMaxAmount;

class GoodsStore : public ::testing::Test {
 protected:
  void SetUp() override { NGoods::SetBarrelSize(1000); }
  void TearDown() override { NGoods::SetBarrelSize(NGoods::kInitialBarrelSize); }
  static int64_t ExpectedLoad(const CWarenLager& store) {
    // Each cannon counts as three barrels, so with 1000 units per barrel 10 cannons give 30,000.
    int64_t load = int64_t{store.GetWeaponCount(NGoods::KANONEN)} * 3 * 1000;
    // Goods ids run from 0 to 19; the invalid-id test uses 20 as the first id past them.
    for (uint8_t g = 0; g < 20; ++g) load += store.GetAmount(g);
    return load;
  }
};

TEST_F(GoodsStore, BarrelChangesAreClampedToWhatFits) {
  struct Case {
    int32_t start;  // internal units
    int32_t units;  // barrels to add
    int16_t moved;
    int32_t after;
  } cases[] = {
      {5500, -3, -3, 2500},                          // an ordinary removal
      {5500, -10, -5, 0},                            // more than held: minus what was held, truncated
      {kMaxAmount - 2500, 10, 2, kMaxAmount - 500},  // near the maximum only whole barrels that fit
      {kMaxAmount, 1, 0, kMaxAmount},
  };
  // A fresh store for each case, so one case leaves no goods for the next.
  for (const Case& c : cases) {
    CWarenLager store;
    store.AlterAmount(NGoods::HOLZ, c.start);
    EXPECT_EQ(store.AlterUnits(NGoods::HOLZ, c.units), c.moved) << c.start << " " << c.units;
    EXPECT_EQ(store.GetAmount(NGoods::HOLZ), c.after);
    // The running load must match the recomputed one after a clamped change as well.
    EXPECT_EQ(store.GetTotalLoad(), ExpectedLoad(store));
  }
}

TEST_F(GoodsStore, InvalidIdsReadZeroAndChangeNothing) {
  CWarenLager store;
  // An id one past the last good, a far larger one and weapon id 6 all give a zero change.
  EXPECT_EQ(store.AlterAmount(20, 500), 0);
  EXPECT_EQ(store.AlterUnits(255, 5), 0);
  EXPECT_EQ(store.AlterWeapons(6, 5), 0);
  EXPECT_EQ(store.GetAmount(20), 0);
  EXPECT_EQ(store.GetTotalLoad(), 0);
  // A negative request on an empty store is expected back as it was, not clamped to zero.
  EXPECT_EQ(store.GetFreeUnits(NGoods::HOLZ, -4), -4);
}

TEST_F(GoodsStore, WeaponsFitInTensOfShotAndCannonsCarryLoad) {
  CWarenLager store;
  store.SetWeaponCount(NGoods::MASSIVKUGELN, 32700);
  // 32700 plus 60 is 32760, the highest multiple of ten not above 32767, so only 60 of the 100
  // fit.
  EXPECT_EQ(store.GetFreeWeapons(NGoods::MASSIVKUGELN, 100), 60);
  EXPECT_EQ(store.AlterWeapons(NGoods::MASSIVKUGELN, 100), 60);

  EXPECT_EQ(store.AlterWeapons(NGoods::KANONEN, 10), 10);
  EXPECT_EQ(store.GetTotalLoad(), 30 * 1000);
  // Removing 25 from 10 cannons removes just the 10 held.
  EXPECT_EQ(store.AlterWeapons(NGoods::KANONEN, -25), -10);
  EXPECT_EQ(store.GetWeaponCount(NGoods::KANONEN), 0);
  EXPECT_EQ(store.GetTotalLoad(), 0);

  store.SetWeaponCount(NGoods::KANONEN, 0x8004);  // only 15 bits count
  EXPECT_EQ(store.GetWeaponCount(NGoods::KANONEN), 4);
  // Four cannons at three barrels each make 12,000 units.
  EXPECT_EQ(store.GetTotalLoad(), 12 * 1000);
}

TEST_F(GoodsStore, ClearKeepsWeaponsAndMovingKeepsBothLoadsTrue) {
  CWarenLager store;
  store.AlterWeapons(NGoods::KANONEN, 2);
  store.AlterAmount(NGoods::RUM, 7000);
  store.AddDailyProduction(NGoods::RUM, 300);
  // A negative change to a daily value that starts at zero is expected to return 0.
  EXPECT_EQ(store.AddDailyRawMaterials(NGoods::RUM, -50), 0u);

  CWarenLager target;
  target.AlterAmount(NGoods::RUM, kMaxAmount - 3000);
  // 7000 rum meet 3000 units of room: the target ends at the maximum and the source ends with no
  // rum.
  store.MoveAllGoodsTo(target);
  EXPECT_EQ(target.GetAmount(NGoods::RUM), kMaxAmount);
  EXPECT_EQ(target.GetTotalLoad(), kMaxAmount);
  EXPECT_EQ(store.GetAmount(NGoods::RUM), 0);
  EXPECT_EQ(store.GetTotalLoad(), ExpectedLoad(store));
  // Moving goods leaves the daily values in the source store.
  EXPECT_EQ(store.GetDailyProduction(NGoods::RUM), 300u);

  // Clear is expected to zero goods, load and daily values while weapon counts stay.
  store.Clear();
  EXPECT_EQ(store.GetWeaponCount(NGoods::KANONEN), 2);
  EXPECT_EQ(store.GetTotalLoad(), 0);
  EXPECT_EQ(store.GetDailyProduction(NGoods::RUM), 0u);
}

// The record of a store with some goods, weapons and daily values, in the layout of a version.
std::vector<uint8_t> OldRecord(uint32_t version) {
  // 400 bytes cover every layout: sixty 32-bit values, six 16-bit counts and at most 8 more bytes
  // come to no more than 264.
  std::vector<uint8_t> bytes(400);
  MemStream out(bytes.data(), bytes.size());
  if (version <= 1040) out.WriteU32(0xDEADBEEF);
  // Goods g gets g times 100 units, so goods 19 holds 1900 and all twenty sum to 19,000.
  for (uint32_t g = 0; g < 20; ++g) out.WriteU32(g * 100);
  for (uint32_t g = 0; g < 20; ++g) out.WriteU32(g);
  // The third array reads back as daily production, so goods 3 gives 6.
  for (uint32_t g = 0; g < 20; ++g) out.WriteU32(2 * g);
  for (uint16_t k = 0; k < 6; ++k) out.WriteU16(k);
  // Only versions 1048 to 1050 carry an extra word after the weapons; from 1052 on, the stored
  // load follows them.
  if (version >= 1048 && version <= 1050) out.WriteU32(0xDEADBEEF);
  if (version >= 1052) out.WriteU64(77);
  // Trimmed to what was written, so the loader has to consume every byte for the remaining count
  // to reach zero.
  bytes.resize(out.GetOffset());
  return bytes;
}

TEST_F(GoodsStore, LoadsEveryRecordLayout) {
  // One version per layout: leading word, extra word, neither, and stored load.
  for (uint32_t version : {1040u, 1049u, 1051u, 2000u}) {
    std::vector<uint8_t> bytes = OldRecord(version);
    MemStream in(bytes.data(), bytes.size());
    CWarenLager store;
    store.Load(in, version);
    EXPECT_EQ(in.GetRemaining(), 0u) << version;
    EXPECT_EQ(store.GetAmount(19), 1900);
    EXPECT_EQ(store.GetDailyProduction(3), 6u);
    EXPECT_EQ(store.GetWeaponCount(5), 5);
    // Old records carry no load and get it recomputed: 19,000 units plus five cannons.
    EXPECT_EQ(store.GetTotalLoad(), version >= 1052 ? 77 : 19000 + 15000) << version;
  }

  CWarenLager store;
  store.AlterAmount(NGoods::KAFFEE, 1234);
  store.AlterWeapons(NGoods::MUSKETEN, 8);
  CWarenLager copy;
  // Muskets add no load in the copy, so only the 1234 coffee units count.
  RoundTrip([&](MemStream& s) { store.Save(s); }, [&](MemStream& s) { copy.Load(s, 2000); });
  EXPECT_EQ(copy.GetAmount(NGoods::KAFFEE), 1234);
  EXPECT_EQ(copy.GetWeaponCount(NGoods::MUSKETEN), 8);
  EXPECT_EQ(copy.GetTotalLoad(), 1234);
}

TEST_F(GoodsStore, DamagedOrShortRecordsFailAndLeaveTheStore) {
  std::vector<uint8_t> bytes = OldRecord(2000);
  CWarenLager store;
  store.AlterAmount(NGoods::HANF, 5);
  {
    // One byte short of the full record must throw.
    MemStream in(bytes.data(), bytes.size() - 1);
    EXPECT_THROW(store.Load(in, 2000), CLoadExeption);
  }
  // Version 2000 has no leading word, so byte 3 lies inside the value of goods 0.
  bytes[3] = 0x80;  // goods 0 above the maximum
  MemStream in(bytes.data(), bytes.size());
  try {
    store.Load(in, 2000);
    FAIL();
  } catch (const CLoadExeption& e) {
    EXPECT_EQ(e.GetLine(), CWarenLager::kLineBadAmount);
  }
  // Neither failed load may change the goods already held.
  EXPECT_EQ(store.GetAmount(NGoods::HANF), 5);
}

}  // namespace
