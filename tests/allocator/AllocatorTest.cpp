// The program's allocator through its operators new and delete, which this test program links
// in every build (the game's other test programs leave them out under the sanitizers).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "App/Allocator.h"

namespace {
// The live blocks, newest first, into storage reserved beforehand so that looking takes no block.
struct SLiveList {
  // Pointers to the live headers, newest first; never longer than the capacity reserved in the
  // constructor.
  std::vector<const MemBlockHeader*> headers;
  // Every live block seen, including any past the reserved capacity; when this exceeds the
  // capacity, `headers` holds only part of the list.
  size_t count = 0;

  explicit SLiveList(size_t reserve) { headers.reserve(reserve); }
  // Push_back only below capacity, so the walk never grows the vector: growing would allocate a
  // tracked block and change the very list being recorded.
  void Take() {
    headers.clear();
    count = 0;
    ForEachLiveBlock([this](const MemBlockHeader& h) {
      if (headers.size() < headers.capacity()) headers.push_back(&h);
      ++count;
    });
  }
};

// Walks the whole list, so each call costs one visit per live block.
size_t LiveCount() {
  size_t n = 0;
  ForEachLiveBlock([&n](const MemBlockHeader&) { ++n; });
  return n;
}

// The first block the walk visits is the head, which the tests below show to be the newest
// allocation.
const MemBlockHeader* Head() {
  const MemBlockHeader* head = nullptr;
  ForEachLiveBlock([&head](const MemBlockHeader& h) {
    if (!head) head = &h;
  });
  return head;
}

// By the address's value, so that asking after a free uses no freed pointer.
bool IsLive(uintptr_t address) {
  bool live = false;
  // The caller's address lies directly after its header (&h + 1), so a block counts as live when
  // some header in the list sits just in front of the address.
  ForEachLiveBlock([&](const MemBlockHeader& h) { live = live || reinterpret_cast<uintptr_t>(&h + 1) == address; });
  return live;
}
bool IsLive(const void* address) { return IsLive(reinterpret_cast<uintptr_t>(address)); }
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A non-char type of 24 bytes, used by the new/delete forms that need a real object type.
struct SCargo {
  uint64_t goods[3];
};
}  // namespace

// Freeing null through three different forms must leave both the head and the count unchanged.
TEST(Allocator, FreeingNullLeavesTheListAndUnlinkingJoinsTheNeighbours) {
  const MemBlockHeader* before = Head();
  const size_t count = LiveCount();
  TrackedFree(nullptr);
  ::operator delete(nullptr);
  delete[] static_cast<char*>(nullptr);
  EXPECT_EQ(Head(), before);
  EXPECT_EQ(LiveCount(), count);

  // Each new block becomes the head, so after three allocations the list reads third, middle,
  // first, then the blocks that were already live.
  void* first = TrackedAlloc(8);
  void* middle = TrackedAlloc(8);
  void* third = TrackedAlloc(8);
  MemBlockHeader *a = HeaderOf(first), *b = HeaderOf(middle), *c = HeaderOf(third);
  ASSERT_EQ(Head(), c);
  EXPECT_EQ(c->previous, nullptr);
  EXPECT_EQ(c->next, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->previous, b);

  // Unlinking from the middle joins its neighbours directly: c's next becomes a, and a's previous
  // becomes c.
  TrackedFree(middle);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(a->previous, c);
  EXPECT_EQ(Head(), c);
  EXPECT_EQ(LiveCount(), count + 2);

  TrackedFree(third);  // the newest: the head moves to the next older block
  EXPECT_EQ(Head(), a);
  EXPECT_EQ(a->previous, nullptr);
  // The oldest of the three points to the head recorded before, so the earlier part of the list
  // was never touched.
  EXPECT_EQ(a->next, before);

  TrackedFree(first);
  EXPECT_EQ(Head(), before);
  EXPECT_EQ(LiveCount(), count);
}

// The offsets count back from the caller's address: 8 and 4 land on the two guard words, and 1 on
// the last byte before the block.
TEST(Allocator, ABlockWithADamagedGuardWordIsKeptInTheList) {
  struct SCase {
    const char* what;
    size_t offset;  // of the damaged byte, counted back from the caller's address
  } cases[] = {{"first guard word", 8}, {"second guard word", 4}, {"the byte just before the block", 1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    void* p = TrackedAlloc(16);
    MemBlockHeader* header = HeaderOf(p);
    unsigned char* damaged = static_cast<unsigned char*>(p) - c.offset;
    const unsigned char kept = *damaged;
    *damaged ^= 0x5A;
    EXPECT_FALSE(CheckGuards(header));
    TrackedFree(p);
    // A damaged block is not unlinked by TrackedFree: it stays live, still the head, with its size
    // intact.
    EXPECT_TRUE(IsLive(p));
    EXPECT_EQ(Head(), header);
    EXPECT_EQ(header->size, 16u);
    // Mended, it is freed like any other.
    *damaged = kept;
    EXPECT_TRUE(CheckGuards(header));
    const uintptr_t address = Address(p);
    TrackedFree(p);
    EXPECT_FALSE(IsLive(address));
  }
}

// Every zero-size form must return a distinct non-null address with its own tracked block of size
// 0.
TEST(Allocator, SizeZeroGivesValidDistinctAddresses) {
  void* a = ::operator new(0);
  void* b = ::operator new(0);
  char* c = new char[0];
  void* d = TrackedAlloc(0);
  ASSERT_TRUE(a && b && c && d);
  EXPECT_TRUE(a != b && a != c && a != d && b != c && b != d && c != d);
  // The addresses are kept as integers, so the checks after the frees use no freed pointer.
  const uintptr_t addresses[] = {Address(a), Address(b), Address(c), Address(d)};
  for (void* p : {a, b, static_cast<void*>(c), d}) {
    EXPECT_TRUE(IsLive(p));
    EXPECT_EQ(HeaderOf(p)->size, 0u);
  }
  ::operator delete(a);
  ::operator delete(b);
  delete[] c;
  TrackedFree(d);
  for (uintptr_t address : addresses) EXPECT_FALSE(IsLive(address));
}

// Every allocating form with every freeing form: one allocator behind all of them.
TEST(Allocator, EveryFormOfNewAddsOneAnnotatedBlockThatEveryFormOfDeleteTakesOut) {
  struct SNew {
    const char* what;
    size_t size;
    std::function<void*()> make;
  } news[] = {
      {"new", sizeof(SCargo), [] { return static_cast<void*>(new SCargo{}); }},
      {"new[]", 37, [] { return static_cast<void*>(new char[37]); }},
      {"nothrow new", 5, [] { return ::operator new(5, std::nothrow); }},
      {"nothrow new[]", 4096, [] { return ::operator new[](4096, std::nothrow); }},
  };
  struct SDelete {
    const char* what;
    std::function<void(void*, size_t)> free;
  } deletes[] = {
      {"delete", [](void* p, size_t) { delete static_cast<SCargo*>(p); }},
      {"delete[]", [](void* p, size_t) { delete[] static_cast<char*>(p); }},
      {"sized delete", [](void* p, size_t n) { ::operator delete(p, n); }},
      {"sized delete[]", [](void* p, size_t n) { ::operator delete[](p, n); }},
      {"nothrow delete", [](void* p, size_t) { ::operator delete(p, std::nothrow); }},
      {"nothrow delete[]", [](void* p, size_t) { ::operator delete[](p, std::nothrow); }},
  };
  // All 4 × 6 = 24 pairings are tried: each allocation must add exactly one block as the new head,
  // with the requested size, both guard values and no source location, and any form of delete must
  // take it out again.
  for (const SNew& n : news)
    for (const SDelete& d : deletes) {
      SCOPED_TRACE(std::string(n.what) + " / " + d.what);
      const size_t count = LiveCount();
      void* p = n.make();
      ASSERT_NE(p, nullptr);
      const MemBlockHeader* header = HeaderOf(p);
      EXPECT_EQ(LiveCount(), count + 1);
      EXPECT_EQ(Head(), header);
      EXPECT_EQ(header->size, n.size);
      EXPECT_STREQ(header->file, "[unknown]");
      EXPECT_EQ(header->line, 0u);
      EXPECT_STREQ(header->type, "[unknown]");
      EXPECT_EQ(header->guard1, 0xCAFEBABEu);
      EXPECT_EQ(header->guard2, 0xFACEFACEu);
      const uintptr_t address = Address(p);
      // The sized forms receive the size that was allocated.
      d.free(p, n.size);
      EXPECT_EQ(LiveCount(), count);
      EXPECT_FALSE(IsLive(address));
    }

  // The over-aligned forms keep the standard library's allocation and pair with each other.
  const size_t count = LiveCount();
  // The alignment is met, but the count does not change, so these forms add no tracked block and
  // must be freed with the matching aligned delete.
  void* aligned = ::operator new(100, std::align_val_t{64});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
  EXPECT_EQ(LiveCount(), count);
  ::operator delete(aligned, std::align_val_t{64});
  SCargo* many = new (std::align_val_t{128}) SCargo[3];
  EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 128, 0u);
  ::operator delete[](many, std::align_val_t{128});
  EXPECT_EQ(LiveCount(), count);
}

TEST(Allocator, EveryAddressKeepsTheAlignmentOfOperatorNew) {
  std::vector<void*> blocks;
  // Reserving first means the vector itself allocates once, before the loop, not during it.
  blocks.reserve(4097);
  for (size_t size = 0; size <= 4096; ++size) blocks.push_back(::operator new(size));
  for (size_t size = 0; size <= 4096; ++size)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[size]) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << size;
  for (void* p : blocks) ::operator delete(p);
}

TEST(Allocator, ARequestTooLargeForTheSizeFieldFailsAsAnExhaustedHeap) {
  // Each size must make TrackedAlloc and both nothrow forms return null, make both throwing forms
  // throw bad_alloc with that exact text, and leave the live count unchanged.
  for (size_t size : {size_t{1} << 32, std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 40}) {
    SCOPED_TRACE(size);  // before the count: the first trace of a thread keeps a block for good
    const size_t count = LiveCount();
    EXPECT_EQ(TrackedAlloc(size), nullptr);
    EXPECT_EQ(::operator new(size, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](size, std::nothrow), nullptr);
    // Unary + turns each capture-free lambda into a plain function pointer, so both elements of
    // the list have one type.
    for (auto form : {+[](size_t n) { return ::operator new(n); }, +[](size_t n) { return ::operator new[](n); }}) {
      try {
        ::operator delete(form(size));
        ADD_FAILURE() << "no exception";
      } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
      }
    }
    EXPECT_EQ(LiveCount(), count);
  }
}

TEST(Allocator, EightThreadsAllocatingAndFreeingLeaveTheListAsItWas) {
  constexpr int kThreads = 8, kBlocksEach = 100000, kHeld = 32;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  // Reserves 1000 entries beyond the current count; both lists reserve before the first Take, so
  // their own storage appears in both snapshots alike.
  const size_t reserve = LiveCount() + 1000;
  SLiveList before(reserve), after(reserve);
  before.Take();
  // Makes sure `before.headers` holds the whole list, not just a prefix.
  ASSERT_LT(before.count, reserve);

  // Each thread writes only its own element, so the counters need no locking.
  int mixedUp[kThreads] = {};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &mixedUp] {
      // Each thread holds a few blocks at a time, filled with its own mark, and frees them in a
      // scrambled order, so blocks leave from the middle of the list as often as from its head.
      unsigned char* held[kHeld] = {};
      size_t sizes[kHeld] = {};
      uint32_t seed = 12345u + uint32_t(t);
      for (int i = 0; i < kBlocksEach; ++i) {
        // A per-thread generator: the same seeds give the same allocation pattern on every run.
        seed = seed * 214013u + 2531011u;
        // The bits above 16 choose one of the 32 slots, so a slot is reused at random and blocks
        // leave from anywhere in the list.
        const int slot = int(seed >> 16) % kHeld;
        if (held[slot]) {
          // Counts every byte that differs from this thread's mark; a byte written by another
          // thread, or a block handed out twice, shows up here.
          for (size_t k = 0; k < sizes[slot]; ++k) mixedUp[t] += held[slot][k] != t;
          delete[] held[slot];
        }
        // Sizes run from 0 to 299, so zero-size blocks are mixed in too.
        sizes[slot] = (seed >> 8) % 300;
        held[slot] = new unsigned char[sizes[slot]];
        std::memset(held[slot], t, sizes[slot]);
      }
      // Slots that were never filled hold null, and delete[] on null does nothing.
      for (unsigned char* p : held) delete[] p;
    });
  for (std::thread& thread : threads) thread.join();

  after.Take();
  EXPECT_EQ(after.count, before.count);
  // The same header pointers in the same order: every block the threads added was unlinked, and
  // the list was joined back exactly.
  EXPECT_EQ(after.headers, before.headers);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mixedUp[t], 0) << t;
  size_t damaged = 0;
  // No remaining block may have a damaged guard word after the concurrent traffic.
  ForEachLiveBlock([&damaged](const MemBlockHeader& h) { damaged += !CheckGuards(&h); });
  EXPECT_EQ(damaged, 0u);
}
