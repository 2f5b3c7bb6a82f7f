#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/EventSource.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/MemStream.h"
#include "support/FakeMissions.h"

TEST(EventSource, InstallsMergesAndRemovesFiltersPerMission) {
  CFakeMissions missions;
  CMissionHandle a = missions.Add("a.lua"), b = missions.Add("b.lua");
  CEventSource source;
  source.InstallEventFilter(0x1, a);
  source.InstallEventFilter(0x4, a);
  source.InstallEventFilter(0x2, b);
  EXPECT_EQ(source.GetCount(), 2);
  EXPECT_EQ(source.GetMask(a), 0x5u);
  source.UnInstallEventFilter(0x1, a);
  EXPECT_EQ(source.GetMask(a), 0x4u);
  source.UnInstallEventFilter(0x4, a);
  EXPECT_EQ(source.GetCount(), 1);
  source.UnInstallEventFilter(0x4, a);  // no filter left: nothing happens

  CMissionHandle unknown;
  EXPECT_THROW(source.InstallEventFilter(1, unknown), CException);
  EXPECT_THROW(source.UnInstallEventFilter(1, unknown), CException);
}

TEST(EventSource, CallsMatchingMissionsNewestFirstAndToleratesChangesDuringTheWalk) {
  CFakeMissions missions;
  CMissionHandle a = missions.Add("a.lua"), b = missions.Add("b.lua"), c = missions.Add("c.lua");
  CEventSource source;
  source.InstallEventFilter(0x3, a);
  source.InstallEventFilter(0x2, b);
  source.InstallEventFilter(0x1, c);
  // b's handler removes a's filter and adds a new one: a is no longer called, the new one
  // is not visited by this walk.
  CMissionHandle d = missions.Add("d.lua");
  missions.onCall = [&](CMissionHandle m) {
    if (m == b) {
      source.UnInstallEventFilter(0x3, a);
      source.InstallEventFilter(0x2, d);
    }
  };
  CTestMissionEvent event(0x2);
  source.TriggerEvent(event);
  ASSERT_EQ(missions.calls.size(), 1u);
  EXPECT_EQ(missions.calls[0].first, "b.lua");
  EXPECT_EQ(source.GetCount(), 3);

  missions.onCall = nullptr;
  missions.calls.clear();
  source.TriggerEvent(event);
  ASSERT_EQ(missions.calls.size(), 2u);
  EXPECT_EQ(missions.calls[0].first, "d.lua");
  EXPECT_EQ(missions.calls[1].first, "b.lua");

  // A filter whose mission is gone is dropped when an event meets it; the others still run.
  missions.calls.clear();
  missions.live[3] = false;
  source.TriggerEvent(event);
  ASSERT_EQ(missions.calls.size(), 1u);
  EXPECT_EQ(missions.calls[0].first, "b.lua");
  EXPECT_EQ(source.GetCount(), 2);
  EXPECT_EQ(source.GetMask(d), 0u);
}

TEST(EventSource, AHandlerThatDeletesTheSourcesOwnerEndsTheWalksSafely) {
  // A mission removing the convoy whose event it handles deletes the convoy's source in the
  // middle of the walk, here once from a plain walk and once from a walk nested in another.
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested);
    CFakeMissions missions;
    CMissionHandle a = missions.Add("a.lua"), b = missions.Add("b.lua"), c = missions.Add("c.lua");
    auto* source = new CEventSource();
    source->InstallEventFilter(0x1, a);
    source->InstallEventFilter(0x3, b);
    source->InstallEventFilter(0x1, c);
    CTestMissionEvent inner(0x2);
    int bCalls = 0;
    missions.onCall = [&](CMissionHandle m) {
      if (m != b) return;
      // Nested: b's handler raises another event on the source, whose walk deletes it.
      if (nested && ++bCalls == 1)
        source->TriggerEvent(inner);
      else
        delete source;
    };
    CTestMissionEvent event(0x1);
    source->TriggerEvent(event);
    std::vector<std::string> called;
    for (const auto& call : missions.calls) called.push_back(call.first);
    // Newest first: c, then b (and b again for the nested event); a is never reached.
    const std::vector<std::string> expected =
        nested ? std::vector<std::string>{"c.lua", "b.lua", "b.lua"} : std::vector<std::string>{"c.lua", "b.lua"};
    EXPECT_EQ(called, expected);
  }
}

TEST(EventSource, SavesAndLoadsInReverseChainOrderAndRefusesShortRecords) {
  CFakeMissions missions;
  CMissionHandle a = missions.Add("a.lua"), b = missions.Add("b.lua");
  CEventSource source;
  source.InstallEventFilter(0x10, a);
  source.InstallEventFilter(0x20, b);
  std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { source.MemoryWrite(s); });
  EXPECT_EQ(image.size(), 2u + 2 * (4u + 4u + 6u));
  EXPECT_EQ(image[0], 2);
  EXPECT_EQ(image[2], 0x20);  // the newest filter is written first

  CEventSource copy;
  MemStream in(image.data(), image.size());
  copy.MemoryRead(in, 2000);
  EXPECT_EQ(copy.GetMask(a), 0x10u);
  EXPECT_EQ(copy.GetMask(b), 0x20u);
  std::vector<uint8_t> again = MemStream::SaveTwoPass([&](MemStream& s) { copy.MemoryWrite(s); });
  EXPECT_EQ(again[2], 0x10);  // reading puts each filter at the front

  for (size_t cut = 0; cut < image.size(); ++cut) {
    MemStream shortIn(image.data(), cut);
    EXPECT_THROW(copy.MemoryRead(shortIn, 2000), CLoadExeption) << cut;
  }
  std::vector<uint8_t> huge = {0xFF, 0xFF};
  MemStream hugeIn(huge.data(), huge.size());
  EXPECT_THROW(copy.MemoryRead(hugeIn, 2000), CLoadExeption);
}
