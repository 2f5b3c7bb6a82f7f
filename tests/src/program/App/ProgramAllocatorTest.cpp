// The game's test programs run over the program's own operators new and delete, as the game
// does, except in the sanitizer build, whose own operators watch leaks and the pairing of new
// and delete (the allocator's own test program covers the operators there).

#include <gtest/gtest.h>

#include <memory>

#include "App/Allocator.h"

TEST(ProgramAllocator, NewGoesThroughTheTrackedAllocatorExceptUnderTheSanitizers) {
  const auto block = std::make_unique<int>(7);
  bool live = false;
  ForEachLiveBlock([&](const MemBlockHeader& h) { live = live || &h + 1 == static_cast<void*>(block.get()); });
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(live);
#else
  EXPECT_TRUE(live);
#endif
}
