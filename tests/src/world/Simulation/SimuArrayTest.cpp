/*
 * Tests the simulation's slot tables through small test types. Fixed tables use serial-checked
 * handles and a free chain; dynamic tables keep their records after removal; pointer tables need
 * registered element types; local tables are indexed without serials. A positional use set and a
 * handle list are tested too. Helpers turn a table into its free chain, its save image, or the
 * failure text of a load, where an empty text means success. Damaged-image cases tie each broken
 * byte to the check line the load reports.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestTypes.h"

namespace {
template <class TTable>
std::vector<uint16_t> FreeChain(const TTable& table) {
  std::vector<uint16_t> chain;
  // Follows the free chain from its head; any index at or above the capacity ends it.
  for (uint16_t i = table.GetFreeHead(); i < table.GetCapacity(); i = table.GetNextSlot(i)) chain.push_back(i);
  return chain;
}

std::vector<uint8_t> SavedFixed(TestFixedTable& table) {
  return MemStream::SaveTwoPass([&](MemStream& s) { table.Save(s); });
}

// Loads into a fresh table and returns LoadFailure's text, which is empty when the load succeeds.
std::string LoadFixed(std::vector<uint8_t> image) {
  TestFixedTable table;
  MemStream in(image.data(), image.size());
  return LoadFailure([&] { table.Load(in, 2000); });
}
}  // namespace

TEST(SimuArrayFixed, FirstInsertGrowsByTheStepAndChainsTheNewSlotsAscending) {
  TestFixedTable table;
  const CTestHandle first = table.Insert();
  EXPECT_EQ(first.GetIndex(), 0);
  EXPECT_EQ(first.GetSerial(), 1);
  EXPECT_EQ(table.GetCapacity(), 32);
  std::vector<uint16_t> expected;
  for (uint16_t i = 1; i < 32; ++i) expected.push_back(i);
  // After the first insert, slot 0 is in use and slots 1 to 31 form the free chain in ascending
  // order.
  EXPECT_EQ(FreeChain(table), expected);

  TestFixedTable zeroStep(0);
  zeroStep.Insert();
  // A step of 0 still grows the table, to 16 slots.
  EXPECT_EQ(zeroStep.GetCapacity(), 16);
}

TEST(SimuArrayFixed, ReuseBumpsTheSerialSoOldHandlesGoStale) {
  TestFixedTable table;
  const CTestHandle first = table.Insert();
  table.Remove(first);
  EXPECT_EQ(table.Get(first), nullptr);
  const CTestHandle second = table.Insert();
  EXPECT_EQ(second.GetIndex(), first.GetIndex());
  EXPECT_EQ(second.GetSerial(), 2);
  EXPECT_EQ(table.Get(first), nullptr);
  EXPECT_NE(table.Get(second), nullptr);
  table.Remove(first);  // stale: does nothing
  EXPECT_NE(table.Get(second), nullptr);

  // 2047 further reuses of the slot bring its serial round to 0.
  CTestHandle last = second;
  // 2046 more remove-insert cycles take the serial from 2 to 2048, which wraps to 0. Serials
  // therefore count modulo 2048, and the index stays the same.
  for (int i = 0; i < 2046; ++i) {
    table.Remove(last);
    last = table.Insert();
  }
  EXPECT_EQ(last.GetSerial(), 0);
  EXPECT_EQ(last.GetIndex(), first.GetIndex());
  EXPECT_NE(table.Get(last), nullptr);
}

TEST(SimuArrayFixed, WalksNewestFirstAndAllowsRemovingBehindTheWalk) {
  TestFixedTable table;
  std::vector<CTestHandle> handles;
  for (int i = 0; i < 5; ++i) {
    handles.push_back(table.Insert());
    table.Get(handles.back())->m_iValue = i;
  }
  std::vector<int32_t> seen;
  for (CTestObject* o = table.First(); o;) {
    // Next is fetched before Remove, so removing the current object does not break the walk;
    // removing the even values leaves 3 and 1.
    CTestObject* next = table.Next(o->GetHandle());
    seen.push_back(o->m_iValue);
    if (o->m_iValue % 2 == 0) table.Remove(o->GetHandle());
    o = next;
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 3, 2, 1, 0}));
  seen.clear();
  for (CTestObject* o = table.First(); o; o = table.Next(o->GetHandle())) seen.push_back(o->m_iValue);
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 1}));
}

TEST(SimuArrayFixed, EmptyTableSavesNineBytes) {
  TestFixedTable table;
  EXPECT_EQ(SavedFixed(table), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 32, 0, 101}));
  table.Insert();
  table.Clear();
  // A cleared table saves the same nine bytes as a new one, and those bytes load without failure.
  EXPECT_EQ(SavedFixed(table), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 32, 0, 101}));
  EXPECT_EQ(LoadFixed({0, 0, 0, 0, 0xFF, 0xFF, 32, 0, 101}), "");
}

TEST(SimuArrayFixed, DamagedImagesFailAtTheirCheck) {
  // One object in slot 0 of a table of two: header, slot words, 1 + record, 0, end byte.
  TestFixedTable table(2);
  table.Insert();
  const std::vector<uint8_t> good = SavedFixed(table);
  ASSERT_EQ(good.size(), 8u + 8 + 1 + 8 + 1 + 1);
  // next0 is slot 0's word after the 8-byte header, and presence0 at 16 follows both slot words.
  // The record's handle starts at 17, presence1 at 25 follows the 8-byte record, and the end byte
  // is at 26.
  const size_t next0 = 8, presence0 = 16, handle0 = 17, presence1 = 25, end = 26;
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) { return Patched(good, changes); };
  std::vector<uint8_t> objectInFreeSlot = with({{presence1, 1}});
  // Slot 1 is marked as holding an object and an 8-byte record is inserted after its presence
  // byte, so a free slot carries an object.
  objectInFreeSlot.insert(objectInFreeSlot.begin() + presence1 + 1, {1, 0, 6, 0, 0, 0, 0, 0});
  struct Case {
    std::vector<uint8_t> image;
    const char* failure;
  } cases[] = {
      {good, ""},
      {with({{end, 100}}), "simulation/templates/SimuArrayFixed:121"},
      {with({{presence1, 2}}), "simulation/templates/SimuArrayFixed:114"},
      {with({{handle0, 1}}), "simulation/templates/SimuArrayFixed:110"},  // the object claims slot 1
      {with({{0, 0xFF}, {1, 0xFF}}), "simulation/templates/SimuArrayFixed:76"},
      {with({{next0, 0}, {next0 + 1, 0}}), "simulation/templates/SimuArrayFixed:117"},  // used chain loops
      {objectInFreeSlot, "simulation/templates/SimuArrayFixed:117"},
      {with({{presence0, 0}}), "simulation/templates/SimuArrayFixed:117"},  // used slot without object
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "Templates/MemStream:111"},
  };
  // Each image must fail at its listed check, or load when the expected text is empty.
  for (const Case& c : cases) EXPECT_EQ(LoadFixed(c.image), c.failure);
}

TEST(SimuArrayDyn, RemovedRecordsStayButAreNotPresent) {
  TestDynTable table;
  const TestRawHandle a = table.Insert();
  const TestRawHandle b = table.Insert();
  table.Get(a)->m_iValue = 11;
  table.Remove(a);
  EXPECT_EQ(table.Get(a), nullptr);
  EXPECT_NE(table.Get(b), nullptr);
  const TestRawHandle c = table.Insert();
  EXPECT_EQ(c.GetIndex(), a.GetIndex());
  // Reinsertion reuses the removed index, keeps the old field value 11 and writes the new handle.
  EXPECT_EQ(table.Get(c)->m_iValue, 11);  // the record keeps its fields
  EXPECT_EQ(table.Get(c)->m_Handle, c);
  EXPECT_EQ(table.First(), table.Get(c));
}

TEST(SimuArrayDyn, StopsGrowingAt0xFFFESlots) {
  TestDynTable table(0xFFF0);
  // Capacity stops at 0xFFFE. Once the table is full, an insert returns the unset handle until
  // slot 0xFFFD, serial 1, is freed and taken again.
  for (uint32_t i = 0; i < 0xFFFE; ++i) ASSERT_NE(table.Insert(), TestRawHandle()) << i;
  EXPECT_EQ(table.GetCapacity(), 0xFFFE);
  EXPECT_EQ(table.Insert(), TestRawHandle());
  EXPECT_EQ(table.GetCapacity(), 0xFFFE);
  const TestRawHandle last = TestRawHandle(NHandle::Make(6, 0xFFFD, 1));
  table.Remove(last);
  EXPECT_EQ(table.Insert().GetIndex(), 0xFFFD);
}

TEST(SimuArrayPointer, TakesOnlyElementsWithoutAHandle) {
  RegisterTestElementTypes();
  TestPointerTable table;
  auto* element = new CTestElement(1);
  const TestRawHandle handle = table.Insert(element);
  EXPECT_EQ(element->GetHandle(), handle);
  EXPECT_EQ(table.Get(handle), element);
  CTestElement owned(2, TestRawHandle(NHandle::Make(6, 3, 1)));
  // An element that already carries a handle is refused, and so is a null pointer.
  EXPECT_EQ(table.Insert(&owned), TestRawHandle());
  EXPECT_EQ(table.Insert(nullptr), TestRawHandle());
}

TEST(SimuArrayPointer, LoadNeedsARegisteredTypeThatMakesAnElement) {
  RegisterTestElementTypes();
  TestPointerTable table(1);
  table.Insert(new CTestElement(1));
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { table.Save(s); });
  // The type byte sits at 13, after the 8-byte header, one 4-byte slot word and the presence byte.
  const size_t type = 8 + 4 + 1;
  ASSERT_EQ(image[type], 1);
  image[type] = 7;
  MemStream in(image.data(), image.size());
  EXPECT_EQ(LoadFailure([&] { table.Load(in, 2000); }), "simulation/templates/SimuArrayPointer:53");
  EXPECT_EQ(table.GetCapacity(), 0);  // a failed load leaves the table empty
}

TEST(SimuArrayLocal, ChainsByIndexWithoutSerials) {
  TestLocalTable table(2);
  EXPECT_EQ(table.Insert(), 0);
  EXPECT_EQ(table.Insert(), 1);
  EXPECT_EQ(table.Insert(), 2);
  // With step 2, the third insert grows the table to 4 slots, and the freed index 1 is reused.
  EXPECT_EQ(table.GetCapacity(), 4);
  table.Remove(1);
  EXPECT_EQ(table.Insert(), 1);
  std::vector<uint16_t> walk;
  for (uint16_t i = table.First(); i != TestLocalTable::kNoSlot; i = table.Next(i)) walk.push_back(i);
  // The walk runs from the most recently inserted slot: 1, then 2, then 0.
  EXPECT_EQ(walk, (std::vector<uint16_t>{1, 2, 0}));
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { table.Save(s); });
  EXPECT_EQ(image.size(), 8u + 4 * 2 + 4 * 2 + 1);
  EXPECT_EQ(image.back(), 97);
}

TEST(SimuSetUse, TakesFreeEntriesOnceAndReleasesByPosition) {
  TestSetUse set;
  set.Add({10, 20}, 1);
  set.Add({30, 40}, 2);
  set.Add({10, 20}, 3);
  EXPECT_EQ(set.GetCount(), 3);
  EXPECT_GE(set.GetCapacity(), 3);
  STestPos pos{};
  EXPECT_TRUE(set.Take(2, pos));
  EXPECT_EQ(pos.x, 10);
  // A failed Take sets the position to −1, −1.
  EXPECT_FALSE(set.Take(2, pos));
  EXPECT_EQ(pos.x, -1);
  EXPECT_EQ(pos.y, -1);
  EXPECT_FALSE(set.Take(3, pos));
  // An index beyond the count releases the last entry at the position.
  set.Release(99, {10, 20});
  EXPECT_EQ(set.GetUse(2), 0);
  set.Release(0, {0, 0});
  EXPECT_EQ(set.GetUse(0), 0);

  set.Take(1, pos);
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { set.Save(s); });
  EXPECT_EQ(image, (std::vector<uint8_t>{3, 0, 10, 0, 20, 0, 1, 30, 0, 40, 0, 2, 10, 0, 20, 0, 3, 0, 1, 0, 35}));
  TestSetUse empty;
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { empty.Save(s); }), (std::vector<uint8_t>{0, 0, 35}));
  std::vector<uint8_t> bad = image;
  bad.back() = 36;
  MemStream in(bad.data(), bad.size());
  // Changing only the final byte makes the load fail at the set's end check.
  EXPECT_EQ(LoadFailure([&] { empty.Load(in); }), "Templates/SimuSetUse:192");
}

TEST(THandleList, KeepsOrderAndTurnsForeignHandlesUnset) {
  TestHandleList list;
  const TestRawHandle a(NHandle::Make(6, 5, 1)), b(NHandle::Make(6, 2, 9));
  list.Append(a);
  list.Append(b);
  // AddUnique refuses a handle already listed; the unset handle is added once and then removed.
  EXPECT_FALSE(list.AddUnique(a));
  EXPECT_TRUE(list.AddUnique(TestRawHandle()));
  EXPECT_TRUE(list.Remove(TestRawHandle()));
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { list.Save(s); });
  // The count byte is raised to 3 and a handle of another type is appended; it loads as unset
  // while a and b keep their order.
  image.insert(image.end(), {0xFF, 0xFF, 0x03, 0x00});  // a ship handle
  image[0] = 3;
  TestHandleList loaded;
  MemStream in(image.data(), image.size());
  loaded.Load(in);
  EXPECT_EQ(std::vector<TestRawHandle>(loaded.begin(), loaded.end()), (std::vector<TestRawHandle>{a, b, TestRawHandle()}));

  // A count of 0xFFFFFFFF, and a count of 2 followed by a single byte, must both fail.
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, std::vector<uint8_t>{2, 0, 0, 0, 1}}) {
    MemStream damaged(bad.data(), bad.size());
    EXPECT_NE(LoadFailure([&] { loaded.Load(damaged); }), "");
  }
}

TEST(TableSaves, LoadBackToTheSameBytes) {
  for (const STableKind& kind : TableKinds()) {
    SCOPED_TRACE(kind.name);
    std::vector<uint8_t> image = kind.makeImage();
    ASSERT_GT(image.size(), 12u);
    // Each kind's image must load and save back to the same bytes.
    EXPECT_EQ(kind.loadAndSave(image, false), image);
  }
}
