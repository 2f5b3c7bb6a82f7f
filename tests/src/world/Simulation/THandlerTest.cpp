/*
 * Exercises THandler's slot table through TestHandler with the types from RegisterHandlerTypes.
 * The tests cover reuse of removed indexes, release and regrowth of slots, error texts from
 * registering and creating, the source lines where a damaged save image stops loading, and create
 * functions that create further elements. Each test builds its own handler, so no table state is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestTypes.h"

namespace {
// Every element made here is type 1, whose create function copies `value` into m_iValue; GetIndex
// and GetSerial of the result show which slot was used.
TestRawHandle Create(TestHandler& handler, int32_t value) { return handler.CreateElement(STestCreate{{1}, value}); }

// Gives the handler's MemoryWrite output as bytes, for patching or for loading into a fresh
// handler.
std::vector<uint8_t> Saved(const TestHandler& handler) {
  return MemStream::SaveTwoPass([&](MemStream& s) { handler.MemoryWrite(s); });
}
}  // namespace

// Capacity jumps from 0 to 10 on the first create, one growth step.
TEST(THandler, ReusesRemovedIndexesLastInFirstOutWithRisingSerials) {
  TestHandler handler;
  RegisterHandlerTypes(handler);
  const TestRawHandle a = Create(handler, 1), b = Create(handler, 2), c = Create(handler, 3);
  EXPECT_EQ(handler.GetCapacity(), 10);
  EXPECT_EQ(std::vector<uint16_t>({a.GetIndex(), b.GetIndex(), c.GetIndex()}), (std::vector<uint16_t>{0, 1, 2}));
  // Index 1 is freed while 0 and 2 stay live.
  handler.RemoveElement(b);
  const TestRawHandle d = Create(handler, 4);
  EXPECT_EQ(d.GetIndex(), 1);
  EXPECT_EQ(d.GetSerial(), 3);
  EXPECT_EQ(handler.GetElement(b), nullptr);  // same index, other serial
  EXPECT_EQ(handler.GetElement(d)->m_iValue, 4);
  // The free stack is empty again, so the next create takes the first never-used index, 3.
  EXPECT_EQ(Create(handler, 5).GetIndex(), 3);
  EXPECT_EQ(handler.GetCount(), 4);
  std::vector<int32_t> walk;
  // The walk goes newest first: 5, then d (4), then c and a, following the used chain rather than
  // index order.
  for (CTestElement* e = handler.GetFirst(); e; e = handler.GetNext(e->GetHandle())) walk.push_back(e->m_iValue);
  EXPECT_EQ(walk, (std::vector<int32_t>{5, 4, 3, 1}));
}

TEST(THandler, RemovingTheLastElementReleasesTheSlots) {
  TestHandler handler;
  RegisterHandlerTypes(handler);
  const TestRawHandle a = Create(handler, 1);
  handler.RemoveElement(a);
  EXPECT_EQ(handler.GetCapacity(), 0);
  // With capacity 0 the next create has to allocate again, and it starts over at index 0.
  EXPECT_EQ(Create(handler, 2).GetIndex(), 0);
  EXPECT_EQ(handler.GetCapacity(), 10);
}

TEST(THandler, AReusedIndexBeyondOneGrowthStepStillGetsASlot) {
  // Remove 26 elements, the highest last: after the slots are released the free stack's
  // top is 25, more than one growth step of 10 can hold.
  TestHandler handler;
  RegisterHandlerTypes(handler);
  std::vector<TestRawHandle> handles;
  // Twenty-six creates need three growth steps of 10, so capacity reaches 30.
  for (int i = 0; i < 26; ++i) handles.push_back(Create(handler, i));
  for (const TestRawHandle& h : handles) handler.RemoveElement(h);
  const TestRawHandle again = Create(handler, 99);
  EXPECT_EQ(again.GetIndex(), 25);
  EXPECT_GE(handler.GetCapacity(), 26);
  EXPECT_EQ(handler.GetElement(again)->m_iValue, 99);
  // Last in, first out: 25 came back first and 24 is next.
  EXPECT_EQ(Create(handler, 98).GetIndex(), 24);
}

TEST(THandler, RegistryAndCreationErrors) {
  TestHandler handler;
  RegisterHandlerTypes(handler);
  // Registering the same type ids a second time on one handler throws.
  EXPECT_EQ(ThrownText([&] { RegisterHandlerTypes(handler); }), "THandler::RegisterType : Trying to register duplicate typeid");
  EXPECT_EQ(ThrownText([&] { handler.CreateElement(STestCreate{{3}, 0}); }),
            "THandler::CreateElement - Unknown object type. Creation failed.");
  const TestRawHandle a = Create(handler, 1);
  EXPECT_EQ(ThrownText([&] { handler.CreateElement(STestCreate{{2}, 0}); }),
            "THandler::CreateElement - Create function returned null pointer");
  // The failed creation took no slot: the table still saves and loads.
  EXPECT_EQ(handler.GetCount(), 1);
  // Index 1 is free after the failed type 2 create only if that create took no slot.
  EXPECT_EQ(Create(handler, 2).GetIndex(), 1);
  std::vector<uint8_t> image = Saved(handler);
  TestHandler loaded;
  RegisterHandlerTypes(loaded);
  MemStream in(image.data(), image.size());
  loaded.MemoryRead(in, 2000);
  EXPECT_EQ(loaded.GetElement(a)->m_iValue, 1);
}

TEST(THandler, DamagedImagesThrowLoadErrors) {
  TestHandler handler;
  RegisterHandlerTypes(handler);
  const TestRawHandle a = Create(handler, 1);
  Create(handler, 2);
  handler.RemoveElement(a);
  // capacity 10, count 1, used head 1, serial 2, one free index (0), ten links, slots.
  const std::vector<uint8_t> good = Saved(handler);
  // Byte offsets into the layout listed in the comment above; each case changes one byte, so all
  // other fields stay valid.
  const size_t serialHigh = 7, freeIndex = 10, slot1Type = 12 + 20 + 2;
  auto with = [&](size_t at, uint8_t value) { return Patched(good, {{at, value}}); };
  struct Case {
    std::vector<uint8_t> image;
    const char* failure;
  } cases[] = {
      {good, ""},
      {with(slot1Type, 9), "simulation/templates/THandler:71"},  // a type never registered
      {with(serialHigh, 0x08), "simulation/templates/THandler:62"},  // serial counter 2050
      {with(freeIndex, 1), "simulation/templates/THandler:88"},  // the free index names a live slot
      {with(2, 2), "simulation/templates/THandler:88"},          // count 2 with one element
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "Templates/MemStream:111"},
  };
  // Each image gets a fresh handler. The good image expects "", meaning it loads; the truncated
  // one fails inside MemStream rather than in THandler.
  for (const Case& c : cases) {
    TestHandler loaded;
    RegisterHandlerTypes(loaded);
    std::vector<uint8_t> image = c.image;
    MemStream in(image.data(), image.size());
    EXPECT_EQ(LoadFailure([&] { loaded.MemoryRead(in, 2000); }), c.failure);
  }
}

TEST(THandler, ACreateFunctionMayCreateFurtherElements) {
  // The create function captures nothing, so it reaches the handler and passes back the inner
  // handle through statics.
  static TestHandler* s_pHandler = nullptr;
  static TestRawHandle s_Inner;
  TestHandler handler;
  RegisterHandlerTypes(handler);
  s_pHandler = &handler;
  handler.RegisterType(
      3,
      [](TestRawHandle handle, const SCreateRecord&) {
        s_Inner = s_pHandler->CreateElement(STestCreate{{1}, 7});
        return new CTestElement(1, handle);
      },
      nullptr);
  const TestRawHandle outer = handler.CreateElement(SCreateRecord{3});
  // The nested create must not be given the outer element's slot.
  EXPECT_NE(outer.GetIndex(), s_Inner.GetIndex());
  EXPECT_EQ(handler.GetElement(outer)->GetHandle(), outer);
  EXPECT_EQ(handler.GetElement(s_Inner)->m_iValue, 7);
  EXPECT_EQ(handler.GetCount(), 2);
  // The handler is destroyed at the end of the test, so the static pointer is cleared before that
  // happens.
  s_pHandler = nullptr;
}
