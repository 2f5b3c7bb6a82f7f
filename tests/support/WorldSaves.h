#pragma once
// The world's save image and a load of it, for the tests of saved worlds.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Simulation/Templates/MemStream.h"
#include "Simulation/Welt.h"

inline std::vector<uint8_t> SaveWorldImage() {
  return MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Save(s); });
}

// Loads a world image and saves the world again: the load reads every byte, and the second
// image is the first byte for byte.
inline void ExpectReloadSavesTheSame(const std::vector<uint8_t>& first) {
  MemStream in(const_cast<uint8_t*>(first.data()), first.size());
  GetWelt().Load(in, 2000);
  EXPECT_EQ(in.GetRemaining(), 0u);
  const std::vector<uint8_t> second = SaveWorldImage();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "at " << i << " of " << first.size();
}
