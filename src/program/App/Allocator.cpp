#include "App/Allocator.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <type_traits>

namespace {
// Both are set before any code runs and never destroyed, so blocks can come and go during
// static initialisation and after the static destructors. The lock is needed although the game
// is one thread: SDL's audio thread and the GL driver's threads allocate through these
// operators too.
static_assert(std::is_trivially_destructible_v<std::mutex>);
constinit std::mutex g_listLock;
constinit MemBlockHeader* g_head = nullptr;
}  // namespace

void* TrackedAlloc(size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) return nullptr;
  void* block = std::malloc(size + sizeof(MemBlockHeader));
  if (!block) return nullptr;
  MemBlockHeader* header = static_cast<MemBlockHeader*>(block);
  header->previous = nullptr;
  header->size = static_cast<uint32_t>(size);
  header->file = kMemUnknown;
  header->line = 0;
  header->type = kMemUnknown;
  header->guard1 = kMemGuard1;
  header->guard2 = kMemGuard2;
  {
    std::lock_guard lock(g_listLock);
    header->next = g_head;
    if (g_head) g_head->previous = header;
    g_head = header;
  }
  return header + 1;
}

void TrackedFree(void* address) {
  if (!address) return;
  MemBlockHeader* header = HeaderOf(address);
  {
    std::lock_guard lock(g_listLock);
    if (!CheckGuards(header)) return;
    header->guard1 = header->guard2 = 0;
    if (header->previous)
      header->previous->next = header->next;
    else
      g_head = header->next;
    if (header->next) header->next->previous = header->previous;
  }
  header->previous = header->next = nullptr;
  std::free(header);
}

bool CheckGuards(const MemBlockHeader* header) {
  return header->guard1 == kMemGuard1 && header->guard2 == kMemGuard2;
}

void VisitLiveBlocks(void (*visit)(const MemBlockHeader& header, void* context), void* context) {
  std::lock_guard lock(g_listLock);
  for (const MemBlockHeader* h = g_head; h; h = h->next) visit(*h, context);
}
