// The global operators new and delete of the program, over the tracked allocator. This file is
// compiled into the program itself and never into a library: a library member that defines
// nothing else the program asks for may be left out by the linker, and the operators with it.
// The plain, array, nothrow and sized forms all meet the same two functions, so any pair of them
// matches; the over-aligned forms (std::align_val_t) are left to the standard library and pair
// only with themselves.

#include <new>

#include "App/Allocator.h"

namespace {
void* AllocOrThrow(std::size_t size) {
  if (void* p = TrackedAlloc(size)) return p;
  throw CBadAllocation();
}
}  // namespace

void* operator new(std::size_t size) { return AllocOrThrow(size); }
void* operator new[](std::size_t size) { return AllocOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TrackedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TrackedAlloc(size); }

void operator delete(void* address) noexcept { TrackedFree(address); }
void operator delete[](void* address) noexcept { TrackedFree(address); }
void operator delete(void* address, std::size_t) noexcept { TrackedFree(address); }
void operator delete[](void* address, std::size_t) noexcept { TrackedFree(address); }
void operator delete(void* address, const std::nothrow_t&) noexcept { TrackedFree(address); }
void operator delete[](void* address, const std::nothrow_t&) noexcept { TrackedFree(address); }
