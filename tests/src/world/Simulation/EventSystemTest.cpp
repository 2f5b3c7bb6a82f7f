#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "TestTypes.h"

namespace {
class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvents(); }
  void TearDown() override { ResetEvents(); }

  static CEventSystem& System() { return GetEventSystem(); }
  static CEventHandle Schedule(int32_t tag, uint32_t due, uint32_t delay = 0) {
    return (new CTestEvent(tag, delay))->Schedule(due);
  }
  // Runs the world ticks up to and including `until`.
  static void RunTo(uint32_t until) {
    while (TestWorldTime() < until) System().RunDue(++TestWorldTime());
  }
  static std::vector<int32_t>& Log() { return CTestEvent::Log(); }
  static std::vector<uint8_t> Saved() {
    return MemStream::SaveTwoPass([](MemStream& s) { System().Save(s); });
  }
  static std::string Load(std::vector<uint8_t> image) {
    MemStream in(image.data(), image.size());
    return LoadFailure([&] { System().Load(in, 2000); });
  }
};
}  // namespace

TEST_F(EventSystemTest, WorkDecidesTheNextRunCountedFromTheDueTime) {
  const CEventHandle once = Schedule(1, 5, 0);
  const CEventHandle daily = Schedule(2, 7, 256);
  RunTo(5);
  EXPECT_EQ(System().GetElement(once), nullptr);  // ended in the same pass
  RunTo(7);
  EXPECT_EQ(daily.GetDueTime(), 7u + 256);
  RunTo(7 + 255);
  EXPECT_EQ(Log(), (std::vector<int32_t>{1, 2}));
  RunTo(7 + 256);
  EXPECT_EQ(Log(), (std::vector<int32_t>{1, 2, 2}));
  EXPECT_EQ(daily->GetDueTime(), 7u + 512);
}

TEST_F(EventSystemTest, AmongEqualDueTimesTheLastScheduledRunsFirst) {
  Schedule(1, 3);
  Schedule(2, 2);
  Schedule(3, 3);
  Schedule(4, 3);
  Schedule(5, 1);
  RunTo(3);
  EXPECT_EQ(Log(), (std::vector<int32_t>{5, 2, 4, 3, 1}));
  // A re-scheduled event goes before the others of its new time.
  Schedule(6, 8, 0);
  Schedule(7, 4, 4);
  RunTo(8);
  EXPECT_EQ(Log(), (std::vector<int32_t>{5, 2, 4, 3, 1, 7, 7, 6}));
}

TEST_F(EventSystemTest, SchedulingAtOrBeforeTheWorldTimeFails) {
  TestWorldTime() = 50;
  auto* event = new CTestEvent(1);
  EXPECT_EQ(ThrownText([&] { event->Schedule(50); }),
            "CEventSystem::AddElement - invalid start time 50 ( WT: 50 ), EventType: 45");
  EXPECT_EQ(System().GetFirst(), nullptr);
  event->Schedule(51);
}

TEST_F(EventSystemTest, EventsScheduledInsideWorkRunAtALaterTick) {
  Schedule(1, 1);
  CTestEvent::OnWork() = [](CTestEvent& event) {
    if (event.m_iTag == 1) Schedule(2, TestWorldTime() + 1);
  };
  System().RunDue(++TestWorldTime());
  EXPECT_EQ(Log(), (std::vector<int32_t>{1}));
  System().RunDue(++TestWorldTime());
  EXPECT_EQ(Log(), (std::vector<int32_t>{1, 2}));
}

TEST_F(EventSystemTest, WorkMayRemoveOthersButNotItself) {
  const CEventHandle self = Schedule(1, 1, 10);
  const CEventHandle other = Schedule(2, 2);
  bool ran = false;
  CEventBase* removedSelf = nullptr;
  CTestEvent::OnWork() = [&](CTestEvent&) {
    ran = true;
    EXPECT_TRUE(System().IsRunning());
    EXPECT_EQ(System().GetFirst(), self.Get());
    removedSelf = System().RemoveElement(self);
    delete System().RemoveElement(other);
  };
  RunTo(2);
  EXPECT_TRUE(ran);
  EXPECT_EQ(removedSelf, nullptr);
  EXPECT_FALSE(System().IsRunning());
  EXPECT_EQ(self.GetDueTime(), 11u);
  EXPECT_EQ(other.Get(), nullptr);
  EXPECT_EQ(Log(), (std::vector<int32_t>{1}));
}

TEST_F(EventSystemTest, AnEventWhoseWorkThrowsIsEnded) {
  Schedule(2, 1, 0);
  const CEventHandle thrower = Schedule(1, 1, 256);  // scheduled last: runs first
  CTestEvent::OnWork() = [](CTestEvent& event) {
    if (event.m_iTag == 1) throw CException(0, "work failed");
  };
  EXPECT_THROW(System().RunDue(1), CException);
  EXPECT_FALSE(System().IsRunning());
  EXPECT_EQ(thrower.Get(), nullptr);
  System().RunDue(1);  // the other event still runs, and the failed one does not come back
  EXPECT_EQ(Log(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(System().GetFirst(), nullptr);
}

TEST_F(EventSystemTest, StaleHandlesFindNothing) {
  const CEventHandle old = Schedule(1, 5);
  delete System().RemoveElement(old);
  const CEventHandle reused = Schedule(2, 5);
  ASSERT_EQ(reused.GetIndex(), old.GetIndex());
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(old.GetDueTime(), 0u);
  EXPECT_EQ(System().RemoveElement(old), nullptr);
  EXPECT_EQ(System().RemoveElement(CEventHandle()), nullptr);
  EXPECT_EQ(reused.Get()->GetType(), CTestEvent::kClass);

  // The slot's serial comes round again after 2048 uses.
  CEventHandle last = reused;
  for (int i = 0; i < 2048; ++i) {
    delete System().RemoveElement(last);
    last = Schedule(3, 5);
  }
  EXPECT_EQ(last.GetIndex(), reused.GetIndex());
  EXPECT_EQ(last.GetSerial(), reused.GetSerial());
}

TEST_F(EventSystemTest, IteratorVisitsOneClassInDueOrderAndEndsAtARemovedEvent) {
  Schedule(1, 9);
  (new COtherTestEvent(2))->Schedule(3);
  const CEventHandle third = Schedule(3, 4);
  (new COtherTestEvent(4))->Schedule(8);
  Schedule(5, 6);
  auto tags = [](uint8_t filter) {
    std::vector<int32_t> seen;
    CEventIterator it(filter);
    while (CEventBase* e = it.Next()) seen.push_back(static_cast<CTestEvent*>(e)->m_iTag);
    return seen;
  };
  EXPECT_EQ(tags(CEventIterator::kAnyClass), (std::vector<int32_t>{2, 3, 5, 4, 1}));
  EXPECT_EQ(tags(COtherTestEvent::kClass), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(tags(CTestEvent::kClass), (std::vector<int32_t>{3, 5, 1}));

  CEventIterator it(CTestEvent::kClass);
  ASSERT_EQ(it.Next(), third.Get());
  delete System().RemoveElement(third);
  EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(EventSystemTest, RegistryRefusesBadAndRepeatedIds) {
  EXPECT_EQ(ThrownText([] { CEventBase::RegisterClass(48, []() -> CEventBase* { return nullptr; }); }),
            "CEventBase: Invalid Class Id");
  EXPECT_EQ(ThrownText([] { CEventBase::RegisterClass(CTestEvent::kClass, []() -> CEventBase* { return nullptr; }); }),
            "CEventBase: Class Id declared twice");
  EXPECT_EQ(CEventBase::CreateById(47), nullptr);
  EXPECT_EQ(CEventBase::CreateById(200), nullptr);
  EXPECT_EQ(CEventBase::CreateById(CTestEvent::kClass)->GetType(), CTestEvent::kClass);
}

TEST_F(EventSystemTest, EmptyTableIsTenBytes) {
  const std::vector<uint8_t> empty = {0, 0, 0, 0, 255, 255, 32, 0, 81, 81};
  EXPECT_EQ(Saved(), empty);
  EXPECT_EQ(Load(empty), "");
  EXPECT_EQ(System().GetCapacity(), 0);
  EXPECT_EQ(Saved(), empty);
}

TEST_F(EventSystemTest, DamagedImagesFailAtTheirCheck) {
  // One event in slot 0 of the 32 slots of the first growth.
  Schedule(7, 3, 5);
  const std::vector<uint8_t> good = Saved();
  // Slot 0: record of 1 + 4 + 8 + 1 bytes, then its word; slots 1..31: 255 and a word.
  const size_t header = 8, record0 = header, word0 = header + 14, slot1 = word0 + 4;
  ASSERT_EQ(good.size(), header + 14 + 4 + 31 * 5 + 2);
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) { return Patched(good, changes); };
  const size_t lastWord = slot1 + 30 * 5 + 1;  // slot 31's word: next link 32 ends the free list
  struct Case {
    std::vector<uint8_t> image;
    const char* failure;
  } cases[] = {
      {good, ""},
      {with({{record0 + 13, 80}}), "Simulation\\Events\\EventBase:67"},
      {with({{record0, 44}}), "Simulation\\Events\\EventBase:55"},
      {with({{good.size() - 1, 82}}), "Simulation\\Events\\EventSystem:125"},
      {with({{lastWord, 1}}), "Simulation\\Events\\EventSystem:545"},  // free list loops
      {with({{word0, 0}, {word0 + 1, 0}}), "Simulation\\Events\\EventSystem:564"},  // due list loops
      {with({{lastWord, 0}}), "Simulation\\Events\\EventSystem:564"},  // free list runs into the due list
      {with({{word0, 1}, {word0 + 1, 0}}), "Simulation\\Events\\EventSystem:564"},  // due list runs into the free list
      {with({{lastWord, 31}}), "Simulation\\Events\\EventSystem:545"},
      {with({{4, 5}, {5, 0}}), "Simulation\\Events\\EventSystem:564"},  // due head is a free slot
      // Free list 2..31, due list 0 -> 1, and slot 1 has no event.
      {with({{2, 2}, {3, 0}, {word0, 1}, {word0 + 1, 0}, {slot1 + 1, 0xFF}, {slot1 + 2, 0xFF}}),
       "Simulation\\Events\\EventSystem:570"},
      {with({{2, 2}, {3, 0}}), "Simulation\\Events\\EventSystem:581"},  // free list starts at 2: slot 1 on no list
      {with({{0, 0xE1}, {1, 0xFF}}), "Simulation\\Events\\EventSystem:89"},
      {std::vector<uint8_t>(good.begin(), good.end() - 3), "Templates/MemStream:111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    EXPECT_EQ(Load(c.image), c.failure);
    if (*c.failure) {
      EXPECT_EQ(System().GetCapacity(), 0);
    }
  }
  // Slots 0 and 1 due at 3 and 5, then slot 1 made due at 2: the list is out of order.
  Schedule(1, 3);
  Schedule(2, 5);
  const std::vector<uint8_t> two = Saved();
  EXPECT_EQ(Load(two), "");
  EXPECT_EQ(Load(Patched(two, {{header + 18 + 1, 2}})), "Simulation\\Events\\EventSystem:575");
}

// A loaded due list may end in any value beyond the table; once the table grows over that
// value it must still be the end, not a link to a slot.
TEST_F(EventSystemTest, ALoadedListEndBeyondTheTableStaysTheEndWhenTheTableGrows) {
  Schedule(0, 3);
  const size_t word0 = 8 + 14;  // slot 0's word, after the header and the event's record
  ASSERT_EQ(Load(Patched(Saved(), {{word0, 32}, {word0 + 1, 0}})), "");
  std::vector<int32_t> expected{0};
  for (int32_t tag = 1; tag <= 40; ++tag) {
    Schedule(tag, 3 + uint32_t(tag));
    expected.push_back(tag);
  }
  EXPECT_EQ(System().GetCapacity(), 64);
  RunTo(50);
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(System().GetFirst(), nullptr);
}

namespace {
// The due list as plainly written: a new or re-scheduled event enters at the head and walks
// back past every event due strictly earlier; removal walks the list to the predecessor.
// It keeps the events' due times itself and saves the same image as the scheduler.
class CPlainEventList {
 public:
  ~CPlainEventList() {
    for (CTestEvent* event : m_Slots) delete event;
  }
  CEventHandle Add(CTestEvent* event, uint32_t due) {
    if (m_uFree >= m_Slots.size()) {
      const uint16_t old = uint16_t(m_Slots.size());
      m_Slots.resize(old + 32u, nullptr);
      m_Dues.resize(old + 32u, 0);
      for (uint32_t i = old; i < old + 32u; ++i) m_Words.push_back(i + 1);
      m_uFree = old;
    }
    const uint16_t slot = m_uFree;
    m_uFree = Next(slot);
    SetNext(slot, m_uHead);
    m_uHead = slot;
    const uint32_t serial = m_Words[slot] >> 16;
    m_Words[slot] = (((serial & ~NHandle::kSerialMask) | ((serial + 1) & NHandle::kSerialMask)) << 16) | Next(slot);
    m_Slots[slot] = event;
    m_Dues[slot] = due;
    SortHead();
    return CEventHandle::Make(slot, uint16_t(m_Words[slot] >> 16) & NHandle::kSerialMask);
  }
  CTestEvent* Remove(CEventHandle handle) {
    const uint16_t slot = handle.GetIndex();
    if (slot >= m_Slots.size() || (uint16_t(m_Words[slot] >> 16) & NHandle::kSerialMask) != handle.GetSerial()) return nullptr;
    if (slot == m_uHead && m_bRunning) return nullptr;
    if (slot == m_uHead) {
      m_uHead = Next(slot);
    } else {
      uint16_t before = m_uHead;
      while (before < m_Slots.size() && Next(before) != slot) before = Next(before);
      if (before >= m_Slots.size()) return nullptr;
      SetNext(before, Next(slot));
    }
    CTestEvent* event = m_Slots[slot];
    m_Slots[slot] = nullptr;
    SetNext(slot, m_uFree);
    m_uFree = slot;
    return event;
  }
  void RunDue(uint32_t now) {
    m_bRunning = true;
    while (m_uHead < m_Slots.size() && now >= m_Dues[m_uHead]) {
      const uint16_t slot = m_uHead;
      m_Dues[slot] += m_Slots[slot]->Work();
      if (now < m_Dues[slot]) {
        SortHead();
      } else {
        delete m_Slots[slot];
        m_Slots[slot] = nullptr;
        m_uHead = Next(slot);
        SetNext(slot, m_uFree);
        m_uFree = slot;
      }
    }
    m_bRunning = false;
  }
  std::vector<uint8_t> Saved() const {
    return MemStream::SaveTwoPass([this](MemStream& s) {
      s.WriteU16(uint16_t(m_Slots.size()));
      s.WriteU16(m_uFree);
      s.WriteU16(m_uHead);
      s.WriteU16(32);
      for (size_t slot = 0; slot < m_Slots.size(); ++slot) {
        if (m_Slots[slot]) {
          s.WriteU8(CTestEvent::kClass);
          s.WriteU32(m_Dues[slot]);
          m_Slots[slot]->Save(s);
          s.WriteU8(81);
        } else {
          s.WriteU8(255);
        }
        s.WriteU32(m_Words[slot]);
      }
      s.WriteU8(81);
      s.WriteU8(81);
    });
  }

 private:
  uint16_t Next(uint16_t slot) const { return uint16_t(m_Words[slot]); }
  void SetNext(uint16_t slot, uint16_t next) { m_Words[slot] = (m_Words[slot] & 0xFFFF0000u) | next; }
  void SortHead() {
    const uint16_t head = m_uHead;
    uint16_t before = 0xFFFF;
    while (Next(head) < m_Slots.size() && m_Dues[Next(head)] < m_Dues[head]) {
      const uint16_t after = Next(head);
      SetNext(head, Next(after));
      SetNext(after, head);
      if (before == 0xFFFF)
        m_uHead = after;
      else
        SetNext(before, after);
      before = after;
    }
  }

  std::vector<CTestEvent*> m_Slots;
  std::vector<uint32_t> m_Dues;
  std::vector<uint32_t> m_Words;
  uint16_t m_uFree = 0;
  uint16_t m_uHead = 0xFFFF;
  bool m_bRunning = false;
};

// One side of the comparison: its own random numbers, its own record of what ran and what
// removals gave, and every handle it ever issued (most go stale).
struct SMixSide {
  explicit SMixSide(uint32_t seed) : random(seed) {}
  std::mt19937 random;
  std::vector<int32_t> record;
  std::vector<CEventHandle> handles;
  CPlainEventList* plain = nullptr;  // null: the game's scheduler
  // Due times spread over the whole 32-bit range as well, so that they part high in the
  // scheduler's index of times.
  bool wide = false;

  uint32_t Draw(uint32_t below) { return random() % below; }
  // Few distinct due times, so that many events share one; delays 0 (done), short or a day.
  uint32_t Delay() {
    const uint32_t kind = Draw(4);
    return kind == 0 ? 0 : kind == 3 ? 256 : 1 + Draw(12);
  }
  void Add(int32_t tag) {
    const uint32_t due = TestWorldTime() + 1 + (wide ? Draw(16) << (7 * Draw(5)) : Draw(16));
    auto* event = new CTestEvent(tag, Delay());
    handles.push_back(plain ? plain->Add(event, due) : event->Schedule(due));
  }
  void RemoveOne() {
    if (handles.empty()) return;
    const CEventHandle handle = handles[Draw(uint32_t(handles.size()))];
    CEventBase* removed = plain ? plain->Remove(handle) : GetEventSystem().RemoveElement(handle);
    record.push_back(removed ? -static_cast<CTestEvent*>(removed)->m_iTag : 0);
    delete removed;
  }
  void RunDue(uint32_t now) {
    if (plain)
      plain->RunDue(now);
    else
      GetEventSystem().RunDue(now);
  }
};
}  // namespace

// The scheduler's index puts events where walking the list would: random mixes of adding,
// removing and running, with Work adding and removing events (its own head included), give
// the same handles, run order, removals and save images as the plain list, across reloads.
TEST_F(EventSystemTest, IndexedDueListMatchesThePlainList) {
  const std::pair<uint32_t, bool> kRuns[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, true}, {6, true}};
  for (const auto& [seed, wide] : kRuns) {
    SCOPED_TRACE(seed);
    ResetEvents();
    CPlainEventList plainList;
    SMixSide game(seed), plain(seed);
    plain.plain = &plainList;
    game.wide = plain.wide = wide;
    SMixSide* working = nullptr;
    int32_t nextTag = 1;
    CTestEvent::OnWork() = [&](CTestEvent& event) {
      working->record.push_back(event.m_iTag);
      const uint32_t action = working->Draw(8);
      if (action == 0) working->Add(1000000 + event.m_iTag);
      if (action == 1) working->RemoveOne();
      event.m_uDelay = working->Delay();
    };
    std::mt19937 steps(seed);
    for (int step = 0; step < 3000; ++step) {
      const uint32_t op = steps() % 10;
      if (op < 4) {
        const int32_t tag = nextTag++;
        game.Add(tag);
        plain.Add(tag);
      } else if (op < 6) {
        game.RemoveOne();
        plain.RemoveOne();
      } else {
        for (uint32_t ticks = 1 + steps() % 3; ticks > 0; --ticks) {
          const uint32_t now = ++TestWorldTime();
          working = &game;
          game.RunDue(now);
          working = &plain;
          plain.RunDue(now);
        }
      }
      ASSERT_EQ(game.handles, plain.handles) << "step " << step;
      ASSERT_EQ(game.record, plain.record) << "step " << step;
      if (step % 100 == 99) {
        std::vector<uint8_t> image = Saved();
        ASSERT_EQ(image, plainList.Saved()) << "step " << step;
        // The index is rebuilt from the loaded list.
        if (step % 300 == 299) {
          ASSERT_EQ(Load(image), "");
        }
      }
    }
    EXPECT_GT(game.record.size(), 2000u);
    EXPECT_GT(GetEventSystem().GetCapacity(), 32);
  }
}
