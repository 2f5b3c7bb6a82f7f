/*
 * Checks the typed handle templates. Each handle packs a 32-bit value with the index in the low 16
 * bits, a type number from bit 16 and the serial in the top 11 bits. Its unset value is its type
 * shifted up, with an index of 0xFFFF. The tests also show three further things: a value of a
 * foreign type becomes the unset handle on assignment and on stream reads, failed dereferences
 * name the class, index and serial, and a handle resolves only through its class's registered
 * table when the serial matches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/TPtr.h"
#include "TestTypes.h"

namespace {
template <class H>
void ExpectTypedHandle(const char* name, uint8_t type, uint32_t unset) {
  SCOPED_TRACE(name);
  EXPECT_EQ(H::kType, type);
  EXPECT_EQ(H().GetValue(), unset);
  EXPECT_EQ(H::kUnset, unset);
  const H made = H::Make(0x1234, 0x7FF);
  // Serial 0x7FF shifted to bit 21 fills the top 11 bits as 0xFFE00000, so for CStadtHandle (type
  // 1) the whole value is 0xFFE11234.
  EXPECT_EQ(made.GetValue(), 0xFFE00000u | (uint32_t{type} << 16) | 0x1234u);
  EXPECT_EQ(made.GetIndex(), 0x1234);
  EXPECT_EQ(made.GetSerial(), 0x7FF);
}
}  // namespace

TEST(Handle, EveryTypedHandleHasItsTypeNumberAndUnsetValue) {
  ExpectTypedHandle<CStadtHandle>("CStadtHandle", 1, 0x1FFFF);
  ExpectTypedHandle<CConvoyHandle>("CConvoyHandle", 2, 0x2FFFF);
  ExpectTypedHandle<CSchiffHandle>("CSchiffHandle", 3, 0x3FFFF);
  ExpectTypedHandle<CNPCHandle>("CNPCHandle", 4, 0x4FFFF);
  ExpectTypedHandle<CMissionHandle>("CMissionHandle", 5, 0x5FFFF);
  ExpectTypedHandle<CIslandHandle>("CIslandHandle", 7, 0x7FFFF);
  ExpectTypedHandle<CCaptainHandle>("CCaptainHandle", 8, 0x8FFFF);
  ExpectTypedHandle<CHaendlerHandle>("CHaendlerHandle", 9, 0x9FFFF);
  ExpectTypedHandle<CKontorHandle>("CKontorHandle", 10, 0xAFFFF);
  ExpectTypedHandle<CSeaMarkerHandle>("CSeaMarkerHandle", 11, 0xBFFFF);
  ExpectTypedHandle<CUnwetterHandle>("CUnwetterHandle", 12, 0xCFFFF);
  ExpectTypedHandle<CBattleHandle>("CBattleHandle", 13, 0xDFFFF);
  ExpectTypedHandle<CHouseHandle>("CHouseHandle", 14, 0xEFFFF);
  ExpectTypedHandle<CLetterHandle>("CLetterHandle", 15, 0xFFFFF);
  ExpectTypedHandle<CEventHandle>("CEventHandle", 16, 0x10FFFF);
}

TEST(Handle, AValueOfAnotherTypeLeavesTheUnsetHandle) {
  const CStadtHandle town = CStadtHandle::Make(3, 9);
  CConvoyHandle convoy = CConvoyHandle::Make(1, 1);
  // Assigning a town handle to a convoy handle does not copy the value: the convoy handle becomes
  // its own unset value 0x2FFFF and resolves to null.
  convoy = town;
  EXPECT_EQ(convoy.GetValue(), 0x2FFFFu);
  EXPECT_EQ(convoy.Get(), nullptr);
  EXPECT_EQ(CConvoyHandle(town).GetValue(), 0x2FFFFu);
  EXPECT_EQ(CStadtHandle(town.GetValue()), town);

  CStadtHandle assigned;
  // Assign also unsets quietly for a raw value of another type, while AssignValue below throws and
  // leaves the handle as it was.
  assigned.Assign(CConvoyHandle::Make(2, 2).GetValue());
  EXPECT_EQ(assigned.GetValue(), 0x1FFFFu);
  assigned.Assign(town.GetValue());
  EXPECT_EQ(assigned, town);

  // 0x2FFFF carries type 2, so a town handle rejects it even though it is the convoy's unset
  // value.
  EXPECT_EQ(ThrownText([&] { assigned.AssignValue(0x2FFFF); }), "THandle::AssignValue - Bad value");
  EXPECT_EQ(assigned.GetValue(), 0x1FFFFu);
  assigned.AssignValue(town.GetValue());
  EXPECT_EQ(assigned, town);
}

TEST(Handle, MemoryReadCorrectsAForeignTypeAndReportsTheTypeRead) {
  // Read as little-endian words, FF FF 03 00 is 0x0003FFFF with type 3, which is foreign to a
  // convoy handle, so MemoryRead returns 3 and stores the convoy's unset value. 05 00 22 00 is
  // 0x00220005, whose bits give type 2, index 5 and serial 1, and it is kept. The lone trailing
  // byte cannot fill a third value, so the last read fails the load.
  std::vector<uint8_t> data = {0xFF, 0xFF, 0x03, 0x00, 0x05, 0x00, 0x22, 0x00, 0x01};
  MemStream in(data.data(), data.size());
  CConvoyHandle convoy;
  EXPECT_EQ(convoy.MemoryRead(in), 3);
  EXPECT_EQ(convoy.GetValue(), 0x2FFFFu);
  EXPECT_EQ(convoy.MemoryRead(in), 2);
  EXPECT_EQ(convoy.GetValue(), 0x00220005u);
  EXPECT_EQ(LoadFailure([&] { convoy.MemoryRead(in); }), "Templates/MemStream:111");
}

TEST(Handle, FailedAccessNamesTheClassIndexAndSerial) {
  // A default handle reports index 65535 and serial 0, the low and high parts of its unset value.
  EXPECT_EQ(ThrownText([] { CStadtHandle().Fetch(); }), "CStadtHandle::Fetch->() - object pointer is 0 at (65535 || 0)");
  EXPECT_EQ(ThrownText([] { CStadtHandle().operator->(); }),
            "CStadtHandle::operator->() - object pointer is 0 at (65535 || 0)");
  EXPECT_EQ(ThrownText([] { CBattleHandle::Make(4, 1500).Fetch(); }),
            "CBattleHandle::Fetch->() - object pointer is 0 at (4 || 1500)");
  GetEventSystem();
  EXPECT_EQ(ThrownText([] { CEventHandle::Make(7, 3).operator->(); }),
            "CEventHandle::operator->() - object pointer is 0 at (7 || 3)");
  // TPtr wraps a plain pointer and throws its own message when that pointer is null.
  EXPECT_EQ(ThrownText([] { TPtr<int>().operator->(); }), "TPtr::operator->() - m_pClient is NULL");
  int value = 5;
  EXPECT_EQ(*TPtr<int>(&value).operator->(), 5);
}

TEST(Handle, ResolvesThroughTheRegisteredTableOnlyWithTheSlotsSerial) {
  TestFixedTable table;
  // The first insert fills slot 0 with serial 1, as the expected "(0 || 2)" message for serial + 1
  // shows.
  const CTestHandle handle = table.Insert();
  EXPECT_EQ(handle.Get(), nullptr);  // no table registered yet
  CTestHandle::SetTable(&table);
  EXPECT_EQ(handle.Get(), table.Get(handle));
  EXPECT_EQ(handle.Fetch(), handle.operator->());
  EXPECT_NE(handle.Get(), nullptr);
  const CTestHandle otherSerial = CTestHandle::Make(handle.GetIndex(), handle.GetSerial() + 1);
  EXPECT_EQ(otherSerial.Get(), nullptr);
  // Slot 40 was never filled, so it resolves to null as well.
  EXPECT_EQ(CTestHandle::Make(40, 0).Get(), nullptr);
  EXPECT_EQ(ThrownText([&] { otherSerial.Fetch(); }), "CTestHandle::Fetch->() - object pointer is 0 at (0 || 2)");
  // The registered table is shared by every CTestHandle, so it is unregistered here to keep it out
  // of other tests.
  CTestHandle::SetTable(nullptr);
}
