// A random town of a list comes from the synchronisation object's generator, not the world's.

#include <gtest/gtest.h>

#include "Simulation/RandomTown.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"

namespace {

TEST(RandomTown, TheSynchronisationGeneratorsNumberModuloTheCount) {
  const std::vector<CStadtHandle> towns = {CStadtHandle::Make(4, 1), CStadtHandle::Make(9, 1), CStadtHandle::Make(2, 3)};
  CRandom expected;
  expected.Seed(31);
  GetSynchronisation().GetRandom().Seed(31);
  GetWelt().GetRandom().Seed(5);
  CRandom world;
  world.Seed(5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PickRandomTown(towns), towns[expected.Next() % 3]);
  EXPECT_EQ(GetWelt().GetRandom().Next(), world.Next());  // the world's generator is untouched

  // An empty list gives the unset town and draws nothing.
  EXPECT_EQ(PickRandomTown({}), CStadtHandle());
  EXPECT_EQ(GetSynchronisation().GetRandom().Next(), expected.Next());
}

}  // namespace
