// The program's operators new and delete (linked into this benchmark as into the game) against
// the C library's malloc and free: one pair of allocation and free of a block of the first
// argument's size, with the second argument's number of other blocks of that size live meanwhile.
// The tracked pair costs the header, the lock (uncontended here, as it nearly always is in the
// game) and a few pointer updates; nothing in it walks the list, so the live blocks do not count.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
template <void* (*Alloc)(size_t), void (*Free)(void*)>
void BM_Pair(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  std::vector<void*> live(size_t(state.range(1)));
  for (void*& p : live) p = Alloc(size);
  for (auto _ : state) {
    void* p = Alloc(size);
    benchmark::DoNotOptimize(p);
    Free(p);
  }
  for (void* p : live) Free(p);
  state.SetItemsProcessed(state.iterations());
}

void* TrackedNew(size_t size) { return ::operator new(size); }
void TrackedDelete(void* p) { ::operator delete(p); }
}  // namespace

// The two pairs registered side by side for each size and number of live blocks, so that on a
// shared machine they run next to each other.
int main(int argc, char** argv) {
  for (int64_t size : {16, 256, 4096})
    for (int64_t live : {10, 100000}) {
      benchmark::RegisterBenchmark("BM_NewDelete", BM_Pair<TrackedNew, TrackedDelete>)->Args({size, live});
      benchmark::RegisterBenchmark("BM_MallocFree", BM_Pair<std::malloc, std::free>)->Args({size, live});
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
