// The nations' records and the captain table in the world section: saved, loaded and saved
// again they give the same bytes, and damaged records are refused only with load errors.

#include <gtest/gtest.h>

#include <vector>

#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Nation.h"
#include "Simulation/NationServices.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Random.h"
#include "Simulation/Towns/TownFlags.h"
#include "support/DamagedImages.h"
#include "support/NationWorld.h"

namespace {
// The fixture builds four nations with towns, traders, relations, convoy lists, transport counts,
// buccaneer times and captains, so that every part of the saved images carries data.
class NationSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // Captain services are connected before any tavern captain is created, and they are
    // disconnected in TearDown.
    GetCaptainServices().Connect();
    CHaendler& player = world.AddPlayer();
    for (uint8_t i = 0; i < 8; ++i) {
      // Towns go to nations i % 4, and towns 0, 3 and 6 become governor seats. Nation 1 ends with
      // towns 1 and 5 and two traders, as the first test reads back.
      CStadt& town = world.AddTown(i % 4);
      if (i % 3 == 0) town.SetStateFlags(NTownFlags::kGovernorSeat);
      town.AlterGoods(i, 30);
      world.AddTrader(i % 4);
    }
    CWelt& w = GetWelt();
    w.SetNationRelation(0, 2, CNation::kWar);
    w.SetNationRelation(1, 3, 0x81);
    for (uint8_t n = 0; n < 4; ++n) {
      CNation& nation = world.Nation(n);
      nation.DailyUpdate();
      nation.GetMilitaryConvoys().Append(CConvoyHandle::Make(n, 3));
      nation.GetTransports().Append(CConvoyHandle::Make(10 + n, 1));
      nation.GetTreasureFleets().Append(CConvoyHandle::Make(20 + n, 2));
      // The fifth count, 400, does not fit in one byte, so a count wider than 8 bits must survive
      // the round trip.
      const uint16_t counts[5] = {n, 1, 2, 3, 400};
      nation.AddTransportCounts(counts);
      // Nation n records its last buccaneer action against nation (n + 1) % 4 at 12345 × (n + 1).
      // Nation 1 gets 24690 against nation 2.
      nation.SetLastBuccAction((n + 1) % 4, 12345u * (n + 1));
      nation.SetMilitaryToBuild(n);
      nation.SetTownsLost(n * 2);
    }
    world.Nation(0).StartAnnexationTimer(2);
    // Captains for hire, one with a convoy's name, and a captive.
    const CStadtHandle town = *world.Nation(0).GetTowns().begin();
    for (uint8_t points = 0; points < 6; ++points) CreateTavernCaptain(town, points * 3, points, CCaptain::kDrawNames);
    // The captive gets fixed names instead of drawn ones. Its tavern NPC is removed, it is marked
    // captive with the level bits, and it joins the player's captain list.
    CCaptain* captive = CreateTavernCaptain(town, 9, 1, 0x0203);
    world.seams.npcs.Destroy(captive->GetTavernNpc());
    captive->TrainSkill();
    captive->SetLevels(CCaptain::kCaptiveMark | 2, 4, 1);
    player.GetPlayerData()->GetCaptains().Append(captive->GetHandle());
    // This captain is created and then destroyed, so the table holds a freed entry that the walk
    // must skip. That leaves 6 + 1 = 7 captains.
    CCaptain* gone = CreateTavernCaptain(town, 1, 0, CCaptain::kDrawNames);
    world.seams.npcs.Destroy(gone->GetTavernNpc());
    gone->Destroy();
  }
  void TearDown() override {
    // The world is reset before the captain services are disconnected, the reverse of SetUp's
    // order.
    GetWelt().Reset();
    GetCaptainServices().Disconnect();
  }

  // The images are made through SaveTwoPass, so each one is exactly as long as its save writes.
  static std::vector<uint8_t> WorldImage() {
    return MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Save(s); });
  }
  static std::vector<uint8_t> NationsImage() {
    return MemStream::SaveTwoPass([](MemStream& s) { GetNationServices().Save(s); });
  }
  static std::vector<uint8_t> CaptainsImage() {
    return MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Captains().Save(s); });
  }

  CNationWorld world;
};
}  // namespace

TEST_F(NationSave, TheWorldSectionWithNationsAndCaptainsComesBackByteForByte) {
  std::vector<uint8_t> first = WorldImage();
  MemStream in(first.data(), first.size());
  // The image is loaded as version 2000 and saved again, and the second save must match the first
  // byte for byte.
  GetWelt().Load(in, 2000);
  EXPECT_EQ(WorldImage(), first);
  // What was read is what was there.
  const CNation& nation = world.Nation(1);
  EXPECT_EQ(nation.GetRelationByte(3), 0x81);
  EXPECT_TRUE(world.Nation(2).IsAtWar(0));
  EXPECT_EQ(nation.GetTransportCount(CNation::kThisYear, 4), 400);
  EXPECT_EQ(nation.GetLastBuccAction(2), 24690u);
  EXPECT_EQ(nation.GetTownsLost(), 2);
  EXPECT_EQ(nation.GetNumTowns(), 2u);
  EXPECT_EQ(nation.GetTraders().GetCount(), 2u);
  EXPECT_NE(world.Nation(0).GetAnnexationTimerHandle(), CEventHandle());
  size_t captains = 0, captives = 0;
  GetWelt().Captains().WalkTakingNextAfter([&](CCaptainHandle handle) {
    ++captains;
    captives += handle.Get()->IsCaptive();
  });
  EXPECT_EQ(captains, 7u);
  EXPECT_EQ(captives, 1u);
}

TEST_F(NationSave, ARecordOfAnotherNationOrABadCaptainIsRefused) {
  std::vector<uint8_t> nations = NationsImage();
  MemStream whole(nations.data(), nations.size());
  GetNationServices().Load(whole, 2000);
  // Nation 0's record first names nation 0; the index byte sits behind its lists.
  std::vector<uint8_t> lists = MemStream::SaveTwoPass([&](MemStream& s) { world.Nation(0).Save(s); });
  // Nation 0's record ends in a fixed tail of 4+4+240+40+4+4+4+16+4+2 = 322 bytes behind its
  // lists. Its index byte is the one just before that tail, counted from the end of nation 0's
  // record, which opens the whole image.
  const size_t indexAt = lists.size() - (4 + 4 + 60 * 4 + 40 + 4 + 4 + 4 + 16 + 4 + 2) - 1;
  ASSERT_EQ(nations[indexAt], 0);
  nations[indexAt] = 1;
  MemStream wrong(nations.data(), nations.size());
  try {
    GetNationServices().Load(wrong, 2000);
    FAIL() << "a record of nation 1 read as nation 0";
  } catch (const CLoadExeption& e) {
    // Loading still throws on the changed index byte even though every other byte is valid.
    EXPECT_EQ(e.GetLine(), CNation::kLineWrongIndex);
  }

  // A captain's presence byte other than 0 and 1, and a skill level above 5.
  CCaptain record;
  record.SetPresent(true);
  record.SetHandle(CCaptainHandle::Make(0, 0));
  for (uint8_t damage : {0, 1}) {
    std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { record.Save(s); });
    // Byte 4 of the captain record is overwritten with 2, the first value outside 0..1, and byte
    // 13 with 6, the first value above 5.
    bytes[damage == 0 ? 4 : 13] = damage == 0 ? 2 : 6;
    MemStream in(bytes.data(), bytes.size());
    CCaptain read;
    try {
      read.Load(in, 2000);
      FAIL() << "damage " << int(damage);
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(e.GetLine(), damage == 0 ? CCaptain::kLineBadInUse : CCaptain::kLineBadLevel);
    }
  }
}

TEST_F(NationSave, DamagedNationAndCaptainRecordsLoadCleanlyOrThrowLoadErrors) {
  CRandom random;
  random.Seed(20250118);
  const std::vector<uint8_t> nations = NationsImage();
  // Each damaged copy of the nations image is loaded as version 2000. The helper expects each copy
  // either to load or to throw a load error.
  ExpectDamagedImagesLoadOrAreRefused(nations, 3000, random, [](std::vector<uint8_t>& image) {
    MemStream in(image.data(), image.size());
    GetNationServices().Load(in, 2000);
  });
  const std::vector<uint8_t> captains = CaptainsImage();
  ExpectDamagedImagesLoadOrAreRefused(captains, 3000, random, [](std::vector<uint8_t>& image) {
    MemStream in(image.data(), image.size());
    GetWelt().Captains().Load(in, 2000);
    // What loads works: every captain answers.
    GetWelt().Captains().WalkTakingNextAfter([](CCaptainHandle handle) { (void)handle.Get()->GetWages(); });
  });
}
