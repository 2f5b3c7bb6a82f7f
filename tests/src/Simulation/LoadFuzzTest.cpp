#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Random.h"
#include "TestTypes.h"

// Damaged save images: bytes of valid images of every table kind are changed, cut off or
// extended at random (fixed seed). Every image must either load into a table that then
// works, or throw CLoadExeption; nothing may crash, leak, loop or read out of bounds.
TEST(LoadFuzz, DamagedImagesOfEveryTableLoadCleanlyOrThrowLoadErrors) {
  CRandom random;
  random.Seed(20240611);
  for (const STableKind& kind : TableKinds()) {
    SCOPED_TRACE(kind.name);
    const std::vector<uint8_t> valid = kind.makeImage();
    int loaded = 0, failed = 0;
    for (int round = 0; round < 3000; ++round) {
      std::vector<uint8_t> image = valid;
      switch (random.Next() % 8) {
        case 0:  // cut off
          image.resize(random.Next() % image.size());
          break;
        case 1:  // extended
          image.push_back(static_cast<uint8_t>(random.Next()));
          break;
        case 2:  // one byte set to an edge value
          image[random.Next() % image.size()] = static_cast<uint8_t>((random.Next() & 1) ? 0xFF : 0x00);
          break;
        default:  // one to four bytes changed
          for (uint32_t n = 1 + random.Next() % 4; n > 0; --n)
            image[random.Next() % image.size()] ^= static_cast<uint8_t>(1 + random.Next() % 255);
          break;
      }
      try {
        kind.loadAndSave(image, true);
        ++loaded;
      } catch (const CLoadExeption&) {
        ++failed;
      } catch (const std::exception& e) {
        FAIL() << "round " << round << ": " << e.what();
      }
    }
    // Both outcomes must have occurred, or the mutations tested nothing.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
  }
}
