/*
 * Checks that every registered event class reads its saved record and writes the same bytes back,
 * and that whole event tables survive a save and load. Each record is framed by RecordImage and
 * read through CEventBase::Read at load version 2000, so the per-class data in ClassRecords must
 * match each class's own layout exactly. The tests also cover randomly damaged tables, which must
 * either load or be refused. They check that single-instance classes refuse a second record and
 * that out-of-range statistics are refused, and they check what some classes do when they run.
 * Every test resets the event system before and after it runs, so events scheduled in one test
 * never reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/EventConvoyPatrol.h"
#include "Simulation/Events/EventConvoyTimer.h"
#include "Simulation/Events/EventNationTimers.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownState.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Random.h"
#include "../TestTypes.h"
#include "support/DamagedImages.h"

namespace {

// The serial defaults to 1, so the records in the table carry handles built by NHandle::Make
// rather than unset ones, except where NHandle::Unset is written explicitly.
uint32_t Handle(uint32_t type, uint32_t index, uint32_t serial = 1) { return NHandle::Make(type, index, serial); }

// One saved record of each registered class: its own data as a save game holds it.
struct SClassRecord {
  // The class byte written first in the image. The table must list ids in ascending order, because
  // the first test compares them with the registered ids collected by counting upward.
  uint8_t id;
  // Appends only the class's own data: RecordImage writes the id, the due time and the end byte
  // around it.
  std::function<void(MemStream&)> write;
};

// Writes each value as one byte, in list order.
void U8s(MemStream& s, std::initializer_list<uint8_t> values) {
  for (uint8_t v : values) s.WriteU8(v);
}

// A block of fixed size: 48 bytes, then 48 u32 values, then 12*19*4 = 912 u16 values, then the
// first index and the count. The statistics test passes a count of 13 to get a refusal.
void NationStatisticBlock(MemStream& s, uint16_t first, uint8_t count) {
  for (int i = 0; i < 48; ++i) s.WriteU8(static_cast<uint8_t>(i));
  for (int i = 0; i < 48; ++i) s.WriteU32(1000u + i);
  for (int i = 0; i < 12 * 19 * 4; ++i) s.WriteU16(static_cast<uint16_t>(i));
  s.WriteU16(first);
  s.WriteU8(count);
}

// Six fields derived from the seed, so the four player records written for class 21 differ from
// one another. The second field is always all ones.
void PlayerRecord(MemStream& s, uint32_t seed) {
  s.WriteU32(seed);
  s.WriteU32(0xFFFFFFFF);
  s.WriteU32(seed + 1);
  s.WriteU32(seed + 2);
  s.WriteU16(static_cast<uint16_t>(seed + 3));
  s.WriteU8(static_cast<uint8_t>(seed + 4));
}

// A function-local static built on the first call and shared by all tests. Id 11 is absent, and
// the first test requires every registered id to appear here.
const std::vector<SClassRecord>& ClassRecords() {
  static const std::vector<SClassRecord> records = {
      {0, [](MemStream& s) { s.WriteU32(Handle(2, 3)); s.WriteU32(Handle(1, 4)); s.WriteU32(5000); U8s(s, {2, 1, 2, 1}); }},
      {1, [](MemStream& s) { s.WriteU32(700); s.WriteU32(Handle(2, 1)); s.WriteU32(Handle(2, 2)); s.WriteU32(Handle(9, 3)); U8s(s, {1, 2}); }},
      {2, [](MemStream& s) {
         // The third handle is an unset handle of type 9, so the class must keep an unset handle
         // through a load and a save.
         s.WriteU32(Handle(1, 2)); s.WriteU32(Handle(9, 0)); s.WriteU32(NHandle::Unset(9));
         s.WriteI32(3000); s.WriteI32(3600); s.WriteU16(60); s.WriteU8(1); s.WriteU32(9000);
       }},
      {3, [](MemStream& s) { s.WriteU32(Handle(3, 7)); s.WriteU32(4000); s.WriteU16(4096); }},
      {4, [](MemStream& s) { s.WriteU32(Handle(8, 2)); }},
      {5, [](MemStream& s) { s.WriteU32(10); s.WriteU32(20); s.WriteU32(30); s.WriteU16(0); s.WriteU16(275); U8s(s, {4, 3}); }},
      {6, [](MemStream& s) { s.WriteU32(Handle(10, 5)); U8s(s, {7, 1}); }},
      {7, [](MemStream& s) { s.WriteU32(Handle(1, 9)); s.WriteU32(300); s.WriteU32(0xFFFFFFFF); s.WriteU8(4); }},
      {8, [](MemStream& s) { s.WriteU32(Handle(1, 9)); s.WriteU32(0x10); s.WriteU32(0x20); s.WriteU32(3); }},
      {9, [](MemStream& s) { for (uint32_t i = 0; i < 4; ++i) s.WriteU32(100 + i); for (uint32_t i = 0; i < 4; ++i) s.WriteU32(Handle(1, i)); }},
      {10, [](MemStream& s) { s.WriteU32(Handle(16, 1)); for (uint32_t i = 0; i < 6; ++i) s.WriteU32(6400 * (i + 2)); s.WriteU32(77); s.WriteU32(Handle(2, 6)); }},
      {12, [](MemStream& s) { s.WriteU32(2); }},
      {13, [](MemStream& s) { s.WriteU32(Handle(7, 3)); }},
      {14, [](MemStream& s) { U8s(s, {2, 0, 255}); }},
      {15, [](MemStream&) {}},
      {16, [](MemStream& s) { s.WriteU32(Handle(4, 8)); }},
      {17, [](MemStream& s) { s.WriteU32(5); s.WriteU32(Handle(4, 8)); }},
      {18, [](MemStream& s) { s.WriteU32(Handle(4, 9)); }},
      {19, [](MemStream& s) { s.WriteU32(Handle(1, 2)); s.WriteU8(2); }},
      {20, [](MemStream& s) { U8s(s, {1, 1, 0}); NationStatisticBlock(s, 0, 12); NationStatisticBlock(s, 12, 3); s.WriteU32(1234); }},
      {21, [](MemStream& s) {
         // The first two u16 values are the ones the statistics test pushes out of range; the four
         // player records are seeded with 0, 10, 20 and 30.
         s.WriteU16(3); s.WriteU16(2); s.WriteU16(1); s.WriteU8(1);
         for (uint32_t i = 0; i < 4; ++i) PlayerRecord(s, 10 * i);
       }},
      {22, [](MemStream& s) { s.WriteU32(Handle(16, 2)); s.WriteU32(Handle(5, 1)); s.WriteString("m_test"); }},
      {23, [](MemStream& s) { U8s(s, {1, 3}); }},
      {24, [](MemStream&) {}},
      {25, [](MemStream& s) { s.WriteU32(Handle(11, 4)); }},
      {26, [](MemStream& s) { s.WriteString("script"); }},
      {27, [](MemStream& s) { U8s(s, {0, 1, 5, 6}); }},
      {28, [](MemStream& s) { s.WriteU32(Handle(1, 3)); }},
      {29, [](MemStream& s) { s.WriteU32(Handle(16, 5)); s.WriteU32(40); s.WriteU32(10); s.WriteString("rt"); s.WriteU32(Handle(5, 2)); }},
      {30, [](MemStream& s) { s.WriteU32(Handle(1, 11)); }},
      {31, [](MemStream& s) { s.WriteU32(Handle(1, 11)); s.WriteU32(Handle(14, 12)); }},
      {32, [](MemStream& s) { s.WriteU32(Handle(1, 11)); s.WriteU8(3); s.WriteI32(-40); s.WriteU8(2); }},
      {33, [](MemStream&) {}},
      {34, [](MemStream&) {}},
  };
  return records;
}

// The bytes of one record as the event table stores it: id byte, u32 due time, class data, then
// CEventBase::kEndByte.
std::vector<uint8_t> RecordImage(const SClassRecord& record, uint32_t due) {
  return MemStream::SaveTwoPass([&](MemStream& s) {
    s.WriteU8(record.id);
    s.WriteU32(due);
    record.write(s);
    s.WriteU8(CEventBase::kEndByte);
  });
}

// Reads a single record at load version 2000. MemStream is built over the caller's vector, so the
// image must stay alive while the record is read.
std::unique_ptr<CEventBase> ReadRecord(std::vector<uint8_t>& image) {
  MemStream in(image.data(), image.size());
  return CEventBase::Read(in, 2000);
}

// The whole event system as one saved image; LoadSystem below replaces the current events with the
// contents of an image.
std::vector<uint8_t> SystemImage() {
  return MemStream::SaveTwoPass([](MemStream& s) { GetEventSystem().Save(s); });
}

void LoadSystem(std::vector<uint8_t>& image) {
  MemStream in(image.data(), image.size());
  GetEventSystem().Load(in, 2000);
}

// Resetting in both SetUp and TearDown keeps events scheduled by one test out of the next,
// including those that a failed assertion leaves behind.
class EventClassesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvents(); }
  void TearDown() override { ResetEvents(); }
};

}  // namespace

// Two checks. First, the set of registered classes equals the table. Second, each record reads
// back with its type and due time and writes out byte for byte.
TEST_F(EventClassesTest, EveryClassOfTheTableIsRegisteredAndSavesWhatItLoads) {
  std::vector<uint8_t> registered;
  for (uint8_t id = 0; id < CEventBase::kClassCount; ++id)
    if (id != CTestEvent::kClass && id != CTestEvent::kClass + 1 && CEventBase::CreateById(id)) registered.push_back(id);
  std::vector<uint8_t> expected;
  for (const SClassRecord& record : ClassRecords()) expected.push_back(record.id);
  EXPECT_EQ(registered, expected);

  for (const SClassRecord& record : ClassRecords()) {
    SCOPED_TRACE(int(record.id));
    // Due time 123 shows that the header's time reaches GetDueTime and is written out again.
    std::vector<uint8_t> image = RecordImage(record, 123);
    std::unique_ptr<CEventBase> event = ReadRecord(image);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->GetType(), record.id);
    EXPECT_EQ(event->GetDueTime(), 123u);
    // Write must reproduce the whole image: the id, the due time, the class data and the end byte.
    EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { event->Write(s); }), image);
  }
}

TEST_F(EventClassesTest, ATableOfEveryClassLoadsAndSavesTheSameAndDamagedCopiesAreRefusedCleanly) {
  // World time 50 and due times from 100 upward put every event in the future, each with its own
  // due time in table order.
  TestWorldTime() = 50;
  uint32_t due = 100;
  for (const SClassRecord& record : ClassRecords()) {
    std::vector<uint8_t> image = RecordImage(record, 0);
    // release hands ownership of the read event to the event system through Schedule.
    ReadRecord(image).release()->Schedule(due++);
  }
  std::vector<uint8_t> image = SystemImage();
  LoadSystem(image);
  // The loaded table must save to exactly the bytes it came from.
  EXPECT_EQ(SystemImage(), image);

  CRandom random;
  random.Seed(30);
  // Makes 4000 damaged copies from seed 30. A copy that loads must save and load again inside the
  // callback; a copy that does not load must be refused the way the helper accepts.
  ExpectDamagedImagesLoadOrAreRefused(image, 4000, random, [](std::vector<uint8_t>& damaged) {
    LoadSystem(damaged);
    // What loaded saves again and loads again.
    std::vector<uint8_t> again = SystemImage();
    LoadSystem(again);
  });
}

TEST_F(EventClassesTest, SingleInstanceClassesRefuseASecondRecordAndDamagedStatisticsAreRefused) {
  // The first record makes the instance; a second one in the same save is refused, and with
  // it the whole table.
  for (uint8_t id : {9, 20, 21, 27, 34}) {
    SCOPED_TRACE(int(id));
    ResetEvents();
    const auto& records = ClassRecords();
    // The dereference relies on each listed id having a record in the table.
    const SClassRecord& record = *std::find_if(records.begin(), records.end(), [&](const SClassRecord& r) { return r.id == id; });
    // Both images are built from the same record and differ only in their due times, 10 and 11.
    std::vector<uint8_t> first = RecordImage(record, 10), second = RecordImage(record, 11);
    std::unique_ptr<CEventBase> instance = ReadRecord(first);
    ASSERT_TRUE(instance);
    MemStream in(second.data(), second.size());
    // While the first instance exists, reading the second record fails with the EventBase load
    // failure.
    EXPECT_EQ(LoadFailure([&] { CEventBase::Read(in, 2000); }), "Simulation\\Events\\EventBase:90");
    // Destroying the first instance frees the class's single place, which the next line relies on.
    instance.reset();
    // Once the first has gone a record of the class loads again.
    EXPECT_TRUE(ReadRecord(second));
  }
  ResetEvents();
  // Statistics: a record count above 41, a record of zero days, a block of 13 samples.
  auto loadOne = [](uint8_t id, const std::function<void(MemStream&)>& write) {
    std::vector<uint8_t> image = RecordImage({id, write}, 5);
    MemStream in(image.data(), image.size());
    return LoadFailure([&] { CEventBase::Read(in, 2000); });
  };
  // A first field of 42 is above the limit of 41, and a second field of 0 is a record of zero
  // days; both give the same PlayerStatistic failure.
  EXPECT_EQ(loadOne(21, [](MemStream& s) { s.WriteU16(42); s.WriteU16(1); s.WriteU16(0); s.WriteU8(0); }),
            "Simulation\\Events\\EventPlayerStatistic:227");
  EXPECT_EQ(loadOne(21, [](MemStream& s) { s.WriteU16(2); s.WriteU16(0); s.WriteU16(0); s.WriteU8(0); }),
            "Simulation\\Events\\EventPlayerStatistic:227");
  // The first block declares 13 samples instead of at most 12.
  EXPECT_EQ(loadOne(20, [](MemStream& s) { U8s(s, {1, 0}); NationStatisticBlock(s, 0, 13); s.WriteU32(0); }),
            "Simulation\\Events\\EventNationStatistic:255");
  // A chain of a million flags asks for more blocks than the stream holds: refused before any
  // block is made.
  EXPECT_EQ(loadOne(20, [](MemStream& s) { s.WriteU8(1); for (int i = 0; i < 1000000; ++i) s.WriteU8(1); }),
            "Templates/MemStream:111");
}

TEST_F(EventClassesTest, OldClassesLoadRunOnceAndEnd) {
  // Classes 4 and 18 do nothing; classes 0 and 1 find no convoy in this world and end.
  TestWorldTime() = 1;
  // All four records are scheduled at tick 5 with world time 1. RunDue(5) runs them, and an empty
  // queue afterwards shows that none of them scheduled itself again.
  for (uint8_t id : {0, 1, 4, 18}) {
    const auto& records = ClassRecords();
    const SClassRecord& record = *std::find_if(records.begin(), records.end(), [&](const SClassRecord& r) { return r.id == id; });
    std::vector<uint8_t> image = RecordImage(record, 0);
    ReadRecord(image).release()->Schedule(5);
  }
  GetEventSystem().RunDue(5);
  EXPECT_EQ(GetEventSystem().GetFirst(), nullptr);
}

TEST_F(EventClassesTest, BeatenTreasureFleetsMakeTheNextOneLargerUpToFiveShips) {
  TestWorldTime() = 1;
  // A class 5 record with three u32 values of 1000, u16 values 0 and 250, and bytes 2 and 3.
  std::vector<uint8_t> image = RecordImage({5, [](MemStream& s) {
                                              for (int i = 0; i < 3; ++i) s.WriteU32(1000);
                                              s.WriteU16(0); s.WriteU16(250); U8s(s, {2, 3});
                                            }},
                                           0);
  ReadRecord(image).release()->Schedule(10);
  // Find(3) is dereferenced directly, so scheduling the record must have made nation 3's timers;
  // nation 2 gets none.
  CEventNationTimers& spain = *CEventNationTimers::Find(3);
  EXPECT_EQ(CEventNationTimers::Find(2), nullptr);
  // Each GrowFleet(3) adds one ship, from 3 up to the cap of 5. The fourth call leaves 5.
  for (uint8_t expected : {3, 4, 5, 5}) {
    CEventNationTimers::GrowFleet(3);
    EXPECT_EQ(spain.GetFleetSize(), expected);
  }
  // Growing another nation's fleet leaves this one at 5.
  CEventNationTimers::GrowFleet(1);
  EXPECT_EQ(spain.GetFleetSize(), 5);
}
