// The walkers' content as the build packs it (tools/walkerart): every file of the three groups
// loads into its type's class with its figure and shadow, the guards with their silhouette,
// with the animations its type plays; released, no picture stays referenced.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"
#include "TownObjectFiles.h"

#include "support/BuildTree.h"

namespace {
class WalkerContent : public townobj::TownObjectFiles {
 protected:
  void SetUp() override {
    TownObjectFiles::SetUp();
    ASSERT_TRUE(arc_AddArchive(textures.archive, BinaryPath("bin/cv2_arcd.quz").c_str()));
  }
  // The walker type at offset 4 of a packed file.
  int32_t TypeOf(const std::string& file) {
    const void* data = nullptr;
    int size = 0;
    if (!arc_CreateMemMapped(textures.archive, file.c_str(), &data, &size)) return -1;
    int32_t type = -1;
    if (size >= 8) std::memcpy(&type, static_cast<const uint8_t*>(data) + 4, 4);
    arc_ReleaseMemMapped(textures.archive, file.c_str());
    return type;
  }
};
}  // namespace

TEST_F(WalkerContent, EveryFileLoadsIntoItsClassWithThePicturesAndAnimationsItsTypeNeeds) {
  int files = 0;
  for (int group = 1; group <= 3; ++group)
    for (const std::string& file : CTownViewLoading::LcrGroup(group)) {
      SCOPED_TRACE(file);
      const int32_t type = TypeOf(file);
      std::unique_ptr<CWalker> walker(CreateWalker(uint8_t(type)));
      ASSERT_NE(walker, nullptr) << "type " << type;
      CWalkerGraphics set;
      walker->setIndex = 250;
      bool refused = true;
      ASSERT_TRUE(LoadLcrGraphics(*walker, file, set, &refused));
      ++files;
      EXPECT_EQ(set.sequences, 8u);
      EXPECT_NE(set.textures[CWalkerGraphics::kFigure], 0u);
      EXPECT_NE(set.textures[CWalkerGraphics::kShadow], 0u);
      const bool guard = type == 2 || type == 3;
      EXPECT_EQ(set.textures[CWalkerGraphics::kOverlay] != 0, guard);
      std::vector<int> numbers = type == 14 ? std::vector<int>{0, 1} : std::vector<int>{2, 3, 5};
      if (guard) numbers.insert(numbers.end(), {6, 15, 17});
      for (int n : numbers) EXPECT_NE(set.FindAnimation(uint8_t(n)), nullptr) << "animation " << n;
      for (uint32_t d = 0; d < 8; ++d)
        for (uint32_t j = 0; j < set.FrameCount(d); ++j) {
          const SLcrFrame* f = set.Frame(CWalkerGraphics::kFigure, d, j);
          ASSERT_NE(f, nullptr);
          // The ground point lies in the lower part of the frame: people stand on it.
          EXPECT_LT(f->offsetY, 0);
          EXPECT_GT(f->offsetY + f->h, 0);
        }
      set.Release();
    }
  EXPECT_EQ(files, 40) << "34 files, the two soldiers' four times each";
  EXPECT_EQ(textures.Refs("lcr/mann1.yor"), 0);
}
