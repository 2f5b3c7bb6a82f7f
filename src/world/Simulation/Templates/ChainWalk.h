#pragma once
// Walks a chain of objects linked by handles, such as the trading offices of a town or of a
// trader. A chain read from a damaged save may loop or lead to a slot that holds nothing: a
// link back to an object already met, or to one that does not resolve, ends the walk, so
// that every object is visited at most once and the walk always ends.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "Simulation/Templates/Handle.h"

// resolve(handle) gives the object or null, next(object) its link. The link is taken before
// the visit, so that a visit may unlink the object it is given. A visit that gives bool ends
// the walk by returning false.
template <class H, class FResolve, class FNext, class FVisit>
void WalkChain(H first, FResolve&& resolve, FNext&& next, FVisit&& visit) {
  // Chains are short: the indexes met are kept in a small array, and a chain that grows
  // beyond it moves on to a bit per index.
  constexpr size_t kInline = 32;
  uint16_t met[kInline];
  size_t count = 0;
  std::unique_ptr<uint64_t[]> bits;
  for (H h = first; h.GetIndex() != NHandle::kNoIndex;) {
    const uint16_t index = h.GetIndex();
    if (bits) {
      if (bits[index >> 6] & (uint64_t{1} << (index & 63))) return;
    } else {
      for (size_t i = 0; i < count; ++i)
        if (met[i] == index) return;
    }
    auto* object = resolve(h);
    if (!object) return;
    if (!bits && count < kInline) {
      met[count++] = index;
    } else {
      if (!bits) {
        bits = std::make_unique<uint64_t[]>(1024);
        for (size_t i = 0; i < count; ++i) bits[met[i] >> 6] |= uint64_t{1} << (met[i] & 63);
      }
      bits[index >> 6] |= uint64_t{1} << (index & 63);
    }
    const H link = next(*object);
    if constexpr (std::is_same_v<decltype(visit(*object)), bool>) {
      if (!visit(*object)) return;
    } else {
      visit(*object);
    }
    h = link;
  }
}
