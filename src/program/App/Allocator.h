#pragma once
// The program's allocator. Every block the global operators new and delete hand out carries a
// MemBlockHeader in front of it that links it into one list of live blocks, newest first, and
// ends with two guard words; a block whose guard words were overwritten is never given back to
// the heap. The operators themselves live in App/GlobalNew.cpp, which only the program (and the
// builds that ask for it) link; see docs/allocator.md.

#include <cstddef>
#include <cstdint>
#include <new>

// Packed to 4 so that the fields keep their order without padding: 48 bytes, a multiple of the
// alignment operator new promises, with the guard words as the last 8 bytes before the address.
#pragma pack(push, 4)
struct MemBlockHeader {
  MemBlockHeader* previous;  // the next newer live block, or null
  MemBlockHeader* next;      // the next older live block, or null
  uint32_t size;             // as the caller asked
  const char* file;
  uint32_t line;
  const char* type;
  uint32_t guard1;
  uint32_t guard2;
};
#pragma pack(pop)

inline constexpr uint32_t kMemGuard1 = 0xCAFEBABE;
inline constexpr uint32_t kMemGuard2 = 0xFACEFACE;
// Blocks are never annotated.
inline constexpr const char* kMemUnknown = "[unknown]";

static_assert(sizeof(MemBlockHeader) == 48);
static_assert(offsetof(MemBlockHeader, guard1) == sizeof(MemBlockHeader) - 8 &&
              offsetof(MemBlockHeader, guard2) == sizeof(MemBlockHeader) - 4);
static_assert(sizeof(MemBlockHeader) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0 &&
                  alignof(std::max_align_t) >= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "a block from the heap plus the header must keep operator new's alignment");

// What operator new throws when the heap gives nothing.
class CBadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

// A block of `size` bytes with its header, pushed at the head of the list; null when the heap
// is exhausted or the size does not fit the header's 32-bit field.
void* TrackedAlloc(size_t size);
// Unlinks and frees the block; nothing for null. A block with a damaged guard word is kept, in
// the list, silently: a message would allocate in turn.
void TrackedFree(void* address);
// Both guard words hold their values.
bool CheckGuards(const MemBlockHeader* header);

inline MemBlockHeader* HeaderOf(void* address) { return static_cast<MemBlockHeader*>(address) - 1; }

// Calls `visit(header, context)` for every live block, newest first, with the list locked:
// the visitor must not allocate or free.
void VisitLiveBlocks(void (*visit)(const MemBlockHeader& header, void* context), void* context);

template <class F>
void ForEachLiveBlock(F&& f) {
  VisitLiveBlocks([](const MemBlockHeader& header, void* context) { (*static_cast<F*>(context))(header); }, &f);
}
