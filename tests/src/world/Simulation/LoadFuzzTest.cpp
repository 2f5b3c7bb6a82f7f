#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Random.h"
#include "TestTypes.h"
#include "support/DamagedImages.h"

// Damaged save images: bytes of valid images of every table kind are changed, cut off or
// extended at random (fixed seed). Every image must either load into a table that then
// works, or throw CLoadExeption; nothing may crash, leak, loop or read out of bounds.
TEST(LoadFuzz, DamagedImagesOfEveryTableLoadCleanlyOrThrowLoadErrors) {
  CRandom random;
  random.Seed(20240611);
  for (const STableKind& kind : TableKinds()) {
    SCOPED_TRACE(kind.name);
    ExpectDamagedImagesLoadOrAreRefused(kind.makeImage(), 3000, random,
                                        [&](std::vector<uint8_t>& image) { kind.loadAndSave(image, true); });
  }
}
