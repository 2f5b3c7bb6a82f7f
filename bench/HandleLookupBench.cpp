// Handle lookups, done on every tick by every subsystem: a typed handle resolved through
// its registered table, for live and for stale handles.

#include <benchmark/benchmark.h>

#include <vector>

#include "Simulation/Random.h"
#include "Simulation/Templates/Handles.h"

namespace {
class CBenchObject;
// Type 6 is not used by any world object.
class CBenchHandle : public TObjectHandle<CBenchHandle, CBenchObject, 6, SimuArrayFixed<CBenchObject, CBenchHandle>> {
 public:
  static constexpr const char* kClassName = "CBenchHandle";
  using TObjectHandle::TObjectHandle;
  using TObjectHandle::operator=;
};

class CBenchObject {
 public:
  explicit CBenchObject(CBenchHandle handle) : m_Handle(handle) {}
  CBenchHandle GetHandle() const { return m_Handle; }
  void Save(MemStream&) const {}
  void Load(MemStream&, uint32_t) {}
  int32_t m_iValue = 1;

 private:
  CBenchHandle m_Handle;
};

// A table of 1,000 objects and 4,096 handles to look up in random order; with `stale`,
// every other object has been removed and its slot reused.
void LookUp(benchmark::State& state, bool stale) {
  SimuArrayFixed<CBenchObject, CBenchHandle> table;
  CBenchHandle::SetTable(&table);
  std::vector<CBenchHandle> handles;
  for (int i = 0; i < 1000; ++i) handles.push_back(table.Insert());
  if (stale) {
    for (size_t i = 0; i < handles.size(); i += 2) table.Remove(handles[i]);
    for (size_t i = 0; i < handles.size(); i += 2) table.Insert();
  }
  CRandom random;
  random.Seed(3);
  std::vector<CBenchHandle> order(4096);
  for (CBenchHandle& h : order) h = handles[random.Next() % handles.size()];
  for (auto _ : state) {
    int64_t sum = 0;
    for (const CBenchHandle& h : order)
      if (const CBenchObject* o = h.Get()) sum += o->m_iValue;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
  CBenchHandle::SetTable(nullptr);
}

void BM_HandleLookupLive(benchmark::State& state) { LookUp(state, false); }
void BM_HandleLookupHalfStale(benchmark::State& state) { LookUp(state, true); }
BENCHMARK(BM_HandleLookupLive);
BENCHMARK(BM_HandleLookupHalfStale);
}  // namespace

BENCHMARK_MAIN();
